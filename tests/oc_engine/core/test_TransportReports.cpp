// The transport's answers to the mixer's reports that need no playing source: play statuses, metadata
// events, device errors, foreground changes and library notices about other lists.
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/core/oc_TransportImpl.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_ManualClock.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Turns the library calls of interest into one line of text each, in the order they arrive, so a
// test can compare a whole sequence at once. Whatever is not overridden here leaves no line.
class ReportLibrary : public NullLibrary
{
public:
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia>, int32_t status) override
    {
        calls.add("status " + std::to_string(status));
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackMedia>,
                          const std::string& artist, const std::string& title, const std::string& album, int year,
                          int trackNumber, int rating, int genre, const std::string& comment, bool trimmed) override
    {
        // The numbers stand in the order year, track number, rating, genre, followed by the quoted
        // comment and the trimmed flag. A change of artist and title alone gives "updateTrackMedia
        // Owner Artist/Title/ 0 0 0 -1 '' 0", with the album empty after the second slash.
        calls.add("updateTrackMedia " + source->getName() + " " + artist + "/" + title + "/" + album + " " +
                  std::to_string(year) + " " + std::to_string(trackNumber) + " " + std::to_string(rating) + " " +
                  std::to_string(genre) + " '" + comment + "' " + (trimmed ? "1" : "0"));
    }
    void trackActivity(int type, ReferenceCountedObjectPtr<Radio> radio) override
    {
        calls.add("activity " + std::to_string(type) + " " + radio->getName());
    }
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) override
    {
        // Counts the streams the station holds at the time of the call, which shows whether they
        // were set on it before the library was told.
        calls.add("streams " + radio->getName() + " " + std::to_string(radio->Streams().size()));
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        // Removing and deleting get different words because the two calls take the same argument,
        // and the notice test tells them apart by this line alone.
        calls.add("remove " + std::to_string(refs.size()));
    }
    void deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        calls.add("delete " + std::to_string(refs.size()));
    }
    void setActive(ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource>,
                   ReferenceCountedObjectPtr<ITrackRef>, int64_t, bool, bool, bool, bool) override
    {
        calls.add("setActive");
    }
    EventLog calls;
};

// A mixer whose device can be told to fail on every start.
class DeviceMixer : public FakeAudioMixer
{
public:
    explicit DeviceMixer(ManualClock& clock) : clock(clock) {}
    // Notes the start time from the manual clock and marks the start as failed, but reports
    // nothing back. The test plays the device's part and calls OnAudioMixerDeviceError itself.
    void StartDevice() override
    {
        starts.push_back(clock.now().toMilliseconds());
        failedStart = failing;
    }
    void StopDevice() override { ++stops; }
    void SetPlay(bool play) override { calls.add(play ? "SetPlay 1" : "SetPlay 0"); }

    // Held by reference, so the clock must outlive the mixer; the fixture declares it first for
    // that reason.
    ManualClock& clock;
    bool failing = true;
    // Set by each start and reset by the restart test before it reports the error, so that a
    // restart which never reached StartDevice() is noticed.
    bool failedStart = false;
    int stops = 0;
    // Start times in milliseconds of the manual clock; the differences between neighbours are the
    // waits that really took place.
    std::vector<int64_t> starts;
    EventLog calls;
};

// Accepts no listeners, so no foreground change can come from here; the tests call
// onForegroundStatusChanged on the transport directly.
class QuietEnvironment : public IEnvironmentTracker
{
public:
    void addListener(Listener*, CallQueue*) override {}
    void removeListener(Listener*) override {}
    InterfaceStyle getInterfaceStyle() override { return InterfaceStyleDark; }
    void setInterfaceStyle(InterfaceStyle) override {}
};

// Builds a media whose play status is already stored, as the starting point that the transport's
// new status is measured against.
ReferenceCountedObjectPtr<TrackMedia> storedMedia(int32_t status)
{
    auto media = TrackMedia::New(7, nullptr, "Feed", "", "", "audio/mpeg");
    media->setPlayStatus(status);
    return media;
}

class TransportReportsTest : public ::testing::Test
{
protected:
    // The transport is given references to the other members, so they have to be constructed
    // before it and outlive it. The clock is replaced before any device error can be reported,
    // which makes the waits depend on advance() and not on real time.
    TransportReportsTest() : transport(new TransportImpl(gui, library, mixer, *streamManager, environment, *pool))
    {
        transport->setDeviceClock(clock);
    }
    ~TransportReportsTest() override
    {
        // The order matters: close first, then drop the reference, then run what is still queued
        // for the GUI, all while the library, mixer and clock still exist.
        transport->close();
        transport = nullptr;
        gui.flush();
    }

    OCGuiCallQueue gui;
    ManualClock clock;
    ReportLibrary library;
    DeviceMixer mixer { clock };
    ReferenceCountedObjectPtr<FakeStreamManager> streamManager { new FakeStreamManager() };
    QuietEnvironment environment;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    // Declared last because the members above are passed to its constructor.
    ReferenceCountedObjectPtr<TransportImpl> transport;
};

// Calls updatePlayStatus directly with a fresh media per case. Status 1 is reached 3 s after the
// in point; status 2 after 90 s or after half of the content. A status already reached is not sent
// again, and a higher one is not replaced by a lower.
TEST_F(TransportReportsTest, PlayStatusFollowsThePlayedSecondsAndIsNeverLowered)
{
    constexpr int64_t rate = 44100;
    // Half of 600 s is 300 s, which no case reaches, so cases with this out point show the 3 s and
    // 90 s rules without the half rule.
    constexpr int64_t longOut = 600 * rate;
    struct Case
    {
        const char* name;
        int32_t status;
        // Positions are in samples and the rate in samples per second, so 3 * rate is three
        // seconds.
        int64_t frame, in, out, rate;
        std::vector<std::string> expected;
    };
    // With the in point at 3 s, frame 92 s counts as 89 s played and gives status 1 only. At 5 s
    // of a 10 s media both limits are passed, so 1 and 2 are sent in turn, while 90 s of a long
    // one goes straight to 2. Without content there is no half to reach, and without a rate no
    // seconds can be worked out.
    const std::vector<Case> cases {
        { "under 3 s", 0, 3 * rate - 1, 0, longOut, rate, {} },
        { "3 s starts it", 0, 3 * rate, 0, longOut, rate, { "status 1" } },
        { "started stays", 1, 10 * rate, 0, longOut, rate, {} },
        { "90 s plays it", 0, 90 * rate, 0, longOut, rate, { "status 2" } },
        { "90 s after started", 1, 90 * rate, 0, longOut, rate, { "status 2" } },
        { "in point counts from", 0, 92 * rate, 3 * rate, longOut, rate, { "status 1" } },
        { "half of a short media", 0, 5 * rate, 0, 10 * rate, rate, { "status 1", "status 2" } },
        { "half after started", 1, 5 * rate, 0, 10 * rate, rate, { "status 2" } },
        { "played is never lowered", 2, 4 * rate, 0, longOut, rate, {} },
        { "no content: no half rule", 0, 4 * rate, 0, 0, rate, { "status 1" } },
        { "before the in point", 0, 10, 20, longOut, rate, {} },
        { "no rate", 0, 100 * rate, 0, longOut, 0, {} },
    };
    for (const auto& c : cases)
    {
        // The log grows over all cases, so each one compares only the lines added after this
        // count.
        const size_t before = library.calls.snapshot().size();
        transport->updatePlayStatus(storedMedia(c.status), c.frame, c.in, c.out, c.rate);
        const auto calls = library.calls.snapshot();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()), c.expected)
            << c.name;
    }
}

// Each mixer event is followed to the library line it causes. The track change carries just a
// reference, so the name "Owner" in the result shows that the source was found through the
// reference's list.
TEST_F(TransportReportsTest, MetadataEventsReachTheLibrary)
{
    auto playlist = OVPlaylist::New();
    playlist->setName("Owner");
    const auto list = TrackList::New(ReferenceCountedObjectPtr<OVTrackSource>(playlist.get()));
    ReferenceCountedObjectPtr<Track> track = new Track();
    const auto ref = list->addTrack(track, storedMedia(0));
    transport->OnAudioMixerTrackChanged(ReferenceCountedObjectPtr<ITrackRef>(ref.get()), "Artist", "Title");

    auto station = Radio::New();
    station->setName("Station");
    transport->OnAudioMixerStationUnavailable(station);
    std::vector<RadioStream> streams(2);
    transport->OnAudioMixerStationStreamsUpdated(station, streams);

    // Only artist and title are known from the event; the other fields go out as empty, 0 or, for
    // the genre, -1. An unavailable station is reported as activity 500.
    EXPECT_EQ(library.calls.snapshot(),
              (std::vector<std::string> { "updateTrackMedia Owner Artist/Title/ 0 0 0 -1 '' 0", "activity 500 Station",
                                          "streams Station 2" }));
    // The new streams must be on the station object itself and not merely reported.
    EXPECT_EQ(station->Streams().size(), 2u);
    list->clear();
}

// A reference outside any list, or in a list without owner, has no track to relabel.
TEST_F(TransportReportsTest, TitleChangeOfAReferenceWithoutListOrOwnerDoesNothing)
{
    // The list exists but has no owning source, so the reference leads to a list and no further;
    // the second call below has no reference at all.
    const auto ownerless = TrackList::New(nullptr);
    const auto inOwnerless = ownerless->addTrack(ReferenceCountedObjectPtr<Track>(new Track()), storedMedia(0));
    transport->OnAudioMixerTrackChanged(ReferenceCountedObjectPtr<ITrackRef>(inOwnerless.get()), "A", "T");
    transport->OnAudioMixerTrackChanged(nullptr, "A", "T");
    EXPECT_TRUE(library.calls.snapshot().empty());
    ownerless->clear();
}

// Plays the failing device's part for a minute: every start fails at once, every due restart runs.
TEST_F(TransportReportsTest, RestartsOfAFailingDeviceAreSpacedAndTracedAtError)
{
    // Must exist before the first error, so that the error's text is caught in the trace searched
    // at the end.
    TraceCapture trace(CTracer::ERROR);
    transport->OnAudioMixerDeviceError("refused sample rate");
    // The first error restarts the device at once, so a start is already recorded here and gives
    // the zero point for the loop.
    const int64_t begin = mixer.starts.at(0);
    // The clock moves only by the waits the transport asks for, so the 120 s pass without real
    // delay. The starts fall at 0, 1, 3, 7, 15, 31, 61, 91 and 121 s, and the last of these ends
    // the loop.
    while (clock.now().toMilliseconds() - begin < 120000)
    {
        ASSERT_TRUE(mixer.failedStart);
        mixer.failedStart = false;
        transport->OnAudioMixerDeviceError("refused sample rate");
        const int wait = transport->getDeviceRestartWaitMs();
        ASSERT_GT(wait, 0) << "an error right after a restart waits";
        clock.advance(wait);
        // Stands in for the timer that would run the restart once the wait is over.
        transport->restartDeviceNow();
    }
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < mixer.starts.size(); ++i)
        gaps.push_back(mixer.starts[i] - mixer.starts[i - 1]);
    ASSERT_GE(gaps.size(), 7u);
    // The wait doubles from 1 s up to 16 s and is then held at 30 s instead of 32 s.
    EXPECT_EQ(std::vector<int64_t>(gaps.begin(), gaps.begin() + 7),
              (std::vector<int64_t> { 1000, 2000, 4000, 8000, 16000, 30000, 30000 }));
    for (size_t i = 0; i < mixer.starts.size(); ++i)
    {
        // Counts the starts in the ten seconds that begin with each start. The densest stretch is
        // the first, with starts at 0, 1, 3 and 7 s.
        const auto inTen = std::count_if(mixer.starts.begin(), mixer.starts.end(), [&](int64_t t) {
            return t >= mixer.starts[i] && t < mixer.starts[i] + 10000;
        });
        EXPECT_LE(inTen, 5);
    }
    // Playback is paused on every error and never resumed by a restart.
    const auto plays = mixer.calls.snapshot();
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "SetPlay 1"), 0);
    // Every error leads to one start and one pause here, the first error included, so the two
    // counts agree.
    EXPECT_EQ(static_cast<size_t>(std::count(plays.begin(), plays.end(), "SetPlay 0")), mixer.starts.size());
    EXPECT_NE(trace.text().find("refused sample rate"), std::string::npos);
}

TEST_F(TransportReportsTest, UserStartRestartsAtOnceAndResetsTheWait)
{
    transport->OnAudioMixerDeviceError("failed");
    // The error before the loop restarted at once. The four rounds then wait 1, 2, 4 and 8 s,
    // which makes the next wait 16 s, long enough for a reset to be plain to see.
    for (int i = 0; i < 4; ++i)
    {
        transport->OnAudioMixerDeviceError("failed");
        clock.advance(transport->getDeviceRestartWaitMs());
        transport->restartDeviceNow();
    }
    transport->OnAudioMixerDeviceError("failed");
    ASSERT_EQ(transport->getDeviceRestartWaitMs(), 16000);

    struct Case
    {
        const char* name;
        std::function<void()> start;
    };
    // Both ways in which a user can ask for sound must skip a pending wait, so they go through the
    // same checks.
    const std::vector<Case> cases {
        { "setPlay(true)", [&] { transport->setPlay(true, false); } },
        { "startAudioDevice", [&] { transport->startAudioDevice(); } },
    };
    for (const auto& c : cases)
    {
        // Two errors are needed: the first may restart at once, in which case it is the second
        // that leaves a wait pending.
        transport->OnAudioMixerDeviceError("failed");
        transport->OnAudioMixerDeviceError("failed");
        ASSERT_GT(transport->getDeviceRestartWaitMs(), 0) << c.name;
        const size_t before = mixer.starts.size();
        c.start();
        EXPECT_EQ(mixer.starts.size(), before + 1) << c.name;
        EXPECT_EQ(transport->getDeviceRestartWaitMs(), 0) << c.name;
        // The wait starts over: the next error restarts at once, the one after waits the shortest time.
        transport->OnAudioMixerDeviceError("failed");
        EXPECT_EQ(mixer.starts.size(), before + 2) << c.name;
        transport->OnAudioMixerDeviceError("failed");
        EXPECT_EQ(transport->getDeviceRestartWaitMs(), 1000) << c.name;
        // A minute without errors separates the cases, so the second one does not depend on the
        // waits of the first.
        clock.advance(60000);
    }
}

// The first error restarts at once and the second has to wait, so a restart history exists. After
// 10001 ms of quiet, just past ten seconds, the next error is treated like a first one again.
TEST_F(TransportReportsTest, AnErrorLongAfterTheLastRestartsAtOnce)
{
    transport->OnAudioMixerDeviceError("failed");
    transport->OnAudioMixerDeviceError("failed");
    clock.advance(transport->getDeviceRestartWaitMs());
    transport->restartDeviceNow();
    clock.advance(10001);
    const size_t before = mixer.starts.size();
    transport->OnAudioMixerDeviceError("failed");
    EXPECT_EQ(mixer.starts.size(), before + 1);
    EXPECT_EQ(transport->getDeviceRestartWaitMs(), 0);
}

// Only a return to the foreground after an interruption restarts the device.
TEST_F(TransportReportsTest, ForegroundAfterInterruptionPausesAndRestartsTheDevice)
{
    transport->onForegroundStatusChanged(true);
    EXPECT_TRUE(mixer.starts.empty());
    transport->onForegroundStatusChanged(false);
    // The interruption comes while the application is in the background and does nothing by
    // itself; neither does a further background notice. It is remembered until the foreground
    // returns.
    transport->OnAudioMixerInterruptionStateChanged(true);
    transport->onForegroundStatusChanged(false);
    EXPECT_TRUE(mixer.starts.empty());
    transport->onForegroundStatusChanged(true);
    // The device is paused, stopped once and started once. No "SetPlay 1" follows, so playback
    // stays paused after the restart.
    EXPECT_EQ(mixer.calls.snapshot(), std::vector<std::string> { "SetPlay 0" });
    EXPECT_EQ(mixer.stops, 1);
    EXPECT_EQ(mixer.starts.size(), 1u);
    // The interruption has been used up by the first return, so another round trip must not add a
    // start.
    transport->onForegroundStatusChanged(false);
    transport->onForegroundStatusChanged(true);
    EXPECT_EQ(mixer.starts.size(), 1u);
}

// No source was ever made current, so these notices concern a list the transport is not playing.
// The library still needs an answer to the requests to remove references, or the removal would not
// go on.
TEST_F(TransportReportsTest, WithoutAPlayingListLibraryNoticesOnlyPassTheirAnswers)
{
    auto playlist = OVPlaylist::New();
    const auto list = TrackList::New(ReferenceCountedObjectPtr<OVTrackSource>(playlist.get()));
    const auto ref = ReferenceCountedObjectPtr<ITrackRef>(
        list->addTrack(ReferenceCountedObjectPtr<Track>(new Track()), storedMedia(0)).get());

    transport->onLibraryAddTrackRef(ref);
    transport->onLibraryRemoveTrackRefs({ ref });
    transport->onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(playlist.get()));
    transport->onLibraryWantRemoveTrackRefs({ { ref, "Removed" } });
    transport->onLibraryShouldRemoveTrackRefs({ { ref, "Duplicate" } });
    transport->onLibraryShouldRemoveTrackRefs({});
    // Each answer carries the one reference it was asked about. The add and remove notices, the
    // source request and the empty map leave no line, and no reference becomes current.
    EXPECT_EQ(library.calls.snapshot(), (std::vector<std::string> { "delete 1", "remove 1" }));
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);
    list->clear();
}

// Every movement command must be harmless before a source has been set: no reference is handed to
// the mixer and the library is not called.
TEST_F(TransportReportsTest, NothingMovesWithoutASource)
{
    transport->playNext(true);
    transport->playPrevious();
    transport->jump(10);
    transport->setPlayPos(100);
    transport->jumpToLive();
    transport->togglePlay(false);
    EXPECT_FALSE(transport->canPlayNext());
    EXPECT_FALSE(transport->canPlayPrevious());
    EXPECT_FALSE(transport->canJumpToLive());
    EXPECT_TRUE(mixer.getTrackRefCalls().empty());
    EXPECT_TRUE(library.calls.snapshot().empty());
}

} // namespace
} // namespace oc::test
