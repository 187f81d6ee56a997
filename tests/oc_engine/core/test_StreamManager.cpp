// The stream manager's registry and its pause-and-resume rules, read back from the notices and "Log.db".
#include "oc_StreamManagerFixture.h"

#include "oc_basics/localisation/oc_Resources.h"

#include <algorithm>
#include <fstream>

namespace oc
{
namespace
{
using test::StreamManagerTest;

bool contains(const std::vector<std::string>& messages, const std::string& text)
{
    // Compares whole entries, not parts of them, so the text looked for must match a log message
    // exactly, with its closing period where it has one.
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// Both adds pass the same list and the same flags, so the second finds nothing to change in the
// entry and must stay silent. A new list for the second add would make it a different case.
TEST_F(StreamManagerTest, TwoIdenticalAddsGiveOneNotice)
{
    const auto radio = station("Jazz");
    const auto list = listOf(radio);
    add(radio, false, false, false, list);
    add(radio, false, false, false, list);
    EXPECT_EQ(recorder.registryNotices(), 1u);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
}

// Only the live flag differs between the two adds. The running entry becomes Stopped rather than
// Paused, because playback was never started in this test and a live source runs only along with
// it.
TEST_F(StreamManagerTest, ChangingLiveStopsTheFeedsReevaluatesAndGivesOneNotice)
{
    const auto radio = station("Jazz");
    const auto list = listOf(radio);
    add(radio, false, false, false, list);
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    // Clears the notice of the first add, so that the count of one below covers the second add
    // alone.
    recorder.states.clear();
    add(radio, true, false, false, list);
    EXPECT_EQ(recorder.registryNotices(), 1u);
    const Entry entry = lastEntryOf(radio.get());
    EXPECT_TRUE(entry.live);
    EXPECT_TRUE(entry.stopped) << "a live source waits for playback";
    EXPECT_EQ(entry.state, IStreamManager::Stopped);
}

// The background flag is sticky: an add can set it, but a later add with false neither clears it
// nor counts as a change. It also decides what removal does, since the second argument of
// removeActiveTrackSource tells whether a background source is spared.
TEST_F(StreamManagerTest, BackgroundOnceSetIsNeverCleared)
{
    const auto radio = station("Jazz");
    const auto list = listOf(radio);
    add(radio, false, false, false, list);
    add(radio, false, false, true, list);
    EXPECT_TRUE(lastEntryOf(radio.get()).background);
    const size_t notices = recorder.registryNotices();
    add(radio, false, false, false, list);
    EXPECT_EQ(recorder.registryNotices(), notices) << "nothing changed";
    EXPECT_TRUE(lastEntryOf(radio.get()).background);

    manager->removeActiveTrackSource(radio, true);
    barrier();
    // A rule evaluation of the worker may still post its snapshot here: what counts is the entry kept.
    EXPECT_TRUE(lastEntryOf(radio.get()).background) << "a background source is kept";
    // With false the background flag no longer protects the source, so this call removes the entry
    // that the call with true left in place.
    manager->removeActiveTrackSource(radio, false);
    barrier();
    EXPECT_TRUE(recorder.states.back().activeTrackSources.empty());
}

// Removing from an empty registry is still announced, unlike a repeated add, which gives no notice
// when nothing has changed.
TEST_F(StreamManagerTest, RemoveAllOnAnEmptyRegistryGivesOneNoticeWithAnEmptyMap)
{
    manager->removeAllActiveTrackSources();
    barrier();
    ASSERT_EQ(recorder.registryNotices(), 1u);
    EXPECT_TRUE(recorder.states[0].activeTrackSources.empty());
}

// The first snapshot goes through the queue handed over with the listener, so it arrives only once
// that queue is drained. It already holds the source added before the listener came, and the
// listener registered earlier gets no extra notice.
TEST_F(StreamManagerTest, ANewListenerGetsOneSnapshotOnItsOwnQueue)
{
    add(station("Jazz"));
    test::StateRecorder other;
    ManualCallQueue otherQueue("Other");
    const size_t before = recorder.registryNotices();
    manager->addListener(&other, otherQueue);
    EXPECT_TRUE(other.states.empty()) << "not called before its queue is drained";
    otherQueue.synchronize();
    ASSERT_EQ(other.states.size(), 1u);
    EXPECT_EQ(other.states[0].activeTrackSources.size(), 1u);
    notices.synchronize();
    EXPECT_EQ(recorder.registryNotices(), before);
    // The recorder and its queue are locals while the manager belongs to the fixture, so the
    // listener has to be taken off before they go out of scope.
    manager->removeListener(&other);
}

// Deleting is stronger than removing: it takes out a background source without being told to. The
// second call finds no entry left but still reaches the library, hence the count of 2.
TEST_F(StreamManagerTest, DeletingRemovesABackgroundSourceAndAlwaysAsksTheLibrary)
{
    const auto radio = station("Jazz");
    add(radio, false, false, true);
    manager->deleteActiveTrackSource(radio);
    barrier();
    EXPECT_TRUE(recorder.states.back().activeTrackSources.empty());
    manager->deleteActiveTrackSource(radio);
    barrier();
    EXPECT_EQ(library->count("deleteTrackSourceFromLibrary(Jazz)"), 2u);
    EXPECT_TRUE(contains(logMessages(), "Stopped recording"));
}

TEST_F(StreamManagerTest, ANewRecordingSourceWithEverythingInOrderBecomesActive)
{
    const auto radio = station("Jazz");
    add(radio);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    EXPECT_FALSE(lastEntryOf(radio.get()).stopped);
    EXPECT_TRUE(contains(logMessages(), "Started recording. Minimum number of unplayed tracks in playlist reached."));
}

TEST_F(StreamManagerTest, ModeOffPausesWithStreamingDisabled)
{
    // Set before the add, so that the first evaluation of the new source already sees the mode and
    // pauses it.
    Options::RecordingMode(2);
    const auto radio = station("Jazz");
    add(radio);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Paused);
    EXPECT_TRUE(contains(logMessages(), "Paused recording. Streaming has been disabled."));
}

// Playback is never started here. The source therefore stays Stopped instead of becoming Paused,
// and as nothing was interrupted, no pause is written to the log.
TEST_F(StreamManagerTest, ALiveSourceStaysStoppedWithNothingLoggedWhileTheTransportIsStopped)
{
    const auto radio = station("Jazz");
    add(radio, true);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Stopped);
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(StreamManagerTest, ALiveStationPausesAsSoonAsPlaybackStops)
{
    const auto radio = station("Jazz");
    const auto list = listOf(radio);
    // The current source and the running playback are announced before the add, so the live source
    // finds its condition met at once and goes straight to Active.
    transport->post([&](ITransport::TransportListener& l) { l.onTransportCurrentTrackSourceChanged(radio, nullptr); });
    transport->post([](ITransport::TransportListener& l) { l.onTransportPlayChanged(true); });
    add(radio, true, false, false, list);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    EXPECT_EQ(recorder.states.back().currentTrackSource.get(), radio.get()) << "every snapshot carries it";
    transport->post([](ITransport::TransportListener& l) { l.onTransportPlayChanged(false); });
    // The play change is handled later than it is posted; without the barrier the state could be
    // read before the rule has run.
    barrier();
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Paused);
    const auto messages = logMessages();
    EXPECT_TRUE(contains(messages, "Started streaming. Playback has been started."));
    EXPECT_TRUE(contains(messages, "Paused recording. Playback has been stopped."));
}

TEST_F(StreamManagerTest, LosingTheNetworkPausesEverySourceAndItsReturnResumesThem)
{
    struct Case
    {
        bool wifiOnly;
        const char* reason;
    };
    // Both cases lose the network in the same way. Only the option differs, and with it the reason
    // that is logged.
    for (const Case& c : { Case { false, "Paused recording. No internet connection available." },
                           Case { true, "Paused recording. No WiFi internet connection available." } })
    {
        Options::WifiRecordingOnly(c.wifiOnly);
        const auto a = station("A");
        const auto b = station("B");
        add(a);
        add(b);
        setNetwork(0);
        // Waits for the source added last and then checks both, so the first must have reached its
        // state by then too.
        waitForState(b.get(), IStreamManager::Paused);
        EXPECT_EQ(lastEntryOf(a.get()).state, IStreamManager::Paused);
        EXPECT_EQ(lastEntryOf(b.get()).state, IStreamManager::Paused);
        const auto messages = logMessages();
        // Two entries, one for each source. The cases use different texts, so rows left by the
        // first case don't disturb the count of the second.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(c.reason)), 2) << c.wifiOnly;
        setNetwork(1);
        waitForState(b.get(), IStreamManager::Active);
        EXPECT_EQ(lastEntryOf(a.get()).state, IStreamManager::Active);
        EXPECT_EQ(lastEntryOf(b.get()).state, IStreamManager::Active);
        // Empties the registry so that the next case starts with its own two stations only. The
        // network change after it finds no source to pause and ends at the value under which
        // sources run.
        manager->removeAllActiveTrackSources();
        barrier();
        setNetwork(0);
        setNetwork(1);
    }
}

TEST_F(StreamManagerTest, ACellularNetworkCountsOnlyWhileWifiRecordingOnlyIsOff)
{
    // Nothing switches WifiRecordingOnly on here: the pause depends on the option being on when
    // the test begins.
    setNetwork(2);
    const auto radio = station("Jazz");
    add(radio);
    waitForState(radio.get(), IStreamManager::Paused);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Paused);
    Options::WifiRecordingOnly(false);
    // Raised after the option is set, so that the evaluation it causes reads the new value.
    Options::raiseOptionsChanged();
    waitForState(radio.get(), IStreamManager::Active);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
}

TEST_F(StreamManagerTest, ATracksOnlySourcePausesWithRecordingsOnlyMode)
{
    const auto radio = station("Jazz");
    const auto list = listOf(radio);
    add(radio, false, false, false, list);
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    // A running entry whose flag changes is stopped first; the rule then leaves it Stopped without a record.
    add(radio, false, true, false, list);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Stopped);
    // The lookup key says "tracks only" while the English text says "recordings only". The period
    // is appended by the caller and must not be part of the key.
    EXPECT_EQ(Resources::Translate("Playback switched to tracks only mode") + ".",
              "Playback switched to recordings only mode.");
}

// The check is stricter before a start than during a recording. With 10 GiB free and a minimum of
// 10 GiB less 50 MiB, 50 MiB remain above the minimum: too little to start, enough to go on.
TEST_F(StreamManagerTest, TheStorageThresholdHoldsWithAndWithoutARunningRecording)
{
    // Read once and used for all thresholds. Other programs may change the free space meanwhile;
    // the margins of 50 MiB and 1 GiB keep small changes from tipping the result.
    const int64_t free = Options::StorageDirectory().getBytesFreeOnVolume();
    Options::MinimumRemainingStorage(free - 50 * 1024 * 1024);
    EXPECT_FALSE(manager->doGetIsHardDriveSpaceAvailable()) << "the start reserve is not there";
    Options::MinimumRemainingStorage(0);
    const auto radio = station("Jazz");
    add(radio);
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    Options::MinimumRemainingStorage(free - 50 * 1024 * 1024);
    EXPECT_TRUE(manager->doGetIsHardDriveSpaceAvailable()) << "a running recording needs no reserve";
    // Called directly, so the periodic check runs now and the test needn't wait for the timer.
    manager->timerCallback();
    barrier();
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);

    // A minimum of 1 GiB more than was free can't be met even without the start reserve, so the
    // running recording has to pause.
    Options::MinimumRemainingStorage(free + 1024LL * 1024 * 1024);
    manager->timerCallback();
    barrier();
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Paused);
    EXPECT_TRUE(contains(logMessages(), "Paused recording. Not enough storage space available."));
}

TEST_F(StreamManagerTest, AStorageFolderThatCannotBeCreatedCountsAsFull)
{
    // A regular file is put where a parent folder would be needed, so creating "blocker/storage"
    // fails whatever rights the user has.
    const std::filesystem::path blocker = home.home() / "blocker";
    std::filesystem::create_directories(blocker.parent_path());
    { std::ofstream(blocker.string()) << "x"; }
    Options::StorageDirectory(File((blocker / "storage").string()));
    EXPECT_FALSE(manager->doGetIsHardDriveSpaceAvailable());
    // Neither "missing" nor "storage" exists yet. Asking for the space creates both, so the query
    // has a side effect on the disk.
    Options::StorageDirectory(File((home.home() / "missing" / "storage").string()));
    EXPECT_TRUE(manager->doGetIsHardDriveSpaceAvailable());
    EXPECT_TRUE(std::filesystem::is_directory(home.home() / "missing" / "storage"));
}

// Needs no manager and hence no fixture, as the function is static. A missing source is allowed:
// NoNetwork and RecordingDisabled show the button without one, Active does not. For a station,
// Paused shows it and Stopped hides it.
TEST(StreamManagerButtonVisibility, FollowsStateAndSourceKind)
{
    const auto radio = Radio::New();
    EXPECT_TRUE(IStreamManager::getStreamingStateButtonVisibility(IStreamManager::NoNetwork, nullptr));
    EXPECT_TRUE(IStreamManager::getStreamingStateButtonVisibility(IStreamManager::RecordingDisabled, nullptr));
    EXPECT_FALSE(IStreamManager::getStreamingStateButtonVisibility(IStreamManager::Active, nullptr));
    EXPECT_TRUE(IStreamManager::getStreamingStateButtonVisibility(IStreamManager::Paused, radio));
    EXPECT_FALSE(IStreamManager::getStreamingStateButtonVisibility(IStreamManager::Stopped, radio));
}

} // namespace
} // namespace oc
