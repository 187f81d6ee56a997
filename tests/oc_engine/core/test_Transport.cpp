/*
 * Checks what a transport does by itself, before any library answer: its registrations, the
 * notices a new listener gets, the requests it makes and its answers to queries. The fakes write
 * calls down as short texts, which the tests compare in order. Stream manager state does not come
 * from the fake but is built by hand and passed to onStreamManagerStateChanged, after which the
 * per-source queries read it. Notices to listeners travel through the GUI queue, so a test has to
 * pump or flush before it looks at them.
 */
#include "oc_AnsweringLibrary.h"
#include "oc_TransportTestSupport.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_TransportImpl.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_NullLibrary.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Collaborators that count their listener registrations; the library logs what the transport asks of it.
class RequestLibrary : public RecordingRequestsLibrary
{
public:
    void addListener(Listener*, CallQueue&) override { ++registered; }
    void removeListener(Listener*) override { --registered; }
    // Leaves the reference out of the text and writes the node only as present or null. The four
    // bits stand for play, tracksOnly, live and split in this order, so "setActive(node, List, 5,
    // 0101)" is a request at frame 5 that does not play, with tracks only and split set.
    void setActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<OVTrackSource> source,
                   ReferenceCountedObjectPtr<ITrackRef>, int64_t frame, bool play, bool tracksOnly, bool live,
                   bool split) override
    {
        calls.add("setActive(" + std::string(node != nullptr ? "node" : "null") + ", " + nameOf(source) + ", " +
                  std::to_string(frame) + ", " + bits({ play, tracksOnly, live, split }) + ")");
    }
    // Additions less removals: 0 means that all registrations were undone, and a removal too many
    // would show as a negative number.
    int registered = 0;
};

class CountingMixer : public FakeAudioMixer
{
public:
    void AddListener(IAudioMixerListener*, CallQueue*) override { ++registered; }
    void RemoveListener(IAudioMixerListener*) override { --registered; }
    void StartDevice() override { calls.add("StartDevice"); }
    void StopDevice() override { calls.add("StopDevice"); }
    int registered = 0;
    EventLog calls;
};

// The call goes into the same log as the fake's addListener and removeListener entries, so
// expected lists have to begin with the registration made by the constructor.
class AllStoppingStreamManager : public FakeStreamManager
{
public:
    void removeAllActiveTrackSources() override { calls.add("removeAllActiveTrackSources"); }
};

class CountingEnvironment : public IEnvironmentTracker
{
public:
    void addListener(Listener*, CallQueue*) override { ++registered; }
    void removeListener(Listener*) override { --registered; }
    InterfaceStyle getInterfaceStyle() override { return InterfaceStyleDark; }
    void setInterfaceStyle(InterfaceStyle) override {}
    int registered = 0;
};

// Tells only whether a source and a reference are there.
class RecordingTransportListener : public TransportEvents
{
protected:
    std::string textOf(const ITransport::SourcePtr& source) const override
    {
        return source == nullptr ? "null" : "source";
    }
    std::string textOf(const ITransport::RefPtr& ref) const override { return ref == nullptr ? "null" : "ref"; }
};

class TransportTest : public ::testing::Test
{
protected:
    TransportTest()
        : transport(new TransportImpl(gui, library, mixer, *streamManager, environment, *pool))
    {
    }
    // A test may have released the transport already, hence the null check. Otherwise the listener
    // is taken off first, then the transport is closed and released, and the flush runs what is
    // still queued while the queue and the collaborators exist.
    ~TransportTest() override
    {
        if (transport != nullptr)
        {
            transport->removeTransportListener(&listener);
            transport->close();
            transport = nullptr;
        }
        gui.flush();
    }

    bool pumpUntil(const std::function<bool()>& condition) { return pumpMessagesUntil(condition); }

    void pumpFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // The transport is built from references to the members declared ahead of it, so they have to
    // stay in front: members are constructed in this order and destroyed in reverse.
    OCGuiCallQueue gui;
    RequestLibrary library;
    CountingMixer mixer;
    ReferenceCountedObjectPtr<AllStoppingStreamManager> streamManager { new AllStoppingStreamManager() };
    CountingEnvironment environment;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<TransportImpl> transport;
    RecordingTransportListener listener;
};

TEST_F(TransportTest, NewListenerGetsTheEightNoticesOfAFreshTransport)
{
    transport->addTransportListener(&listener, gui);
    // Waits for at least eight but then compares the whole list, so a surplus notice that has
    // arrived by then fails the test as well.
    ASSERT_TRUE(pumpUntil([&] { return listener.events().size() >= 8; }));
    EXPECT_EQ(listener.events(), (std::vector<std::string> { "source null null", "ref null null", "streaming",
                                                           "next null null null", "prepared null 0 0 0 0",
                                                           "play false", "pos null 0", "buffering false" }));
}

TEST_F(TransportTest, FreshTransportIsStoppedWithDefaultAnswers)
{
    EXPECT_TRUE(transport->getIsStopped());
    EXPECT_FALSE(transport->canStop());
    EXPECT_FALSE(transport->canShowAddToPlaylist());
    EXPECT_FALSE(transport->canShowTrackActions());
    EXPECT_EQ(transport->getCurrentTrackSource(), nullptr);
    EXPECT_EQ(transport->getCurrentTrackList(), nullptr);
    EXPECT_EQ(transport->getCurrentTrackRef(), nullptr);
    EXPECT_EQ(transport->getCurrentStreamingState(), IStreamManager::Stopped);
    EXPECT_FALSE(transport->getCurrentIsRadioStation());
    EXPECT_FALSE(transport->getPlaybackOnPlay());
    // Asking about a null source is allowed and gives the stopped state.
    EXPECT_EQ(transport->getStreamingState(nullptr).state, IStreamManager::Stopped);
}

TEST_F(TransportTest, DeviceCallsReachTheMixer)
{
    transport->startAudioDevice();
    transport->stopAudioDevice();
    EXPECT_EQ(mixer.calls.snapshot(), (std::vector<std::string> { "StartDevice", "StopDevice" }));
}

TEST_F(TransportTest, RegistersWithEveryServiceAndCloseUndoesIt)
{
    EXPECT_EQ(library.registered, 1);
    EXPECT_EQ(mixer.registered, 1);
    EXPECT_EQ(environment.registered, 1);
    EXPECT_EQ(streamManager->calls.snapshot(), std::vector<std::string> { "addListener" });

    transport->close();
    gui.flush();
    EXPECT_EQ(library.registered, 0);
    EXPECT_EQ(mixer.registered, 0);
    EXPECT_EQ(environment.registered, 0);
    EXPECT_EQ(streamManager->calls.snapshot(), (std::vector<std::string> { "addListener", "removeListener" }));
    // Released here, so that the fixture's destructor finds null and does not close the transport
    // a second time.
    transport = nullptr;
    gui.flush();
}

TEST_F(TransportTest, ReleasingWithoutCloseLeavesNoRegistration)
{
    // No close and no flush come before the checks: dropping the pointer alone has to take back
    // all four registrations at once.
    transport = nullptr;
    EXPECT_EQ(library.registered, 0);
    EXPECT_EQ(mixer.registered, 0);
    EXPECT_EQ(environment.registered, 0);
    EXPECT_EQ(streamManager->calls.snapshot(), (std::vector<std::string> { "addListener", "removeListener" }));
}

TEST_F(TransportTest, FactoryMakesATransport)
{
    auto made = Transport::New(gui, library, mixer, *streamManager, environment, *pool);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->getIsStopped());
    made->close();
    made = nullptr;
    gui.flush();
    // The made transport registers with the same library, so the count has to come back to the one
    // registration of the fixture's own transport, not to 0.
    EXPECT_EQ(library.registered, 1);
}

TEST_F(TransportTest, UnrecordedStationIsAskedLiveWithItsResumeFlags)
{
    const auto radio = namedRadio("One");
    transport->setCurrentTrackSource(radio, nullptr, -1, true);
    // The split flag depends on the source, so it is read from there and put into both expected
    // texts. With split set they are "start(One, 110)" and "setActive(node, One, -1, 1011)":
    // playing, not tracks only, live, split.
    bool tracksOnly = true, live = false, split = false;
    radio->getResumePlayModeFlags(tracksOnly, live, split);
    const std::string splitFlag = split ? "1" : "0";
    EXPECT_EQ(library.calls.snapshot(), (std::vector<std::string> { "start(One, 1" + splitFlag + "0)",
                                                                    "setActive(node, One, -1, 101" + splitFlag + ")" }));
}

TEST_F(TransportTest, RecordedStationKeepsTheStreamManagersFlags)
{
    const auto radio = namedRadio("One");
    IStreamManager::StreamManagerState managerState;
    IStreamManager::ActiveTrackSource record(radio, nullptr, false, true, false, false);
    record.state = IStreamManager::Active;
    record.stopped = false;
    // Records are found by the address of the source, so the key has to be the very object that is
    // later made current; another station of the same name would count as unrecorded. Here the
    // record says not live but split, which turns the bits into 010 for the start and 1001 for the
    // activation.
    managerState.activeTrackSources[radio.get()] = record;
    transport->onStreamManagerStateChanged(managerState);

    transport->setCurrentTrackSource(radio, nullptr, -1, true);
    EXPECT_EQ(library.calls.snapshot(),
              (std::vector<std::string> { "start(One, 010)", "setActive(node, One, -1, 1001)" }));
    EXPECT_TRUE(transport->getIsRecording(radio));
}

// Neither request may produce a start entry. The first one hands its frame 5 and its flags on
// unchanged as 0101; the second shows that a null source still reaches the library, as an
// activation with a null node.
TEST_F(TransportTest, TracksOnlyRequestStreamsNothingAndNullSourceOnlyActivates)
{
    auto playlist = OVPlaylist::New();
    playlist->setName("List");
    transport->setCurrentTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(playlist.get()), nullptr, 5, false,
                                     true, false, true);
    transport->setCurrentTrackSource(nullptr, nullptr, -1, false, false, false, false);
    EXPECT_EQ(library.calls.snapshot(), (std::vector<std::string> { "setActive(node, List, 5, 0101)",
                                                                    "setActive(null, null, -1, 0000)" }));
}

TEST_F(TransportTest, PerSourceQueriesReadTheStreamManagersRecords)
{
    struct Case
    {
        bool live, split, tracksOnly, background;
        IStreamManager::State state;
        bool recording;
    };
    // In these rows a source counts as recording when its record is neither live nor tracks only
    // and its state is not Stopped. Paused still counts, as the second row shows. The split and
    // background flags and the state are reported as they stand in the record, whether it records
    // or not.
    const std::vector<Case> cases {
        { false, true, false, false, IStreamManager::Active, true },
        { false, false, false, true, IStreamManager::Paused, true },
        { true, false, false, false, IStreamManager::Active, false },
        { false, true, true, false, IStreamManager::Active, false },
        { false, true, false, true, IStreamManager::Stopped, false },
    };
    for (const auto& c : cases)
    {
        const auto radio = namedRadio("One");
        IStreamManager::StreamManagerState managerState;
        IStreamManager::ActiveTrackSource record(radio, nullptr, c.live, c.split, c.tracksOnly, c.background);
        record.state = c.state;
        managerState.activeTrackSources[radio.get()] = record;
        transport->onStreamManagerStateChanged(managerState);
        EXPECT_EQ(transport->getIsRecording(radio), c.recording);
        EXPECT_EQ(transport->getIsSplitStream(radio), c.split);
        EXPECT_EQ(transport->getIsBackgroundRecording(radio), c.background);
        EXPECT_EQ(transport->getStreamingState(radio).state, c.state);
    }
    const auto unknown = namedRadio("Two");
    EXPECT_FALSE(transport->getIsRecording(unknown));
    EXPECT_FALSE(transport->getIsSplitStream(unknown));
    EXPECT_FALSE(transport->getIsBackgroundRecording(unknown));
}

TEST_F(TransportTest, StoppingAllRecordingsGoesStraightToTheStreamManager)
{
    transport->stopRecordingAllTrackSources();
    EXPECT_EQ(streamManager->calls.snapshot(),
              (std::vector<std::string> { "addListener", "removeAllActiveTrackSources" }));
    // The library gets no stop request for single sources; the one call to the stream manager
    // covers them all.
    EXPECT_TRUE(library.calls.snapshot().empty());
}

TEST_F(TransportTest, RecordingOtherSourcesLeavesTheCurrentStateAlone)
{
    const auto radio = namedRadio("One");
    transport->startRecordingTrackSources({ radio }, true, true);
    transport->stopRecordingTrackSources({ radio }, true);
    transport->stopRecordingTrackSources({ radio }, false);
    // An empty list of sources is accepted and adds no entry to the log.
    transport->startRecordingTrackSources({}, true, false);
    EXPECT_EQ(library.calls.snapshot(),
              (std::vector<std::string> { "start(One, 011)", "stop(One, 1)", "stop(One, 0)" }));
    EXPECT_EQ(transport->getCurrentTrackSource(), nullptr);
}

TEST_F(TransportTest, RecordingFlagsComeFromTheRecordOrTheSource)
{
    const auto radio = namedRadio("One");
    // The first three start as true although false is expected, so a flag that the call left
    // unwritten would show. Without a record split comes from the source itself; once the paused
    // record is there, all four come from the record, and paused counts as recording too.
    bool recording = true, paused = true, background = true, split = false;
    transport->getRecordingFlags(radio, recording, paused, background, split);
    bool ownTracksOnly, ownLive, ownSplit;
    radio->getResumePlayModeFlags(ownTracksOnly, ownLive, ownSplit);
    EXPECT_FALSE(recording);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(background);
    EXPECT_EQ(split, ownSplit);

    IStreamManager::StreamManagerState managerState;
    IStreamManager::ActiveTrackSource record(radio, nullptr, false, true, false, true);
    record.state = IStreamManager::Paused;
    managerState.activeTrackSources[radio.get()] = record;
    transport->onStreamManagerStateChanged(managerState);
    transport->getRecordingFlags(radio, recording, paused, background, split);
    EXPECT_TRUE(recording);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(background);
    EXPECT_TRUE(split);
}

TEST_F(TransportTest, StreamNoticeWithoutCurrentSourceChangesNothingAndPostsNothing)
{
    transport->addTransportListener(&listener, gui);
    ASSERT_TRUE(pumpUntil([&] { return listener.events().size() >= 8; }));
    const auto radio = namedRadio("One");
    IStreamManager::StreamManagerState managerState;
    managerState.activeTrackSources[radio.get()] = IStreamManager::ActiveTrackSource(radio, nullptr, false, true,
                                                                                      false, false);
    transport->onStreamManagerStateChanged(managerState);
    // Delivers whatever the state change might have queued; without it the count of 8 would hold
    // even if a notice had been posted.
    gui.flush();
    EXPECT_EQ(listener.events().size(), 8u);
    EXPECT_FALSE(transport->getIsRecording());
    EXPECT_EQ(transport->getCurrentStreamingState(), IStreamManager::Stopped);
}

TEST_F(TransportTest, WithoutASourceNothingCanBeRecorded)
{
    // With no current source the toggle has nothing to start or stop, so it must return without a
    // request to the library.
    transport->toggleRecording();
    EXPECT_TRUE(library.calls.snapshot().empty());
    EXPECT_FALSE(transport->canToggleRecording());
    EXPECT_FALSE(transport->getCanRecordAndSplit());
    EXPECT_FALSE(transport->getCanRecordContinuously());
}

} // namespace
} // namespace oc::test
