#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <string>
#include <vector>

namespace oc
{

class BufferPoolHolder;
class CallQueue;
class IAppUpdater;
class IAudioMixer;
class IEnvironmentTracker;
class INavigation;
class INetworkReachabilityProvider;
class IStreamManager;
class ITrackRef;
class ITransport;
class LogProvider;
class OCGuiCallQueue;
class SleepTimerProvider;
class ThreadPool;
class TrackRef;
class VoteProvider;

// The engine root: the one object through which the user interface reaches the engine. It owns every
// engine service, opens and closes the library and shuts the engine down in order. Message thread only.
class IOVCore : public ReferenceCountedObject
{
public:
    // Callbacks, each called on the call queue the listener registered with.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The library was opened, or closed (null); a new listener gets the current one at once.
        virtual void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) {}
        virtual void onCoreShowTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref) {}
        virtual void onCoreShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                 std::string text)
        {
        }
        virtual void onCoreShowFavoritesManagerDialog() {}
    };

    static ReferenceCountedObjectPtr<IOVCore> New(OCGuiCallQueue& guiQueue,
                                                  ReferenceCountedObjectPtr<BufferPoolHolder> bufferPool,
                                                  ReferenceCountedObjectPtr<LogProvider> logProvider,
                                                  ReferenceCountedObjectPtr<VoteProvider> activityTracker,
                                                  ReferenceCountedObjectPtr<IAudioMixer> mixer);

    // Process-wide set-up before the first engine root, and tear-down after the last.
    static void GlobalInit();
    static void GlobalShutdown();

    ~IOVCore() override = default;

    virtual INavigation* getNavigation() = 0;
    virtual ITransport* getTransport() = 0; // null before openLibrary
    virtual ReferenceCountedObjectPtr<ITransport> getTransportPtr() = 0;
    virtual IAudioMixer* getIMixer() = 0;
    virtual ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() = 0;
    virtual ReferenceCountedObjectPtr<BufferPoolHolder> getBufferPool() = 0;
    virtual ThreadPool& getHttpRequestThreadPool() = 0;
    virtual IStreamManager* getIStreamManager() = 0; // null before openLibrary
    virtual ReferenceCountedObjectPtr<IStreamManager> getIStreamManagerPtr() = 0;
    virtual IEnvironmentTracker* getIEnvironmentTracker() = 0;
    virtual INetworkReachabilityProvider* getINetworkReachabilityProvider() = 0;
    virtual LogProvider* getLogProvider() = 0;
    virtual VoteProvider* getActivityTracker() = 0;
    virtual ReferenceCountedObjectPtr<VoteProvider> getActivityTrackerPtr() = 0;
    virtual SleepTimerProvider* getSleepTimerProvider() = 0;
    virtual ReferenceCountedObjectPtr<SleepTimerProvider> getSleepTimerProviderPtr() = 0;
    virtual OCGuiCallQueue& getUICallQueue() = 0;
    virtual IAppUpdater* getAppUpdater() = 0;
    virtual ReferenceCountedObjectPtr<ILibrary> getLibrary() = 0; // null while no library is open

    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;

    virtual void showTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref) = 0;
    virtual void showTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string text) = 0;
    virtual void showFavoritesManagerDialog() = 0;

    virtual void openLibrary(std::string databaseFile) = 0;
    virtual void closeLibrary() = 0;
    virtual void shutdown() = 0;
};

} // namespace oc
