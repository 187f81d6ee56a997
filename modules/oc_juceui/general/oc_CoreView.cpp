/*
 * Starts the engine's parts in the order they depend on each other and takes them down again,
 * flushing the queue between the steps. build makes the pool, log and tracker, hands them with a
 * mixer to the factory for the engine root, and puts the library view on top. tearDown serves both
 * the destructor and a constructor whose build failed halfway.
 */
#include "oc_juceui/general/oc_CoreView.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_LibraryView.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

namespace oc
{

CoreView::CoreView(juce::ApplicationCommandManager* commandManager, const EngineRootFactory& newEngineRoot)
{
    OC_ASSERT_MESSAGE_THREAD();
    try
    {
        build(newEngineRoot);
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws: stop what was started.
        tearDown();
        throw;
    }
    // Set only after build, so the member is still null while the engine and the library view are
    // being made.
    this->commandManager = commandManager;
}

CoreView::~CoreView()
{
    tearDown();
}

void CoreView::build(const EngineRootFactory& newEngineRoot)
{
    bufferPool = new BufferPoolHolder();
    logProvider = new LogProvider();
    activityTracker = new VoteProvider(Options::AppID(), Options::AppVersion(), Options::AppDistribution(),
                                       Options::TrackVisitorID(), Options::TrackFirstVisitTimestamp(),
                                       Options::TrackLastVisitTimestamp(), Options::TrackTotalNumberOfVisits());
    // The engine root keeps the mixer; this reference goes when build returns.
    ReferenceCountedObjectPtr<IAudioMixer> mixer(AudioMixer::New(*this, *bufferPool).get());
    core = newEngineRoot(*this, bufferPool, logProvider, activityTracker, mixer);
    libraryView = std::make_unique<LibraryView>(*this, *core);
}

// Every notice a stopping service queued runs before the next one is stopped.
void CoreView::tearDown()
{
    // The view was built with a reference to the core, so it goes first.
    libraryView.reset();
    flush();
    core = nullptr;
    flush();
    // Null if build threw before the tracker was made; logProvider is tested below for the same
    // reason.
    if (activityTracker != nullptr)
    {
        activityTracker->Close();
        activityTracker->Stop();
    }
    flush();
    if (logProvider != nullptr)
        logProvider->stop();
    flush();
    logProvider = nullptr;
    bufferPool = nullptr;
    close();
    activityTracker = nullptr;
}

// Null before build has made the core and after tearDown has released it.
ReferenceCountedObjectPtr<IAudioMixer> CoreView::getIMixer()
{
    return core != nullptr ? core->getIMixerPtr() : nullptr;
}

std::unique_ptr<juce::Component> CoreView::createRoutingPanel()
{
    return ShellScreens::get().createRoutingPanel(*this);
}

} // namespace oc
