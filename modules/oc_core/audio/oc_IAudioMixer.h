#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

class AudioDeviceManager;
class CallQueue;
class IAudioMixerListener;
class IAudioSource;
class IAudioStream2;
class ITrackRef;

// The mixer as its users outside the audio engine see it. Every call is queued to the mixer's manager
// thread and applied on the audio thread.
class IAudioMixer : public ReferenceCountedObject
{
public:
    ~IAudioMixer() override = default;

    virtual void SetPlay(bool play) = 0;
    // A volume of 0 or below becomes 1e-10, 1 or above becomes 1.
    virtual void SetVolume(float volume, bool mute) = 0;
    // The factor scaling the output; 0 or below becomes 1e-10, 1 or above becomes 1.
    virtual void setVolumeFadeFactor(float factor) = 0;
    virtual void updateReplayGain(bool enabled, float preamp) = 0;
    virtual void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn, float fadeOut,
                                  bool play) = 0;
    virtual void SetNextStream(ReferenceCountedObjectPtr<IAudioStream2> current,
                               ReferenceCountedObjectPtr<IAudioStream2> next) = 0;
    // current plays, next follows; a negative position keeps the position; playPosInterval goes to the
    // new track's stream.
    virtual void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                                    ReferenceCountedObjectPtr<ITrackRef> next, float fadeIn, float fadeOut, bool play,
                                    int64_t position, float playPosInterval) = 0;
    virtual void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                                 ReferenceCountedObjectPtr<ITrackRef> next) = 0;
    virtual void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position) = 0;
    virtual void restartAudioDeviceManager() = 0;
    virtual void StartDevice() = 0;
    virtual void StopDevice() = 0;
    virtual void Disabled(bool disabled) = 0;
    // The one manager the mixer keeps for its life; a device stop only closes its device.
    virtual AudioDeviceManager* getDeviceManager() = 0;
    virtual std::string dumpDeviceInfo() = 0;
    virtual void AddListener(IAudioMixerListener* listener, CallQueue* queue) = 0;
    virtual void RemoveListener(IAudioMixerListener* listener) = 0;
    // Returns once every call queued before it has run on the manager thread: after StopDevice the device
    // is closed, after the mixer's start its device is open. Not from the manager thread.
    virtual void waitForManagerThread() {}
};

} // namespace oc
