/*
 * Keeps the set of active track sources and changes it on a single worker thread. Public calls to
 * add, remove or delete a source only queue a task; the task takes a copy of the source's entry,
 * changes it, starts or stops feeds, writes the entry back and then sends listeners a copy of the
 * whole state. The state is lock-protected, so other threads can read it, while the feeds belong
 * to the worker. start() connects the worker to the event sources, and stop() undoes this before
 * the feeds are ended.
 */
#include "oc_engine/core/oc_StreamManagerImpl.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_services/providers/oc_LogProvider.h"

namespace oc
{

ReferenceCountedObjectPtr<StreamManager> StreamManager::New(CallQueue& guiQueue, IAudioMixer& mixer,
                                                            LogProvider& logProvider,
                                                            INetworkReachabilityProvider& reachability,
                                                            IEnvironmentTracker& environment, Clock& clock)
{
    return ReferenceCountedObjectPtr<StreamManager>(
        new StreamManagerImpl(guiQueue, mixer, logProvider, reachability, environment, clock));
}

// Only stores what it is given; the worker thread does not run until start(). The objects passed
// by reference must outlive this one.
StreamManagerImpl::StreamManagerImpl(CallQueue& guiQueue, IAudioMixer& mixer, LogProvider& logProvider,
                                     INetworkReachabilityProvider& reachability, IEnvironmentTracker& environment,
                                     Clock& clock)
    : worker("StreamManager Worker"), guiCallQueue(guiQueue), mixer(mixer), logProvider(logProvider),
      reachabilityProvider(reachability), environmentTracker(environment), clock(clock)
{
}

StreamManagerImpl::~StreamManagerImpl()
{
    // Does nothing if stop() was called before or start() never was.
    stop();
}

void StreamManagerImpl::start(bool)
{
    // The exchange lets one caller through even if two threads call at once; registering twice is
    // thus ruled out.
    if (started.exchange(true))
        return;
    // Runs before the registrations below, as their events are delivered to this worker.
    worker.start(this);
    if (library != nullptr)
        library->addListener(this, worker);
    Options::addListener(this, &worker);
    environmentTracker.addListener(this, &worker);
    reachabilityProvider.AddListener(this, &worker);
    if (transport != nullptr)
        transport->addTransportListener(this, worker);
    startTimer(storageCheckIntervalMs);
}

void StreamManagerImpl::stop()
{
    if (!started.exchange(false))
        return;
    // What can bring new work is disconnected first, so that the feeds are ended after the events
    // have been cut off.
    stopTimer();
    if (transport != nullptr)
        transport->removeTransportListener(this);
    reachabilityProvider.RemoveListener(this);
    environmentTracker.removeListener(this);
    Options::removeListener(this);
    if (library != nullptr)
        library->removeListener(this);
    // The feeds may only be touched on the worker, so ending them is queued, and it has to be
    // queued before the worker itself is told to stop.
    worker.queue(&StreamManagerImpl::doStopStreaming, this);
    worker.stop(true);
}

void StreamManagerImpl::threadInit()
{
    // Gives the flag a first value on the worker thread, without waiting for the timer.
    storageAvailable = doGetIsHardDriveSpaceAvailable();
}

void StreamManagerImpl::addListener(IStreamManager::Listener* listener, CallQueue& queue)
{
    // Added before the state is read: a change in between then reaches the listener as an event,
    // whereas the other order could lose it. The new listener alone gets the current state at once
    // and need not wait for the next change.
    listeners.add(listener, queue);
    SharedData<StreamManagerState>::ReadAccess state(sharedState);
    listeners.queue1(listener, &IStreamManager::Listener::onStreamManagerStateChanged, StreamManagerState(*state));
}

void StreamManagerImpl::removeListener(IStreamManager::Listener* listener)
{
    listeners.remove(listener);
}

void StreamManagerImpl::addActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                             ReferenceCountedObjectPtr<TrackList> list,
                                             ReferenceCountedObjectPtr<ITrackRef> ref, bool live, bool splitStream,
                                             bool tracksOnly, bool background)
{
    // Returns before the source is added. Calls from one thread take effect in the order they were
    // made, and the outcome arrives as a state event.
    worker.queue(&StreamManagerImpl::doAddActiveTrackSource, this, source, list, ref, live, splitStream, tracksOnly,
                 background);
}

void StreamManagerImpl::removeActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                bool keepIfBackground)
{
    worker.queue(&StreamManagerImpl::doRemoveActiveTrackSource, this, source, keepIfBackground);
}

void StreamManagerImpl::removeAllActiveTrackSources()
{
    worker.queue(&StreamManagerImpl::doRemoveAllActiveTrackSources, this);
}

void StreamManagerImpl::deleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    worker.queue(&StreamManagerImpl::doDeleteActiveTrackSource, this, source);
}

// Hands out a copy, so changes to it count only after writeBack. For a source that is not active
// the entry is empty, which callers recognise by its null trackSource.
StreamManagerImpl::Entry StreamManagerImpl::doGetActiveTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source) const
{
    SharedData<StreamManagerState>::ReadAccess state(sharedState);
    const auto found = state->activeTrackSources.find(source.get());
    return found != state->activeTrackSources.end() ? found->second : Entry();
}

StreamManagerImpl::Entry StreamManagerImpl::doGetActiveTrackSource() const
{
    // The lock is released before the other overload is called, because that one takes it again.
    ReferenceCountedObjectPtr<OVTrackSource> current;
    {
        SharedData<StreamManagerState>::ReadAccess state(sharedState);
        current = state->currentTrackSource;
    }
    return current != nullptr ? doGetActiveTrackSource(current) : Entry();
}

std::map<const OVTrackSource*, StreamManagerImpl::Entry> StreamManagerImpl::doGetActiveTrackSources() const
{
    // A copy of the map lets the caller loop over it and stop feeds without holding the lock.
    SharedData<StreamManagerState>::ReadAccess state(sharedState);
    return state->activeTrackSources;
}

StreamManagerImpl::Entry StreamManagerImpl::doGetActiveTrackSourceByTrackList(const ITrackList* list) const
{
    SharedData<StreamManagerState>::ReadAccess state(sharedState);
    // The map is keyed by source, so a list has to be searched for. The null check keeps a null
    // list from matching an entry that has none.
    for (const auto& [key, entry] : state->activeTrackSources)
        if (list != nullptr && entry.trackList.get() == list)
            return entry;
    return Entry();
}

void StreamManagerImpl::writeBack(const Entry& entry)
{
    SharedData<StreamManagerState>::WriteAccess state(sharedState);
    // Adds the entry or replaces the one stored for its source. The entry needs a trackSource, as
    // its address is the key.
    state->activeTrackSources[entry.trackSource.get()] = entry;
}

void StreamManagerImpl::raiseStreamManagerStateChanged()
{
    // The copy is taken under the lock and queued after its release, so listeners all see the same
    // snapshot and the lock is held only briefly.
    StreamManagerState copy;
    {
        SharedData<StreamManagerState>::ReadAccess state(sharedState);
        copy = *state;
    }
    listeners.queue(&IStreamManager::Listener::onStreamManagerStateChanged, copy);
}

// Adds a source or adapts one that is already active, and raises an event only if something is
// different afterwards.
void StreamManagerImpl::doAddActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                               ReferenceCountedObjectPtr<TrackList> trackList,
                                               ReferenceCountedObjectPtr<ITrackRef> ref, bool live,
                                               bool splitStream, bool tracksOnly, bool background)
{
    OC_ASSERT_ON_QUEUE(worker);
    Entry entry = doGetActiveTrackSource(source);
    bool changed = false;
    if (entry.trackSource != nullptr)
    {
        if (entry.live != live || entry.splitStream != splitStream || entry.tracksOnly != tracksOnly)
        {
            // Running feeds cannot switch mode. When live listening turns into recording, for
            // instance, the streamers end here and the entry counts as stopped, which leaves the
            // restart to the pause-or-resume step below.
            if (!entry.stopped)
            {
                doStopStreamingActiveTrackSource(entry);
                entry.stopped = true;
                entry.state = Stopped;
            }
            entry.live = live;
            entry.splitStream = splitStream;
            entry.tracksOnly = tracksOnly;
            changed = true;
        }
        // Once a background recording, always one.
        if (background && !entry.background)
        {
            entry.background = true;
            changed = true;
        }
    }
    else
    {
        entry = Entry(source, trackList, live, splitStream, tracksOnly, background);
        changed = true;
    }
    // A new track reference alone is reason enough to go on. The same call made twice ends here
    // the second time, without an event.
    if (entry.trackRef.get() != ref.get())
        entry.trackRef = ref;
    else if (!changed)
        return;
    // Comes before writeBack, so the entry is stored as this step leaves it.
    doPerformPauseOrResumeActiveTrackSource(entry);
    writeBack(entry);
    raiseStreamManagerStateChanged();
}

void StreamManagerImpl::doRemoveActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                  bool keepIfBackground)
{
    OC_ASSERT_ON_QUEUE(worker);
    Entry entry = doGetActiveTrackSource(source);
    // With keepIfBackground set, a background recording goes on; without it the source is removed
    // in either case.
    if (entry.trackSource == nullptr || (keepIfBackground && entry.background))
        return;
    if (!entry.stopped)
        doStopStreamingActiveTrackSource(entry);
    {
        // The block ends the write access before raiseStreamManagerStateChanged takes the lock for
        // reading.
        SharedData<StreamManagerState>::WriteAccess state(sharedState);
        state->activeTrackSources.erase(source.get());
    }
    logProvider.logTrackSourceStoppedStreamingOrRecording(source, entry.live, std::string());
    raiseStreamManagerStateChanged();
}

void StreamManagerImpl::doRemoveAllActiveTrackSources()
{
    OC_ASSERT_ON_QUEUE(worker);
    // Every source gets its own log row, but the listeners get a single event after the map is
    // empty.
    for (const auto& [key, entry] : doGetActiveTrackSources())
    {
        if (!entry.stopped)
            doStopStreamingActiveTrackSource(entry);
        logProvider.logTrackSourceStoppedStreamingOrRecording(entry.trackSource, entry.live, std::string());
    }
    {
        SharedData<StreamManagerState>::WriteAccess state(sharedState);
        state->activeTrackSources.clear();
    }
    raiseStreamManagerStateChanged();
}

void StreamManagerImpl::doDeleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_ON_QUEUE(worker);
    // Streaming ends first, so that no feed is still recording for the source when the library
    // deletes it.
    doRemoveActiveTrackSource(source, false);
    if (library != nullptr)
        library->deleteTrackSourceFromLibrary(source);
}

void StreamManagerImpl::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    // Library events already arrive on the worker, so the removal is called directly instead of
    // being queued.
    doRemoveActiveTrackSource(source, false);
}

} // namespace oc
