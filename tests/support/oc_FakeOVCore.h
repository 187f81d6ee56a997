/*
 * Replaces the engine root in tests of code that needs one only to register for events or to
 * request an action. Listeners are really kept, and reportLibraryLoaded sends the library event
 * through them. Action requests merely leave their name in the call log, and most services are
 * absent, so the code under test must cope with null from those getters.
 */
#pragma once

// Header only: it needs the engine root's interface, which the support library does not link.

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_EventLog.h"

#include <memory>

namespace oc::test
{

// An engine root that only reports the library it is told to: reportLibraryLoaded posts
// onCoreLibraryLoaded to every listener on its queue. Records "addListener" and "removeListener";
// every service getter answers null, the queue and the pool are made on first use.
class FakeOVCore : public IOVCore
{
public:
    void addListener(Listener* listener, CallQueue& queue) override
    {
        calls.add("addListener");
        listeners.add(listener, queue);
    }
    void removeListener(Listener* listener) override
    {
        calls.add("removeListener");
        listeners.remove(listener);
    }

    // Only the event carries the library: getLibrary goes on answering null afterwards. The
    // listener is told through the queue it registered with, so a test has to let that queue run
    // before checking the effect.
    void reportLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library)
    {
        listeners.queue(&Listener::onCoreLibraryLoaded, library);
    }

    INavigation* getNavigation() override { return nullptr; }
    ITransport* getTransport() override { return nullptr; }
    ReferenceCountedObjectPtr<ITransport> getTransportPtr() override { return nullptr; }
    IAudioMixer* getIMixer() override { return nullptr; }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return nullptr; }
    ReferenceCountedObjectPtr<BufferPoolHolder> getBufferPool() override { return nullptr; }
    ThreadPool& getHttpRequestThreadPool() override
    {
        // This getter returns a reference and cannot answer null, so a real pool is made on the
        // first call. The check takes no lock, so that first call must not race with another.
        if (!pool)
            pool = std::make_unique<ThreadPool>(1);
        return *pool;
    }
    IStreamManager* getIStreamManager() override { return nullptr; }
    ReferenceCountedObjectPtr<IStreamManager> getIStreamManagerPtr() override { return nullptr; }
    IEnvironmentTracker* getIEnvironmentTracker() override { return nullptr; }
    INetworkReachabilityProvider* getINetworkReachabilityProvider() override { return nullptr; }
    LogProvider* getLogProvider() override { return nullptr; }
    VoteProvider* getActivityTracker() override { return nullptr; }
    ReferenceCountedObjectPtr<VoteProvider> getActivityTrackerPtr() override { return nullptr; }
    SleepTimerProvider* getSleepTimerProvider() override { return nullptr; }
    ReferenceCountedObjectPtr<SleepTimerProvider> getSleepTimerProviderPtr() override { return nullptr; }
    OCGuiCallQueue& getUICallQueue() override
    {
        // Made on demand under the same single-thread condition as the pool. The pointer is never
        // reset, so the reference stays valid for as long as this object lives.
        if (!guiQueue)
            guiQueue = std::make_unique<OCGuiCallQueue>();
        return *guiQueue;
    }
    IAppUpdater* getAppUpdater() override { return nullptr; }
    ReferenceCountedObjectPtr<ILibrary> getLibrary() override { return nullptr; }

    // The arguments of this and the following requests are dropped; a test can check that a call
    // came and in which order, but not for which track or path.
    void showTrimDialog(ReferenceCountedObjectPtr<TrackRef>) override { calls.add("showTrimDialog"); }
    void showTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>>, std::string) override
    {
        calls.add("showTrackExportDialog");
    }
    void showFavoritesManagerDialog() override { calls.add("showFavoritesManagerDialog"); }
    void openLibrary(std::string) override { calls.add("openLibrary"); }
    void closeLibrary() override { calls.add("closeLibrary"); }
    void shutdown() override { calls.add("shutdown"); }

    EventLog calls;

private:
    Listeners<Listener> listeners;
    // Members are destroyed in reverse order, the queue first and then the pool, so references
    // obtained from the getters must not be used once this object goes away.
    std::unique_ptr<ThreadPool> pool;
    std::unique_ptr<OCGuiCallQueue> guiQueue;
};

} // namespace oc::test
