/*
 * Keeps the transport's current and next references in step with what the library takes out of or
 * adds to its lists. Withdrawing the playing or loaded source resets both and empties the mixer.
 * When references are to go, the current one first moves to a surviving successor, and only then
 * is the library told to delete them. Later list changes lead to refreshNextTrackRef, so the
 * follower handed to the mixer matches the list.
 */
#include "oc_engine/core/oc_TransportImpl.h"

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_TrackList.h"

namespace oc
{

void TransportImpl::onLibraryWantRemoveTrackSource(SourcePtr source)
{
    // The null test matters because an unset playing or loaded source is null too and would match.
    if (source == nullptr || (source != playingTrackSource && source != loadedTrackSource))
        return;
    playingTrackSource = nullptr;
    playingTrackList = nullptr;
    loadedTrackSource = nullptr;
    loadedTrackList = nullptr;
    split = tracksOnly = live = false;
    // What the stream records give without a current source; nobody is told here.
    streamingState = IStreamManager::Stopped;
    recording = recordingPaused = false;
    mixer.SetCurrentSource(nullptr, 0.5f, 0.0f, playing);
    mixer.SetPlay(playing);
    setCurrentTrackSource(SourcePtr(), RefPtr(), -1, false, false, false, false);
    raiseBufferingChanged(false);
}

void TransportImpl::onLibraryWantRemoveTrackRefs(std::map<RefPtr, std::string> refs)
{
    // This has to come before the deletion, because the search for a successor walks on from
    // references that are about to go.
    handleWantRemoveTrackRefs(refs);
    library.deleteTrackRefsFromPlaylist(refs);
}

void TransportImpl::handleWantRemoveTrackRefs(const std::map<RefPtr, std::string>& refs)
{
    RefPtr found;
    {
        SharedData<State>::ReadAccess s(state);
        const auto current = s->currentTrackRef;
        if (getCurrentTrackList() == nullptr || current == nullptr || refs.count(current) == 0)
            return;
        // Steps forward until a reference survives: with A, B, C, D in the list, B current and B
        // and C going, C is skipped and D is found. If none survives, found stays null.
        for (RefPtr ref = current;;)
        {
            const auto next = getNextTrackRef(ref, false);
            if (next == nullptr || next == ref)
                break;
            if (refs.count(next) == 0)
            {
                found = next;
                break;
            }
            ref = next;
        }
    }
    if (playingTrackSource != nullptr)
    {
        setCurrentTrackRef(found, 0.5f, 0.0f, playing, -1, false);
        return;
    }
    // With only a loaded source the state is changed directly, without setCurrentTrackRef. The
    // read access above has ended by now.
    SharedData<State>::WriteAccess s(state);
    if (loadedTrackSource != nullptr && loadedTrackSource->isRadioStation())
        s->currentTrackRef = s->playingTrackRef = nullptr;
    else
        s->currentTrackRef = s->playingTrackRef = found;
    s->nextTrackRef = nullptr;
    s->confirmed = true;
    watchMediaOf(s->currentTrackRef);
    inSample = outSample = sampleRate = lengthInFrames = currentFrame = 0;
    updateCurrentlyPlaying(-1);
    listeners.queue(&TransportListener::onTransportCurrentTrackRefChanged, loadedTrackSource, s->currentTrackRef);
}

// The reference that plays is never dropped as a duplicate.
void TransportImpl::onLibraryShouldRemoveTrackRefs(std::map<RefPtr, std::string> refs)
{
    {
        SharedData<State>::ReadAccess s(state);
        refs.erase(s->currentTrackRef);
    }
    if (!refs.empty())
        library.removeTrackRefsFromPlaylist(refs);
}

void TransportImpl::onLibraryRemoveTrackRefs(std::vector<RefPtr>)
{
    refreshNextTrackRef();
}

// A recording whose list was empty when it was activated starts with its first reference.
void TransportImpl::onLibraryAddTrackRef(RefPtr ref)
{
    if (ref == nullptr || playingTrackList == nullptr)
        return;
    const auto list = ref->getITrackList();
    if (list.get() != static_cast<ITrackList*>(playingTrackList.get()))
        return;
    // False means there is no current reference; an unconfirmed one gives true and is left alone.
    if (!refreshNextTrackRef())
        setCurrentTrackRef(ref, 0.5f, 0.0f, playing, -1, false);
}

} // namespace oc
