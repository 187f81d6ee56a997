/*
 * Carries out the user's moves: next and previous, play and pause, seeking, jumping to live and
 * stopping. Changes of reference go through setCurrentTrackRef and changes of source or mode
 * through setCurrentTrackSource, while plain play and seek requests go straight to the mixer.
 * Moves between references need a recording or tracks-only source and wait until the current
 * reference is confirmed. They pick the target under the state's read access and release it before
 * switching.
 */
#include "oc_engine/core/oc_TransportImpl.h"

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_TrackList.h"

#include <limits>

namespace oc
{

namespace
{

constexpr int64_t endOfMedia = std::numeric_limits<int64_t>::max();

} // namespace

// Walks the list once, remembering the entry before. Entries are compared by address, so ref must
// be the list's own object; an equal copy gives null, as the first entry does.
ITransport::RefPtr TransportImpl::getPreviousTrackRef(const RefPtr& ref)
{
    const auto list = getCurrentTrackList();
    if (list == nullptr || ref == nullptr)
        return nullptr;
    TrackList::SharedState::ReadAccess s(list->getState());
    const TrackRef* previous = nullptr;
    for (const TrackRef& candidate : s->trackRefs)
    {
        if (&candidate == ref.get())
            return RefPtr(const_cast<TrackRef*>(previous));
        previous = &candidate;
    }
    return nullptr;
}

// The result tells whether there is a current reference, not whether the next one changed. While
// the current one is unconfirmed, the next one is left as it is.
bool TransportImpl::refreshNextTrackRef()
{
    SharedData<State>::WriteAccess s(state);
    if (s->currentTrackRef == nullptr)
        return false;
    if (!s->confirmed)
        return true;
    const auto next = getNextTrackRef(s->currentTrackRef, shouldWrapPlaylist());
    // A null next counts as a change too, so the mixer also learns that nothing follows any more.
    if (next != s->nextTrackRef)
    {
        s->nextTrackRef = next;
        mixer.setNextTrackRef(s->currentTrackRef, next);
        listeners.queue(&TransportListener::onTransportNextTrackRefChanged, getCurrentTrackSource(),
                        s->currentTrackRef, next);
    }
    return true;
}

void TransportImpl::playNext(bool wrapToFirst)
{
    if (getCurrentTrackSource() == nullptr || !(recording || tracksOnly))
        return;
    RefPtr next;
    {
        SharedData<State>::ReadAccess s(state);
        if (!s->confirmed)
            return;
        if (s->currentTrackRef != nullptr)
            next = getNextTrackRef(s->currentTrackRef, shouldWrapPlaylist());
    }
    // Reached with no current reference or at the end of the list; setPlay relies on this to start
    // a list from its first entry.
    if (next == nullptr && wrapToFirst && playingTrackList != nullptr)
    {
        TrackList::SharedState::ReadAccess l(playingTrackList->getState());
        if (!l->trackRefs.empty())
            next = RefPtr(l->trackRefs.front());
    }
    setCurrentTrackRef(next, 0.5f, 0.0f, true, -1, false);
}

bool TransportImpl::canPlayNext()
{
    SharedData<State>::ReadAccess s(state);
    // Reads the stored next reference instead of searching the list, so the answer is as fresh as
    // the last refreshNextTrackRef.
    return getCurrentTrackSource() != nullptr && (recording || tracksOnly) && s->nextTrackRef != nullptr;
}

void TransportImpl::playPrevious()
{
    const auto list = getCurrentTrackList();
    if (getCurrentTrackSource() == nullptr || !(recording || tracksOnly) || list == nullptr)
        return;
    RefPtr from;
    {
        SharedData<State>::ReadAccess s(state);
        if (!s->confirmed)
            return;
        from = s->currentTrackRef;
    }
    if (from == nullptr)
    {
        TrackList::SharedState::ReadAccess l(list->getState());
        if (!l->trackRefs.empty())
            from = RefPtr(l->trackRefs.front());
    }
    const auto previous = getPreviousTrackRef(from);
    if (previous != nullptr)
        setCurrentTrackRef(previous, 0.5f, 0.0f, true, -1, false);
}

bool TransportImpl::canPlayPrevious()
{
    SharedData<State>::ReadAccess s(state);
    const auto list = getCurrentTrackList();
    if (getCurrentTrackSource() == nullptr || !(recording || tracksOnly) || list == nullptr ||
        list->getCount() == 0 || s->currentTrackRef == nullptr)
        return false;
    const auto* own = dynamic_cast<TrackRef*>(s->currentTrackRef.get());
    return own == nullptr || !list->getIsFirstTrackRef(TrackList::TrackRefPtr(const_cast<TrackRef*>(own)));
}

void TransportImpl::togglePlay(bool keepStreamOnPause)
{
    if (playingTrackSource != nullptr && playingTrackList != nullptr)
    {
        // During an interruption playing may still be true, and toggling it would then pause
        // instead of resuming.
        if (interrupted)
            setPlay(true, true);
        else
            setPlay(!playing, keepStreamOnPause);
        return;
    }
    if (playingTrackSource == nullptr && loadedTrackSource != nullptr)
    {
        bool ownTracksOnly = false, ownLive = false, ownSplit = false;
        // A source that is only loaded is activated in the mode it remembers itself; the stream
        // records are not asked.
        loadedTrackSource->getResumePlayModeFlags(ownTracksOnly, ownLive, ownSplit);
        setCurrentTrackSource(loadedTrackSource, nullptr, -1, true, ownTracksOnly, ownLive, ownSplit);
    }
}

void TransportImpl::setPlay(bool play, bool keepStreamOnPause)
{
    if (play)
        resetDeviceRestarts();
    RefPtr current;
    {
        SharedData<State>::ReadAccess s(state);
        current = s->currentTrackRef;
    }
    // Pausing live playback either activates the same source again, not playing and with live off,
    // or stops altogether. Only here does keepStreamOnPause have an effect.
    if (live)
    {
        if (play)
            mixer.SetPlay(true);
        else if (keepStreamOnPause)
            setCurrentTrackSource(playingTrackSource, nullptr, -1, false, false, false, false);
        else
            stop();
        return;
    }
    // Without a current reference a play request starts the list, and a pause request does
    // nothing.
    if (current != nullptr)
        mixer.SetPlay(play);
    else if (play)
        playNext(true);
}

void TransportImpl::setPlayPos(int64_t frame)
{
    SharedData<State>::ReadAccess s(state);
    if (s->currentTrackRef == nullptr || !s->confirmed || frame == currentFrame)
        return;
    mixer.setPlayPos(s->currentTrackRef, frame);
}

void TransportImpl::jump(int seconds)
{
    SharedData<State>::ReadAccess s(state);
    if (s->currentTrackRef == nullptr || !s->confirmed || sampleRate <= 0)
        return;
    // At a rate of 48000 and frame 96000, a jump of -5 seconds gives -144000 and becomes 0. A jump
    // of +10 gives 576000; with an out point of 480000 that turns into endOfMedia if the media is
    // finished, and stays 576000 if it is still being written.
    int64_t target = currentFrame + static_cast<int64_t>(seconds) * sampleRate;
    if (target < 0)
        target = 0;
    else if (target > outSample && !stillWritten(s->currentTrackRef))
        target = endOfMedia;
    mixer.setPlayPos(s->currentTrackRef, target);
}

// A media the recorder still writes has no out point yet: a target is clamped by the stream to what has been
// written (a target past it is the live end), never taken for one past the end.
bool TransportImpl::stillWritten(const RefPtr& ref)
{
    const auto media = ref != nullptr ? ref->getITrackMedia() : nullptr;
    return media != nullptr && !media->getWritingHasFinished();
}

bool TransportImpl::canJumpToLive()
{
    return playingTrackSource != nullptr && playingTrackSource->isRadioStation();
}

void TransportImpl::jumpToLive()
{
    if (!canJumpToLive())
        return;
    // A tracks-only source is activated again with tracksOnly off and live on, keeping its split
    // flag. A recording goes to the end of its last reference instead, and anything else seeks
    // within the current one.
    if (tracksOnly)
    {
        setCurrentTrackSource(playingTrackSource, nullptr, -1, true, false, true, split);
        return;
    }
    if (recording)
    {
        RefPtr last;
        {
            SharedData<State>::ReadAccess s(state);
            if (s->currentTrackRef == nullptr || !s->confirmed)
                return;
            const auto list = getCurrentTrackList();
            if (list == nullptr)
                return;
            TrackList::SharedState::ReadAccess l(list->getState());
            if (l->trackRefs.empty())
                return;
            last = RefPtr(l->trackRefs.back());
        }
        setCurrentTrackRef(last, 0.5f, 0.0f, true, -1, true);
        return;
    }
    setPlayPos(endOfMedia);
}

void TransportImpl::stop()
{
    // Stopping is an activation too, of an empty node without source or reference, with the
    // present mode flags passed along.
    const auto empty = ITransport::NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>()).get());
    setCurrentTrackSource(empty, nullptr, nullptr, -1, false, tracksOnly, live, split);
}

} // namespace oc
