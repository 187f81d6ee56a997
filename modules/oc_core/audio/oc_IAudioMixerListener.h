#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

class ITrackRef;
class Radio;
class RadioStream;

// What the mixer tells about playback; each event arrives on the queue the listener registered with.
class IAudioMixerListener
{
public:
    virtual ~IAudioMixerListener() = default;

    virtual void OnAudioMixerPlayChanged(bool play) {}
    // Empty when the mixer becomes silent.
    virtual void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) {}
    virtual void OnAudioMixerPlayPosChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position) {}
    virtual void OnAudioMixerTrackRefPrepared(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t inSample,
                                              int64_t outSample, int64_t lengthInFrames, long sampleRate)
    {
    }
    virtual void OnAudioMixerVolumeChanged(float volume, bool mute) {}
    virtual void OnAudioMixerInterruptionStateChanged(bool interrupted) {}
    virtual void OnAudioMixerDeviceError(std::string message) {}
    // The mixer itself never raises the last three.
    virtual void OnAudioMixerTrackChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef, std::string artist,
                                          std::string title)
    {
    }
    virtual void OnAudioMixerStationUnavailable(const ReferenceCountedObjectPtr<Radio>& station) {}
    virtual void OnAudioMixerStationStreamsUpdated(const ReferenceCountedObjectPtr<Radio>& station,
                                                   const std::vector<RadioStream>& streams)
    {
    }
};

} // namespace oc
