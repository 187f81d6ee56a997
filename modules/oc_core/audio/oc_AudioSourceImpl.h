#pragma once

#include "oc_core/audio/oc_AudioSource.h"
#include "oc_core/audio/oc_MediaPointsRelay.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <cstdint>

namespace oc
{

// A source over one current stream and an optional next one. It switches to the next stream without a
// gap when that continues the same recording, otherwise starts a crossfade to it near the current out
// point. Nothing is locked: everything runs on the audio thread. The media are heard by relays on the
// queue the source is attached with; the source takes their points at the start of every beginProcess.
class AudioSourceImpl : public AudioSource
{
public:
    AudioSourceImpl(ReferenceCountedObjectPtr<AudioStream2> current, ReferenceCountedObjectPtr<AudioStream2> next,
                    bool persistent);
    ~AudioSourceImpl() override;

    ReferenceCountedObjectPtr<IAudioStream2> getStream() override { return stream.get(); }
    ReferenceCountedObjectPtr<IAudioStream2> getNextStream() override { return nextStream.get(); }

    bool beginProcess(int frames) override;
    void setNextStream(ReferenceCountedObjectPtr<AudioStream2> current,
                       ReferenceCountedObjectPtr<AudioStream2> next) override;
    void setNextStream(ReferenceCountedObjectPtr<AudioStream2> current, ReferenceCountedObjectPtr<AudioStream2> next,
                       const NextStreamParts& parts) override;

    // The parts for a next stream, made off the audio thread; `current` is the stream it follows.
    static NextStreamParts makeNextStreamParts(AudioStream2* current, AudioStream2* next);
    void setCallbackQueue(AudioMixer* newMixer, CallQueue* queue) override;
    void updateReplayGain(bool enabled, float preamp) override;
    void updateDeviceSampleRate(float rate) override;
    ReferenceCountedObjectPtr<AudioStream2>& getAudioStream() override { return stream; }

    void applyMediaReports() override;
    // Whether the next track continues the current recording.
    void UpdateSuccessor();
    bool isSuccessor() const { return successor; }
    bool hasCrossfadeStarted() const { return crossfadeStarted; }
    int64_t getCrossfadeWindow() const { return current.crossfadeWindow; }

private:
    using TrackPoints = MediaPointsRelay::Points;

    // The source a crossfade starts: it takes over the next stream with the relay that hears its media.
    AudioSourceImpl(ReferenceCountedObjectPtr<AudioStream2> current, ReferenceCountedObjectPtr<MediaPointsRelay> points,
                    bool persistent);

    bool removeCurrentAndEnd();
    bool trySuccessorSwitch();
    void switchToNext();
    void startCrossfadeIfDue();
    void releaseLater(ReferenceCountedObjectPtr<ReferenceCountedObject> object);
    bool listening() const { return callbackQueue != nullptr; }
    static ReferenceCountedObjectPtr<ITrackMedia> mediaOf(AudioStream2* stream);

    ReferenceCountedObjectPtr<AudioStream2> stream;
    const bool persistent;
    ReferenceCountedObjectPtr<ITrackMedia> currentMedia;
    ReferenceCountedObjectPtr<AudioStream2> nextStream;
    ReferenceCountedObjectPtr<ITrackMedia> nextMedia;
    // One relay per media; the same one for both when the two tracks share their media.
    ReferenceCountedObjectPtr<MediaPointsRelay> currentPoints;
    ReferenceCountedObjectPtr<MediaPointsRelay> nextPoints;
    // The source a crossfade to the next stream starts, made with it.
    ReferenceCountedObjectPtr<AudioSource> crossfadeTarget;
    uint32_t currentSeen = 0;
    uint32_t nextSeen = 0;
    TrackPoints current;
    TrackPoints next;
    bool crossfadeStarted = false;
    CallQueue* callbackQueue = nullptr;
    bool successor = false;
    AudioMixer* mixer = nullptr;
};

} // namespace oc
