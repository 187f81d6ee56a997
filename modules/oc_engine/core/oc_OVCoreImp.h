#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_engine/core/oc_IOVCore.h"

#include <string>
#include <vector>

namespace oc
{

// The engine root. It owns no thread: every operation runs on the caller's thread, the message thread.
class OVCoreImp : public IOVCore
{
public:
    struct State
    {
        ReferenceCountedObjectPtr<ILibrary> library; // null while no library is open
    };

    static constexpr int httpPoolThreads = 6;
    static constexpr int sleepTimerFadeOutSeconds = 60;

    // Without a reachability provider the root makes the one that watches the default route.
    OVCoreImp(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<BufferPoolHolder> bufferPool,
              ReferenceCountedObjectPtr<LogProvider> logProvider, ReferenceCountedObjectPtr<VoteProvider> activityTracker,
              ReferenceCountedObjectPtr<IAudioMixer> mixer,
              ReferenceCountedObjectPtr<INetworkReachabilityProvider> reachability = nullptr);
    ~OVCoreImp() override;

    INavigation* getNavigation() override;
    ITransport* getTransport() override;
    ReferenceCountedObjectPtr<ITransport> getTransportPtr() override;
    IAudioMixer* getIMixer() override;
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override;
    ReferenceCountedObjectPtr<BufferPoolHolder> getBufferPool() override;
    ThreadPool& getHttpRequestThreadPool() override;
    IStreamManager* getIStreamManager() override;
    ReferenceCountedObjectPtr<IStreamManager> getIStreamManagerPtr() override;
    IEnvironmentTracker* getIEnvironmentTracker() override;
    INetworkReachabilityProvider* getINetworkReachabilityProvider() override;
    LogProvider* getLogProvider() override;
    VoteProvider* getActivityTracker() override;
    ReferenceCountedObjectPtr<VoteProvider> getActivityTrackerPtr() override;
    SleepTimerProvider* getSleepTimerProvider() override;
    ReferenceCountedObjectPtr<SleepTimerProvider> getSleepTimerProviderPtr() override;
    OCGuiCallQueue& getUICallQueue() override;
    IAppUpdater* getAppUpdater() override;
    ReferenceCountedObjectPtr<ILibrary> getLibrary() override;

    void addListener(Listener* listener, CallQueue& queue) override;
    void removeListener(Listener* listener) override;

    void showTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref) override;
    void showTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string text) override;
    void showFavoritesManagerDialog() override;

    void openLibrary(std::string databaseFile) override;
    void closeLibrary() override;
    void shutdown() override;

private:
    // The services of an earlier, closed library: its transport closed, its stream manager let go of both.
    void releaseClosedLibraryServices();
    // While the services' objects still live: they drop their registrations and the library.
    void detachServices();

    SharedData<State> state;
    Listeners<Listener> listeners;
    OCGuiCallQueue& guiQueue;
    ReferenceCountedObjectPtr<BufferPoolHolder> bufferPool;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<VoteProvider> activityTracker;
    ThreadPool httpThreadPool { httpPoolThreads };
    ReferenceCountedObjectPtr<ITransport> transport;
    ReferenceCountedObjectPtr<INavigation> navigation;
    ReferenceCountedObjectPtr<INetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<IEnvironmentTracker> environmentTracker;
    ReferenceCountedObjectPtr<IStreamManager> streamManager;
    ReferenceCountedObjectPtr<SleepTimerProvider> sleepTimer;
    ReferenceCountedObjectPtr<IAppUpdater> appUpdater;
};

} // namespace oc
