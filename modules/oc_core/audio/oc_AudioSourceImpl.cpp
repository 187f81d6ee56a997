#include "oc_core/audio/oc_AudioSourceImpl.h"

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"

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
    return new AudioSourceImpl(dynamic_cast<AudioStream2*>(current.get()), dynamic_cast<AudioStream2*>(next.get()),
                               persistent);
}

AudioSourceImpl::AudioSourceImpl(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                 ReferenceCountedObjectPtr<AudioStream2> next, bool persistent)
    : stream(currentStream), persistent(persistent), currentMedia(mediaOf(currentStream.get()))
{
    setNextStream(currentStream, next);
}

AudioSourceImpl::~AudioSourceImpl()
{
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
    if (stream == nullptr)
        return removeCurrentAndEnd();
    if (!persistent && stream->EOS())
        return removeCurrentAndEnd();
    if (!persistent && current.endKnown && nextStream == nullptr && currentMedia != nullptr
        && currentMedia->getStreamInOffset() + stream->CurrentInputEnd() >= current.endPosition)
        return removeCurrentAndEnd();
    if (successor)
        return trySuccessorSwitch();
    startCrossfadeIfDue();
    return true;
}

bool AudioSourceImpl::removeCurrentAndEnd()
{
    if (stream != nullptr)
    {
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
    nextStream->SkipToBufferFill(stream->CurrentBufferFill());
    nextStream->SetMinimumGainFactor(stream->GetMinimumGainFactor());
    if (listening() && currentMedia != nextMedia && currentMedia != nullptr)
        currentMedia->removeListener(this);
    const ReferenceCountedObjectPtr<AudioStream2> old = stream;
    stream = nextStream;
    currentMedia = nextMedia;
    current = next;
    nextStream = nullptr;
    nextMedia = nullptr;
    next = TrackPoints();
    crossfadeStarted = false;
    successor = false;
    if (mixer != nullptr)
    {
        mixer->AddCurrentStreamImpl(stream);
        mixer->RemoveStreamImpl(old);
    }
}

void AudioSourceImpl::startCrossfadeIfDue()
{
    if (nextStream == nullptr || crossfadeStarted || current.outSample == -1
        || current.outSample - stream->CurrentFrame() > current.crossfadeWindow)
        return;
    crossfadeStarted = true;
    const ReferenceCountedObjectPtr<IAudioSource> created = IAudioSource::New(nextStream.get(), nullptr, persistent);
    stopListeningToNextMedia();
    nextStream = nullptr;
    nextMedia = nullptr;
    successor = false;
    if (mixer != nullptr)
        mixer->SetCurrentSourceImpl(dynamic_cast<AudioSource*>(created.get()), crossfadeSeconds, crossfadeSeconds);
}

void AudioSourceImpl::setNextStream(ReferenceCountedObjectPtr<AudioStream2> currentStream,
                                    ReferenceCountedObjectPtr<AudioStream2> next)
{
    if (next == nextStream)
        return;
    if (currentStream != stream)
    {
        UpdateSuccessor();
        return;
    }
    stopListeningToNextMedia();
    nextStream = next;
    nextMedia = mediaOf(nextStream.get());
    listenToNextMedia();
    UpdateSuccessor();
}

void AudioSourceImpl::stopListeningToNextMedia()
{
    if (listening() && nextMedia != nullptr && nextMedia != currentMedia)
        nextMedia->removeListener(this);
}

void AudioSourceImpl::listenToNextMedia()
{
    if (!listening() || nextMedia == nullptr)
        return;
    if (nextMedia != currentMedia)
        nextMedia->addListener(this, *callbackQueue);
    else
        next = current;
}

void AudioSourceImpl::setCallbackQueue(AudioMixer* newMixer, ManualCallQueue* queue)
{
    mixer = newMixer;
    if (listening())
    {
        if (nextMedia != nullptr)
            nextMedia->removeListener(this);
        if (currentMedia != nullptr && currentMedia != nextMedia)
            currentMedia->removeListener(this);
    }
    callbackQueue = queue;
    if (!listening())
        return;
    if (currentMedia != nullptr)
        currentMedia->addListener(this, *callbackQueue);
    listenToNextMedia();
}

void AudioSourceImpl::updateReplayGain(bool enabled, float preamp)
{
    if (stream != nullptr)
        stream->updateReplayGain(enabled, preamp);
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

void AudioSourceImpl::onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t, int64_t, int64_t,
                                               long sampleRate)
{
    const int64_t inPosition = media->getStreamInOffset() + media->getInOffset();
    for (auto [trackMedia, points] : { std::pair{ currentMedia.get(), &current }, std::pair{ nextMedia.get(), &next } })
        if (trackMedia == media.get())
        {
            points->sampleRate = sampleRate;
            points->inPosition = inPosition;
        }
    UpdateSuccessor();
}

void AudioSourceImpl::onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t outOffset,
                                             int64_t outSample, int64_t, bool writingHasFinished)
{
    if (writingHasFinished)
        for (auto [trackMedia, points] :
             { std::pair{ currentMedia.get(), &current }, std::pair{ nextMedia.get(), &next } })
            if (trackMedia == media.get())
            {
                points->outSample = outSample;
                points->endPosition = media->getStreamInOffset() + outOffset;
                points->endKnown = true;
                points->crossfadeWindow =
                    static_cast<int64_t>(static_cast<float>(points->sampleRate) * crossfadeSeconds);
            }
    UpdateSuccessor();
}

void AudioSourceImpl::UpdateSuccessor()
{
    successor = false;
    if (currentMedia == nullptr || nextMedia == nullptr || currentMedia == nextMedia)
        return;
    const ReferenceCountedObjectPtr<OVTrackSource> currentFeed = currentMedia->getFeed();
    const ReferenceCountedObjectPtr<OVTrackSource> nextFeed = nextMedia->getFeed();
    if (currentFeed == nullptr || nextFeed == nullptr || currentFeed->getID() != nextFeed->getID())
        return;
    if (currentMedia->getStreamTag() != nextMedia->getStreamTag())
        return;
    successor = !current.endKnown
                || (current.inPosition < next.inPosition && next.inPosition <= current.endPosition);
}

} // namespace oc
