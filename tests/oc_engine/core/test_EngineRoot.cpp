// The engine root among the real services it makes, in a fresh home.
#include "oc_EngineRootFixture.h"

#include "oc_basics/scripting/oc_JavaScriptEngine.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IStreamManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using EngineRootTest = EngineRootFixture;

// Picks the lines of a trace that hold both "WARNING" and the given text, in their order, so a
// test can count how often one warning was given.
std::vector<std::string> warningsWith(const std::string& trace, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream all(trace);
    std::string line;
    while (std::getline(all, line))
        if (line.find("WARNING") != std::string::npos && line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Follows the root through its states. Transport, stream manager and library are null until the
// first opening; closing takes the library away but leaves the transport in place.
TEST_F(EngineRootTest, AListenerHearsNoLibraryAtOnceThenTheOpenedOneThenNoneAfterClosing)
{
    makeRoot();
    EXPECT_EQ(root->getTransport(), nullptr);
    EXPECT_EQ(root->getTransportPtr(), nullptr);
    EXPECT_EQ(root->getIStreamManager(), nullptr);
    EXPECT_EQ(root->getLibrary(), nullptr);
    // A new listener is told the present state without any change having happened: here, that
    // there is no library.
    root->addListener(&seen, gui);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 1; }));
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "loaded null" }));

    root->openLibrary(databasePath());
    const auto library = root->getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(root->getTransport(), nullptr);
    EXPECT_EQ(root->getTransportPtr().get(), root->getTransport());
    EXPECT_NE(root->getIStreamManager(), nullptr);
    EXPECT_EQ(root->getIStreamManagerPtr().get(), root->getIStreamManager());
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 2; }));
    EXPECT_EQ(seen.events().back(), "loaded");
    // The event carries the same library object that the getter returns, not another one.
    EXPECT_EQ(seen.libraries.back(), library);

    root->closeLibrary();
    EXPECT_EQ(root->getLibrary(), nullptr);
    EXPECT_NE(root->getTransport(), nullptr) << "the transport stays until shutdown";
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 3; }));
    EXPECT_EQ(seen.events().back(), "loaded null");

    // A listener that comes now hears of no library, alone.
    CoreEvents late;
    // The state is reported to the newcomer alone; the count of the earlier listener stays at
    // three.
    root->addListener(&late, gui);
    ASSERT_TRUE(pumpUntil([&] { return late.events().size() == 1; }));
    EXPECT_EQ(late.events(), (std::vector<std::string> { "loaded null" }));
    EXPECT_EQ(seen.events().size(), 3u);
    root->removeListener(&late);
}

TEST_F(EngineRootTest, ClosingAndShuttingDownWithoutALibraryPostNothingAndStartNothing)
{
    makeRoot();
    root->addListener(&seen, gui);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 1; }));
    root->closeLibrary();
    // Nothing can be waited for when no event is expected, so the queue is pumped for a short
    // while to let an unwanted one show itself.
    pumpBriefly();
    EXPECT_EQ(seen.events().size(), 1u);

    shutdownRoot();
    pumpBriefly();
    EXPECT_EQ(seen.events().size(), 1u);
    EXPECT_EQ(root->getTransport(), nullptr);
    EXPECT_EQ(root->getIStreamManager(), nullptr);
    // The names are taken after the shutdown, to show that a root without a library leaves neither
    // of these threads behind.
    const auto names = threadNames();
    EXPECT_EQ(countOf(names, "Navigation Work"), 0u) << "the navigation model was never started";
    EXPECT_EQ(countOf(names, "StreamManager W"), 0u);
}

TEST_F(EngineRootTest, EveryListenerHasHeardOfNoLibraryWhenShutdownReturns)
{
    makeRoot();
    CoreEvents other;
    root->addListener(&seen, gui);
    root->addListener(&other, gui);
    root->openLibrary(databasePath());
    // Both listeners must have heard of the opening first, so that the third event can come from
    // nothing but the shutdown.
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 2 && other.events().size() == 2; }));

    shutdownRoot();
    // No pumping comes between the shutdown helper and these checks: the last event must already
    // be delivered when it returns.
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "loaded null", "loaded", "loaded null" }));
    EXPECT_EQ(other.events(), (std::vector<std::string> { "loaded null", "loaded", "loaded null" }));
    EXPECT_EQ(root->getTransport(), nullptr);
    EXPECT_EQ(root->getLibrary(), nullptr);
    root->removeListener(&other);
}

TEST_F(EngineRootTest, TheMixerTakesTheStoredVolumeAtConstruction)
{
    // Stored before makeRoot(), since the root hands the volume over while it is constructed. The
    // value 0.3 differs from full volume, so an untouched mixer at 1.0 would fail.
    Options::Volume(0.3f);
    MixerVolume volume;
    mixer->AddListener(&volume, &gui);
    makeRoot();
    // Waits for a first report, as the mixer's listener is served through the GUI queue.
    ASSERT_TRUE(pumpUntil([&] { return volume.reports > 0; }));
    EXPECT_FLOAT_EQ(volume.volume, 0.3f);
    EXPECT_FALSE(volume.mute);
    mixer->RemoveListener(&volume);
}

TEST_F(EngineRootTest, TheHttpPoolRunsSixPoolThreads)
{
    // Other pools may have threads of the same name already, so the test looks for six more than
    // before and not for six in total.
    const size_t before = countOf(threadNames(), "Pool");
    makeRoot();
    EXPECT_EQ(root->getHttpRequestThreadPool().getNumThreads(), 6);
    // Each thread names itself once it runs.
    EXPECT_TRUE(pumpUntil([&] { return countOf(threadNames(), "Pool") == before + 6; }))
        << countOf(threadNames(), "Pool") - before;
}

TEST_F(EngineRootTest, TheProvidersAreHandedOutAndTheServicesMadeOnce)
{
    // The getters are compared by address: what was passed in comes back as the same object. The
    // services the root makes itself are just checked to exist.
    makeRoot();
    EXPECT_EQ(root->getIMixer(), mixer.get());
    EXPECT_EQ(root->getIMixerPtr(), mixer);
    EXPECT_EQ(root->getBufferPool(), pool);
    EXPECT_EQ(root->getLogProvider(), logProvider.get());
    EXPECT_EQ(root->getActivityTracker(), voteProvider.get());
    EXPECT_EQ(root->getActivityTrackerPtr(), voteProvider);
    EXPECT_EQ(root->getINetworkReachabilityProvider(), reachability.get());
    EXPECT_EQ(&root->getUICallQueue(), &gui);
    EXPECT_NE(root->getNavigation(), nullptr);
    EXPECT_NE(root->getIEnvironmentTracker(), nullptr);
    EXPECT_NE(root->getAppUpdater(), nullptr);
    ASSERT_NE(root->getSleepTimerProvider(), nullptr);
    // The raw and the counted getter give the same object, so asking twice does not make a second
    // timer.
    EXPECT_EQ(root->getSleepTimerProviderPtr().get(), root->getSleepTimerProvider());
}

TEST_F(EngineRootTest, DialogRequestsReachEveryListenerUnchanged)
{
    makeRoot();
    CoreEvents other;
    root->addListener(&seen, gui);
    root->addListener(&other, gui);
    TrackListKeeper lists;
    const auto station = namedRadio("Dialog FM");
    const auto list = lists.make(station);
    const auto first = addTitled(list, "First", mediaWith(station, 0, 44100, false));
    const auto second = addTitled(list, "Second", mediaWith(station, 0, 44100, false));
    // Converted to the interface type, so that the list can be compared directly with the one the
    // listeners receive.
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { ReferenceCountedObjectPtr<ITrackRef>(first.get()),
                                                                  ReferenceCountedObjectPtr<ITrackRef>(second.get()) };

    root->showTrackExportDialog(refs, "Mix");
    root->showTrimDialog(ReferenceCountedObjectPtr<TrackRef>(first.get()));
    root->showFavoritesManagerDialog();
    // Four events each: the report of no library on joining, then the three dialog requests.
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 4 && other.events().size() == 4; }));
    for (const CoreEvents* events : { &seen, &other })
    {
        EXPECT_EQ(events->events(), (std::vector<std::string> { "loaded null", "export Mix", "trim", "favorites" }));
        // Pointers are compared, so the listeners must get the very same references in the same
        // order and not copies of them.
        EXPECT_EQ(events->exportRefs, refs);
        EXPECT_EQ(events->trimRef.get(), first.get());
    }
    root->removeListener(&other);
}

// The first library, transport and stream manager have to survive a second call, which leaves one
// warning and posts no event.
TEST_F(EngineRootTest, ASecondOpenWhileALibraryIsOpenIsIgnoredWithAWarning)
{
    makeRoot();
    root->addListener(&seen, gui);
    root->openLibrary(databasePath());
    // Remembered before the second call, so that the addresses can be compared after it.
    const auto library = root->getLibrary();
    auto* transport = root->getTransport();
    auto* streamManager = root->getIStreamManager();
    root->openLibrary(databasePath());
    EXPECT_EQ(root->getLibrary(), library);
    EXPECT_EQ(root->getTransport(), transport);
    EXPECT_EQ(root->getIStreamManager(), streamManager);
    EXPECT_EQ(warningsWith(trace.text(), "openLibrary").size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() >= 2; }));
    // The two expected events have come; pumping a little longer would bring out a third if the
    // second call had posted one.
    pumpBriefly();
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "loaded null", "loaded" }));
}

TEST_F(EngineRootTest, OpeningAgainAfterClosingReplacesTheServices)
{
    makeRoot();
    root->addListener(&seen, gui);
    root->openLibrary(databasePath());
    // The old services are held by counted pointers, which keeps their memory in use. If they were
    // freed, a new service could get the same address and the comparisons below would mislead.
    ReferenceCountedObjectPtr<ITransport> oldTransport = root->getTransportPtr();
    ReferenceCountedObjectPtr<IStreamManager> oldStreamManager = root->getIStreamManagerPtr();
    root->closeLibrary();
    root->openLibrary(databasePath());
    ASSERT_NE(root->getLibrary(), nullptr);
    EXPECT_NE(root->getTransport(), oldTransport.get());
    EXPECT_NE(root->getIStreamManager(), oldStreamManager.get());
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 4; }));
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "loaded null", "loaded", "loaded null", "loaded" }));
    EXPECT_EQ(seen.libraries.back(), root->getLibrary());
    // Only the root held the old services, once their registrations had gone.
    oldTransport = nullptr;
    // The count left is the test's own pointer. The old transport is let go first, so that nothing
    // it may hold is counted here.
    EXPECT_EQ(oldStreamManager->getReferenceCount(), 1);
}

// Global initialisation comes before the script engine is made, and the script engine is released
// before the shutdown.
TEST(EngineGlobalInitTest, ScriptsFindTheFourEngineModules)
{
    IOVCore::GlobalInit();
    auto engine = JavaScriptEngine::Create();
    std::string error;
    for (const char* module : { "tracer", "library", "track", "recorder" })
    {
        SCOPED_TRACE(module);
        // The script throws if require gives undefined or null. The evaluation then returns false,
        // and the error text names the cause in the failure message.
        EXPECT_TRUE(engine->eval(std::string("var m = require('") + module
                                     + "'); if (m === undefined || m === null) throw new Error('missing');",
                                 error))
            << error;
    }
    engine = nullptr;
    IOVCore::GlobalShutdown();
}

} // namespace
} // namespace oc::test
