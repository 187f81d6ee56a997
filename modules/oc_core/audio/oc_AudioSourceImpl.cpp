/*
 * Plays a current stream and decides, before the mixer mixes a block, whether to go on, end, cut
 * over to the next stream or start a crossfade into it. beginProcess drives this: it takes in the
 * points the media relays gathered, tests for the end, then picks one of the two transitions by
 * the successor flag. UpdateSuccessor recomputes that flag when points or the next stream change.
 * setNextStream prepares what either transition needs, and objects given up in a replacement or
 * cutover are passed to the mixer for release off the audio thread.
 */
#include "oc_core/audio/oc_AudioSourceImpl.h"

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_data/general/oc_ITrackRef.h"

namespace oc
{

namespace
{
constexpr float crossfadeSeconds = 4.0f;
}

ReferenceCountedObjectPtr<IAudioSource> IAudioSource::New()
{
    return {};
}

ReferenceCountedObjectPtr<IAudioSource> IAudioSource::New(ReferenceCountedObjectPtr<IAudioStream2> current,
                                                          ReferenceCountedObjectPtr<IAudioStream2> next,
                                                          bool persistent)
{
    // A stream that is null or not an AudioStream2 casts to null here. A source without a current
    // stream ends at its first beginProcess.
    return new AudioSourceImpl(dynamic_cast<AudioStream2*>(current.get()), dynamic_cast<AudioStream2*>(next.get()),
                               persistent);
}

AudioSourceImpl::AudioSourceImpl(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                 ReferenceCountedObjectPtr<AudioStream2> next, bool persistent)
    : stream(currentStream), persistent(persistent), currentMedia(mediaOf(currentStream.get()))
{
    // The relay must exist before setNextStream runs, so that a next stream with the same media
    // can share it.
    if (currentMedia != nullptr)
        currentPoints = new MediaPointsRelay(currentMedia);
    setNextStream(currentStream, next);
}

// Takes a relay made elsewhere and sets no next stream, which lets a crossfade target be built
// without building a further target for itself.
AudioSourceImpl::AudioSourceImpl(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                 ReferenceCountedObjectPtr<MediaPointsRelay> points, bool persistent)
    : stream(currentStream), persistent(persistent), currentMedia(mediaOf(currentStream.get())),
      currentPoints(std::move(points))
{
}

AudioSourceImpl::~AudioSourceImpl()
{
    // Passes the same mixer and a null queue, so this detaches the source without registering
    // anything.
    setCallbackQueue(mixer, nullptr);
}

ReferenceCountedObjectPtr<ITrackMedia> AudioSourceImpl::mediaOf(AudioStream2* of)
{
    if (of == nullptr)
        return {};
    const ReferenceCountedObjectPtr<ITrackRef> trackRef = of->getITrackRef();
    if (trackRef == nullptr)
        return {};
    return trackRef->getITrackMedia();
}

bool AudioSourceImpl::beginProcess(int)
{
    applyMediaReports();
    if (stream == nullptr)
        return removeCurrentAndEnd();
    // A persistent source skips both end tests and stays current after its stream runs dry.
    if (!persistent && stream->EOS())
        return removeCurrentAndEnd();
    // Ends at the known end point even if the stream holds more input. With a stream-in offset of
    // 10000 and an end position of 14000, the source ends once the input end reaches 4000.
    if (!persistent && current.endKnown && nextStream == nullptr && currentMedia != nullptr
        && currentMedia->getStreamInOffset() + stream->CurrentInputEnd() >= current.endPosition)
        return removeCurrentAndEnd();
    if (successor)
        return trySuccessorSwitch();
    startCrossfadeIfDue();
    return true;
}

void AudioSourceImpl::applyMediaReports()
{
    if (!listening())
        return;
    bool changed = currentPoints != nullptr && currentPoints->readIfChanged(current, currentSeen);
    if (nextPoints != nullptr && nextPoints == currentPoints)
    {
        // The same media: the next values are the current ones.
        if (changed || nextSeen != currentSeen)
        {
            next = current;
            nextSeen = currentSeen;
            changed = true;
        }
    }
    else if (nextPoints != nullptr && nextPoints->readIfChanged(next, nextSeen))
        changed = true;
    if (changed)
        UpdateSuccessor();
}

// Takes the reference by value: without a mixer it is dropped on return, on the calling thread.
void AudioSourceImpl::releaseLater(ReferenceCountedObjectPtr<ReferenceCountedObject> object)
{
    if (object != nullptr && mixer != nullptr)
        mixer->releaseOffAudioThread(std::move(object));
}

bool AudioSourceImpl::removeCurrentAndEnd()
{
    if (stream != nullptr)
    {
        // The local reference keeps the stream alive through the mixer call. The member is cleared
        // first, so a repeated call does not remove the stream twice.
        const ReferenceCountedObjectPtr<AudioStream2> ended = stream;
        stream = nullptr;
        if (mixer != nullptr)
            mixer->RemoveStreamImpl(ended);
    }
    setCallbackQueue(mixer, nullptr);
    currentMedia = nullptr;
    nextMedia = nullptr;
    return false;
}

bool AudioSourceImpl::trySuccessorSwitch()
{
    // Both positions lie on the feed's common timeline, so they compare across media. With p =
    // 1000 + 500 = 1500 and q = 1400 + 50 = 1450, the next stream is behind and must accept
    // position 1500 before the switch. The media are non-null because successor is set just when
    // both exist.
    const int64_t p = currentMedia->getStreamInOffset() + stream->CurrentInputEnd();
    const int64_t q = nextMedia->getStreamInOffset() + nextStream->CurrentInputEnd();
    if (q > p)
        return true;
    // Before its first block the next stream reports its file's start, not where its audio goes on (after
    // its in point): a switch there would skip to its first block. Once the current stream has moved on,
    // SetInputPos makes it read.
    if (q == p && nextStream->CurrentFrame() == 0)
        return true;
    if (q < p && !nextStream->SetInputPos(p))
        return true;
    switchToNext();
    return true;
}

void AudioSourceImpl::switchToNext()
{
    // Buffer fill and gain floor are carried over while both streams are still at hand, before the
    // current one is replaced.
    nextStream->SkipToBufferFill(stream->CurrentBufferFill());
    nextStream->SetMinimumGainFactor(stream->GetMinimumGainFactor());
    // The old media's relay stops listening where it ends, not here.
    ReferenceCountedObjectPtr<MediaPointsRelay> oldPoints = std::move(currentPoints);
    const ReferenceCountedObjectPtr<AudioStream2> old = stream;
    stream = nextStream;
    currentMedia = nextMedia;
    currentPoints = std::move(nextPoints);
    current = next;
    currentSeen = nextSeen;
    nextStream = nullptr;
    nextMedia = nullptr;
    nextPoints = nullptr;
    next = TrackPoints();
    nextSeen = 0;
    crossfadeStarted = false;
    successor = false;
    // A relay shared by both tracks is still in use and must not be handed off.
    if (oldPoints != currentPoints)
        releaseLater(std::move(oldPoints));
    releaseLater(std::move(crossfadeTarget));
    crossfadeTarget = nullptr;
    if (mixer != nullptr)
    {
        mixer->AddCurrentStreamImpl(stream);
        mixer->RemoveStreamImpl(old);
    }
}

void AudioSourceImpl::startCrossfadeIfDue()
{
    // An outSample of -1 means no crossfade point. With outSample 500000 and a window of 176400,
    // the fade starts once CurrentFrame reaches 323600.
    if (nextStream == nullptr || crossfadeStarted || current.outSample == -1
        || current.outSample - stream->CurrentFrame() > current.crossfadeWindow)
        return;
    // Stays set until switchToNext clears it, so a next stream given later does not start a second
    // crossfade from this source.
    crossfadeStarted = true;
    // Made with the next stream; made here only for a persistent source. The new source hears the next
    // media through the relay that hears it already.
    ReferenceCountedObjectPtr<AudioSource> created = std::move(crossfadeTarget);
    crossfadeTarget = nullptr;
    if (created == nullptr)
        created = new AudioSourceImpl(nextStream, nextPoints, persistent);
    // The created source holds its own references to the relay and the stream, so clearing these
    // does not free them.
    nextPoints = nullptr;
    nextStream = nullptr;
    nextMedia = nullptr;
    nextSeen = 0;
    successor = false;
    if (mixer != nullptr)
        mixer->SetCurrentSourceImpl(created, crossfadeSeconds, crossfadeSeconds);
}

void AudioSourceImpl::setNextStream(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                    ReferenceCountedObjectPtr<AudioStream2> next)
{
    setNextStream(std::move(currentStream), std::move(next), NextStreamParts());
}

NextStreamParts AudioSourceImpl::makeNextStreamParts(AudioStream2* currentStream, AudioStream2* next)
{
    NextStreamParts parts;
    if (next == nullptr)
        return parts;
    const ReferenceCountedObjectPtr<ITrackMedia> media = mediaOf(next);
    // Points stay null when both streams share a media; setNextStream then gives the target the
    // current relay.
    if (media != nullptr && media != mediaOf(currentStream))
        parts.points = new MediaPointsRelay(media);
    parts.crossfadeTarget = new AudioSourceImpl(next, parts.points, false);
    return parts;
}

void AudioSourceImpl::setNextStream(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                    ReferenceCountedObjectPtr<AudioStream2> nextOne,
                                    const NextStreamParts& parts)
{
    const ReferenceCountedObjectPtr<MediaPointsRelay>& points = parts.points;
    if (nextOne == nextStream)
        return;
    // The request names a stream that is no longer current, so its next stream is ignored.
    if (currentStream != stream)
    {
        UpdateSuccessor();
        return;
    }
    // A replaced next stream was never audible: its last reference (and its thread) ends elsewhere.
    releaseLater(std::move(nextStream));
    if (nextPoints != currentPoints)
        releaseLater(std::move(nextPoints));
    nextPoints = nullptr;
    releaseLater(std::move(crossfadeTarget));
    crossfadeTarget = nullptr;
    nextStream = nextOne;
    nextMedia = mediaOf(nextStream.get());
    nextSeen = 0;
    if (nextMedia != nullptr && nextMedia == currentMedia)
        nextPoints = currentPoints;
    else if (nextMedia != nullptr)
    {
        // Made here only for a caller that did not make it (the factory, not the audio thread).
        if (points != nullptr && points->getMedia() == nextMedia.get())
            nextPoints = points;
        else
            nextPoints = new MediaPointsRelay(nextMedia);
    }
    if (nextStream != nullptr && !persistent)
    {
        auto* target = dynamic_cast<AudioSourceImpl*>(parts.crossfadeTarget.get());
        // A supplied target is accepted if it plays this next stream, is not persistent and has
        // either the same relay or none. Otherwise its points could come from another media.
        if (target != nullptr && target->stream == nextStream && !target->persistent
            && (target->currentPoints == nextPoints || target->currentPoints == nullptr))
        {
            // Not in use yet: it takes the relay this source shares between its two tracks.
            target->currentPoints = nextPoints;
            crossfadeTarget = parts.crossfadeTarget;
        }
        else
            crossfadeTarget = new AudioSourceImpl(nextStream, nextPoints, false);
    }
    if (listening() && nextPoints != nullptr)
        nextPoints->listen(*callbackQueue);
    applyMediaReports();
    // Needed even after applyMediaReports, which skips the update when no points changed or no
    // queue is attached.
    UpdateSuccessor();
}

void AudioSourceImpl::setCallbackQueue(AudioMixer* newMixer, CallQueue* queue)
{
    mixer = newMixer;
    callbackQueue = queue;
    if (!listening())
        return;
    if (currentPoints != nullptr)
        currentPoints->listen(*callbackQueue);
    if (nextPoints != nullptr)
        nextPoints->listen(*callbackQueue);
}

void AudioSourceImpl::updateReplayGain(bool enabled, float preamp)
{
    if (stream != nullptr)
        stream->updateReplayGain(enabled, preamp);
    // The next stream is updated too, so it is ready at a transition. The crossfade target needs
    // no call of its own because it plays this same stream.
    if (nextStream != nullptr)
        nextStream->updateReplayGain(enabled, preamp);
}

void AudioSourceImpl::updateDeviceSampleRate(float rate)
{
    if (stream != nullptr)
        stream->updateDeviceSampleRateImpl(rate);
    if (nextStream != nullptr)
        nextStream->updateDeviceSampleRateImpl(rate);
}

void AudioSourceImpl::UpdateSuccessor()
{
    successor = false;
    if (currentMedia == nullptr || nextMedia == nullptr || currentMedia == nextMedia)
        return;
    const int64_t currentFeed = currentMedia->getFeedID();
    if (currentFeed == -1 || currentFeed != nextMedia->getFeedID())
        return;
    if (currentMedia->getStreamTag() != nextMedia->getStreamTag())
        return;
    // While the end is unknown, a matching feed and tag suffice. Otherwise the next in point must
    // lie after the current one and no later than the end: for 1000 to 5000, a next in point of
    // 5000 qualifies, while 1000 and 5001 do not and leave the crossfade path.
    successor = !current.endKnown
                || (current.inPosition < next.inPosition && next.inPosition <= current.endPosition);
}

} // namespace oc
