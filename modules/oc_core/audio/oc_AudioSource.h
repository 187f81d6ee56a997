#pragma once

#include "oc_core/audio/oc_AudioStream2.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_core/audio/oc_MediaPointsRelay.h"

namespace oc
{

class AudioMixer;
class AudioSource;
class CallQueue;

// What a next stream needs to become audible without the audio thread allocating or locking, made off that
// thread: the relay that hears its media (none when it is the current stream's media) and the source a
// crossfade hands it to (not persistent).
struct NextStreamParts
{
    ReferenceCountedObjectPtr<MediaPointsRelay> points;
    ReferenceCountedObjectPtr<AudioSource> crossfadeTarget;
};

// The mixer's side of a source. Every operation runs on the audio thread.
class AudioSource : public IAudioSource
{
public:
    // Decides, before the mixer mixes, what happens at the end of the current track; false when the
    // source has ended.
    virtual bool beginProcess(int frames) = 0;
    virtual void setNextStream(ReferenceCountedObjectPtr<AudioStream2> current,
                               ReferenceCountedObjectPtr<AudioStream2> next) = 0;
    // The same with the parts made and the relay listening already; a part that is missing or does not
    // fit is made here.
    virtual void setNextStream(ReferenceCountedObjectPtr<AudioStream2> current,
                               ReferenceCountedObjectPtr<AudioStream2> next, const NextStreamParts& parts) = 0;
    // A queue attaches the source: its media are heard there (by relays whose points the source takes in
    // beginProcess); null detaches it, and the source takes no more reports. Attaching registers, so not
    // on the audio thread unless the relays listen already; detaching never locks.
    virtual void setCallbackQueue(AudioMixer* mixer, CallQueue* queue) = 0;
    // Takes in what the media reported since: the mixer calls it as it takes the source over, beginProcess
    // does it first.
    virtual void applyMediaReports() = 0;
    virtual void updateReplayGain(bool enabled, float preamp) = 0;
    virtual void updateDeviceSampleRate(float rate) = 0;
    virtual ReferenceCountedObjectPtr<AudioStream2>& getAudioStream() = 0;
};

} // namespace oc
