/*
 * Decides for the registered track sources whether their feeds run or rest, and tells listeners
 * when that changes. Reports on the network, disk, options, library and transport reach the
 * worker, where they update a remembered condition or an entry and then run the pause-and-resume
 * rules. Those rules work on copies of the registry entries in sharedState: a copy that changes
 * starts or stops its feeds and is written back, and the listeners are notified afterwards. The
 * remembered conditions, such as wifiReachable and storageAvailable, are plain members, which
 * relies on the worker alone touching them.
 */
#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/core/oc_StreamManager.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_services/providers/oc_INetworkReachabilityProvider.h"
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace oc
{

class IAudioMixer;
class LogProvider;

// The stream manager on "StreamManager Worker": every registry change, rule evaluation and feed event
// runs there, since every service it listens to posts to the worker's queue.
class StreamManagerImpl : public StreamManager,
                          public ThreadWithCallQueue::EntryPoints,
                          public ILibrary::Listener,
                          public ITransport::TransportListener,
                          public Options::Listener,
                          public IEnvironmentTracker::Listener,
                          public INetworkReachabilityProvider::NetworkListener,
                          public IShoutcastStreamer::Listener,
                          public Timer
{
public:
    // Free space kept on top of the minimum before a recording may start.
    static constexpr int64_t startReserveBytes = 104857600;
    // Milliseconds, so 15 seconds. The rules read the remembered storageAvailable, so a change in
    // free space takes effect only at the next test.
    static constexpr int storageCheckIntervalMs = 15000;

    // The services passed by reference are kept as references, not owned: they must outlive the
    // manager.
    StreamManagerImpl(CallQueue& guiQueue, IAudioMixer& mixer, LogProvider& logProvider,
                      INetworkReachabilityProvider& reachability, IEnvironmentTracker& environment, Clock& clock);
    // Stops first when still started.
    ~StreamManagerImpl() override;

    void addListener(IStreamManager::Listener* listener, CallQueue& queue) override;
    void removeListener(IStreamManager::Listener* listener) override;
    void start(bool flag) override;
    void stop() override;
    // A live entry runs only while the transport plays and ignores the storage and playlist
    // limits; tracksOnly pauses the entry and blocks its resumption; an entry with neither flag
    // records and obeys the limits.
    void addActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackList> list,
                              ReferenceCountedObjectPtr<ITrackRef> ref, bool live, bool splitStream, bool tracksOnly,
                              bool background) override;
    void removeActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, bool keepIfBackground) override;
    void removeAllActiveTrackSources() override;
    void deleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    // Assigned at once on the caller's thread, with no queue and no lock, so it belongs before any
    // work on the worker that reads the member.
    void setTransport(ReferenceCountedObjectPtr<ITransport> newTransport) override { transport = newTransport; }
    // Assigned like the transport. While it is null, doPurgePlaylistEntries removes nothing.
    void setLibrary(ReferenceCountedObjectPtr<ILibrary> newLibrary) override { library = newLibrary; }

    void threadInit() override;
    // Only queues the storage test onto the worker.
    void timerCallback() override;
    void OnNetworkStatusChanged(bool reachableViaWiFi, bool reachableViaWWAN) override;
    void onForegroundStatusChanged(bool inForeground) override;
    void onOptionsChanged() override;

    void onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url,
                                    const std::string& text) override;
    void onShoutcastStreamerStarted(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url) override;
    void onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url,
                                      const std::string& icyName, const std::string& icyUrl,
                                      const std::string& icyGenre, int bitRate, int metaint) override;
    void onShoutcastStreamerStationUnavailable(ReferenceCountedObjectPtr<IShoutcastStreamer> feed) override;
    void onShoutcastStreamerReconnecting(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, int delayMs) override;
    void onShoutcastStreamerUpdatingStreams(ReferenceCountedObjectPtr<IShoutcastStreamer> feed) override;
    void onShoutcastStreamerStreamsUpdated(ReferenceCountedObjectPtr<IShoutcastStreamer> feed) override;
    void onShoutcastStreamerNewMedia(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url,
                                     ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                     const std::string& title) override;
    void onShoutcastStreamerMediaChanged(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url,
                                         ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                         const std::string& title) override;

    void onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                          ReferenceCountedObjectPtr<Radio> radio) override;
    void onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                             ReferenceCountedObjectPtr<Radio> radio) override;
    void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override;
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;

    void onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                              ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onTransportCurrentTrackRefChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                           ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onTransportPlayChanged(bool playing) override;

    // The storage test: free bytes on the storage folder's volume above the minimum (plus the start
    // reserve while nothing records). A missing folder is created first; one that cannot be counts as full.
    bool doGetIsHardDriveSpaceAvailable();

private:
    using Entry = IStreamManager::ActiveTrackSource;
    using FeedPtr = ReferenceCountedObjectPtr<IShoutcastStreamer>;

    // Registry (worker).
    Entry doGetActiveTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source) const;
    // As with the other lookups, callers test the returned entry's trackSource: null means there
    // is nothing to act on.
    Entry doGetActiveTrackSource() const;
    // Returns the map by value, so callers can loop over it while writeBack changes the registry.
    // The raw keys stay valid as long as the copied entries hold their counted pointers.
    std::map<const OVTrackSource*, Entry> doGetActiveTrackSources() const;
    Entry doGetActiveTrackSourceByTrackList(const ITrackList* list) const;
    // Entries are passed around as copies; until this call a changed copy has no effect on the
    // registry.
    void writeBack(const Entry& entry);
    // The rule-running handlers call it after all entries are done, so several changed entries
    // give one notification.
    void raiseStreamManagerStateChanged();
    void doAddActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<ITrackRef> ref,
                                bool live, bool splitStream, bool tracksOnly, bool background);
    void doRemoveActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, bool keepIfBackground);
    void doRemoveAllActiveTrackSources();
    void doDeleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source);

    // Rules (worker).
    bool doPerformPauseOrResumeActiveTrackSource(Entry& entry);
    // Takes a copy, so the caller's entry keeps its old state even when the registry's one
    // changes. True means that the caller still has to notify the listeners.
    bool doPauseOrResumeActiveTrackSource(Entry entry);
    bool doPerformPauseOrResumeActiveTrackSources();
    // The caller sets resume and pause to false beforehand: a running entry leaves resume alone
    // and a stopped one leaves pause alone, so both never come out true.
    void doShouldPauseOrResumeStreaming(const Entry& entry, bool room, bool overMaximum, bool& resume, bool& pause,
                                        std::string& reason) const;
    // Sets pause to true or leaves it as it was, never to false; reason likewise stays untouched
    // when nothing calls for a pause.
    void getShouldPauseStreaming(const Entry& entry, bool room, bool overMaximum, bool networkUsable, bool disabled,
                                 bool& pause, std::string& reason) const;
    bool isNetworkUsable() const;
    void doCheckAvailableStorage();
    void doPerformHandleTrackRefChange(ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<ITrackRef> ref);

    // Playlist limits (worker).
    void doGetPlaylistStates(const Entry& entry, bool& room, bool& overMaximum) const;
    void doPurgePlaylistEntries(const Entry& entry);

    // Feeds (worker).
    void doStartStreamingActiveTrackSource(const Entry& entry);
    // The rules call this with the entry already marked stopped and Paused, but before writeBack,
    // so the registry still shows the old state meanwhile.
    void doStopStreamingActiveTrackSource(const Entry& entry);
    void doStartStreamingTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                     const ReferenceCountedObjectPtr<TrackList>& trackList, bool live,
                                     bool splitStream);
    void doStopStreamingTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source);
    FeedPtr doStartStreamingFeed(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                 const ReferenceCountedObjectPtr<TrackList>& trackList,
                                 const ReferenceCountedObjectPtr<Radio>& station, bool live, bool splitStream);
    void doStopStreamingFeed(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                             const ReferenceCountedObjectPtr<Radio>& station);
    void doStopStreaming();
    void doUpdateStreamingTitle(const FeedPtr& feed, const std::string& artist, const std::string& title);
    // The feed's title and reconnecting state into its source's entry, and the listeners told.
    void doShowFeedState(const FeedPtr& feed);
    bool doUpdateStreamingTitles(Entry& entry);
    void swapLiveMedia(const Entry& entry, const ReferenceCountedObjectPtr<TrackMedia>& media);

    // As the first member it is destroyed last, after the state its queued calls use; that is why
    // it has to be stopped before the members go.
    ThreadWithCallQueue worker;
    CallQueue& guiCallQueue;
    IAudioMixer& mixer;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITransport> transport;
    LogProvider& logProvider;
    INetworkReachabilityProvider& reachabilityProvider;
    IEnvironmentTracker& environmentTracker;
    Clock& clock;
    bool transportPlaying = false;
    // Both reachability flags start false, so the rules see no usable network until one of them is
    // set.
    bool wifiReachable = false;
    bool wwanReachable = false;
    bool foreground = false;
    // Result of the last storage test. It starts false, so no recording entry can resume before a
    // test has succeeded.
    bool storageAvailable = false;
    // The keys are counted pointers, so this map, like the feed sets and the list below, keeps a
    // feed alive until it is erased.
    std::map<FeedPtr, std::string> streamingTitles;
    // The feeds in an outage: their tries are not logged one by one.
    std::set<FeedPtr> reconnectingFeeds;
    // The feeds that were connected once: an outage of one that never was is a failed connection.
    std::set<FeedPtr> connectedFeeds;
    std::vector<FeedPtr> streamers;
    Listeners<IStreamManager::Listener> listeners;
    // Holds the registry and the current track source. Keep access objects in short blocks that
    // end before the rules run, as onTransportCurrentTrackSourceChanged does.
    SharedData<StreamManagerState> sharedState;
    // Atomic, so it can be read off the worker without going through sharedState.
    std::atomic<bool> started { false };
};

} // namespace oc
