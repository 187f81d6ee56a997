/*
 * Builds the engine's services around one library at a time and takes them down again. The
 * constructor makes what lasts as long as the root; opening a library adds a stream manager, the
 * library and a transport, connects them to each other, the sleep timer and navigation, and tells
 * the listeners. Closing stops the stream manager and announces a null library, but leaves
 * transport and stream manager in place until the next open or destruction, unless shutdown drops
 * the transport sooner. The library pointer sits behind a lock; the services are plain members,
 * changed by operations that assert the message thread.
 */
#include "oc_engine/core/oc_OVCoreImp.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_AppUpdater.h"
#include "oc_engine/core/oc_Navigation.h"
#include "oc_engine/core/oc_StreamManager.h"
#include "oc_engine/core/oc_Transport.h"
#include "oc_engine/library/oc_Library.h"
#include "oc_services/providers/oc_INetworkReachabilityProvider.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

namespace oc
{

ReferenceCountedObjectPtr<IOVCore> IOVCore::New(OCGuiCallQueue& guiQueue,
                                                ReferenceCountedObjectPtr<BufferPoolHolder> bufferPool,
                                                ReferenceCountedObjectPtr<LogProvider> logProvider,
                                                ReferenceCountedObjectPtr<VoteProvider> activityTracker,
                                                ReferenceCountedObjectPtr<IAudioMixer> mixer)
{
    return new OVCoreImp(guiQueue, std::move(bufferPool), std::move(logProvider), std::move(activityTracker),
                         std::move(mixer));
}

OVCoreImp::OVCoreImp(OCGuiCallQueue& queue, ReferenceCountedObjectPtr<BufferPoolHolder> pool,
                     ReferenceCountedObjectPtr<LogProvider> log, ReferenceCountedObjectPtr<VoteProvider> tracker,
                     ReferenceCountedObjectPtr<IAudioMixer> audioMixer,
                     ReferenceCountedObjectPtr<INetworkReachabilityProvider> givenReachability)
    : guiQueue(queue), bufferPool(std::move(pool)), mixer(std::move(audioMixer)), logProvider(std::move(log)),
      activityTracker(std::move(tracker))
{
    reachability = givenReachability != nullptr ? givenReachability : INetworkReachabilityProvider::New();
    environmentTracker = IEnvironmentTracker::New();
    httpThreadPool.setThreadPriorities(0);
    mixer->SetVolume(Options::Volume(), false);
    appUpdater = AppUpdater::New();
    sleepTimer = new SleepTimerProvider(sleepTimerFadeOutSeconds);
    navigation = Navigation::New(guiQueue);
    logProvider->start();
    // The tracker is handed the reachability provider before either is started, so it does not run
    // without one.
    activityTracker->SetNetworkReachabilityService(reachability);
    activityTracker->Start();
    reachability->Start();
}

OVCoreImp::~OVCoreImp()
{
    // The services let go of each other first and are then released by hand. The stream manager
    // and the transport were built on the mixer and the environment tracker, so both pointers are
    // dropped before those two; leaving it to the members' reverse declaration order would give
    // another sequence.
    detachServices();
    sleepTimer = nullptr;
    streamManager = nullptr;
    transport = nullptr;
    reachability = nullptr;
    navigation = nullptr;
    environmentTracker = nullptr;
    mixer = nullptr;
}

void OVCoreImp::detachServices()
{
    // A root released without shutdown: the transport's registrations go while the objects it registered
    // with still live.
    if (transport != nullptr)
        transport->close();
    if (sleepTimer != nullptr)
    {
        // Callers may hold the sleep timer through getSleepTimerProviderPtr and keep it beyond the
        // root, so its links to transport and mixer are cut here instead of waiting for its
        // destructor.
        sleepTimer->setTransport(nullptr);
        sleepTimer->setMixer(nullptr);
    }
    if (streamManager != nullptr)
    {
        // Stopped while it still has its transport and library, and only then parted from them.
        streamManager->stop();
        streamManager->setTransport(nullptr);
    }
    // The library calls the stream manager up to its end, so it goes first.
    {
        SharedData<State>::WriteAccess s(state);
        s->library = nullptr;
    }
    if (streamManager != nullptr)
        streamManager->setLibrary(nullptr);
}

INavigation* OVCoreImp::getNavigation()
{
    return navigation.get();
}

// Null until the first openLibrary and again after shutdown; a later openLibrary replaces the
// object. This form passes no reference on, so code that keeps the transport takes
// getTransportPtr.
ITransport* OVCoreImp::getTransport()
{
    return transport.get();
}

ReferenceCountedObjectPtr<ITransport> OVCoreImp::getTransportPtr()
{
    return transport;
}

IAudioMixer* OVCoreImp::getIMixer()
{
    return mixer.get();
}

ReferenceCountedObjectPtr<IAudioMixer> OVCoreImp::getIMixerPtr()
{
    return mixer;
}

ReferenceCountedObjectPtr<BufferPoolHolder> OVCoreImp::getBufferPool()
{
    return bufferPool;
}

ThreadPool& OVCoreImp::getHttpRequestThreadPool()
{
    return httpThreadPool;
}

IStreamManager* OVCoreImp::getIStreamManager()
{
    return streamManager.get();
}

ReferenceCountedObjectPtr<IStreamManager> OVCoreImp::getIStreamManagerPtr()
{
    return streamManager;
}

IEnvironmentTracker* OVCoreImp::getIEnvironmentTracker()
{
    return environmentTracker.get();
}

INetworkReachabilityProvider* OVCoreImp::getINetworkReachabilityProvider()
{
    return reachability.get();
}

LogProvider* OVCoreImp::getLogProvider()
{
    return logProvider.get();
}

VoteProvider* OVCoreImp::getActivityTracker()
{
    return activityTracker.get();
}

ReferenceCountedObjectPtr<VoteProvider> OVCoreImp::getActivityTrackerPtr()
{
    return activityTracker;
}

SleepTimerProvider* OVCoreImp::getSleepTimerProvider()
{
    return sleepTimer.get();
}

ReferenceCountedObjectPtr<SleepTimerProvider> OVCoreImp::getSleepTimerProviderPtr()
{
    return sleepTimer;
}

OCGuiCallQueue& OVCoreImp::getUICallQueue()
{
    return guiQueue;
}

IAppUpdater* OVCoreImp::getAppUpdater()
{
    return appUpdater.get();
}

ReferenceCountedObjectPtr<ILibrary> OVCoreImp::getLibrary()
{
    // The copy made under the lock is a reference of the caller's own: a library closed right
    // afterwards lives on until the caller lets go. Null while none is open.
    SharedData<State>::ReadAccess s(state);
    return s->library;
}

void OVCoreImp::addListener(Listener* listener, CallQueue& queue)
{
    OC_ASSERT_MESSAGE_THREAD();
    SharedData<State>::ReadAccess s(state);
    listeners.add(listener, queue);
    // The new listener is told the present library at once, null if none is open, so it needs no
    // separate query for its starting state.
    listeners.queue1(listener, &Listener::onCoreLibraryLoaded, s->library);
}

void OVCoreImp::removeListener(Listener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    listeners.remove(listener);
}

void OVCoreImp::showTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref)
{
    OC_ASSERT_MESSAGE_THREAD();
    listeners.queue(&Listener::onCoreShowTrimDialog, ref);
}

void OVCoreImp::showTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string text)
{
    OC_ASSERT_MESSAGE_THREAD();
    listeners.queue(&Listener::onCoreShowTrackExportDialog, refs, text);
}

void OVCoreImp::showFavoritesManagerDialog()
{
    OC_ASSERT_MESSAGE_THREAD();
    listeners.queue(&Listener::onCoreShowFavoritesManagerDialog);
}

void OVCoreImp::openLibrary(std::string databaseFile)
{
    OC_ASSERT_MESSAGE_THREAD();
    SharedData<State>::WriteAccess s(state);
    // An open library is not swapped for another: closeLibrary has to come first, and a refused
    // call sends no notice.
    if (s->library != nullptr)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "OVCore: openLibrary while a library is open, ignored");
        return;
    }
    // closeLibrary leaves the previous transport and stream manager in their members, so they are
    // cleared before new ones are made.
    releaseClosedLibraryServices();
    // The order follows the arguments: the library needs the stream manager, and the transport
    // needs both.
    streamManager = StreamManager::New(guiQueue, *mixer, *logProvider, *reachability, *environmentTracker);
    ReferenceCountedObjectPtr<ILibrary> library =
        Library::New(databaseFile, *logProvider, *activityTracker, *streamManager);
    transport = Transport::New(guiQueue, *library, *mixer, *streamManager, *environmentTracker, *bufferPool);
    // The sleep timer outlives each library, so it has to be pointed at the new transport on every
    // open.
    sleepTimer->setTransport(transport);
    sleepTimer->setMixer(mixer);
    // Starting registers the stream manager with both.
    streamManager->setLibrary(library);
    streamManager->setTransport(transport);
    streamManager->start(Options::MonitorStreaming());
    navigation->start(library);
    // Stored last and under the write lock held since the start, so getLibrary on another thread
    // does not see a library whose services are still being connected.
    s->library = library;
    listeners.queue(&Listener::onCoreLibraryLoaded, library);
}

void OVCoreImp::releaseClosedLibraryServices()
{
    if (transport != nullptr)
    {
        transport->close();
        // Flushed between closing and releasing, so that calls still waiting in the queue are
        // dealt with before the transport's pointer is dropped.
        guiQueue.flush();
        transport = nullptr;
    }
    if (streamManager != nullptr)
    {
        // Other holders may keep the stream manager alive, so it gives up the old transport and
        // library explicitly.
        streamManager->setTransport(nullptr);
        streamManager->setLibrary(nullptr);
        streamManager = nullptr;
    }
}

void OVCoreImp::closeLibrary()
{
    OC_ASSERT_MESSAGE_THREAD();
    ReferenceCountedObjectPtr<ILibrary> closing;
    {
        SharedData<State>::WriteAccess s(state);
        // Without an open library nothing is stopped or announced, so shutdown can call this in
        // either case.
        if (s->library == nullptr)
            return;
        if (streamManager != nullptr)
            streamManager->stop();
        // This reference keeps the library alive beyond the locked block, so that it is closed
        // after the lock is released.
        closing = s->library;
        s->library = nullptr;
    }
    // The recordings the stream manager has just ended are finished now, while the event log they write to is
    // there: other holders of the library may keep it beyond the core view that owns the log.
    if (auto* own = dynamic_cast<Library*>(closing.get()))
        own->close();
    listeners.queue(&Listener::onCoreLibraryLoaded, ReferenceCountedObjectPtr<ILibrary>());
}

void OVCoreImp::shutdown()
{
    OC_ASSERT_MESSAGE_THREAD();
    httpThreadPool.removeAllJobs(true, 5000, nullptr);
    sleepTimer->setSleepTimer(Time::getCurrentTime(), 0);
    reachability->Stop();
    // openLibrary both creates the transport and starts navigation, so this one test covers the
    // two. A second shutdown finds no transport and skips the block.
    if (transport != nullptr)
    {
        if (navigation != nullptr)
        {
            navigation->stop();
            navigation->aboutToClose();
        }
        transport->close();
        transport = nullptr;
    }
    // The first flush deals with calls left by navigation and transport while the library is still
    // open, the one at the end with those queued by closing it.
    guiQueue.flush();
    closeLibrary();
    guiQueue.flush();
}

} // namespace oc
