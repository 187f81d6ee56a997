// The transport's handling of the library's answers and the choice of one reference, against a library that
// answers on the GUI queue when the test says so; the order of the answers and the stream manager's notices
// is the test's to choose.
#include "oc_AnsweringLibrary.h"
#include "oc_TransportTestSupport.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Plays the library and the stream manager around one transport. A request shows up in
// library.calls at once, library.answer supplies the track list for it, streamRecord hands in a
// stream manager state, and gui.flush lets the answer and the notices it causes arrive. Checks on
// the current source, the reference or the mixer's calls therefore belong after the flush.
class TransportActivationTest : public ::testing::Test
{
protected:
    // Language and recording mode are static options that decide which texts appear, so both are
    // set before the transport exists. The flush at the end delivers the eight notices of the
    // registration, which laterEvents then leaves out.
    TransportActivationTest()
    {
        Options::setLanguageStrings("en");
        Options::RecordingMode(0);
        transport = new StopLoggingTransport(gui, library, mixer, *streamManager, *environment, *pool);
        transport->addTransportListener(&events, gui);
        gui.flush();
    }
    ~TransportActivationTest() override
    {
        // The listener is taken off first, so it no longer hears what closing may post, and the
        // flush runs while the transport still exists. The recording mode and the string mappings
        // are static and would otherwise carry over into the next test of the same process.
        transport->removeTransportListener(&events);
        transport->close();
        gui.flush();
        transport = nullptr;
        Options::RecordingMode(0);
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // The events after the eight of the registration.
    std::vector<std::string> laterEvents() const
    {
        // Kept in one variable so that both iterators belong to the same vector; the minimum keeps
        // the start inside it when fewer than eight events have come.
        const auto all = events.events();
        return std::vector<std::string>(all.begin() + std::min<size_t>(8, all.size()), all.end());
    }

    // Hands over a complete state with a single record, found by the address of the source.
    // Calling it for a different source therefore also passes a state in which the earlier source
    // has no record. The tracks-only and background flags are always false here.
    void streamRecord(const ReferenceCountedObjectPtr<OVTrackSource>& source, IStreamManager::State state,
                      bool live = false, bool split = true)
    {
        IStreamManager::StreamManagerState managerState;
        IStreamManager::ActiveTrackSource record(source, nullptr, live, split, false, false);
        record.state = state;
        record.stopped = state == IStreamManager::Stopped;
        managerState.activeTrackSources[source.get()] = record;
        transport->onStreamManagerStateChanged(managerState);
    }

    // With a station the radio has one feed but still no tracks, which separates the case of an
    // empty station list from that of missing tracks.
    static ReferenceCountedObjectPtr<OVTrackSource> personalRadio(const std::string& name, bool withStation)
    {
        auto radio = OVPersonalRadio::New();
        radio->setName(name);
        if (withStation)
            radio->addFeed(Radio::New());
        return ReferenceCountedObjectPtr<OVTrackSource>(radio.get());
    }

    // Looks a key up in the current language, so expected texts follow the string table;
    // EnglishTextsAreTheStoredOnes compares some of them with literals.
    static std::string text(const std::string& key) { return Resources::Translate(key); }

    static bool pumpUntil(const std::function<bool()>& condition) { return pumpMessagesUntil(condition); }

    // A playlist played tracks-only from its one reference, whose media the transport then watches.
    ReferenceCountedObjectPtr<TrackMedia> playOneTrack()
    {
        const auto source = namedPlaylist("Buffered");
        const auto list = lists.make(source);
        const auto media = mediaWith(source, 0, 44100, false);
        addTitled(list, "Only", media);
        // No reference is named and the list has none stored, so the handling falls back to the
        // list's first, which is also its only one. The media becomes the watched one when the
        // answer is handled, so the answer and the flush have to come before the media is
        // returned.
        transport->setCurrentTrackSource(source, nullptr, -1, true);
        library.answer(list);
        gui.flush();
        return media;
    }

    std::vector<std::string> bufferingEvents() const { return events.eventsStartingWith("buffering "); }

    // Declared first, so the temporary home exists before the constructor body sets any option and
    // outlives the other members.
    TempHome home;
    OCGuiCallQueue gui;
    AnsweringLibrary library;
    FakeAudioMixer mixer;
    ReferenceCountedObjectPtr<FakeStreamManager> streamManager { new FakeStreamManager() };
    ReferenceCountedObjectPtr<EnvironmentTracker> environment { new EnvironmentTracker() };
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    TrackListKeeper lists;
    TransportEvents events;
    ReferenceCountedObjectPtr<StopLoggingTransport> transport;
};

TEST_F(TransportActivationTest, PlaylistPlaysTracksOnlyFromItsStoredReferenceAndFrame)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    addTitled(list, "One", mediaWith(source, 0, 44100, false));
    const auto two = addTitled(list, "Two", mediaWith(source, 0, 44100, false));
    const auto three = addTitled(list, "Three", mediaWith(source, 0, 44100, false));
    // Neither the first reference nor the frame -1 of the request may win: the list's stored
    // reference and its frame 1234 are expected further down.
    list->setCurrentTrackRef(two);
    list->setCurrentFrame(1234);

    transport->setCurrentTrackSource(source, nullptr, -1, true);
    // The texts of this library name the source, the reference and the frame, followed by the bits
    // for play, tracksOnly, live and split. 1101 is thus playing, tracks only, not live, split. A
    // playlist has nothing to stream, so no start entry comes before it.
    EXPECT_EQ(library.calls.snapshot(), std::vector<std::string> { "setActive(List, null, -1, 1101)" });
    library.answer(list);
    gui.flush();

    // The media is not buffering, and buffering was false already.
    EXPECT_EQ(laterEvents(), (std::vector<std::string> { "play true", "source List Two", "streaming" }));
    const auto calls = mixer.getTrackRefCalls();
    // One answer leads to one call to the mixer, which already carries the following reference, so
    // the mixer knows Three while Two begins.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].current.get(), two.get());
    EXPECT_EQ(calls[0].next.get(), three.get());
    EXPECT_FLOAT_EQ(calls[0].fadeIn, 0.5f);
    EXPECT_FLOAT_EQ(calls[0].fadeOut, 0.0f);
    EXPECT_TRUE(calls[0].play);
    EXPECT_EQ(calls[0].position, 1234);
    EXPECT_FLOAT_EQ(calls[0].playPosInterval, 1.0f);
    EXPECT_EQ(transport->getCurrentTrackRef().get(), two.get());
    EXPECT_EQ(transport->getCurrentFrame(), 1234);
    EXPECT_FALSE(transport->getIsStopped());
    EXPECT_TRUE(transport->getIsTracksOnly());
    EXPECT_TRUE(transport->getPlaybackOnPlay());
    EXPECT_FALSE(transport->canShowAddToPlaylist()) << "pending until the mixer confirms";
}

// Which reference the handling picks when the request named none.
TEST_F(TransportActivationTest, ChosenReferenceFollowsTheKindOfSource)
{
    struct Case
    {
        const char* name;
        bool station;
        // Makes the media of the list's second reference a growing one, which is a recording still
        // in progress.
        bool lastGrowing;
        bool storedCurrent;
        std::string expectedRef;
        int64_t expectedFrame;
    };
    // The requested frame is 77 in all rows and survives only where no reference is chosen. A
    // growing recording is taken up at -1 even though First is stored with frame 500; a playlist
    // uses that stored 500, or -1 when nothing is stored. A stored reference does not help a
    // station whose recording has finished.
    const std::vector<Case> cases {
        { "growing recording of a station, from its live end", true, true, true, "Last", -1 },
        { "station whose recording has finished: none", true, false, true, "null", 77 },
        { "playlist: its stored reference and frame", false, false, true, "First", 500 },
        { "playlist without stored reference: its first", false, false, false, "First", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The transport and the mixer are shared by all rows, so the calls of the row before have
        // to go for the count of one below to hold.
        mixer.clear();
        const auto source = c.station ? namedRadio("Station") : namedPlaylist("List");
        const auto list = lists.make(source);
        const auto first = addTitled(list, "First", mediaWith(source, 0, 44100, false));
        addTitled(list, "Last", mediaWith(source, 0, 44100, c.lastGrowing));
        if (c.storedCurrent)
        {
            list->setCurrentTrackRef(first);
            list->setCurrentFrame(500);
        }
        // Recording, so that a station is not live.
        transport->setCurrentTrackSource(source, nullptr, 77, true, c.station ? false : true, false, true);
        library.answer(list);
        gui.flush();
        EXPECT_EQ(nameOf(transport->getCurrentTrackRef()), c.expectedRef);
        EXPECT_EQ(transport->getCurrentFrame(), c.expectedFrame);
        const auto calls = mixer.getTrackRefCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(nameOf(calls[0].current), c.expectedRef);
        EXPECT_EQ(calls[0].position, c.expectedFrame);
    }
}

TEST_F(TransportActivationTest, LiveStationGivesTheMixerNothingAndTakesNoReference)
{
    const auto source = namedRadio("Live");
    const auto list = lists.make(source);
    // The media is growing, which would make it the choice for a station that records; being live
    // has to rule it out.
    addTitled(list, "Old", mediaWith(source, 0, 44100, true));
    bool ownTracksOnly, ownLive, ownSplit;
    source->getResumePlayModeFlags(ownTracksOnly, ownLive, ownSplit);
    // The station decides about split itself, so its flag is read and put into both expected
    // texts. The first bit of the start entry and the third of the activation are 1 because the
    // station is asked for live.
    const std::string splitBit = ownSplit ? "1" : "0";
    transport->setCurrentTrackSource(source, nullptr, -1, true);
    EXPECT_EQ(library.calls.snapshot(), (std::vector<std::string> { "start(Live, 1" + splitBit + "0)",
                                                                    "setActive(Live, null, -1, 101" + splitBit + ")" }));
    library.answer(list);
    gui.flush();
    EXPECT_TRUE(mixer.getTrackRefCalls().empty());
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);
    EXPECT_TRUE(transport->getIsLive());
    // No watched media while playing: it waits for data.
    EXPECT_EQ(laterEvents(), (std::vector<std::string> { "play true", "source Live null", "streaming",
                                                         "buffering true" }));
}

TEST_F(TransportActivationTest, ResumedSourceIsNamedButStoppedAndTheMixerPlaysNothing)
{
    const auto source = namedRadio("Resumed");
    const auto list = lists.make(source);
    // The library comes forward with a source that nobody requested. It becomes the current
    // source, with its list, but no "play true" notice may follow and the transport stays stopped.
    library.resume(source, list, false, true, true);
    gui.flush();
    EXPECT_EQ(laterEvents(), (std::vector<std::string> { "source Resumed null", "streaming" }));
    EXPECT_TRUE(transport->getIsStopped());
    EXPECT_FALSE(transport->canStop());
    EXPECT_EQ(transport->getCurrentTrackSource(), source);
    EXPECT_EQ(transport->getCurrentTrackList(), list);
    const auto calls = mixer.getTrackRefCalls();
    // A live station that was asked to play gives the mixer no call at all; here there is one,
    // with no references, play off and position -1.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].current, nullptr);
    EXPECT_EQ(calls[0].next, nullptr);
    EXPECT_FALSE(calls[0].play);
    EXPECT_EQ(calls[0].position, -1);
}

TEST_F(TransportActivationTest, ResumeWhileASourcePlaysIsIgnored)
{
    const auto playing = namedPlaylist("Playing");
    const auto list = lists.make(playing);
    addTitled(list, "One", mediaWith(playing, 0, 44100, false));
    transport->setCurrentTrackSource(playing, nullptr, -1, true);
    library.answer(list);
    gui.flush();
    // Counted after the answer has been handled, so an equal count below means that the late
    // resume posted no notice of any kind.
    const size_t before = events.events().size();
    library.resume(namedRadio("Late"), lists.make(namedRadio("Late")), false, true, true);
    gui.flush();
    EXPECT_EQ(events.events().size(), before);
    EXPECT_EQ(transport->getCurrentTrackSource(), playing);
}

// The texts that say a request cannot be met, whether the transport stops itself, and that no text comes
// without a playing source.
TEST_F(TransportActivationTest, RequestsThatCannotBeMetShowTheirTexts)
{
    struct Case
    {
        const char* name;
        // A function instead of a finished object, so that a row's source is created when its turn
        // comes and no row shares a source with another.
        std::function<ReferenceCountedObjectPtr<OVTrackSource>()> source;
        bool tracksOnly;
        bool live;
        int recordingMode;
        IStreamManager::State recordState; // Stopped: no record
        std::string title;
        std::string description;
        bool stops;
    };
    // Missing stations or tracks stop the transport for playlists and personal radios alike.
    // Missing network, switched-off recording and low storage stop a plain station but not a
    // personal radio, whose no-network text announces that recording goes on when a connection
    // returns.
    const std::vector<Case> cases {
        { "empty playlist", [] { return namedPlaylist("Empty"); }, true, false, 0, IStreamManager::Stopped, "No Tracks",
          "Empty Playlist Desc", true },
        { "personal radio without stations", [] { return personalRadio("None", false); }, false, false, 0,
          IStreamManager::Stopped, "Empty Station List", "Empty Station List Desc", true },
        { "personal radio without tracks", [] { return personalRadio("Some", true); }, true, false, 0,
          IStreamManager::Stopped, "No Tracks", "Station List No Tracks Desc", true },
        { "station without network", [] { return namedRadio("Off"); }, false, true, 0, IStreamManager::NoNetwork,
          "Start Radio Can't stream", "Start No Network Desc", true },
        { "personal radio without network", [] { return personalRadio("Off", true); }, false, false, 0,
          IStreamManager::NoNetwork, "Start Personal Radio Can't stream", "Start No Network Personal Radio Desc",
          false },
        { "station with recording off", [] { return namedRadio("Mode"); }, false, true, 2, IStreamManager::Stopped,
          "Start Radio Can't stream", "Start Recording Disabled Desc", true },
        { "personal radio with recording off", [] { return personalRadio("Mode", true); }, false, false, 2,
          IStreamManager::Stopped, "Start Personal Radio Can't stream",
          "Start Recording Disabled Personal Radio Desc", false },
        { "recording station, storage low", [] { return namedRadio("Full"); }, false, false, 0,
          IStreamManager::StorageLow, "Start Radio Can't stream", "Start Storage Low Desc", true },
        { "recording personal radio, storage low", [] { return personalRadio("Full", true); }, false, false, 0,
          IStreamManager::StorageLow, "Start Personal Radio Can't stream", "Start Storage Low Desc", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A listener of its own for each row sees the texts of that row alone. It also gets the
        // notices of a fresh registration, which the "info " prefix filters out.
        TransportEvents seen;
        transport->addTransportListener(&seen, gui);
        const auto source = c.source();
        // Has to be set before the request and its answer, as the recording-off rows depend on the
        // mode in force at that time.
        Options::RecordingMode(c.recordingMode);
        if (c.recordState != IStreamManager::Stopped)
            streamRecord(source, c.recordState, c.live);
        // The count runs on over all rows, so the difference is what tells whether this row
        // stopped the transport.
        const size_t stopsBefore = transport->stopCount();
        transport->setCurrentTrackSource(source, nullptr, -1, true, c.tracksOnly, c.live, true);
        // All rows get a list without tracks, yet the rows that are not tracks only must show just
        // the text of their own obstacle, not the one about missing tracks.
        library.answer(lists.make(source));
        gui.flush();
        const std::string info = "info " + text(c.title) + " | " + text(c.description);
        EXPECT_EQ(seen.eventsStartingWith("info "), std::vector<std::string> { info });
        EXPECT_EQ(transport->stopCount() - stopsBefore, c.stops ? 1u : 0u);
        transport->removeTransportListener(&seen);
        Options::RecordingMode(0);
        // Passes a state that knows only a foreign station, so the no-network or storage-low
        // record of this row is gone before the next one begins.
        streamRecord(namedRadio("Elsewhere"), IStreamManager::Active);
    }
}

TEST_F(TransportActivationTest, EnglishTextsAreTheStoredOnes)
{
    // The other tests translate their expected keys through the same call as here, so a wrong or
    // missing table could go unnoticed there. These literals tie the keys to their wording.
    EXPECT_EQ(text("No Tracks"), "No tracks for playback");
    EXPECT_EQ(text("Empty Station List"), "No stations");
    EXPECT_EQ(text("Start Radio Can't stream"), "Can't stream or record radio station");
    EXPECT_EQ(text("Start No Network Personal Radio Desc"),
              "Recording ist paused because no active network connection is available. Orvane will automatically "
              "continue recording if a network connection becomes available again.");
}

TEST_F(TransportActivationTest, NoTextWithoutAPlayingSource)
{
    // Mode 2, an empty playlist and a personal radio without stations each bring a text in the
    // table above. Here the sources are merely resumed and do not play, so neither a text nor a
    // stop may come; the second one even arrives with a null list.
    Options::RecordingMode(2);
    library.resume(namedPlaylist("Empty"), lists.make(namedPlaylist("Empty")), true, false, true);
    library.resume(personalRadio("None", false), nullptr, false, false, true);
    gui.flush();
    EXPECT_TRUE(events.eventsStartingWith("info ").empty());
    EXPECT_EQ(transport->stopCount(), 0u);
}

// The stream manager's record of a newly started source may come after the answer: its no-network or
// storage-low texts come with it, once.
TEST_F(TransportActivationTest, StreamRecordAfterTheAnswerBringsItsChecksOnce)
{
    struct Case
    {
        std::function<ReferenceCountedObjectPtr<OVTrackSource>()> source;
        bool live;
        IStreamManager::State state;
        std::string title, description;
        bool stops;
    };
    // The last row is the counter-check: an active record brings neither a text nor a stop,
    // whichever order is used.
    const std::vector<Case> cases {
        { [] { return namedRadio("S"); }, true, IStreamManager::NoNetwork, "Start Radio Can't stream",
          "Start No Network Desc", true },
        { [] { return personalRadio("P", true); }, false, IStreamManager::NoNetwork,
          "Start Personal Radio Can't stream", "Start No Network Personal Radio Desc", false },
        { [] { return namedRadio("R"); }, false, IStreamManager::StorageLow, "Start Radio Can't stream",
          "Start Storage Low Desc", true },
        { [] { return namedRadio("A"); }, true, IStreamManager::Active, "", "", false },
    };
    for (const auto& c : cases)
    {
        // Runs each row in both orders, as the outcome must not depend on whether the record or
        // the library's answer arrives first.
        for (bool recordFirst : { true, false })
        {
            SCOPED_TRACE(nameOf(c.source()) + (recordFirst ? ", record first" : ", answer first"));
            TransportEvents seen;
            transport->addTransportListener(&seen, gui);
            const auto source = c.source();
            const size_t stopsBefore = transport->stopCount();
            transport->setCurrentTrackSource(source, nullptr, -1, true, false, c.live, true);
            if (recordFirst)
                streamRecord(source, c.state, c.live);
            library.answer(lists.make(source));
            gui.flush();
            if (!recordFirst)
                streamRecord(source, c.state, c.live);
            // Repeats the same record after the text has been shown. A check that ran on each
            // notice instead of once per start would show a second text here.
            streamRecord(source, c.state, c.live);
            gui.flush();
            const auto infos = seen.eventsStartingWith("info ");
            if (c.title.empty())
                EXPECT_TRUE(infos.empty());
            else
                EXPECT_EQ(infos, std::vector<std::string> { "info " + text(c.title) + " | " + text(c.description) });
            // Taken after both notices, so it also proves that the repeated record did not stop
            // the transport again.
            EXPECT_EQ(transport->stopCount() - stopsBefore, c.stops ? 1u : 0u);
            transport->removeTransportListener(&seen);
            // Replaces the state by one with a foreign station alone, so that the next round
            // starts without this round's record.
            streamRecord(namedRadio("Elsewhere"), IStreamManager::Active);
        }
    }
}

TEST_F(TransportActivationTest, ReferenceOfAnotherSourceSwitchesToItsOwnerTracksOnly)
{
    const auto playing = namedPlaylist("Playing");
    const auto playingList = lists.make(playing);
    addTitled(playingList, "Here", mediaWith(playing, 0, 44100, false));
    transport->setCurrentTrackSource(playing, nullptr, -1, true);
    library.answer(playingList);
    gui.flush();

    const auto other = namedRadio("Other");
    const auto otherList = lists.make(other);
    const auto there = addTitled(otherList, "There", mediaWith(other, 0, 44100, false));
    bool ownTracksOnly, ownLive, ownSplit;
    // The request takes split from the owner of the reference, not from the playlist that is
    // playing, so the expected bit is read from there.
    other->getResumePlayModeFlags(ownTracksOnly, ownLive, ownSplit);
    const std::string splitBit = ownSplit ? "1" : "0";
    // No answer comes between the two rounds, so Playing is still the current source in the second
    // one and is stopped again in the log.
    for (bool atEnd : { false, true })
    {
        SCOPED_TRACE(atEnd ? "at the end" : "at a frame");
        EventLog& calls = library.calls;
        const size_t before = calls.snapshot().size();
        transport->setCurrentTrackRef(there, 0.5f, 0.0f, true, 4410, atEnd);
        const auto made = calls.snapshot();
        // At the end the given frame 4410 is dropped and the largest 64-bit value goes out in its
        // place.
        const std::string position = atEnd ? std::to_string(std::numeric_limits<int64_t>::max()) : "4410";
        EXPECT_EQ(std::vector<std::string>(made.begin() + before, made.end()),
                  (std::vector<std::string> { "stop(Playing, 1)", "setActive(Other, There, " + position + ", 110" +
                                                                      splitBit + ")" }));
    }
    // The single answer follows both requests, and the position that reaches the mixer is that of
    // the later one, the end.
    library.answer(otherList);
    gui.flush();
    EXPECT_EQ(transport->getCurrentTrackSource(), other);
    EXPECT_TRUE(transport->getIsTracksOnly());
    EXPECT_EQ(transport->getCurrentTrackRef().get(), there.get());
    EXPECT_EQ(mixer.getTrackRefCalls().back().position, std::numeric_limits<int64_t>::max());
}

TEST_F(TransportActivationTest, ReferenceOfTheLiveStationSwitchesItToTracksOnly)
{
    const auto source = namedRadio("Live");
    const auto list = lists.make(source);
    const auto recorded = addTitled(list, "Recorded", mediaWith(source, 0, 44100, false));
    transport->setCurrentTrackSource(source, nullptr, -1, true);
    library.answer(list);
    gui.flush();
    ASSERT_TRUE(transport->getIsLive());
    // The log holds the start and the activation of the live station already, so the check is for
    // exactly one more entry. No stop belongs there, since the source stays the same and only its
    // mode changes.
    const size_t before = library.calls.snapshot().size();
    transport->setCurrentTrackRef(recorded, 0.5f, 0.0f, true, 100, false);
    const auto made = library.calls.snapshot();
    ASSERT_EQ(made.size(), before + 1);
    // rfind with position 0 finds the text only at the very beginning, so this compares a prefix
    // and leaves out the final split bit, which depends on the station.
    EXPECT_EQ(made.back().rfind("setActive(Live, Recorded, 100, 110", 0), 0u) << made.back();
    // The library has not answered the new request yet, and until then the reference must not go
    // to the mixer.
    EXPECT_TRUE(mixer.getTrackRefCalls().empty());
}

TEST_F(TransportActivationTest, ReferenceOfThePlayingSourceGoesToTheMixerWithItsNext)
{
    const auto source = namedRadio("Recording");
    // The record has to come before the request: without one the station would be asked for live,
    // and a reference would lead to a new activation instead of going straight to the mixer.
    streamRecord(source, IStreamManager::Active);
    const auto list = lists.make(source);
    const auto first = addTitled(list, "First", mediaWith(source, 0, 44100, false));
    addTitled(list, "Empty", mediaWith(source, 100, 100, false));
    // Also empty, from 0 to 0, but still growing, so it stays eligible as the next reference while
    // the finished empty one does not.
    const auto growing = addTitled(list, "Growing", mediaWith(source, 0, 0, true));
    transport->setCurrentTrackSource(source, nullptr, -1, true);
    library.answer(list);
    gui.flush();
    // Drops the call that the handling of the answer made, so the two below are those of the two
    // direct choices.
    mixer.clear();
    const size_t callsBefore = library.calls.snapshot().size();

    transport->setCurrentTrackRef(first, 0.25f, 0.75f, false, 10, false);
    // The flag for the end overrides the given position: -1 goes in and the largest 64-bit value
    // comes out.
    transport->setCurrentTrackRef(growing, 0.5f, 0.0f, true, -1, true);
    const auto calls = mixer.getTrackRefCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].current.get(), first.get());
    EXPECT_EQ(calls[0].next.get(), growing.get()) << "the finished empty media is skipped";
    EXPECT_FLOAT_EQ(calls[0].fadeIn, 0.25f);
    EXPECT_FLOAT_EQ(calls[0].fadeOut, 0.75f);
    EXPECT_FALSE(calls[0].play);
    EXPECT_EQ(calls[0].position, 10);
    EXPECT_EQ(calls[1].current.get(), growing.get());
    EXPECT_EQ(calls[1].next, nullptr) << "a recording station does not wrap";
    EXPECT_EQ(calls[1].position, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(transport->getCurrentTrackRef().get(), growing.get());
    // Choosing a reference inside the playing source needs no round trip through the library.
    EXPECT_EQ(library.calls.snapshot().size(), callsBefore);
}

TEST_F(TransportActivationTest, ReferenceWithoutListOrOwnerIsIgnoredWithAWarning)
{
    TraceCapture trace { CTracer::WARNING };
    // A track list exists in this case but has no source as its owner, so there is nothing the
    // transport could switch to.
    ReferenceCountedObjectPtr<TrackList> ownerless = lists.make(nullptr);
    const auto noOwner = addTitled(ownerless, "Orphan", mediaWith(nullptr, 0, 44100, false));
    // Built by hand with a null list, the other half of the test: the two cases have separate
    // warnings, and both must leave the library, the mixer and the current reference untouched.
    ReferenceCountedObjectPtr<ITrackRef> noList(new TrackRef(nullptr, TrackRef::TrackPtr(new Track()), mediaWith(nullptr, 0, 1, false)));
    transport->setCurrentTrackRef(noOwner, 0.5f, 0.0f, true, -1, false);
    transport->setCurrentTrackRef(noList, 0.5f, 0.0f, true, -1, false);
    EXPECT_TRUE(library.calls.snapshot().empty());
    EXPECT_TRUE(mixer.getTrackRefCalls().empty());
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);
    EXPECT_NE(trace.text().find("WARNING setCurrentTrackRef: reference 0 has no track list owner"), std::string::npos)
        << trace.text();
    EXPECT_NE(trace.text().find("WARNING setCurrentTrackRef: reference 0 has no track list, ignored"),
              std::string::npos);
}

// The watched media's notices: the first change is posted at once; later ones within the same second
// once, with the final value, when the timer fires, even when the value went back.
TEST_F(TransportActivationTest, BufferingChangesWithinASecondAreCoalesced)
{
    const auto media = playOneTrack();
    ASSERT_TRUE(transport->getPlaybackOnPlay());
    struct Case
    {
        std::vector<bool> changes;
        std::vector<std::string> expected;
    };
    // In the first row the value ends where it began, and the second notice reports false. In the
    // second row it ends on true, and true is posted a second time although listeners had that
    // value already.
    const std::vector<Case> cases {
        { { true, false }, { "buffering true", "buffering false" } },
        { { true, false, true }, { "buffering true", "buffering true" } },
    };
    for (const auto& c : cases)
    {
        // Taken anew in each round, after the tidying at the end of the loop, so notices posted
        // there are not counted for the next row.
        const size_t before = bufferingEvents().size();
        // The pair 100 and 50 stands for a media that is buffering, 100 and 200 for one that is
        // not.
        for (bool value : c.changes)
            media->raiseBufferStateChanged(100, value ? 50 : 200);
        // Flushing delivers the one notice posted at once. The held-back one needs the timer, and
        // so the message loop that pumpUntil runs below.
        gui.flush();
        ASSERT_EQ(bufferingEvents().size(), before + 1);
        ASSERT_TRUE(pumpUntil([&] { return bufferingEvents().size() >= before + 2; }));
        const auto all = bufferingEvents();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.expected);
        // Back to not buffering, with the timer stopped.
        media->raiseBufferStateChanged(100, 200);
        gui.flush();
        transport->raiseBufferingChanged();
        gui.flush();
    }
}

TEST_F(TransportActivationTest, BufferNoticeOfAnUnwatchedMediaChangesNothing)
{
    const auto watched = playOneTrack();
    const auto other = mediaWith(nullptr, 0, 44100, false);
    const size_t before = bufferingEvents().size();
    // Two ways lead to the same result: the transport's handler is called directly with the
    // foreign media, then that media raises its own notice. Neither may touch the buffering state.
    transport->onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia>(other.get()), 100, 50);
    other->raiseBufferStateChanged(100, 50);
    gui.flush();
    EXPECT_EQ(bufferingEvents().size(), before);
    // The same values from the watched media do post a notice, which proves that the silence
    // before came from the choice of media and not from the numbers.
    watched->raiseBufferStateChanged(100, 50);
    gui.flush();
    EXPECT_EQ(bufferingEvents().size(), before + 1);
    EXPECT_EQ(bufferingEvents().back(), "buffering true");
}

TEST_F(TransportActivationTest, ToggleOnARecordingPersonalRadioGoesOnTracksOnlyAtTheSameReference)
{
    const auto source = personalRadio("Mine", true);
    // Not live, split and active: this record is what makes the personal radio count as recording,
    // so it has to be in place before the request and the toggle.
    streamRecord(source, IStreamManager::Active, false, true);
    const auto list = lists.make(source);
    const auto ref = addTitled(list, "Recorded", mediaWith(source, 0, 44100, false));
    transport->setCurrentTrackSource(source, ref, 4410, true);
    library.answer(list);
    gui.flush();
    ASSERT_TRUE(transport->getIsRecording());
    ASSERT_EQ(transport->getCurrentFrame(), 4410);
    const size_t before = library.calls.snapshot().size();
    // Turning recording off keeps the listener's place: the stop is followed by an activation with
    // the same reference and frame 4410, and the bits 1101 say playing, tracks only, not live,
    // split. The stop carries 0 here, while a switch to another source sends 1.
    transport->toggleRecording();
    const auto made = library.calls.snapshot();
    EXPECT_EQ(std::vector<std::string>(made.begin() + before, made.end()),
              (std::vector<std::string> { "stop(Mine, 0)", "setActive(Mine, Recorded, 4410, 1101)" }));
}

TEST_F(TransportActivationTest, RecordingAnotherSourceChangesNothingCurrent)
{
    playOneTrack();
    const auto other = namedRadio("Other");
    // The log already holds the activation of the playlist, so the slice from this count on shows
    // just the requests for the other station.
    const size_t before = library.calls.snapshot().size();
    const size_t eventsBefore = events.events().size();
    transport->startRecordingTrackSources({ other }, true, false);
    transport->stopRecordingTrackSources({ other }, true);
    gui.flush();
    const auto made = library.calls.snapshot();
    EXPECT_EQ(std::vector<std::string>(made.begin() + before, made.end()),
              (std::vector<std::string> { "start(Other, 010)", "stop(Other, 1)" }));
    EXPECT_EQ(nameOf(transport->getCurrentTrackSource()), "Buffered");
    EXPECT_TRUE(transport->getIsTracksOnly());
    // Starting and stopping a foreign source must post nothing to the listeners, as the playing
    // source, its mode and its reference stay as they were.
    EXPECT_EQ(events.events().size(), eventsBefore);
}

} // namespace
} // namespace oc::test
