/*
 * Switches playback to a track reference and works out which one follows it. A reference of
 * another source, or any reference while live, goes through setCurrentTrackSource; otherwise the
 * state is marked as unconfirmed and the mixer gets the reference together with its successor. The
 * mixer's later callback confirms the change.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_TransportImpl.h"

#include <limits>

namespace oc
{

namespace
{

constexpr int64_t lastFramePosition = std::numeric_limits<int64_t>::max();

// A finished media without content has nothing to play.
bool canFollow(const TrackRef& ref)
{
    const auto media = ref.getITrackMedia();
    return media != nullptr && (!media->getWritingHasFinished() || media->getOutSample() > media->getInSample());
}

} // namespace

void TransportImpl::setCurrentTrackRef(RefPtr ref, float fadeIn, float fadeOut, bool play, int64_t frame, bool atEnd)
{
    const int64_t position = atEnd ? lastFramePosition : frame;
    if (ref != nullptr)
    {
        const auto list = ref->getITrackList();
        const auto owner = list != nullptr ? list->getOwner() : nullptr;
        // Without an owner there is no source to switch to; a null source would be a stop.
        if (owner == nullptr)
        {
            CTracer::Instance()->Write(CTracer::WARNING, "setCurrentTrackRef: reference %lld has no %s, ignored",
                                       static_cast<long long>(ref->getTrackRefID()),
                                       list == nullptr ? "track list" : "track list owner");
            return;
        }
        // A null reference skips this whole block and goes to the mixer for the current source.
        if (owner != playingTrackSource || live)
        {
            bool ownTracksOnly = false, ownLive = false, ownSplit = false;
            owner->getResumePlayModeFlags(ownTracksOnly, ownLive, ownSplit);
            setCurrentTrackSource(owner, ref, position, play, true, false, ownSplit);
            return;
        }
    }
    const auto next = getNextTrackRef(ref, shouldWrapPlaylist());
    {
        // Has to be stored before the mixer is called: its callback compares the reported
        // reference with this pending one to tell an outdated confirmation.
        SharedData<State>::WriteAccess s(state);
        s->currentTrackRef = ref;
        s->confirmed = false;
    }
    mixer.setCurrentTrackRef(ref, next, fadeIn, fadeOut, play, position, 1.0f);
}

ITransport::RefPtr TransportImpl::getNextTrackRef(const RefPtr& ref, bool wrap)
{
    const auto list = getCurrentTrackList();
    if (list == nullptr)
        return nullptr;
    TrackList::SharedState::ReadAccess s(list->getState());
    if (ref != nullptr)
    {
        bool after = false;
        for (const TrackRef& candidate : s->trackRefs)
        {
            // Tested before the flag is updated, so ref never follows itself. In a list A, B, C
            // with B finished and empty, A is followed by C.
            if (after && canFollow(candidate))
                return RefPtr(const_cast<TrackRef*>(&candidate));
            after = after || static_cast<const ITrackRef*>(&candidate) == ref.get();
        }
    }
    // Reached at the end of the list, and also when ref is null or not in the list. The first
    // entry is taken without the canFollow check.
    if (wrap && !s->trackRefs.empty())
        return RefPtr(s->trackRefs.front());
    return nullptr;
}

// Playlists and recorded-track playback repeat from the start; a live or recording station ends.
bool TransportImpl::shouldWrapPlaylist()
{
    return getCurrentIsPlaylist() || tracksOnly;
}

} // namespace oc
