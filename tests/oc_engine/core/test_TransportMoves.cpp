// Moving through the track list, the mixer's confirmation and the library's list changes, against a library
// that answers activations when the test says so and a mixer that logs what it is asked; the test plays the
// mixer's reports.
#include "oc_AnsweringLibrary.h"
#include "oc_TransportTestSupport.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// The largest frame number stands for the end of a media. The mixer's log prints it as "end", so
// the expected strings below need no long number.
constexpr int64_t endOfMedia = std::numeric_limits<int64_t>::max();
// Frames per second for the media built here and for the extents reported to the transport. Ten
// seconds are 10 * 44100 = 441000 frames.
constexpr long movesRate = 44100;

// Also logs the list changes and play statuses the transport asks for.
class MovesLibrary : public AnsweringLibrary
{
public:
    // The two list changes get different words in the log, so a test can tell a dropped duplicate
    // ("remove") from a reference that goes on request ("delete"). Neither changes the list; a
    // test that needs the change makes it itself.
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        calls.add("remove" + names(refs));
    }
    void deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        calls.add("delete" + names(refs));
    }
    void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                ReferenceCountedObjectPtr<TrackList> list) override
    {
        // The entry ends in "list" or "none", depending on whether a track list came along, as in
        // "playing A 100 list".
        calls.add("playing " + nameOf(ref) + " " + std::to_string(frame) + (list != nullptr ? " list" : " none"));
    }
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia>, int32_t status) override
    {
        // Just the number is logged, so a test that expects "status 1" does not see which media it
        // was stored for.
        calls.add("status " + std::to_string(status));
    }

    // The calls made since the last look.
    std::vector<std::string> newCalls()
    {
        const auto all = calls.snapshot();
        // Copies the entries from the last seen index on. The log may only grow between two looks:
        // were it cleared, the start would lie past the end.
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    // Static and public, so that a test can build the text it expects from the same map it hands
    // to the transport.
    static std::string names(const std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>& refs)
    {
        std::vector<std::string> sorted;
        for (const auto& [ref, reason] : refs)
            sorted.push_back(nameOf(ref) + ":" + reason);
        // The map is ordered by its reference pointers, which differ from run to run. Sorting the
        // finished "name:reason" texts gives each set of references one fixed spelling.
        std::sort(sorted.begin(), sorted.end());
        std::string out;
        for (const auto& s : sorted)
            out += " " + s;
        return out;
    }

    size_t seen = 0;
};

// Turns what the transport asks of the mixer into short texts. Nothing is reported back from here:
// a test has to call the transport's OnAudioMixer methods itself, which lets it choose when, and
// whether, a reference is confirmed.
class MovesMixer : public FakeAudioMixer
{
public:
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next) override
    {
        calls.add("next " + nameOf(current) + " " + nameOf(next));
    }
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame) override
    {
        calls.add("pos " + nameOf(ref) + " " + (frame == endOfMedia ? std::string("end") : std::to_string(frame)));
    }
    void SetPlay(bool play) override { calls.add(play ? "play 1" : "play 0"); }
    // Whether there is a source and whether it plays is logged; the two float arguments are left
    // out.
    void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource> source, float, float, bool play) override
    {
        calls.add(std::string("source ") + (source == nullptr ? "null" : "set") + (play ? " 1" : " 0"));
    }
    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next,
                            float fadeIn, float fadeOut, bool play, int64_t position, float interval) override
    {
        // The fake still gets this call, unlike the other overrides here, which just log.
        FakeAudioMixer::setCurrentTrackRef(current, next, fadeIn, fadeOut, play, position, interval);
        // The order is current, next, play, position: "track One Growing 1 0" starts One at frame
        // 0 with Growing to follow. Fades and interval are not logged, so no test here depends on
        // them.
        calls.add("track " + nameOf(current) + " " + nameOf(next) + " " + (play ? "1" : "0") + " " +
                  (position == endOfMedia ? std::string("end") : std::to_string(position)));
    }
    std::vector<std::string> newCalls()
    {
        const auto all = calls.snapshot();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    EventLog calls;
    size_t seen = 0;
};

using Strings = std::vector<std::string>;

// Drives a transport through one full round by hand: the test asks for a source, lets the library
// answer with a list, flushes the GUI queue and then confirms the reference as the mixer would.
// Three logs (library, mixer, listener events) each remember how far they were read, so an
// expectation covers just what happened since the last look.
class TransportMovesTest : public ::testing::Test
{
protected:
    TransportMovesTest()
    {
        Options::setLanguageStrings("en");
        Options::RecordingMode(0);
        transport = new TransportImpl(gui, library, mixer, *streamManager, *environment, *pool);
        transport->addTransportListener(&events, gui);
        // Delivers what creating the transport and adding the listener have queued. Those events
        // are then counted as seen, so the first newEvents() of a test starts with the test's own
        // actions.
        gui.flush();
        seenEvents = events.events().size();
    }
    ~TransportMovesTest() override
    {
        // The listener goes first, so closing is not logged. The flush runs what closing has
        // queued while the transport still exists, and only then is the reference to it given up.
        transport->removeTransportListener(&events);
        transport->close();
        gui.flush();
        transport = nullptr;
        LocalisedStrings::setCurrentMappings(nullptr);
    }


    void recordingRecord(const ReferenceCountedObjectPtr<OVTrackSource>& source, bool live = false)
    {
        // The state holds this one source and nothing else, so a second call with another source
        // reports a state in which the first is gone.
        IStreamManager::StreamManagerState managerState;
        // The fourth argument asks for the stream to be split into tracks. With live false as
        // well, the tests treat the station as a recording one, with a next and a previous
        // reference.
        IStreamManager::ActiveTrackSource record(source, nullptr, live, true, false, false);
        record.state = IStreamManager::Active;
        record.stopped = false;
        managerState.activeTrackSources[source.get()] = record;
        transport->onStreamManagerStateChanged(managerState);
    }

    // Plays the source as asked, answers as the library does and confirms the reference as the mixer does.
    void play(const ReferenceCountedObjectPtr<OVTrackSource>& source, const ReferenceCountedObjectPtr<TrackList>& list,
              const TrackList::TrackRefPtr& ref, bool tracksOnly, bool live)
    {
        // With a reference, play starts at frame 0; without one there is no position to give and
        // -1 is passed.
        transport->setCurrentTrackSource(source, ITransport::RefPtr(ref.get()), ref != nullptr ? 0 : -1, true,
                                         tracksOnly, live, true);
        library.answer(list);
        gui.flush();
        // Without a reference there is nothing for the mixer to confirm, as with a live station or
        // a list that is still empty.
        if (ref != nullptr)
            confirm(ref);
        // The three logs are read and thrown away, so that a test using this helper sees just what
        // it does afterwards. Tests that check the start itself make these calls on their own.
        library.newCalls();
        mixer.newCalls();
        newEvents();
    }
    void confirm(const TrackList::TrackRefPtr& ref)
    {
        transport->OnAudioMixerCurrentTrackRefChanged(ITransport::RefPtr(ref.get()));
        // Listener events travel through the GUI queue; without the flush newEvents() would miss
        // what the confirmation caused.
        gui.flush();
    }
    void prepared(const TrackList::TrackRefPtr& ref, int64_t out)
    {
        // The media starts at 0, so its out point is also its length. The queue is not flushed
        // here: a test that wants the "prepared" event has to do that.
        transport->OnAudioMixerTrackRefPrepared(ITransport::RefPtr(ref.get()), 0, out, out, movesRate);
    }
    void position(const TrackList::TrackRefPtr& ref, int64_t frame)
    {
        transport->OnAudioMixerPlayPosChanged(ITransport::RefPtr(ref.get()), frame);
    }
    Strings newEvents()
    {
        const auto all = events.events();
        Strings fresh(all.begin() + static_cast<long>(seenEvents), all.end());
        seenEvents = all.size();
        return fresh;
    }
    // The lists and the transport's interface use different pointer types for the same reference
    // object; this wraps the object for the transport.
    static ITransport::RefPtr r(const TrackList::TrackRefPtr& ref) { return ITransport::RefPtr(ref.get()); }

    TempHome home;
    OCGuiCallQueue gui;
    MovesLibrary library;
    MovesMixer mixer;
    ReferenceCountedObjectPtr<FakeStreamManager> streamManager { new FakeStreamManager() };
    ReferenceCountedObjectPtr<EnvironmentTracker> environment { new EnvironmentTracker() };
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    TrackListKeeper lists;
    TransportEvents events;
    size_t seenEvents = 0;
    // Declared last and so destroyed first: the transport was given the queue, library, mixer and
    // the other objects above by reference and must not outlive them.
    ReferenceCountedObjectPtr<TransportImpl> transport;
};

TEST_F(TransportMovesTest, LiveStationWithoutRecordingHasNoNextOrPrevious)
{
    const auto source = namedRadio("Live");
    const auto list = lists.make(source);
    // The list does hold a reference, so it is the live state, not an empty list, that leaves
    // nothing to move to.
    addTitled(list, "Old", mediaWith(source, 0, movesRate, false));
    recordingRecord(source, true);
    play(source, list, nullptr, false, true);
    ASSERT_TRUE(transport->getIsLive());

    transport->playNext(true);
    transport->playPrevious();
    EXPECT_FALSE(transport->canPlayNext());
    EXPECT_FALSE(transport->canPlayPrevious());
    EXPECT_TRUE(mixer.newCalls().empty());
    EXPECT_TRUE(library.newCalls().empty());
}

TEST_F(TransportMovesTest, RecordingStationSkipsFinishedEmptyMediaAndEndsAtTheGrowingOne)
{
    const auto source = namedRadio("Rec");
    const auto list = lists.make(source);
    const auto one = addTitled(list, "One", mediaWith(source, 0, 10 * movesRate, false));
    // In and out point are both 500 and writing has finished, so there is nothing to play. The
    // next one also has length 0 but is still being written, and that makes it a valid target.
    addTitled(list, "Empty", mediaWith(source, 500, 500, false));
    const auto growing = addTitled(list, "Growing", mediaWith(source, 0, 0, true));
    recordingRecord(source);
    // Started without play(), because the mixer calls made on the way are part of what is checked.
    transport->setCurrentTrackSource(source, r(one), 0, true, false, false, true);
    library.answer(list);
    gui.flush();
    ASSERT_TRUE(transport->getIsRecording());
    confirm(one);
    // The next reference is given twice: with the start and again once the mixer has confirmed
    // One. Both times Empty is passed over. The position is the 0 asked for, while the move below
    // passes -1.
    EXPECT_EQ(mixer.newCalls(), (Strings { "track One Growing 1 0", "next One Growing" }));
    EXPECT_TRUE(transport->canPlayNext());

    transport->playNext(false);
    EXPECT_EQ(mixer.newCalls(), Strings { "track Growing null 1 -1" });
    confirm(growing);
    EXPECT_FALSE(transport->canPlayNext()) << "no wrap in a recording station";
    const auto after = newEvents();
    ASSERT_GE(after.size(), 2u);
    // The start's events are still in the log as well, since play() was not used. The last two
    // belong to the confirmation of Growing.
    EXPECT_EQ(Strings(after.end() - 2, after.end()), (Strings { "ref Rec Growing", "next Rec Growing null" }));
}

TEST_F(TransportMovesTest, PlaylistWrapsFromTheLastToTheFirstAndHasNoPreviousBeforeTheFirst)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto one = addTitled(list, "One", mediaWith(source, 0, movesRate, false));
    const auto two = addTitled(list, "Two", mediaWith(source, 0, movesRate, false));
    const auto three = addTitled(list, "Three", mediaWith(source, 0, movesRate, false));
    // Starting at the last reference puts the wrap into the very first events: the next after
    // Three is One.
    transport->setCurrentTrackSource(source, r(three), 0, true, true, false, true);
    library.answer(list);
    gui.flush();
    confirm(three);
    EXPECT_EQ(newEvents(), (Strings { "play true", "source List Three", "streaming", "ref List Three",
                                      "next List Three One" }));
    EXPECT_TRUE(transport->canPlayNext());
    EXPECT_TRUE(transport->canPlayPrevious());
    mixer.newCalls();

    transport->playNext(false);
    EXPECT_EQ(mixer.newCalls(), Strings { "track One Two 1 -1" });
    confirm(one);
    EXPECT_FALSE(transport->canPlayPrevious());
    transport->playPrevious();
    // The single entry comes from confirming One. playPrevious() at the first reference adds
    // nothing, so the wrap works forwards only.
    EXPECT_EQ(mixer.newCalls(), Strings { "next One Two" });

    transport->playNext(false);
    confirm(two);
    mixer.newCalls();
    EXPECT_TRUE(transport->canPlayPrevious());
    transport->playPrevious();
    // Going back to One sets its follower anew: Two, which was current until now, becomes the
    // next.
    EXPECT_EQ(mixer.newCalls(), Strings { "track One Two 1 -1" });
}

TEST_F(TransportMovesTest, OnlyThePendingReferenceIsConfirmedAndNothingMovesUntilThen)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, 10 * movesRate, false));
    const auto b = addTitled(list, "B", mediaWith(source, 0, 10 * movesRate, false));
    const auto c = addTitled(list, "C", mediaWith(source, 0, 10 * movesRate, false));
    play(source, list, a, true, false);
    prepared(a, 10 * movesRate);
    position(a, 1000);
    gui.flush();
    newEvents();

    // B is now asked for but not confirmed. The calls that follow have to leave the mixer alone
    // until confirm(b).
    transport->setCurrentTrackRef(r(b), 0.5f, 0.0f, true, -1, false);
    EXPECT_EQ(mixer.newCalls(), Strings { "track B C 1 -1" });
    // A late report for the reference being left. Taken for the confirmation, it would bring A
    // back as current and let the moves below through.
    confirm(a);
    transport->playNext(false);
    transport->playPrevious();
    transport->setPlayPos(5);
    transport->jump(10);
    transport->jumpToLive();
    gui.flush();
    EXPECT_TRUE(mixer.newCalls().empty()) << "nothing moves while B is pending";
    for (const auto& event : newEvents())
        EXPECT_EQ(event.find(" A"), std::string::npos) << event;

    confirm(b);
    EXPECT_EQ(newEvents(), (Strings { "ref List B", "next List B C" }));
    EXPECT_EQ(mixer.newCalls(), Strings { "next B C" });
    // The mixer moves on by itself at B's end: C is accepted and gets its own next.
    confirm(c);
    EXPECT_EQ(newEvents(), (Strings { "ref List C", "next List C A" }));
    EXPECT_EQ(mixer.newCalls(), Strings { "next C A" });
    EXPECT_EQ(transport->getCurrentTrackRef().get(), c.get());
}

TEST_F(TransportMovesTest, JumpsAndSeeksStayWithinTheMedia)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, 20 * movesRate, false));
    addTitled(list, "B", mediaWith(source, 0, 20 * movesRate, false));
    play(source, list, a, true, false);
    prepared(a, 20 * movesRate);
    // Gives the transport a known place, frame 100, from which the jumps below are counted.
    position(a, 100);
    gui.flush();
    EXPECT_EQ(library.newCalls(), Strings { "playing A 100 list" });
    EXPECT_EQ(newEvents(), (Strings { "prepared A 0 882000 882000 44100", "pos A 100" }));

    struct Case
    {
        std::function<void()> move;
        Strings expected;
    };
    // The test reports no new position between the cases, so each one counts from frame 100. Ten
    // seconds back is 100 - 441000, below zero, and becomes 0. Thirty on is 100 + 1323000 =
    // 1323100, past the out point 882000, and becomes the end. Five on is 100 + 220500 = 220600. A
    // seek to 100, where it already plays, asks nothing of the mixer.
    const std::vector<Case> cases {
        { [&] { transport->jump(-10); }, { "pos A 0" } },
        { [&] { transport->jump(30); }, { "pos A end" } },
        { [&] { transport->jump(5); }, { "pos A 220600" } },
        { [&] { transport->setPlayPos(100); }, {} },
        { [&] { transport->setPlayPos(4000); }, { "pos A 4000" } },
    };
    for (const auto& c : cases)
    {
        c.move();
        EXPECT_EQ(mixer.newCalls(), c.expected);
    }
}

// A media still being written has no out point yet (-1): a jump within it goes where it says, and the
// stream clamps a target past what has been written to live. Once finished, the out point bounds it again.
TEST_F(TransportMovesTest, JumpsOnAMediaStillBeingWrittenAreNotTakenForThePastEnd)
{
    const auto source = namedPlaylist("Growing");
    const auto list = lists.make(source);
    const auto media = mediaWith(source, 0, -1, true);
    const auto a = addTitled(list, "A", media);
    play(source, list, a, true, false);
    prepared(a, -1);
    // One minute in. The position is not reported again, so the jumps below all start from 60 s:
    // -10 gives 50 s, -30 gives 30 s, 30 gives 90 s, and -120 would be before the start and gives
    // 0.
    position(a, 60 * movesRate);
    gui.flush();
    mixer.newCalls();
    transport->jump(-10);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A " + std::to_string(50 * movesRate) });
    transport->jump(-30);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A " + std::to_string(30 * movesRate) });
    transport->jump(30);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A " + std::to_string(90 * movesRate) });
    transport->jump(-120);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A 0" });

    // No new extent is reported, so the same jump to 90 s that went through above is now measured
    // against the out point -1, lies past it and turns into the end.
    media->setWritingHasFinished(true);
    transport->jump(30);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A end" });
}

// A stream that knows its extent before the mixer confirms it (the current one while it is set up, the
// next one prepared to follow) still gives the transport that extent once it plays, so jumps work.
TEST_F(TransportMovesTest, AnExtentReportedBeforeTheConfirmationIsKeptForIt)
{
    const auto source = namedPlaylist("Early");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, 20 * movesRate, false));
    const auto b = addTitled(list, "B", mediaWith(source, 0, 10 * movesRate, false));
    transport->setCurrentTrackSource(source, r(a), 0, true, true, false, true);
    library.answer(list);
    gui.flush();
    // Both extents arrive after the library's answer and before any confirmation, the next one's
    // first. The transport has to keep them per reference; holding just the latest would lose B's.
    prepared(b, 10 * movesRate);
    prepared(a, 20 * movesRate);
    confirm(a);
    mixer.newCalls();
    const auto confirmedA = newEvents();
    EXPECT_NE(std::find(confirmedA.begin(), confirmedA.end(), "prepared A 0 882000 882000 44100"), confirmedA.end());
    transport->jump(5);
    // No position was reported, so the jump counts from frame 0: 5 * 44100 = 220500.
    EXPECT_EQ(mixer.newCalls(), Strings { "pos A 220500" });

    // The mixer goes on to the next by itself.
    confirm(b);
    mixer.newCalls();
    const auto confirmedB = newEvents();
    // This event shows that B's own extent is in use. The jump below could not tell, as 30 s is
    // 1323000 frames and lies past both A's 882000 and B's 441000.
    EXPECT_NE(std::find(confirmedB.begin(), confirmedB.end(), "prepared B 0 441000 441000 44100"), confirmedB.end());
    transport->jump(30);
    EXPECT_EQ(mixer.newCalls(), Strings { "pos B end" });
}

TEST_F(TransportMovesTest, JumpToLivePlaysTheRecordingsEndOrStreamsATracksOnlyStationAgain)
{
    const auto source = namedRadio("Rec");
    const auto list = lists.make(source);
    const auto one = addTitled(list, "One", mediaWith(source, 0, 10 * movesRate, false));
    addTitled(list, "Growing", mediaWith(source, 0, 0, true));
    recordingRecord(source);
    play(source, list, one, false, false);
    ASSERT_TRUE(transport->canJumpToLive());
    transport->jumpToLive();
    // The recording is already loaded, so the mixer is sent to the growing reference at its end,
    // which has no next.
    EXPECT_EQ(mixer.newCalls(), Strings { "track Growing null 1 end" });

    const auto other = namedRadio("Tracks");
    const auto otherList = lists.make(other);
    const auto kept = addTitled(otherList, "Kept", mediaWith(other, 0, 10 * movesRate, false));
    // The same transport changes over to a station played as tracks only, for which no stream is
    // recorded. Its list has no live end, so the library is asked to start the station again,
    // without a reference.
    play(other, otherList, kept, true, false);
    ASSERT_TRUE(transport->getIsTracksOnly());
    transport->jumpToLive();
    EXPECT_EQ(library.newCalls(), (Strings { "start(Tracks, 110)", "setActive(Tracks, null, -1, 1011)" }));
}

TEST_F(TransportMovesTest, PlayStatusOfTheFinishedReferenceIsStoredWhenTheMixerMovesOn)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    auto stored = mediaWith(source, 0, 600 * movesRate, false);
    stored->setTrackMediaID(11);
    const auto a = addTitled(list, "A", stored);
    const auto b = addTitled(list, "B", mediaWith(source, 0, 600 * movesRate, false));
    play(source, list, a, true, false);
    prepared(a, 600 * movesRate);
    position(a, 4 * movesRate);
    // Drops the "playing" entry the position report may have left, so that the status is the one
    // call expected.
    library.newCalls();
    confirm(b);
    EXPECT_EQ(library.newCalls(), Strings { "status 1" });
}

TEST_F(TransportMovesTest, PausingALiveStation)
{
    struct Case
    {
        bool keepStreamOnPause;
        Strings expected;
    };
    // Keeping the stream activates the same station again; not keeping it stops the station and
    // activates none. Both end without a reference.
    const std::vector<Case> cases {
        { true, { "start(Live, 000)", "setActive(Live, null, -1, 0000)" } },
        { false, { "stop(Live, 0)", "setActive(null, null, -1, 0011)" } },
    };
    for (const auto& c : cases)
    {
        const auto source = namedRadio("Live");
        const auto list = lists.make(source);
        recordingRecord(source, true);
        play(source, list, nullptr, false, true);
        ASSERT_TRUE(transport->getIsLive());
        transport->setPlay(false, c.keepStreamOnPause);
        EXPECT_EQ(library.newCalls(), c.expected);
        // The library has not answered yet in this test, and the transport leaves the mixer alone
        // until it does.
        EXPECT_TRUE(mixer.newCalls().empty()) << "the answer silences it";
    }
}

TEST_F(TransportMovesTest, StopKeepsTheSourceLoaded)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, movesRate, false));
    play(source, list, a, true, false);
    ASSERT_TRUE(transport->canStop());
    transport->stop();
    EXPECT_EQ(library.newCalls(), (Strings { "stop(List, 0)", "setActive(null, null, -1, 0101)" }));
    // The library answers the stop with no list. That answer, not stop() itself, is what empties
    // the mixer.
    library.answer(nullptr);
    gui.flush();
    EXPECT_EQ(transport->getCurrentTrackSource().get(), source.get());
    EXPECT_TRUE(transport->getIsStopped());
    EXPECT_FALSE(transport->canStop());
    EXPECT_EQ(mixer.newCalls(), Strings { "track null null 0 -1" });

    // Play starts the loaded source again with its own flags.
    transport->togglePlay(false);
    // The source is activated without a reference, although A was playing before the stop.
    EXPECT_EQ(library.newCalls(), Strings { "setActive(List, null, -1, 1101)" });
}

TEST_F(TransportMovesTest, DeviceErrorPausesUntilTheUserPlaysAgain)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, movesRate, false));
    play(source, list, a, true, false);
    transport->OnAudioMixerDeviceError("refused sample movesRate");
    transport->OnAudioMixerPlayChanged(false);
    // The error and the mixer's own report that it no longer plays together lead to one "play 0".
    // The pause must also be remembered, or the toggle below would pause again instead of playing.
    EXPECT_EQ(mixer.newCalls(), Strings { "play 0" });
    transport->togglePlay(false);
    EXPECT_EQ(mixer.newCalls(), Strings { "play 1" });
}

TEST_F(TransportMovesTest, RemovingThePlayingReferenceMovesToTheNextLeft)
{
    struct Case
    {
        std::vector<int> removed;
        Strings mixerCalls;
        std::string current;
    };
    // Two is playing in each case. The references to be removed are still in the list at that
    // time, so the search has to skip them: without Two and Three it lands on Four. In the last
    // case One is left, but the search only looks ahead in a station's list and ends with none.
    const std::vector<Case> cases {
        { { 1 }, { "track Three Four 1 -1" }, "Three" },
        { { 1, 2 }, { "track Four null 1 -1" }, "Four" },
        { { 1, 2, 3 }, { "track null null 1 -1" }, "null" },
    };
    for (const auto& c : cases)
    {
        const auto source = namedRadio("Rec");
        const auto list = lists.make(source);
        std::vector<TrackList::TrackRefPtr> refs;
        for (const char* title : { "One", "Two", "Three", "Four" })
            refs.push_back(addTitled(list, title, mediaWith(source, 0, movesRate, false)));
        recordingRecord(source);
        play(source, list, refs[1], false, false);

        std::map<ITransport::RefPtr, std::string> removal;
        for (int i : c.removed)
            removal[r(refs[static_cast<size_t>(i)])] = "Removed by user";
        transport->onLibraryWantRemoveTrackRefs(removal);
        EXPECT_EQ(mixer.newCalls(), c.mixerCalls);
        EXPECT_EQ(nameOf(transport->getCurrentTrackRef()), c.current);
        const auto calls = library.newCalls();
        ASSERT_FALSE(calls.empty());
        // The deletion comes last, after the transport has moved off the reference that is about
        // to go.
        EXPECT_EQ(calls.back(), "delete" + MovesLibrary::names(removal));
    }
}

TEST_F(TransportMovesTest, RemovingOtherReferencesOnlyRefreshesTheNextAfterTheRemoval)
{
    const auto source = namedRadio("Rec");
    const auto list = lists.make(source);
    const auto one = addTitled(list, "One", mediaWith(source, 0, movesRate, false));
    const auto two = addTitled(list, "Two", mediaWith(source, 0, movesRate, false));
    recordingRecord(source);
    play(source, list, one, false, false);

    transport->onLibraryWantRemoveTrackRefs({ { r(two), "Purged" } });
    // Two is still the mixer's next at this point. The transport passes the wish on and waits for
    // the library's notice.
    EXPECT_TRUE(mixer.newCalls().empty());
    EXPECT_EQ(library.newCalls(), Strings { "delete Two:Purged" });
    // Plays the library's part, which here only logs the request: first the list changes, then the
    // notice goes out. In the other order the transport would find Two again when it looks for the
    // next.
    list->removeTrackRef(two);
    transport->onLibraryRemoveTrackRefs({ r(two) });
    gui.flush();
    EXPECT_EQ(mixer.newCalls(), Strings { "next One null" });
    EXPECT_EQ(newEvents(), Strings { "next Rec One null" });
    EXPECT_EQ(transport->getCurrentTrackRef().get(), one.get());
}

TEST_F(TransportMovesTest, TheCurrentReferenceIsNeverDroppedAsADuplicate)
{
    const auto source = namedRadio("Rec");
    const auto list = lists.make(source);
    const auto one = addTitled(list, "One", mediaWith(source, 0, movesRate, false));
    const auto two = addTitled(list, "Two", mediaWith(source, 0, movesRate, false));
    recordingRecord(source);
    play(source, list, one, false, false);

    // With the current reference as the only entry, nothing is left to remove and the library is
    // not called at all, not even with an empty set.
    transport->onLibraryShouldRemoveTrackRefs({ { r(one), "Duplicate" } });
    EXPECT_TRUE(library.newCalls().empty());
    transport->onLibraryShouldRemoveTrackRefs({ { r(one), "Duplicate" }, { r(two), "Duplicate" } });
    EXPECT_EQ(library.newCalls(), Strings { "remove Two:Duplicate" });
}

TEST_F(TransportMovesTest, DeletingTheLoadedStoppedSourceLeavesNone)
{
    const auto source = namedPlaylist("List");
    const auto list = lists.make(source);
    const auto a = addTitled(list, "A", mediaWith(source, 0, movesRate, false));
    play(source, list, a, true, false);
    transport->stop();
    library.answer(nullptr);
    gui.flush();
    library.newCalls();
    mixer.newCalls();
    ASSERT_EQ(transport->getCurrentTrackSource().get(), source.get());

    // Removing some other source must leave the loaded one alone.
    transport->onLibraryWantRemoveTrackSource(namedRadio("Other"));
    EXPECT_EQ(transport->getCurrentTrackSource().get(), source.get());
    transport->onLibraryWantRemoveTrackSource(source);
    EXPECT_EQ(transport->getCurrentTrackSource(), nullptr);
    EXPECT_EQ(transport->getCurrentTrackList(), nullptr);
    // Taking away the loaded source needs no answer from the library: source and list are already
    // gone here, and the mixer has been told to drop its source and stop.
    EXPECT_EQ(library.newCalls(), Strings { "setActive(null, null, -1, 0000)" });
    EXPECT_EQ(mixer.newCalls(), (Strings { "source null 0", "play 0" }));
}

TEST_F(TransportMovesTest, TheFirstReferenceOfAnEmptyPlayingListBecomesCurrent)
{
    const auto source = namedRadio("New");
    const auto list = lists.make(source);
    recordingRecord(source);
    play(source, list, nullptr, false, false);
    ASSERT_EQ(transport->getCurrentTrackRef(), nullptr);

    const auto otherSource = namedPlaylist("Other");
    const auto otherList = lists.make(otherSource);
    const auto elsewhere = addTitled(otherList, "Elsewhere", mediaWith(otherSource, 0, movesRate, false));
    // A reference added to a list that is not the playing one must not start, even though nothing
    // is current.
    transport->onLibraryAddTrackRef(r(elsewhere));
    EXPECT_TRUE(mixer.newCalls().empty());
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);

    // Still being written and of length 0, as a new recording is at its start; that is enough for
    // it to be played.
    const auto first = addTitled(list, "First", mediaWith(source, 0, 0, true));
    transport->onLibraryAddTrackRef(r(first));
    EXPECT_EQ(mixer.newCalls(), Strings { "track First null 1 -1" });
    confirm(first);
    EXPECT_EQ(transport->getCurrentTrackRef().get(), first.get());

    // A later reference only becomes the next.
    const auto second = addTitled(list, "Second", mediaWith(source, 0, 0, true));
    transport->onLibraryAddTrackRef(r(second));
    // First has been confirmed, so the addition changes just its follower and does not interrupt
    // it.
    EXPECT_EQ(mixer.newCalls(), Strings { "next First Second" });
}

} // namespace
} // namespace oc::test
