#pragma once

#include "oc_core/audio/oc_AudioSource.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <cstdint>

namespace oc
{

// A source over one current stream and an optional next one. It switches to the next stream without a
// gap when that continues the same recording, otherwise starts a crossfade to it near the current out
// point. Nothing is locked: everything runs on the audio thread.
class AudioSourceImpl : public AudioSource, public ITrackMedia::Listener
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
    void setCallbackQueue(AudioMixer* newMixer, ManualCallQueue* queue) override;
    void updateReplayGain(bool enabled, float preamp) override;
    void updateDeviceSampleRate(float rate) override;
    ReferenceCountedObjectPtr<AudioStream2>& getAudioStream() override { return stream; }

    void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t primeOffset, int64_t inOffset,
                                  int64_t inSample, long sampleRate) override;
    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t outOffset, int64_t outSample,
                                int64_t lengthInFrames, bool writingHasFinished) override;

    // Whether the next track continues the current recording.
    void UpdateSuccessor();
    bool isSuccessor() const { return successor; }
    bool hasCrossfadeStarted() const { return crossfadeStarted; }
    int64_t getCrossfadeWindow() const { return current.crossfadeWindow; }

private:
    struct TrackPoints
    {
        int64_t sampleRate = 0;
        int64_t outSample = -1;
        int64_t endPosition = 0;
        int64_t inPosition = 0;
        bool endKnown = false;
        int64_t crossfadeWindow = 0;
    };

    bool removeCurrentAndEnd();
    bool trySuccessorSwitch();
    void switchToNext();
    void startCrossfadeIfDue();
    void listenToNextMedia();
    void stopListeningToNextMedia();
    bool listening() const { return callbackQueue != nullptr; }
    static ReferenceCountedObjectPtr<ITrackMedia> mediaOf(AudioStream2* stream);

    ReferenceCountedObjectPtr<AudioStream2> stream;
    const bool persistent;
    ReferenceCountedObjectPtr<ITrackMedia> currentMedia;
    ReferenceCountedObjectPtr<AudioStream2> nextStream;
    ReferenceCountedObjectPtr<ITrackMedia> nextMedia;
    TrackPoints current;
    TrackPoints next;
    bool crossfadeStarted = false;
    ManualCallQueue* callbackQueue = nullptr;
    bool successor = false;
    AudioMixer* mixer = nullptr;
};

} // namespace oc
