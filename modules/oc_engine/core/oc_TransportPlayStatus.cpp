/*
 * Turns audio mixer callbacks into transport state, listener notifications and library updates. A
 * change of track reference first settles the play status of the reference that is ending, then
 * stores the new one, clears the sample extent and refills it if the stream had already reported
 * it. Position callbacks move currentFrame, which the play status is later measured from. The
 * references live in the shared state behind read and write access, while the extent, position and
 * buffering fields are plain members that these callbacks share.
 */
#include "oc_engine/core/oc_TransportImpl.h"

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <algorithm>

namespace oc
{

namespace
{

constexpr double startedAfterSeconds = 3.0;
constexpr double playedAfterSeconds = 90.0;

} // namespace

void TransportImpl::OnAudioMixerCurrentTrackRefChanged(RefPtr ref)
{
    // Must run first: playingTrackRef, currentFrame and the extent still describe the reference
    // that is ending, and they are overwritten below.
    updateCurrentPlayStatus();
    bool bufferingComputed = false;
    bool newBuffering = false;
    bool preparedEarlier = false;
    {
        SharedData<State>::WriteAccess s(state);
        if (!s->confirmed)
        {
            // A confirmation of a reference asked for earlier than the pending one.
            if (ref != s->currentTrackRef)
                return;
            s->confirmed = true;
        }
        s->playingTrackRef = ref;
        if (playingTrackSource != nullptr)
        {
            // A null reference clears the current one only for a radio station, or for a personal
            // radio that is playing. With other sources the selection stays when the mixer has
            // nothing to play.
            if (playingTrackSource->isRadioStation() || (playingTrackSource->isPersonalRadio() && playing) ||
                ref != nullptr)
                s->currentTrackRef = ref;
        }
        else if (loadedTrackSource != nullptr && loadedTrackSource->isRadioStation())
            s->currentTrackRef = nullptr;

        watchMediaOf(s->currentTrackRef);
        if (watchedMedia != nullptr)
        {
            bufferingComputed = true;
            newBuffering = playing && watchedMedia->getIsBuffering();
        }
        else if (playingTrackSource != nullptr && !tracksOnly)
        {
            // With a source but no media to watch yet, the transport counts as buffering. In
            // tracks-only playback nothing is raised in that case.
            bufferingComputed = true;
            newBuffering = true;
        }
        // The zero sample rate also makes updatePlayStatus return early until the extent of the
        // new reference is known.
        inSample = outSample = sampleRate = lengthInFrames = currentFrame = 0;
        // Has to follow the reset, which would otherwise wipe the extent it restores.
        preparedEarlier = takePreparedAhead(ref);
    }
    if (bufferingComputed)
        raiseBufferingChanged(newBuffering);
    {
        // The write access has ended, so a newer request may have made the state unconfirmed
        // again. Listeners then hear nothing of this older reference.
        SharedData<State>::ReadAccess s(state);
        if (s->confirmed)
            listeners.queue(&TransportListener::onTransportCurrentTrackRefChanged, playingTrackSource,
                            s->currentTrackRef);
    }
    // Queued after the reference change, so the extent is announced for a reference the listeners
    // have already been told about.
    if (preparedEarlier)
        listeners.queue(&TransportListener::onTransportTrackRefPrepared, ref, inSample, outSample, lengthInFrames,
                        static_cast<long>(sampleRate));
    refreshNextTrackRef();
}

void TransportImpl::keepPreparedAhead(const PreparedReport& report)
{
    // At most four reports are held, oldest first. With A, B, C and D held, a report for E drops
    // A, while a second report for B replaces the first and moves to the end without dropping
    // another.
    constexpr size_t kept = 4;
    preparedAhead.erase(std::remove_if(preparedAhead.begin(), preparedAhead.end(),
                                       [&](const PreparedReport& old) { return old.ref == report.ref; }),
                        preparedAhead.end());
    if (preparedAhead.size() == kept)
        preparedAhead.erase(preparedAhead.begin());
    preparedAhead.push_back(report);
}

// Takes the extent a stream reported for ref before it played; false when there is none.
bool TransportImpl::takePreparedAhead(const RefPtr& ref)
{
    const auto found = std::find_if(preparedAhead.begin(), preparedAhead.end(),
                                    [&](const PreparedReport& report) { return report.ref == ref; });
    if (ref == nullptr || found == preparedAhead.end())
        return false;
    inSample = found->in;
    outSample = found->out;
    lengthInFrames = found->length;
    sampleRate = found->rate;
    preparedAhead.erase(found);
    return true;
}

void TransportImpl::OnAudioMixerPlayChanged(bool play)
{
    interrupted = false;
    if (play != playing)
    {
        playing = play;
        listeners.queue(&TransportListener::onTransportPlayChanged, play);
    }
    // Missing media counts as buffering here too, but the result is true only while playing and
    // not stopped.
    const bool mediaBuffering = watchedMedia != nullptr ? watchedMedia->getIsBuffering() : true;
    raiseBufferingChanged(!getIsStopped() && playing && mediaBuffering);
}

void TransportImpl::OnAudioMixerTrackRefPrepared(RefPtr ref, int64_t in, int64_t out, int64_t length, long rate)
{
    SharedData<State>::ReadAccess s(state);
    if (ref == nullptr)
        return;
    // A stream can be prepared before its reference plays. Its extent is set aside so that it does
    // not overwrite that of the playing one, and takePreparedAhead fetches it at the change.
    if (ref != s->playingTrackRef)
    {
        keepPreparedAhead({ ref, in, out, length, rate });
        return;
    }
    inSample = in;
    outSample = out;
    lengthInFrames = length;
    sampleRate = rate;
    listeners.queue(&TransportListener::onTransportTrackRefPrepared, ref, in, out, length, rate);
}

void TransportImpl::OnAudioMixerPlayPosChanged(RefPtr ref, int64_t frame)
{
    SharedData<State>::ReadAccess s(state);
    // Positions of a reference that is no longer the selected one are dropped, so currentFrame
    // does not jump after a switch.
    if (ref == nullptr || ref != s->currentTrackRef)
        return;
    currentFrame = frame;
    updateCurrentlyPlaying(frame);
    listeners.queue(&TransportListener::onTransportPlayPosChanged, s->currentTrackRef, currentFrame);
}

void TransportImpl::updateCurrentlyPlaying(int64_t frame)
{
    if (live)
        return;
    SharedData<State>::ReadAccess s(state);
    const auto ref = s->playingTrackRef;
    if (ref == nullptr)
        return;
    ReferenceCountedObjectPtr<TrackList> list(dynamic_cast<TrackList*>(ref->getITrackList().get()));
    if (list == nullptr)
        list = getCurrentTrackList();
    library.updateCurrentlyPlaying(ref, frame, list);
}

ITransport::RefPtr TransportImpl::updateCurrentPlayStatus()
{
    SharedData<State>::ReadAccess s(state);
    const auto ref = s->playingTrackRef;
    const auto media = ref != nullptr ? ref->getITrackMedia() : nullptr;
    // Media with the ID 0 are left out of the play status.
    if (media != nullptr && media->getTrackMediaID() != 0)
        updatePlayStatus(media, currentFrame, inSample, outSample, sampleRate);
    return ref;
}

// Raises the status to 1 after 3 seconds and to 2 after 90 seconds or half the length, whichever
// comes first; it is never lowered. For a 120 second track at rate 44100, half is 60 seconds, so
// frame 2646000 counted from in gives 2. A 4 second track reaches 2 after 2 seconds without
// passing through 1.
void TransportImpl::updatePlayStatus(const ReferenceCountedObjectPtr<ITrackMedia>& media, int64_t frame,
                                     int64_t in, int64_t out, int64_t rate)
{
    const int64_t played = frame - in;
    // Covers a position before the in point and a rate not yet known, which would otherwise be a
    // division by zero.
    if (played < 0 || rate <= 0)
        return;
    const double seconds = static_cast<double>(played) / static_cast<double>(rate);
    int32_t status = media->getPlayStatus();
    if (seconds >= playedAfterSeconds && status != 2)
    {
        library.updateTrackMediaPlayStatus(media, 2);
        return;
    }
    if (seconds >= startedAfterSeconds && status != 1 && status != 2)
    {
        library.updateTrackMediaPlayStatus(media, 1);
        status = 1;
    }
    const double halfLength = static_cast<double>(out - in) / static_cast<double>(rate) * 0.5;
    if (out > in && status != 2 && seconds >= halfLength)
        library.updateTrackMediaPlayStatus(media, 2);
}

void TransportImpl::OnAudioMixerInterruptionStateChanged(bool isInterrupted)
{
    // Only recorded here. The return to the foreground acts on it, and a play change from the
    // mixer clears it.
    interrupted = isInterrupted;
}

void TransportImpl::onForegroundStatusChanged(bool inForeground)
{
    if (inForeground == foreground)
        return;
    foreground = inForeground;
    // The device is restarted only on a return to the foreground with an interruption still
    // pending. Playback is stopped or paused before that, so it does not run on by itself with the
    // new device.
    if (!foreground || !interrupted)
        return;
    if (live)
        stop();
    else
        mixer.SetPlay(false);
    mixer.StopDevice();
    interrupted = false;
    mixer.StartDevice();
}

// A reference outside any list has no owner whose track could be edited.
void TransportImpl::OnAudioMixerTrackChanged(RefPtr ref, std::string artist, std::string title)
{
    if (ref == nullptr)
        return;
    const auto list = ref->getITrackList();
    const auto owner = list != nullptr ? list->getOwner() : nullptr;
    ReferenceCountedObjectPtr<TrackMedia> media(dynamic_cast<TrackMedia*>(ref->getITrackMedia().get()));
    if (owner == nullptr || media == nullptr)
        return;
    library.updateTrackMedia(owner, media, artist, title, std::string(), 0, 0, ITrack::noRating, ITrack::noGenre, std::string(), false);
}

void TransportImpl::OnAudioMixerStationUnavailable(const ReferenceCountedObjectPtr<Radio>& station)
{
    if (station != nullptr)
        library.trackActivity(500, station);
}

void TransportImpl::OnAudioMixerStationStreamsUpdated(const ReferenceCountedObjectPtr<Radio>& station,
                                                      const std::vector<RadioStream>& streams)
{
    if (station == nullptr)
        return;
    // The streams go into the station first, because the library call receives nothing but the
    // station.
    station->Streams(streams);
    library.updateRadioStationStreams(station);
}

} // namespace oc
