/*
 * Makes one track source the active one, on the library thread, and tells the listeners. The
 * public calls queue onto that thread and meet in doSetLoadedTrackSourceActiveImpl, which marks
 * the source as started, updates it through its repository, publishes the change and saves the
 * source and modes as the current ones. Between the calls, the result lives in the locked
 * m_sharedState, which is written together with the queued event. At start-up,
 * doResumeLastTrackSource either runs the same path, when it should play, or only records the
 * source as resumed, so that the first activation after it is still published.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_engine/library/oc_LibraryImp.h"

namespace oc
{

namespace
{

// Gives null for a missing node, for a node without data and for data of another type, such as a
// menu row, so callers need to test only the result.
ReferenceCountedObjectPtr<OVTrackSource> trackSourceOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    if (node == nullptr)
        return nullptr;
    return dynamic_cast<OVTrackSource*>(node->getData().get());
}

} // namespace

// ---- Public operations: each only queues its member

void LibraryImp::getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                ReferenceCountedObjectPtr<OVTrackSource> source)
{
    post("doGetTrackSource", &LibraryImp::doGetTrackSource, context, node, source);
}

void LibraryImp::setActive(ReferenceCountedObjectPtr<IOVNode> node, bool play, bool tracksOnly, bool live,
                           bool splitStream)
{
    post("doSetActive", &LibraryImp::doSetActive, node, ReferenceCountedObjectPtr<ITrackRef>(), int64_t(-1), play,
         tracksOnly, live, splitStream);
}

void LibraryImp::setActive(int64_t id, int kind, bool play, bool tracksOnly, bool live, bool splitStream)
{
    post("doLoadAndSetActive", &LibraryImp::doLoadAndSetActive, id, kind, play, tracksOnly, live, splitStream);
}

void LibraryImp::setActiveByServerID(int64_t serverID, int kind, bool play, bool tracksOnly, bool live,
                                     bool splitStream)
{
    post("doLoadAndSetActiveByServerID", &LibraryImp::doLoadAndSetActiveByServerID, serverID, kind, play, tracksOnly,
         live, splitStream);
}

// The source to activate comes from the node's data, in doSetActive. This overload adds the track
// reference and the frame to start at.
void LibraryImp::setActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<OVTrackSource>,
                           ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play, bool tracksOnly,
                           bool live, bool splitStream)
{
    post("doSetActive", &LibraryImp::doSetActive, node, ref, frame, play, tracksOnly, live, splitStream);
}

void LibraryImp::setActiveWithDefaultMode(int64_t id, int kind, bool activate, bool prepare)
{
    post("doLoadAndSetActiveWithDefaultMode", &LibraryImp::doLoadAndSetActiveWithDefaultMode, id, kind, activate,
         prepare);
}

// The caller already has the list, so nothing is loaded on the library thread. The parameters
// travel as one struct whose reference-counted pointers keep node, source, list and reference
// alive until the queued call runs.
void LibraryImp::setLoadedTrackSourceActive(ReferenceCountedObjectPtr<IOVNode> node,
                                            ReferenceCountedObjectPtr<OVTrackSource> source,
                                            ReferenceCountedObjectPtr<TrackList> trackList,
                                            ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                            bool tracksOnly, bool live, bool splitStream)
{
    SetLoadedTrackSourceActiveParams params;
    params.node = node;
    params.source = source;
    params.list = trackList;
    params.ref = ref;
    params.position = frame;
    params.play = play;
    params.tracksOnly = tracksOnly;
    params.live = live;
    params.splitStream = splitStream;
    post("doSetLoadedTrackSourceActiveWithParamsImpl", &LibraryImp::doSetLoadedTrackSourceActiveWithParamsImpl, params);
}

void LibraryImp::resumeTrackSource(int64_t id, int kind, bool play)
{
    post("doResumeLastTrackSource", &LibraryImp::doResumeLastTrackSource, id, kind, play);
}

// ---- Loading

LibraryImp::TrackListPtr LibraryImp::trackListOf(const TrackSourcePtr& source)
{
    // A source that is not stored has no list row yet: it gets a list of its own.
    if (source->getID() == 0 && !source->isAllTracks())
        return TrackList::New(source);
    // The all-tracks source gets here whatever its id is, because the test above exempts it. Its
    // list therefore comes from the repository and not from an empty new one.
    return m_trackRepository.getTrackList(source, true);
}

// Reports through the two out parameters and has no result of its own. An unknown kind leaves both
// as they were and a row that is not found sets only the source to null, so callers pass in null
// pointers and test the source afterwards.
void LibraryImp::doLoadTrackSource(int64_t id, int kind, TrackSourcePtr& source, TrackListPtr& list)
{
    switch (kind)
    {
    case TrackSourceKind::radioStation:
        source = m_radioRepository.getByID(id);
        break;
    case TrackSourceKind::personalRadio:
        source = m_personalRadioRepository.getPersonalRadioByID(id);
        break;
    case TrackSourceKind::playlist:
        source = m_playlistRepository.getPlaylistByID(id);
        break;
    case TrackSourceKind::allTracks:
        source = trackSourceOf(getAllTracksNode());
        break;
    default:
        return;
    }
    if (source != nullptr)
        list = trackListOf(source);
}

void LibraryImp::doGetTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node, TrackSourcePtr source)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // A request without a source is answered without a list rather than dropped.
    TrackListPtr list = source != nullptr ? trackListOf(source) : nullptr;
    // Context and node go back as they came, which lets a requester pick out its own answer among
    // those sent to the listeners.
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackSourcePrepared, context, node, source, list);
}

// ---- Activation

void LibraryImp::doSetActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<ITrackRef> ref,
                             int64_t position, bool play, bool tracksOnly, bool live, bool splitStream)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    int64_t id = 0;
    int kind = 0;
    // Data that is not a track source still supplies its kind but leaves the id at 0. Then
    // doSetActiveImpl loads nothing and finds no source in the node either, and the activation is
    // published with a null source.
    if (node != nullptr && node->getData() != nullptr)
    {
        kind = node->getData()->getKind();
        if (const auto source = trackSourceOf(node))
            id = source->getID();
    }
    doSetActiveImpl(node, id, kind, ref, position, play, tracksOnly, live, splitStream);
}

LibraryImp::TrackSourcePtr LibraryImp::doLoadAndSetActive(int64_t id, int kind, bool play, bool tracksOnly, bool live,
                                                          bool splitStream)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    return doSetActiveImpl(nullptr, id, kind, nullptr, -1, play, tracksOnly, live, splitStream);
}

// The server id is looked up among the radio stations only. From there on the station's own local
// id and kind are used, since doSetActiveImpl loads by local id.
void LibraryImp::doLoadAndSetActiveByServerID(int64_t serverID, int, bool play, bool tracksOnly, bool live,
                                              bool splitStream)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto station = m_radioRepository.getByServerID(serverID);
    if (station == nullptr)
        return;
    doSetActiveImpl(nullptr, station->getID(), station->getKind(), nullptr, -1, play, tracksOnly, live, splitStream);
}

// The modes are those the source itself gives for resuming, not the caller's. With both flags set,
// the prepared answer is queued before the activation, and it carries a null context and node
// because no view asked for it.
void LibraryImp::doLoadAndSetActiveWithDefaultMode(int64_t id, int kind, bool activate, bool prepare)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    TrackSourcePtr source;
    TrackListPtr list;
    doLoadTrackSource(id, kind, source, list);
    if (source == nullptr)
        return;
    bool tracksOnly = false, live = false, splitStream = false;
    source->getResumePlayModeFlags(tracksOnly, live, splitStream);
    if (prepare)
        doGetTrackSource(nullptr, nullptr, source);
    // The new node wraps the source so that doSetActive can read id and kind from it. A source
    // with a nonzero id is then loaded once more, together with its list.
    if (activate)
        doSetActive(OVNode::New(source), nullptr, -1, true, tracksOnly, live, splitStream);
}

void LibraryImp::doSetLoadedTrackSourceActiveWithParamsImpl(SetLoadedTrackSourceActiveParams params)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    doSetLoadedTrackSourceActiveImpl(params.node, params.source, params.list, params.ref, params.position, params.play,
                                     params.tracksOnly, params.live, params.splitStream);
}

LibraryImp::TrackSourcePtr LibraryImp::doSetActiveImpl(ReferenceCountedObjectPtr<IOVNode> node, int64_t id, int kind,
                                                       ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position,
                                                       bool play, bool tracksOnly, bool live, bool splitStream)
{
    TrackSourcePtr source;
    TrackListPtr list;
    if (id != 0)
        doLoadTrackSource(id, kind, source, list);
    // Reached with a null source when the id is 0 or the load found nothing. The object held by
    // the node is used instead, which is how a source that is not stored yet gets activated; its
    // list is then made by the next step.
    if (source == nullptr)
        source = trackSourceOf(node);
    return doSetLoadedTrackSourceActiveImpl(node, source, list, ref, position, play, tracksOnly, live, splitStream);
}

LibraryImp::TrackSourcePtr LibraryImp::doSetLoadedTrackSourceActiveImpl(ReferenceCountedObjectPtr<IOVNode> node,
                                                                        TrackSourcePtr source, TrackListPtr list,
                                                                        ReferenceCountedObjectPtr<ITrackRef> ref,
                                                                        int64_t position, bool play, bool tracksOnly,
                                                                        bool live, bool splitStream)
{
    // A null source is allowed: it skips the preparation, is published as the new active source
    // and leaves the saved current source in Options alone.
    if (source != nullptr)
    {
        if (list == nullptr)
            list = TrackList::New(source);
        if (node == nullptr)
            node = OVNode::New(source);
        // In live mode the reference made for the station replaces the one the caller passed. In
        // the other modes the result is null and the caller's reference stays.
        if (auto liveRef = prepareActivatedSource(source, list, tracksOnly, live, splitStream))
            ref = liveRef;
    }
    publishActivation(node, source, list, ref, position, play, tracksOnly, live, splitStream);
    // The all-tracks source too: a restart shows the list that was left, not the source played before it.
    if (source != nullptr)
        Options::setCurrentTrackSource(source->getID(), source->getKind(), tracksOnly, live, splitStream);
    return source;
}

// Returns a reference only for a radio station in live mode, otherwise null. Each kind handled
// here also sets or clears the repository's live reference, so that one left by an earlier live
// station does not outlive the switch to another source.
ReferenceCountedObjectPtr<ITrackRef> LibraryImp::prepareActivatedSource(const TrackSourcePtr& source,
                                                                        const TrackListPtr& list, bool tracksOnly,
                                                                        bool live, bool splitStream)
{
    source->setUserStarted(true);
    source->setLastFeedActivity(Time::getCurrentTime());
    ReferenceCountedObjectPtr<ITrackRef> liveRef;
    switch (source->getKind())
    {
    case TrackSourceKind::radioStation:
        if (auto station = ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(source.get())))
        {
            // Only the plain recording mode counts as recorded by the user: tracksOnly false and
            // live false. With live true, the station keeps its recorded mark and its preferred
            // mode, whatever splitStream says.
            if (!tracksOnly && !live)
            {
                station->setUserRecorded(true);
                station->updatePreferedRecordingMode(splitStream);
            }
            // Comes after the marks above are set, so the repository receives the station with
            // them. A station with id 0 has no stored row to update.
            if (station->getID() != 0)
                m_radioRepository.updateLocalState(station);
            if (live)
                liveRef = makeLiveStreamingTrackRef(station, list);
            m_trackRepository.setLiveStreamingTrackRef(liveRef);
        }
        break;
    case TrackSourceKind::personalRadio:
        if (auto personalRadio =
                ReferenceCountedObjectPtr<OVPersonalRadio>(dynamic_cast<OVPersonalRadio*>(source.get())))
        {
            // For a personal radio tracksOnly alone decides; live and splitStream have no
            // influence here.
            if (!tracksOnly)
                personalRadio->setUserRecorded(true);
            m_personalRadioRepository.update(personalRadio);
            m_trackRepository.setLiveStreamingTrackRef(nullptr);
        }
        break;
    case TrackSourceKind::playlist:
        if (auto playlist = ReferenceCountedObjectPtr<OVPlaylist>(dynamic_cast<OVPlaylist*>(source.get())))
        {
            m_playlistRepository.update(playlist);
            m_trackRepository.setLiveStreamingTrackRef(nullptr);
        }
        break;
    case TrackSourceKind::allTracks:
        m_trackRepository.setLiveStreamingTrackRef(nullptr);
        break;
    default:
        break;
    }
    return liveRef;
}

// Builds a stand-alone track for the running broadcast: the title is the present date and time in
// the user's language, the artist is the cleaned station name. The reference ties track and media
// to the given list.
ReferenceCountedObjectPtr<ITrackRef>
LibraryImp::makeLiveStreamingTrackRef(const ReferenceCountedObjectPtr<Radio>& station, const TrackListPtr& list)
{
    ReferenceCountedObjectPtr<Track> track = new Track();
    track->setTitle(StringUtils::GetDateTimeString(Time::getCurrentTime(), Options::Lang()));
    ReferenceCountedObjectPtr<Artist> artist = new Artist();
    artist->Name(StringUtils::CleanedArtistTitleString(station->getName()));
    track->setArtist(artist);
    // Id 0 and no file: the media stands for what the station plays now and is never written.
    auto media = TrackMedia::New(0, station, station->getName(), station->Homepage(), std::string(), std::string());
    media->setTrack(track.get());
    track->addTrackMedia(media);
    return new TrackRef(list, track, media);
}

void LibraryImp::publishActivation(ReferenceCountedObjectPtr<IOVNode> node, const TrackSourcePtr& source,
                                   const TrackListPtr& list, ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position,
                                   bool play, bool tracksOnly, bool live, bool splitStream)
{
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    // Repeating the same source with the same three modes publishes nothing. A pending resumed
    // source counts as a change by itself: after a resume without play, activating that very
    // station in the modes it was resumed with still reaches the listeners.
    const bool changed = state->resumedTrackSource != nullptr || state->activeTrackSource != source ||
                         state->live != live || state->tracksOnly != tracksOnly || state->splitStream != splitStream;
    if (!changed)
        return;
    // A node of another class, or none, leaves activeNode null, while the event below still
    // carries the node as it was passed.
    state->activeNode = dynamic_cast<OVNode*>(node.get());
    state->activeTrackSource = source;
    state->activeTrackList = list;
    state->tracksOnly = tracksOnly;
    state->live = live;
    state->splitStream = splitStream;
    state->resumedTrackSource = nullptr;
    state->trackSourceActivated = true;
    state->trackSourceResumed = true;
    // Queued under the lock, so that a listener registering now gets either this event or the replay.
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackSourceActivated, node, source, list, ref, position, play,
                      tracksOnly, live, splitStream);
}

// ---- Resume at start-up

void LibraryImp::doResumeLastTrackSource(int64_t id, int kind, bool play)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    TrackSourcePtr source;
    TrackListPtr list;
    bool tracksOnly = false, live = false, splitStream = false;
    if (id != 0)
    {
        // A failed load resumes nothing, but start-up still gets its event.
        runGuarded("doResumeLastTrackSource",
                   [&]
                   {
                       doLoadTrackSource(id, kind, source, list);
                       if (source != nullptr)
                           source->getResumePlayModeFlags(tracksOnly, live, splitStream);
                   });
        // Both pointers are tested because a load can fail halfway: if the source is found but
        // fetching its list throws, source is set and list is still null. Everything is then
        // reset, so that state and event agree on "nothing resumed".
        if (source == nullptr || list == nullptr)
        {
            source = nullptr;
            list = nullptr;
            tracksOnly = live = splitStream = false;
        }
    }
    if (source != nullptr && play)
    {
        // Recording is skipped only for tracksOnly without live. For example, tracksOnly true and
        // live true starts it, and so does tracksOnly false with live false.
        if (live || !tracksOnly)
            doStartRecordingTrackSources({ source }, live, splitStream, false);
        doLoadAndSetActive(id, kind, play, tracksOnly, live, splitStream);
    }
    else
    {
        // Without play the source is only noted as resumed and activeTrackSource stays untouched.
        // With id 0 or a failed load, this branch stores null pointers and false modes.
        SharedData<LibraryState>::WriteAccess state(m_sharedState);
        state->resumedTrackSource = source;
        state->activeTrackList = list;
        state->tracksOnly = tracksOnly;
        state->live = live;
        state->splitStream = splitStream;
    }
    {
        // Set for both branches, since the activation path sets this flag only when it publishes a
        // change. The lock has a scope of its own because publishActivation takes the same one.
        SharedData<LibraryState>::WriteAccess state(m_sharedState);
        state->trackSourceResumed = true;
    }
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackSourceResumed, source, list, tracksOnly, live, splitStream);
}

} // namespace oc
