/*
 * Builds and tears down the transport, answers queries about the current source, and turns user
 * commands into requests to the library. Commands do not switch the source themselves: they go
 * through setCurrentTrackSource to the library, whose answer then updates the fields. Recording
 * state is derived from streamRecords, which each stream manager notice replaces. Queries prefer
 * the playing source and fall back to the loaded one, so a stopped transport can still describe
 * what it last held. The track references sit in a shared state that is read and written under
 * access objects.
 */
#include "oc_engine/core/oc_TransportImpl.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_TrackList.h"

#include <algorithm>
#include <tuple>

namespace oc
{

// The transport registers itself with the library, mixer, environment tracker and stream manager,
// and unregisters in close or the destructor, so these must stay alive until then.
ReferenceCountedObjectPtr<Transport> Transport::New(OCGuiCallQueue& guiQueue, ILibrary& library, IAudioMixer& mixer,
                                                    IStreamManager& streamManager,
                                                    IEnvironmentTracker& environmentTracker,
                                                    BufferPoolHolder& blockPool)
{
    return ReferenceCountedObjectPtr<Transport>(
        new TransportImpl(guiQueue, library, mixer, streamManager, environmentTracker, blockPool));
}

// Each registration names the GUI queue for its callbacks and is followed by its own flag, so
// unregisterAll can tell which ones to undo.
TransportImpl::TransportImpl(OCGuiCallQueue& guiQueue_, ILibrary& library_, IAudioMixer& mixer_,
                             IStreamManager& streamManager_, IEnvironmentTracker& environmentTracker_,
                             BufferPoolHolder& blockPool_)
    : guiQueue(guiQueue_), library(library_), mixer(mixer_), streamManager(streamManager_),
      environmentTracker(environmentTracker_), blockPool(blockPool_)
{
    library.addListener(this, guiQueue);
    listeningToLibrary = true;
    mixer.AddListener(this, &guiQueue);
    listeningToMixer = true;
    environmentTracker.addListener(this, &guiQueue);
    listeningToEnvironment = true;
    streamManager.addListener(this, guiQueue);
    listeningToStreamManager = true;
}

// The last step of close holds a reference, so a transport released without close must undo its
// registrations here, or the services keep a dangling listener.
TransportImpl::~TransportImpl()
{
    bufferingTimer.stopTimer();
    unregisterAll();
}

// After registering, the present state is replayed to this one listener, so it need not wait for
// the next change to know the source, tracks, position and flags. The read access spans the whole
// method, so the track references in these calls belong together.
void TransportImpl::addTransportListener(TransportListener* listener, CallQueue& queue)
{
    SharedData<State>::ReadAccess s(state);
    listeners.add(listener, queue);
    const auto source = getCurrentTrackSource();
    listeners.queue1(listener, &TransportListener::onTransportCurrentTrackSourceChanged, source, s->currentTrackRef);
    listeners.queue1(listener, &TransportListener::onTransportCurrentTrackRefChanged, source, s->currentTrackRef);
    listeners.queue1(listener, &TransportListener::onTransportStreamingStateChanged);
    listeners.queue1(listener, &TransportListener::onTransportNextTrackRefChanged, source, s->currentTrackRef,
                     s->nextTrackRef);
    listeners.queue1(listener, &TransportListener::onTransportTrackRefPrepared, s->playingTrackRef, inSample,
                     outSample, lengthInFrames, static_cast<long>(sampleRate));
    listeners.queue1(listener, &TransportListener::onTransportPlayChanged, playing);
    listeners.queue1(listener, &TransportListener::onTransportPlayPosChanged, s->playingTrackRef, currentFrame);
    listeners.queue1(listener, &TransportListener::onTransportBufferingChanged, buffering);
}

void TransportImpl::removeTransportListener(TransportListener* listener)
{
    listeners.remove(listener);
}

// Unregisters at once but drops the sources and tracks in a queued call, so code still running on
// the call stack keeps them. The captured reference keeps the object alive until that call has
// run.
void TransportImpl::close()
{
    unregisterAll();
    bufferingTimer.stopTimer();
    ReferenceCountedObjectPtr<TransportImpl> self(this);
    guiQueue.queuef([self] { self->releaseAfterClose(); });
}

// The flags make this repeatable: after close, the destructor comes here again and removes nothing
// a second time.
void TransportImpl::unregisterAll()
{
    stopWatchingMedia();
    if (listeningToStreamManager)
        streamManager.removeListener(this);
    if (listeningToEnvironment)
        environmentTracker.removeListener(this);
    if (listeningToLibrary)
        library.removeListener(this);
    if (listeningToMixer)
        mixer.RemoveListener(this);
    listeningToStreamManager = listeningToEnvironment = listeningToLibrary = listeningToMixer = false;
}

// Run from the queue by close. It lets go of the held sources, lists, media and tracks, so the
// transport no longer keeps them alive.
void TransportImpl::releaseAfterClose()
{
    playingTrackSource = nullptr;
    playingTrackList = nullptr;
    loadedTrackSource = nullptr;
    loadedTrackList = nullptr;
    watchedMedia = nullptr;
    currentTrack = nullptr;
    lateChecksSource = nullptr;
    live = split = tracksOnly = false;
    {
        SharedData<State>::WriteAccess s(state);
        s->currentTrackRef = nullptr;
        s->playingTrackRef = nullptr;
        s->nextTrackRef = nullptr;
        s->confirmed = true;
    }
    listeningToLibrary = listeningToMixer = listeningToMedia = listeningToStreamManager = listeningToEnvironment =
        false;
}

// Needs watchedMedia to be the object that was listened to, so call it before changing that
// pointer. The pointer itself is kept.
void TransportImpl::stopWatchingMedia()
{
    if (listeningToMedia && watchedMedia != nullptr)
        watchedMedia->removeListener(this);
    listeningToMedia = false;
}

// A null reference or one without media just ends the watching.
void TransportImpl::watchMediaOf(const RefPtr& ref)
{
    stopWatchingMedia();
    watchedMedia = ref != nullptr ? ref->getITrackMedia() : nullptr;
    if (watchedMedia != nullptr)
    {
        watchedMedia->addListener(this, guiQueue);
        listeningToMedia = true;
    }
}

// Limits how often listeners hear about buffering. The first change is sent at once and starts the
// timer; changes while it runs are only stored and restart it. If true is sent and false follows
// while the timer runs, false goes out only when the overload without a parameter is called.
void TransportImpl::raiseBufferingChanged(bool value)
{
    if (value == buffering)
        return;
    buffering = value;
    if (!bufferingTimer.isTimerRunning())
        listeners.queue(&TransportListener::onTransportBufferingChanged, buffering);
    bufferingTimer.startTimer(1000);
}

// Sends the last stored value, even if listeners already had it, and ends the quiet period so the
// next change is sent at once.
void TransportImpl::raiseBufferingChanged()
{
    bufferingTimer.stopTimer();
    listeners.queue(&TransportListener::onTransportBufferingChanged, buffering);
}

void TransportImpl::onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t required,
                                                   int64_t available)
{
    // A notice from media watched earlier can still arrive; it says nothing about the current
    // track.
    if (media == nullptr || media != watchedMedia)
        return;
    // With 1000 frames available of 4000 required this raises true while playing; with 4000
    // available, or when not playing, it raises false.
    raiseBufferingChanged(playing && available < required);
}

// The order matters: the records are replaced first, the fields are derived from them, and the
// late checks then read both.
void TransportImpl::onStreamManagerStateChanged(IStreamManager::StreamManagerState managerState)
{
    streamRecords = std::move(managerState.activeTrackSources);
    updateStreamingState();
    runLateChecks();
}

// Derives the fields for the current source and queues one notice if any of the six values
// differs. When a record goes from Active to NoNetwork, recording stays true and recordingPaused
// becomes true, so listeners are told. Without a record, split, tracksOnly and live keep the
// values of the last request.
bool TransportImpl::updateStreamingState()
{
    const auto before = std::make_tuple(streamingState, recording, recordingPaused, split, tracksOnly, live);
    const auto current = getCurrentTrackSource();
    const auto found = current != nullptr ? streamRecords.find(current.get()) : streamRecords.end();
    if (found == streamRecords.end())
    {
        streamingState = IStreamManager::Stopped;
        recording = recordingPaused = false;
    }
    else
    {
        const auto& record = found->second;
        streamingState = record.state;
        recording = record.trackSource != nullptr && record.state != IStreamManager::Stopped && !record.live &&
                    !record.tracksOnly;
        recordingPaused = recording && record.state != IStreamManager::Active &&
                          record.state != IStreamManager::ActiveReserved;
        // A record without a source carries no mode, so it must not overwrite the requested flags.
        if (record.trackSource != nullptr)
        {
            split = record.splitStream;
            tracksOnly = record.tracksOnly;
            live = record.live;
        }
    }
    const bool changed =
        before != std::make_tuple(streamingState, recording, recordingPaused, split, tracksOnly, live);
    if (changed)
        listeners.queue(&TransportListener::onTransportStreamingStateChanged);
    return changed;
}

// Activation handling clears confirmed, so this is false while a new source is not yet confirmed.
// It takes its own read access inside the one its callers already hold, so it relies on nested
// reads.
bool TransportImpl::isConfirmedWithSource() const
{
    SharedData<State>::ReadAccess s(state);
    return (playingTrackSource != nullptr || loadedTrackSource != nullptr) && s->confirmed;
}

// A station qualifies only while it is being recorded, unless it is in tracks-only mode; playlists
// and personal radios qualify in any mode.
bool TransportImpl::canAddToPlaylistLocked() const
{
    const auto& source = playingTrackSource != nullptr ? playingTrackSource : loadedTrackSource;
    if (source == nullptr)
        return false;
    if (tracksOnly || source->isPlaylist() || source->isPersonalRadio())
        return true;
    return source->isRadioStation() && recording;
}

bool TransportImpl::canShowAddToPlaylist()
{
    SharedData<State>::ReadAccess s(state);
    return isConfirmedWithSource() && canAddToPlaylistLocked();
}

// A station that is not recorded can still show actions if its current track has a shop address.
bool TransportImpl::canShowTrackActions()
{
    SharedData<State>::ReadAccess s(state);
    if (!isConfirmedWithSource())
        return false;
    const auto track = s->currentTrackRef != nullptr ? s->currentTrackRef->getITrack() : nullptr;
    if (track == nullptr)
        return false;
    return canAddToPlaylistLocked() || !track->getShopUrl().empty();
}

// A source that is merely loaded has nothing to stop.
bool TransportImpl::canStop()
{
    return playingTrackSource != nullptr;
}

ITransport::SourcePtr TransportImpl::getCurrentTrackSource()
{
    return playingTrackSource != nullptr ? playingTrackSource : loadedTrackSource;
}

// Falls back separately from the source; activation sets both fields of a pair together, which
// keeps source and list matched.
ReferenceCountedObjectPtr<TrackList> TransportImpl::getCurrentTrackList()
{
    return playingTrackList != nullptr ? playingTrackList : loadedTrackList;
}

ITransport::RefPtr TransportImpl::getCurrentTrackRef()
{
    SharedData<State>::ReadAccess s(state);
    return s->currentTrackRef;
}

bool TransportImpl::getCurrentIsRadioStation()
{
    const auto source = getCurrentTrackSource();
    return source != nullptr && source->isRadioStation();
}

bool TransportImpl::getCurrentIsPersonalRadio()
{
    const auto source = getCurrentTrackSource();
    return source != nullptr && source->isPersonalRadio();
}

bool TransportImpl::getCurrentIsPlaylist()
{
    const auto source = getCurrentTrackSource();
    return source != nullptr && source->isPlaylist();
}

bool TransportImpl::getCurrentIsAllTracks()
{
    const auto source = getCurrentTrackSource();
    return source != nullptr && source->isAllTracks();
}

IStreamManager::State TransportImpl::getCurrentStreamingState() { return streamingState; }
// Stopped means no playing source. A source activated with play false is held but not stopped, and
// only getPlaybackOnPlay shows the difference.
bool TransportImpl::getIsStopped() { return playingTrackSource == nullptr; }
bool TransportImpl::getIsLive() { return live; }
bool TransportImpl::getIsRecording() { return recording; }
bool TransportImpl::getIsRecordingPaused() { return recordingPaused; }
bool TransportImpl::getIsSplitStream() { return split; }
bool TransportImpl::getIsTracksOnly() { return tracksOnly; }
int64_t TransportImpl::getCurrentFrame() { return currentFrame; }
int64_t TransportImpl::getLengthInFrames() { return lengthInFrames; }
bool TransportImpl::getPlaybackOnPlay() { return playing; }
void TransportImpl::stopAudioDevice() { mixer.StopDevice(); }

// An unknown source yields a default record, so callers need no separate test for a missing one.
IStreamManager::ActiveTrackSource TransportImpl::getStreamingState(SourcePtr source)
{
    const auto found = streamRecords.find(source.get());
    return found != streamRecords.end() ? found->second : IStreamManager::ActiveTrackSource();
}

// A stream record describes what is going on now, so it takes precedence over the flags the source
// remembers. The source must not be null.
void TransportImpl::getResumePlayModeFlags(const SourcePtr& source, bool& resumeTracksOnly, bool& resumeLive,
                                           bool& resumeSplit) const
{
    const auto found = streamRecords.find(source.get());
    if (found != streamRecords.end())
    {
        resumeTracksOnly = found->second.tracksOnly;
        resumeLive = found->second.live;
        resumeSplit = found->second.splitStream;
        return;
    }
    source->getResumePlayModeFlags(resumeTracksOnly, resumeLive, resumeSplit);
}

// Wraps the source in a new node for the overloads whose callers have none; a null source gives a
// null node, which keeps a stop request a stop request.
static ITransport::NodePtr nodeFor(const ITransport::SourcePtr& source)
{
    if (source == nullptr)
        return nullptr;
    return ITransport::NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(source.get())).get());
}

void TransportImpl::setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play)
{
    setCurrentTrackSource(nodeFor(source), source, ref, frame, play);
}

// Fills in the mode when the caller gives none. For a null source all three flags stay false.
void TransportImpl::setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play)
{
    bool resumeTracksOnly = false, resumeLive = false, resumeSplit = false;
    if (source != nullptr)
        getResumePlayModeFlags(source, resumeTracksOnly, resumeLive, resumeSplit);
    setCurrentTrackSource(node, source, ref, frame, play, resumeTracksOnly, resumeLive, resumeSplit);
}

void TransportImpl::setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play,
                                          bool wantTracksOnly, bool wantLive, bool wantSplit)
{
    setCurrentTrackSource(nodeFor(source), source, ref, frame, play, wantTracksOnly, wantLive, wantSplit);
}

// The library activates on its own thread and answers with onLibraryTrackSourceActivated.
void TransportImpl::setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play,
                                          bool wantTracksOnly, bool wantLive, bool wantSplit)
{
    // Read before any request to the library, since it decides between a stop, a switch and a mode
    // change on the same source.
    const auto current = getCurrentTrackSource();
    const bool changing = current != nullptr && current != source;
    if (source == nullptr)
    {
        // A null source means stop, so the recording of the current one ends with keepBackground
        // false.
        if (current != nullptr)
            library.stopRecordingTrackSources({ current }, false);
    }
    else
    {
        // When switching to another source, keepBackground is true for the one being left.
        if (changing)
            library.stopRecordingTrackSources({ current }, true);
        else if (getIsRecording(source) && (wantTracksOnly || wantLive))
            library.stopRecordingTrackSources({ source }, false);
        // Only a tracks-only request skips this, unless it is also live and to be played. Live
        // without play but with wantTracksOnly false still starts.
        if ((play && wantLive) || !wantTracksOnly)
            library.startRecordingTrackSources({ source }, wantLive, wantSplit, false);
    }
    // Comes last, after the stop and start requests, and is made in every case, also for a null
    // source.
    library.setActive(node, source, ref, frame, play, wantTracksOnly, wantLive, wantSplit);
}

// Ending a recording leaves the play flag alone; starting one sets it to true. A personal radio at
// frame 5000 that stops recording is requested again with the same track, frame 5000 and
// tracks-only mode. A station goes to live instead, without a track and with frame -1.
void TransportImpl::toggleRecording()
{
    const auto source = getCurrentTrackSource();
    if (source == nullptr)
        return;
    auto ref = getCurrentTrackRef();
    if (recording)
    {
        if (source->isPersonalRadio())
            setCurrentTrackSource(source, ref, ref != nullptr ? currentFrame : -1, playing, true, false, split);
        else
            setCurrentTrackSource(source, nullptr, -1, playing, false, source->isRadioStation(), split);
    }
    else if (live)
        setCurrentTrackSource(source, nullptr, -1, true, false, false, split);
    else
        setCurrentTrackSource(source, ref, ref != nullptr ? currentFrame : -1, true, false, false, split);
}
bool TransportImpl::canToggleRecording()
{
    return getCurrentIsRadioStation() || getCurrentIsPersonalRadio();
}
// False only without a source or when a split recording already runs, so a continuous recording
// can still be changed to split.
bool TransportImpl::getCanRecordAndSplit()
{
    return getCurrentTrackSource() != nullptr && !(recording && split);
}
// A station that records with split can change to continuous; a personal radio must not be
// recording at all.
bool TransportImpl::getCanRecordContinuously()
{
    if (getCurrentIsRadioStation())
        return !recording || split;
    return getCurrentIsPersonalRadio() && !recording;
}
// A record that runs and is neither live nor tracks-only.
bool TransportImpl::getIsRecording(SourcePtr source)
{
    const auto found = streamRecords.find(source.get());
    if (found == streamRecords.end())
        return false;
    const auto& record = found->second;
    return record.trackSource != nullptr && record.state != IStreamManager::Stopped && !record.live &&
           !record.tracksOnly;
}
// Answers from the best source of knowledge: a running record, then the transport's own split flag
// for the current source, then the source's resume flags. Without a running recording only isSplit
// can become true.
void TransportImpl::getRecordingFlags(SourcePtr source, bool& isRecording, bool& paused, bool& background,
                                      bool& isSplit)
{
    isRecording = paused = background = isSplit = false;
    if (getIsRecording(source))
    {
        // This lookup cannot miss, because getIsRecording has just found the same entry.
        const auto& record = streamRecords.find(source.get())->second;
        isRecording = true;
        paused = record.state != IStreamManager::Active && record.state != IStreamManager::ActiveReserved;
        background = record.background;
        isSplit = record.splitStream;
        return;
    }
    if (source != nullptr && source == getCurrentTrackSource())
    {
        isSplit = split;
        return;
    }
    if (source != nullptr)
    {
        bool ownTracksOnly = false, ownLive = false;
        // Only the split flag is wanted; the other two results are dropped.
        source->getResumePlayModeFlags(ownTracksOnly, ownLive, isSplit);
    }
}
bool TransportImpl::getIsSplitStream(SourcePtr source)
{
    const auto found = streamRecords.find(source.get());
    return found != streamRecords.end() && found->second.splitStream;
}
// Reads the flag whatever state the record is in, whereas getRecordingFlags reports it only for a
// running recording.
bool TransportImpl::getIsBackgroundRecording(SourcePtr source)
{
    const auto found = streamRecords.find(source.get());
    return found != streamRecords.end() && found->second.background;
}
static bool contains(const std::vector<ITransport::SourcePtr>& sources, const ITransport::SourcePtr& source)
{
    // Null is never contained, so callers may use the current source without a null test once this
    // returns true.
    return source != nullptr && std::find(sources.begin(), sources.end(), source) != sources.end();
}

// If the current source is among those started, it is also activated again with tracks-only and
// live off, so the transport leaves those modes. Sources other than the current one do not affect
// playback.
void TransportImpl::startRecordingTrackSources(std::vector<SourcePtr> sources, bool wantSplit, bool background)
{
    if (sources.empty())
        return;
    const auto current = getCurrentTrackSource();
    const bool currentAmong = contains(sources, current);
    library.startRecordingTrackSources(sources, false, wantSplit, background);
    if (!currentAmong)
        return;
    // Live playback has no track to return to, so the request goes out with no track and frame -1.
    const auto ref = live ? nullptr : getCurrentTrackRef();
    setCurrentTrackSource(current, ref, ref != nullptr ? currentFrame : -1, playing, false, false, wantSplit);
}

// After its recording ends, the current source needs a mode it can go on in, as in
// toggleRecording: personal radio plays its tracks from the same position, a station goes live,
// and other sources get neither flag.
void TransportImpl::stopRecordingTrackSources(std::vector<SourcePtr> sources, bool keepBackground)
{
    if (sources.empty())
        return;
    const auto current = getCurrentTrackSource();
    const bool currentAmong = contains(sources, current);
    library.stopRecordingTrackSources(sources, keepBackground);
    if (!currentAmong)
        return;
    if (current->isPersonalRadio())
    {
        const auto ref = getCurrentTrackRef();
        setCurrentTrackSource(current, ref, ref != nullptr ? currentFrame : -1, playing, true, false, split);
    }
    else
        setCurrentTrackSource(current, nullptr, -1, playing, false, current->isRadioStation(), split);
}
// Every source stops at once, without the library.
void TransportImpl::stopRecordingAllTrackSources()
{
    // The current source is not activated again and no field changes here; the recording fields
    // follow when onStreamManagerStateChanged delivers new records.
    streamManager.removeAllActiveTrackSources();
}

} // namespace oc
