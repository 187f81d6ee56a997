#pragma once

#include "oc_core/audio/oc_AudioStream2.h"
#include "oc_core/audio/oc_IAudioSource.h"

namespace oc
{

class AudioMixer;
class ManualCallQueue;

// The mixer's side of a source. Every operation runs on the audio thread.
class AudioSource : public IAudioSource
{
public:
    // Decides, before the mixer mixes, what happens at the end of the current track; false when the
    // source has ended.
    virtual bool beginProcess(int frames) = 0;
    virtual void setNextStream(ReferenceCountedObjectPtr<AudioStream2> current,
                               ReferenceCountedObjectPtr<AudioStream2> next) = 0;
    // A queue attaches the source (it listens to its media there), null detaches it.
    virtual void setCallbackQueue(AudioMixer* mixer, ManualCallQueue* queue) = 0;
    virtual void updateReplayGain(bool enabled, float preamp) = 0;
    virtual void updateDeviceSampleRate(float rate) = 0;
    virtual ReferenceCountedObjectPtr<AudioStream2>& getAudioStream() = 0;
};

} // namespace oc
