// The feed threads of the stream manager's sources and the handling of their events.
#include "oc_engine/core/oc_StreamManagerImpl.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "oc_engine/recording/oc_ShoutcastStreamer.h"
#include "oc_services/providers/oc_LogProvider.h"

#include <algorithm>
#include <memory>

namespace oc
{

namespace
{
// A station that stays unavailable is recorded in the library's activity under this number, see
// onShoutcastStreamerStationUnavailable.
const int kFeedStationUnavailableActivity = 500;
const float kLiveFadeIn = 0.5f;
const float kLiveFadeOut = 0.0f;
// Swapping the media of a live stream passes this instead of a position, as there is none to jump
// to.
const int64_t kNoSeek = -1;
const float kPlayPosInterval = 1.0f;

// The member stations, copied under the personal radio's lock; the station itself for a station.
std::vector<ReferenceCountedObjectPtr<Radio>> stationsOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    // No source means no stations, so the loops over this result simply do nothing.
    if (source == nullptr)
        return {};
    // The type check comes before the cast: static_cast does not check, and a wrong type here
    // would be undefined behaviour.
    if (source->isPersonalRadio())
        return static_cast<OVPersonalRadio*>(source.get())->getFeeds();
    if (source->isRadioStation())
        return { ReferenceCountedObjectPtr<Radio>(static_cast<Radio*>(source.get())) };
    // A source of another kind has no feeds, so starting or stopping it has no effect.
    return {};
}
} // namespace

void StreamManagerImpl::doStartStreamingActiveTrackSource(const Entry& entry)
{
    // The entry's list may be empty or of another type; the cast then gives null and the feeds are
    // started without a list.
    ReferenceCountedObjectPtr<TrackList> list(dynamic_cast<TrackList*>(entry.trackList.get()));
    doStartStreamingTrackSource(entry.trackSource, list, entry.live, entry.splitStream);
}

void StreamManagerImpl::doStopStreamingActiveTrackSource(const Entry& entry)
{
    doStopStreamingTrackSource(entry.trackSource);
}

// Starts one feed per station: a personal radio with three stations gets three feeds, a plain
// station gets one. All of them carry the same source, and this is how doUpdateStreamingTitles
// later finds the feeds that belong together.
void StreamManagerImpl::doStartStreamingTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                                    const ReferenceCountedObjectPtr<TrackList>& trackList, bool live,
                                                    bool splitStream)
{
    for (const auto& station : stationsOf(source))
        doStartStreamingFeed(source, trackList, station, live, splitStream);
}

// The stations are read afresh at this moment. One that has left the personal radio in the
// meantime is no longer among them; its feed is ended by onLibraryRemoveFeed.
void StreamManagerImpl::doStopStreamingTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    for (const auto& station : stationsOf(source))
        doStopStreamingFeed(source, station);
}

StreamManagerImpl::FeedPtr StreamManagerImpl::doStartStreamingFeed(
    const ReferenceCountedObjectPtr<OVTrackSource>& source, const ReferenceCountedObjectPtr<TrackList>& trackList,
    const ReferenceCountedObjectPtr<Radio>& station, bool live, bool splitStream)
{
    // The thread carries the station's name and is handed over to the feed, which owns it from
    // then on.
    auto thread = std::make_unique<ThreadWithCallQueue>(station->getName().c_str());
    FeedPtr feed;
    // A live feed gets no library, a recording one does. splitStream matters to the recorder only,
    // so changing it means starting a new feed.
    if (live)
        feed = ShoutcastStreamer::New(std::move(thread), nullptr, source, trackList, station, false, clock);
    else
        feed = ShoutcastRecorder::New(std::move(thread), library, source, trackList, station, std::string(),
                                      splitStream, false, false, clock);
    // The listener is registered before start(), so the first events are not missed. They are
    // delivered through the worker's queue, which is why the handlers below use the feed
    // collections without a lock.
    feed->addListener(this, worker);
    streamingTitles[feed] = std::string();
    streamers.push_back(feed);
    feed->start();
    return feed;
}

// Ends the one feed that matches both source and station. The station alone would not do, since
// the same station can run on its own and inside a personal radio at the same time.
void StreamManagerImpl::doStopStreamingFeed(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                            const ReferenceCountedObjectPtr<Radio>& station)
{
    const auto found = std::find_if(streamers.begin(), streamers.end(), [&](const FeedPtr& feed)
                                    { return feed->getTrackSource() == source && feed->getFeed() == station; });
    // No such feed is a normal case, for example when a station leaves a personal radio that is
    // not streaming.
    if (found == streamers.end())
        return;
    // This copy holds a reference, so the feed stays alive after it has left streamers and can
    // still serve as the key for the erasures below.
    const FeedPtr feed = *found;
    // Listening ends first, so a feed that is being shut down does not report back and enter
    // itself again in the collections cleared below.
    feed->removeListener(this);
    feed->signalStop();
    feed->stop();
    // Searched for again, so that the erasure does not rely on an iterator taken before stop().
    streamers.erase(std::find(streamers.begin(), streamers.end(), feed));
    // Everything remembered per feed has to go along with it; a new kind of per-feed data needs
    // its line here and in doStopStreaming.
    streamingTitles.erase(feed);
    reconnectingFeeds.erase(feed);
    connectedFeeds.erase(feed);
}

// Ends all feeds at once when the manager stops. Only the feeds and their data go; the entries in
// the shared state are left as they are.
void StreamManagerImpl::doStopStreaming()
{
    OC_ASSERT_ON_QUEUE(worker);
    for (const FeedPtr& feed : streamers)
    {
        // All feeds are signalled before the first stop() call, so they can wind down side by side
        // instead of one after the other.
        feed->removeListener(this);
        feed->signalStop();
    }
    for (const FeedPtr& feed : streamers)
        feed->stop();
    streamingTitles.clear();
    reconnectingFeeds.clear();
    connectedFeeds.clear();
    streamers.clear();
}

void StreamManagerImpl::onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                         ReferenceCountedObjectPtr<Radio> radio)
{
    // The personal radio may already be running when a station joins it. The new feed then takes
    // over the live and split settings of the entry, so it behaves like its siblings.
    const Entry entry = doGetActiveTrackSource(personalRadio);
    // An empty entry means the radio is not active. For a stopped one nothing is lost: a later
    // start reads the stations again and includes the new one.
    if (entry.trackSource == nullptr || entry.stopped || entry.tracksOnly)
        return;
    ReferenceCountedObjectPtr<TrackList> list(dynamic_cast<TrackList*>(entry.trackList.get()));
    doStartStreamingFeed(personalRadio, list, radio, entry.live, entry.splitStream);
}

void StreamManagerImpl::onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                            ReferenceCountedObjectPtr<Radio> radio)
{
    // Needs no look at the entry, because doStopStreamingFeed returns when no feed matches.
    doStopStreamingFeed(personalRadio, radio);
}

void StreamManagerImpl::doUpdateStreamingTitle(const FeedPtr& feed, const std::string& artist,
                                               const std::string& title)
{
    // The separator appears only between two non-empty parts: "A" and "B" give "A - B", an empty
    // artist and "B" give just "B".
    std::string text = artist;
    if (!artist.empty() && !title.empty())
        text += " - ";
    text += title;
    streamingTitles[feed] = text;
}

// Builds one text from the titles of all feeds of the entry's source and stores it. True means
// that something changed and the caller has to raise the state event.
bool StreamManagerImpl::doUpdateStreamingTitles(Entry& entry)
{
    std::vector<std::string> texts;
    bool reconnecting = false;
    for (const FeedPtr& feed : streamers)
        if (feed->getTrackSource() == entry.trackSource)
        {
            texts.push_back(streamingTitles[feed]);
            // One reconnecting feed is enough to mark the whole source as reconnecting.
            reconnecting = reconnecting || reconnectingFeeds.count(feed) != 0;
        }
    // Sorting makes the text independent of the order in which the feeds were started: "B - 2" and
    // "A - 1" always become "A - 1; B - 2".
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined += (i == 0 ? "" : "; ") + texts[i];
    // With the same text and flag nothing is written and no event follows, which spares the
    // listeners needless updates.
    if (joined == entry.streamingTitle && reconnecting == entry.reconnecting)
        return false;
    entry.streamingTitle = joined;
    entry.reconnecting = reconnecting;
    // The entry is a copy. It must be back in the shared state before the event is raised, because
    // the event carries a copy of that state.
    writeBack(entry);
    return true;
}

// Puts the new media of a live stream in place of the old one, in the track and its reference, and
// then points the mixer at it.
void StreamManagerImpl::swapLiveMedia(const Entry& entry, const ReferenceCountedObjectPtr<TrackMedia>& media)
{
    ReferenceCountedObjectPtr<TrackRef> ref(dynamic_cast<TrackRef*>(entry.trackRef.get()));
    if (ref == nullptr)
        return;
    const ReferenceCountedObjectPtr<Track> track = ref->getTrack();
    if (track != nullptr)
    {
        // Has to happen before setTrackMedia below: the reference still names the old media here,
        // and afterwards the new one would be removed instead.
        track->removeTrackMedia(ref->getTrackMedia());
        track->addTrackMedia(media);
    }
    ref->setTrackMedia(media);
    // The mixer is called later on the GUI queue. The lambda therefore takes local copies and the
    // mixer's reference rather than this, and uses the play state as it was when the media
    // changed.
    IAudioMixer& target = mixer;
    const bool playing = transportPlaying;
    const ReferenceCountedObjectPtr<ITrackRef> current = ref;
    guiCallQueue.queuef(
        [&target, current, playing]
        { target.setCurrentTrackRef(current, nullptr, kLiveFadeIn, kLiveFadeOut, playing, kNoSeek, kPlayPosInterval); });
}

void StreamManagerImpl::onShoutcastStreamerNewMedia(ReferenceCountedObjectPtr<IShoutcastStreamer> feed,
                                                    const std::string&, ReferenceCountedObjectPtr<TrackMedia> media,
                                                    const std::string& artist, const std::string& title)
{
    // The title goes into the map first, because doUpdateStreamingTitles reads it from there.
    doUpdateStreamingTitle(feed, artist, title);
    Entry entry = doGetActiveTrackSource(feed->getTrackSource());
    if (entry.trackSource != nullptr)
    {
        // Only live listening swaps what the mixer plays; for a recording the new media changes
        // the title and the log alone.
        if (entry.live && entry.trackRef != nullptr)
            swapLiveMedia(entry, media);
        if (doUpdateStreamingTitles(entry))
            raiseStreamManagerStateChanged();
    }
    // Logged even if the source is no longer active.
    logProvider.logNewMedia(feed->getTrackSource(), feed->getFeed(), artist, title);
}

void StreamManagerImpl::onShoutcastStreamerMediaChanged(ReferenceCountedObjectPtr<IShoutcastStreamer> feed,
                                                        const std::string&, ReferenceCountedObjectPtr<TrackMedia> media,
                                                        const std::string& artist, const std::string& title)
{
    // Here the media stays the same and only its artist or title is new, so the mixer is left
    // alone and the library is updated instead.
    doUpdateStreamingTitle(feed, artist, title);
    Entry entry = doGetActiveTrackSource(feed->getTrackSource());
    if (entry.trackSource != nullptr && doUpdateStreamingTitles(entry))
        raiseStreamManagerStateChanged();
    logProvider.logNewMedia(feed->getTrackSource(), feed->getFeed(), artist, title);
    // A live feed passes no track source along with its media, a recording one passes its own.
    if (library != nullptr)
        library->updateTrackMedia(feed->getLive() ? nullptr : feed->getTrackSource(), media, artist, title,
                                  std::string(), 0, 0, ITrack::noRating, ITrack::noGenre, std::string(), false);
}

void StreamManagerImpl::onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer>,
                                                   const std::string& url, const std::string& text)
{
    listeners.queue(&IStreamManager::Listener::onStreamManagerMessage, url, text);
}

// The tries of an outage are not logged one by one: its first row says it, Connected ends it.
void StreamManagerImpl::onShoutcastStreamerStarted(ReferenceCountedObjectPtr<IShoutcastStreamer> feed,
                                                   const std::string& url)
{
    if (reconnectingFeeds.count(feed) == 0)
        logProvider.logStreamConnecting(feed->getTrackSource(), feed->getFeed(), url);
}

void StreamManagerImpl::onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer> feed,
                                                     const std::string& url, const std::string&, const std::string&,
                                                     const std::string&, int, int)
{
    logProvider.logStreamConnected(feed->getTrackSource(), feed->getFeed(), url);
    // Kept through later outages, so that onShoutcastStreamerReconnecting can tell a lost
    // connection from one that never came about.
    connectedFeeds.insert(feed);
    // erase returns 0 when there was no outage; the title is then still valid and there is nothing
    // to show.
    if (reconnectingFeeds.erase(feed) == 0)
        return;
    // The old title is gone with the connection; the new one comes with the connection's first media.
    streamingTitles[feed] = std::string();
    doShowFeedState(feed);
}

void StreamManagerImpl::onShoutcastStreamerReconnecting(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, int)
{
    // insert reports false for a feed that is already in the set, so only the first try of an
    // outage gets past this line.
    if (!reconnectingFeeds.insert(feed).second)
        return;
    if (connectedFeeds.count(feed) != 0)
        logProvider.logStreamReconnecting(feed->getTrackSource(), feed->getFeed());
    else
        logProvider.logStreamConnectionFailed(feed->getTrackSource(), feed->getFeed());
    // Stands in for the feed's title until it is connected again, next to the titles of the
    // source's other feeds.
    streamingTitles[feed] = Resources::Translate("Streaming Reconnecting");
    doShowFeedState(feed);
}

void StreamManagerImpl::doShowFeedState(const FeedPtr& feed)
{
    Entry entry = doGetActiveTrackSource(feed->getTrackSource());
    if (entry.trackSource != nullptr && doUpdateStreamingTitles(entry))
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onShoutcastStreamerStationUnavailable(ReferenceCountedObjectPtr<IShoutcastStreamer> feed)
{
    // During an outage the failure already has its row in the log, but the activity below is
    // recorded each time.
    if (reconnectingFeeds.count(feed) == 0)
        logProvider.logStreamConnectionFailed(feed->getTrackSource(), feed->getFeed());
    if (library != nullptr)
        library->trackActivity(kFeedStationUnavailableActivity, feed->getFeed());
}

void StreamManagerImpl::onShoutcastStreamerUpdatingStreams(ReferenceCountedObjectPtr<IShoutcastStreamer> feed)
{
    if (reconnectingFeeds.count(feed) == 0)
        logProvider.logUpdatingStreams(feed->getTrackSource(), feed->getFeed());
}

void StreamManagerImpl::onShoutcastStreamerStreamsUpdated(ReferenceCountedObjectPtr<IShoutcastStreamer> feed)
{
    logProvider.logStreamsUpdated(feed->getTrackSource(), feed->getFeed());
    if (library != nullptr)
        library->updateRadioStationStreams(feed->getFeed());
}

} // namespace oc
