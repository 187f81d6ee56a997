/*
 * Turns the library's answers about an activated or resumed source into what the transport holds,
 * plays and reports. Both library callbacks set the source and list fields and then enter
 * handleTrackSourceChanged, which reads the stream record, picks a track, checks whether the
 * request can be met, writes the shared state, instructs the mixer and queues the listener calls.
 * The checks yield message keys that showInfo translates, and a stop they demand is queued rather
 * than run inside the handling. If no stream record exists yet, the source is remembered and the
 * record-based checks wait for a later stream manager notice.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_TransportImpl.h"

namespace oc
{

namespace
{

// checkRequest compares this with Options::RecordingMode(); on a match, a request that is not
// tracks-only gets a message instead of passing.
constexpr int recordingModeOff = 2;

// NoNetwork and StorageLow still count as recording here, which lets readStreamRecordOfCurrent
// report such a record as paused rather than ended.
bool isRecordingRecord(const IStreamManager::ActiveTrackSource& record)
{
    return record.trackSource != nullptr && record.state != IStreamManager::Stopped && !record.live &&
           !record.tracksOnly;
}

bool isActiveState(IStreamManager::State state)
{
    return state == IStreamManager::Active || state == IStreamManager::ActiveReserved;
}

// The cast gives null for a null source or another kind of source, so only a personal radio
// without feeds counts as empty.
bool hasNoStations(const ITransport::SourcePtr& source)
{
    const auto* personalRadio = dynamic_cast<const OVPersonalRadio*>(source.get());
    return personalRadio != nullptr && !personalRadio->hasFeeds();
}

std::string cannotStreamTitle(const ITransport::SourcePtr& source)
{
    return source->isRadioStation() ? "Start Radio Can't stream" : "Start Personal Radio Can't stream";
}

} // namespace

// A null source clears only the playing pair. The loaded pair keeps the last source, so
// getCurrentTrackSource still returns it after a stop and listeners can go on showing it.
void TransportImpl::onLibraryTrackSourceActivated(NodePtr, SourcePtr source, ReferenceCountedObjectPtr<TrackList> list,
                                                  RefPtr ref, int64_t frame, bool play, bool wantTracksOnly,
                                                  bool wantLive, bool wantSplit)
{
    playingTrackSource = source;
    playingTrackList = list;
    if (source != nullptr)
    {
        loadedTrackSource = source;
        loadedTrackList = list;
    }
    handleTrackSourceChanged(ref, frame, play, wantTracksOnly, wantLive, wantSplit);
}

// A resumed source is shown, not played: the mixer is told to play nothing.
void TransportImpl::onLibraryTrackSourceResumed(SourcePtr source, ReferenceCountedObjectPtr<TrackList> list,
                                                bool wantTracksOnly, bool wantLive, bool wantSplit)
{
    // A source that is already playing wins over a resumed one.
    if (playingTrackSource != nullptr)
        return;
    loadedTrackSource = source;
    loadedTrackList = list;
    // Passing the present play flag means a resumed source causes no play change notice.
    handleTrackSourceChanged(nullptr, -1, playing, wantTracksOnly, wantLive, wantSplit);
}

void TransportImpl::handleTrackSourceChanged(RefPtr ref, int64_t frame, bool play, bool wantTracksOnly,
                                             bool wantLive, bool wantSplit)
{
    // Starts from the present value, so a path that decides nothing, such as a resumed source,
    // leaves buffering as it is.
    bool newBuffering = buffering;
    // Must run before watchedMedia is reassigned below, because it removes the listener from
    // whatever watchedMedia points to.
    stopWatchingMedia();
    lateChecksSource = nullptr;
    if (playingTrackSource == nullptr)
    {
        ref = nullptr;
        frame = -1;
    }
    // The requested mode is stored before the checks, which read tracksOnly. The record read next
    // does not override these three flags; updateStreamingState does that on a later notice.
    tracksOnly = wantTracksOnly;
    split = wantSplit;
    live = wantLive;
    const auto source = getCurrentTrackSource();
    // Sets streamingState and recording, which checkRequest depends on, so it has to come first.
    const bool hasRecord = readStreamRecordOfCurrent();
    if (source == nullptr)
    {
        currentTrack = nullptr;
        watchedMedia = nullptr;
        newBuffering = false;
        play = false;
    }
    else
    {
        // Live playback has no track of its own, so none is chosen. The frame goes in by reference
        // and may be replaced together with the track.
        if (ref == nullptr && !live)
            ref = chooseTrackRef(source, frame);
        currentTrack = ref != nullptr ? ref->getITrack() : nullptr;
        watchedMedia = ref != nullptr ? ref->getITrackMedia() : nullptr;
        currentFrame = frame;
        if (playingTrackSource != nullptr)
        {
            // Only a playing source gets a media listener; for a loaded one watchedMedia is set
            // without listening.
            watchMediaOf(ref);
            const InfoText info = checkRequest(source);
            const bool stopQueued = showInfo(info);
            // Its record may come from the stream manager's worker after this answer.
            if (info.title.empty() && !hasRecord && !tracksOnly)
                lateChecksSource = source;
            // With playback wanted and no media to ask yet, buffering is assumed.
            if (stopQueued || !play)
                newBuffering = false;
            else
                newBuffering = watchedMedia != nullptr ? watchedMedia->getIsBuffering() : true;
        }
    }
    {
        // Until confirmed is set again, isConfirmedWithSource answers false and the track actions
        // stay hidden. The inner block ends the write access before the calls that follow.
        SharedData<State>::WriteAccess s(state);
        s->currentTrackRef = ref;
        s->confirmed = false;
    }
    const auto next = getNextTrackRef(ref, shouldWrapPlaylist());
    // With nothing playing the mixer gets empty tracks. For a playing live source it is not called
    // here at all.
    if (playingTrackSource == nullptr)
        mixer.setCurrentTrackRef(nullptr, nullptr, 0.0f, 0.0f, play, -1, 1.0f);
    else if (!live)
        mixer.setCurrentTrackRef(ref, next, 0.5f, 0.0f, play, frame, 1.0f);
    if (play != playing)
    {
        playing = play;
        listeners.queue(&TransportListener::onTransportPlayChanged, playing);
    }
    listeners.queue(&TransportListener::onTransportCurrentTrackSourceChanged, getCurrentTrackSource(), ref);
    listeners.queue(&TransportListener::onTransportStreamingStateChanged);
    raiseBufferingChanged(newBuffering);
}

// Returns whether a record exists, so the caller knows if the checks saw real data. A NoNetwork
// record that is neither live nor tracks-only gives recording true and recordingPaused true; no
// record gives Stopped and both false.
bool TransportImpl::readStreamRecordOfCurrent()
{
    const auto current = getCurrentTrackSource();
    const auto found = current != nullptr ? streamRecords.find(current.get()) : streamRecords.end();
    if (found == streamRecords.end())
    {
        streamingState = IStreamManager::Stopped;
        recording = recordingPaused = false;
        return false;
    }
    const auto& record = found->second;
    streamingState = record.state;
    recording = isRecordingRecord(record);
    recordingPaused = recording && !isActiveState(record.state);
    return true;
}

// Leaves frame untouched unless a track is chosen. The result can be null, for example for a
// station whose last recording has finished.
ITransport::RefPtr TransportImpl::chooseTrackRef(const SourcePtr& source, int64_t& frame)
{
    const auto list = getCurrentTrackList();
    RefPtr chosen;
    if (list == nullptr)
        return chosen;
    if (source->isRadioStation())
    {
        // The growing recording, from its live end.
        TrackList::SharedState::ReadAccess s(list->getState());
        if (!s->trackRefs.empty())
        {
            RefPtr last(s->trackRefs.back());
            const auto media = last->getITrackMedia();
            // A finished recording no longer grows, so it is not used to follow the station.
            if (media != nullptr && !media->getWritingHasFinished())
            {
                chosen = last;
                frame = -1;
            }
        }
    }
    else
    {
        chosen = list->getCurrentITrackRef();
        frame = chosen != nullptr ? list->getCurrentFrame() : frame;
    }
    // A playlist without a current track starts with its first one; other sources stay without a
    // track.
    if (chosen == nullptr && source->isPlaylist())
    {
        TrackList::SharedState::ReadAccess s(list->getState());
        if (!s->trackRefs.empty())
        {
            chosen = RefPtr(s->trackRefs.front());
            frame = -1;
        }
    }
    return chosen;
}

// The first matching case wins. The last field asks for a stop: for a failed stream it is true for
// a station but false for a personal radio, which gets the message while playback goes on.
TransportImpl::InfoText TransportImpl::checkRequest(const SourcePtr& source) const
{
    const bool station = source->isRadioStation();
    if (!tracksOnly && hasNoStations(source))
        return { "Empty Station List", "Empty Station List Desc", true };
    if (tracksOnly && watchedMedia == nullptr)
    {
        std::string description;
        if (source->isPlaylist())
            description = "Empty Playlist Desc";
        else if (source->isPersonalRadio())
            description = "Station List No Tracks Desc";
        return { "No Tracks", description, true };
    }
    // Tested ahead of the recording mode, so when both apply the user hears about the network.
    if (!tracksOnly && streamingState == IStreamManager::NoNetwork)
        return checkStreamRecord(source);
    if (!tracksOnly && Options::RecordingMode() == recordingModeOff)
        return { cannotStreamTitle(source),
                 station ? "Start Recording Disabled Desc" : "Start Recording Disabled Personal Radio Desc", station };
    return checkStreamRecord(source);
}

// No network, then storage low: the two checks that need the stream record.
TransportImpl::InfoText TransportImpl::checkStreamRecord(const SourcePtr& source) const
{
    const bool station = source->isRadioStation();
    if (!tracksOnly && streamingState == IStreamManager::NoNetwork)
        return { cannotStreamTitle(source), station ? "Start No Network Desc" : "Start No Network Personal Radio Desc",
                 station };
    // recording is false for live and tracks-only records, so low storage is reported only when
    // something is being recorded.
    if (recording && streamingState == IStreamManager::StorageLow)
        return { cannotStreamTitle(source), "Start Storage Low Desc", station };
    return {};
}

// Runs once, on the first stream-manager notice that brings the record the handling missed.
void TransportImpl::runLateChecks()
{
    if (lateChecksSource == nullptr)
        return;
    // Another source has been activated or playback has stopped since, so the pending check is
    // dropped.
    if (lateChecksSource != playingTrackSource)
    {
        lateChecksSource = nullptr;
        return;
    }
    // Still no record: lateChecksSource stays set and the next notice tries again.
    if (streamRecords.find(lateChecksSource.get()) == streamRecords.end())
        return;
    const auto source = lateChecksSource;
    // Cleared before the message is raised, so later notices do not repeat it.
    lateChecksSource = nullptr;
    if (showInfo(checkStreamRecord(source)))
        raiseBufferingChanged(false);
}

// Returns true only if a stop was queued; a message without a stop returns false, and the caller
// then works out buffering as usual.
bool TransportImpl::showInfo(const InfoText& info)
{
    if (info.title.empty())
        return false;
    listeners.queue(&TransportListener::onTransportShowInfo, Resources::Translate(info.title),
                    info.description.empty() ? std::string() : Resources::Translate(info.description));
    if (info.stop)
        queueStop();
    return info.stop;
}

// Runs after the current handling is complete; a closed transport stops nothing.
void TransportImpl::queueStop()
{
    // The captured reference keeps the transport alive until the queued call has run.
    ReferenceCountedObjectPtr<TransportImpl> self(this);
    guiQueue.queuef(
        [self]
        {
            // unregisterAll clears this flag, so it tells whether the transport was closed in the
            // meantime.
            if (self->listeningToLibrary)
                self->stop();
        });
}

} // namespace oc
