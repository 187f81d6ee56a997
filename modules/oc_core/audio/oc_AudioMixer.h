#pragma once

#include "oc_core/audio/oc_AudioSource.h"
#include "oc_core/audio/oc_AudioStream2.h"
#include "oc_core/audio/oc_IAudioMixer.h"

namespace oc
{

class BufferPoolHolder;
class OCGuiCallQueue;

// The mixer as its sources see it; these run on the audio thread.
class AudioMixer : public IAudioMixer
{
public:
    static ReferenceCountedObjectPtr<AudioMixer> New(OCGuiCallQueue& guiQueue, BufferPoolHolder& pool);

    // The new source becomes current, fading in; the old one fades out and stays until its stream ends.
    virtual void SetCurrentSourceImpl(ReferenceCountedObjectPtr<AudioSource> source, float fadeIn, float fadeOut) = 0;
    // The stream a source switched to without a gap.
    virtual void AddCurrentStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) = 0;
    virtual void RemoveStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) = 0;
    // The streams that become audible listen to play changes and crossfades.
    virtual void AddPlaybackListener(AudioMixerPlaybackListener* listener, CallQueue* queue) = 0;
    virtual void RemovePlaybackListener(AudioMixerPlaybackListener* listener) = 0;
    // What a source lets go of on the audio thread and must not end there (a relay stops listening when
    // it ends, a stream joins its thread): the mixer drops it on another thread. Here: at once.
    virtual void releaseOffAudioThread(ReferenceCountedObjectPtr<ReferenceCountedObject> object) { object = nullptr; }
};

} // namespace oc
