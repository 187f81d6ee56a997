// The transport on the real library over a temporary "Orvane.db": positions and play statuses stored, the
// removal handshake carried out and logged in "Log.db". The mixer only logs; the test plays its reports.
#include "oc_engine/library/oc_TrackMediaScenario.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_engine/core/oc_TransportImpl.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeAudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Drives a real TransportImpl over a three-track list and takes the audio side's part by calling
// its OnAudioMixer handlers directly. SetUp leaves the list loaded but not yet confirmed as
// playing; playFrom then brings the transport to recording and playing one chosen track, which
// each test does first. From there a test reports positions or asks the library to remove
// references, and checks database rows, log lines and the mixer calls that followed. Answers
// arrive through the gui queue, so waiting for them means flushing it over and over. Positions
// count sample frames, so 4 * rate is four seconds, or 176400.
constexpr long rate = 44100;

// Each handover becomes a short text such as "track C null" or "next A C", so a test can compare
// order and arguments at once. A null reference is written as "null".
class LoggingMixer : public FakeAudioMixer
{
public:
    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next,
                            float fadeIn, float fadeOut, bool play, int64_t position, float interval) override
    {
        // The base class has to see the call too: playFrom waits on its getTrackRefCalls.
        FakeAudioMixer::setCurrentTrackRef(current, next, fadeIn, fadeOut, play, position, interval);
        calls.add("track " + title(current) + " " + title(next));
    }
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next) override
    {
        calls.add("next " + title(current) + " " + title(next));
    }
    static std::string title(const ReferenceCountedObjectPtr<ITrackRef>& ref)
    {
        return ref == nullptr ? "null" : ref->getColumnString(TrackRefColumn::title);
    }
    EventLog calls;
};

// The station "Feed" recorded as A, B, C, each 20 s, played by a transport on the real library.
class TransportLibraryTest : public TrackMediaScenario
{
protected:
    // The list is the one the library hands out with its own object of the station, as the user's play
    // action gets them.
    void SetUp() override
    {
        {
            // The inner block ends the life of stored before the library is created over the same
            // database.
            StoredSources stored(databasePath());
            station = stored.station("Feed", 7);
        }
        ASSERT_NO_FATAL_FAILURE(createLoadedLibrary());
        transport = new TransportImpl(gui, *library, mixer, streamManager, *environment, *pool);
        transport->setCurrentTrackSource(station, nullptr, -1, false, true, false, true);
        // The list is not there when setCurrentTrackSource returns; it comes with a queued answer,
        // so the test pumps before reading it.
        ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackList() != nullptr; }));
        list = transport->getCurrentTrackList();
        // Later calls use this object, the one the transport holds and the list names as its
        // owner, rather than station.
        source = transport->getCurrentTrackSource();
        ASSERT_EQ(list->getOwner().get(), source.get());
        for (const char* title : { "A", "B", "C" })
        {
            const auto media = newMedia(std::string("medias/") + title + ".mp3");
            media->setBegin(0, 0, 0, 2, rate);
            // Out point at 882000 frames from a begin of 0, so half a track is 441000 frames, or
            // 10 s.
            media->setOutSample(20 * rate);
            media->setWritingHasFinished(true);
            add(media, "Band", title);
            // Exactly one reference per media is required, which keeps refs in list order: 0 is A,
            // 1 is B, 2 is C.
            const auto found = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
            ASSERT_EQ(found.size(), 1u);
            refs.push_back(found[0]);
        }
        gui.flush();
    }

    void TearDown() override
    {
        // SetUp can stop at a failed assertion before the transport exists. Otherwise the
        // transport is closed and the queue emptied while the library and mixer are still alive,
        // and the references are let go before the base class tears down.
        if (transport != nullptr)
        {
            transport->close();
            gui.flush();
            transport = nullptr;
        }
        source = nullptr;
        refs.clear();
        TrackMediaScenario::TearDown();
    }

    // Makes the transport believe the station is recording by handing it a manager state built
    // here; no stream is started. The map is keyed by the object's address, so recorded must be
    // the very object the transport plays.
    void recordingRecord(const ReferenceCountedObjectPtr<OVTrackSource>& recorded)
    {
        IStreamManager::StreamManagerState managerState;
        IStreamManager::ActiveTrackSource record(recorded, list, false, true, false, false);
        record.state = IStreamManager::Active;
        record.stopped = false;
        managerState.activeTrackSources[recorded.get()] = record;
        transport->onStreamManagerStateChanged(managerState);
    }

    // Waits for what the library posts to the GUI queue.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        // Flushing before each check lets the condition see the effect of calls that have just
        // been delivered.
        return eventually([&] {
            gui.flush();
            return condition();
        });
    }

    // Records and plays the station from ref; the mixer confirms.
    void playFrom(size_t index)
    {
        recordingRecord(source);
        // SetUp may already have caused handovers, so only a call beyond this count, and carrying
        // the wanted reference, ends the wait below.
        const size_t before = mixer.getTrackRefCalls().size();
        transport->setCurrentTrackSource(source, ref(index), 0, true, false, false, true);
        // The activation answer hands the reference to the mixer.
        ASSERT_TRUE(pumpUntil([&] {
            const auto calls = mixer.getTrackRefCalls();
            return calls.size() > before && calls.back().current == ref(index);
        }));
        ASSERT_EQ(transport->getCurrentTrackList().get(), list.get());
        ASSERT_TRUE(transport->getIsRecording());
        transport->OnAudioMixerCurrentTrackRefChanged(ref(index));
        gui.flush();
    }

    ITransport::RefPtr ref(size_t index) const { return ITransport::RefPtr(refs[index].get()); }

    // Gives the status as text, or "none" without a row. In these tests "0" is unheard, "1"
    // started and "2" played.
    std::string storedPlayStatus(size_t index) const
    {
        const auto values = column("SELECT Played FROM TrackMedia WHERE TrackMediaID = " +
                                   std::to_string(refs[index]->getITrackMedia()->getTrackMediaID()));
        return values.empty() ? "none" : values[0];
    }
    std::vector<std::string> storedPosition() const
    {
        std::vector<std::string> row;
        query(databasePath(),
              "SELECT CurrentTrackRefID, CurrentFrame FROM TrackList WHERE TrackListID = " +
                  std::to_string(list->getTrackListID()),
              "", [&](sqlite3_stmt* statement) {
                  row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                  row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
              });
        return row;
    }
    std::vector<std::string> storedPositions() const
    {
        return column("SELECT Pos FROM TrackRef WHERE TrackListID = " + std::to_string(list->getTrackListID()) +
                      " ORDER BY Pos");
    }

    // The transport is built on references to the queue, mixer, environment and pool, so it is
    // declared after them and destroyed before them.
    OCGuiCallQueue gui;
    LoggingMixer mixer;
    ReferenceCountedObjectPtr<EnvironmentTracker> environment { new EnvironmentTracker() };
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<TransportImpl> transport;
    ReferenceCountedObjectPtr<OVTrackSource> source;
    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
};

TEST_F(TransportLibraryTest, PositionsAndPlayStatusesReachTheDatabase)
{
    ASSERT_NO_FATAL_FAILURE(playFrom(0));
    transport->OnAudioMixerTrackRefPrepared(ref(0), 0, 20 * rate, 20 * rate, rate);
    transport->OnAudioMixerPlayPosChanged(ref(0), 4 * rate);
    // Same order as the columns read by storedPosition: reference ID, then frame.
    const std::vector<std::string> position { std::to_string(refs[0]->getTrackRefID()), std::to_string(4 * rate) };
    EXPECT_TRUE(eventually([&] { return storedPosition() == position; }));

    // The mixer moves on to B: A played 4 s is started.
    transport->OnAudioMixerCurrentTrackRefChanged(ref(1));
    gui.flush();
    EXPECT_TRUE(eventually([&] { return storedPlayStatus(0) == "1"; }));
    transport->OnAudioMixerTrackRefPrepared(ref(1), 0, 20 * rate, 20 * rate, rate);
    // 10 s of 20 s is exactly half, which already counts as played.
    transport->OnAudioMixerPlayPosChanged(ref(1), 10 * rate);
    // Half of B heard: played, and a later short play does not lower it.
    transport->OnAudioMixerCurrentTrackRefChanged(ref(2));
    gui.flush();
    EXPECT_TRUE(eventually([&] { return storedPlayStatus(1) == "2"; }));
    transport->setCurrentTrackRef(ref(1), 0.5f, 0.0f, true, -1, false);
    transport->OnAudioMixerCurrentTrackRefChanged(ref(1));
    transport->OnAudioMixerTrackRefPrepared(ref(1), 0, 20 * rate, 20 * rate, rate);
    // 5 s of 20 s is a quarter, which alone would give "1", as 4 s did for A.
    transport->OnAudioMixerPlayPosChanged(ref(1), 5 * rate);
    transport->OnAudioMixerCurrentTrackRefChanged(ref(2));
    gui.flush();
    // A status that must stay the same gives nothing to poll for, so the library is left to settle
    // before the reads.
    settle();
    EXPECT_EQ(storedPlayStatus(1), "2");
    // C became current twice, but no position was ever reported for it.
    EXPECT_EQ(storedPlayStatus(2), "0");
}

TEST_F(TransportLibraryTest, RemovingThePlayingReferenceMovesOnThenRemovesAndLogsIt)
{
    ASSERT_NO_FATAL_FAILURE(playFrom(1));
    // The mark separates the calls made by playFrom from those the removal causes.
    mixer.calls.add("--");
    library->removeTrackRefsFromPlaylist({ { ref(1), "Removed by user" } });
    ASSERT_TRUE(pumpUntil([&] { return list->getCount() == 2; }));
    EXPECT_TRUE(logHolds("\"B - Band\" removed. Removed by user."));
    // The remaining rows keep their positions, leaving a gap where B was.
    EXPECT_EQ(storedPositions(), (std::vector<std::string> { "1", "3" }));
    const auto calls = mixer.calls.snapshot();
    const auto mark = std::find(calls.begin(), calls.end(), "--");
    ASSERT_NE(mark, calls.end());
    // One handover only: C takes over, and as the last track it has no next.
    EXPECT_EQ(std::vector<std::string>(mark + 1, calls.end()), std::vector<std::string> { "track C null" });
    EXPECT_EQ(transport->getCurrentTrackRef().get(), refs[2].get());
}

TEST_F(TransportLibraryTest, RemovingThePlayingAndEveryLaterReferenceLeavesSilence)
{
    ASSERT_NO_FATAL_FAILURE(playFrom(1));
    mixer.calls.add("--");
    library->removeTrackRefsFromPlaylist({ { ref(1), "Purged" }, { ref(2), "Purged" } });
    ASSERT_TRUE(pumpUntil([&] { return list->getCount() == 1; }));
    EXPECT_TRUE(logHolds("\"C - Band\" removed. Purged."));
    const auto calls = mixer.calls.snapshot();
    const auto mark = std::find(calls.begin(), calls.end(), "--");
    ASSERT_NE(mark, calls.end());
    // Both references go in one request, so the transport must not pass through C on its way to
    // silence.
    EXPECT_EQ(std::vector<std::string>(mark + 1, calls.end()), std::vector<std::string> { "track null null" });
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);
}

TEST_F(TransportLibraryTest, RemovingALaterReferenceOnlyRefreshesTheNext)
{
    ASSERT_NO_FATAL_FAILURE(playFrom(0));
    mixer.calls.add("--");
    library->removeTrackRefsFromPlaylist({ { ref(1), "Skipped" } });
    // Waits for the refreshed next track rather than the count. With B gone, C follows A, and no
    // "track" call may appear, since A keeps playing.
    ASSERT_TRUE(pumpUntil([&] {
        const auto calls = mixer.calls.snapshot();
        return !calls.empty() && calls.back() == "next A C";
    }));
    EXPECT_EQ(list->getCount(), 2);
    const auto calls = mixer.calls.snapshot();
    const auto mark = std::find(calls.begin(), calls.end(), "--");
    EXPECT_EQ(std::vector<std::string>(mark + 1, calls.end()), std::vector<std::string> { "next A C" });
    EXPECT_EQ(transport->getCurrentTrackRef().get(), refs[0].get());
}

} // namespace
} // namespace oc::test
