#pragma once

// Header only: it needs the mixer interface of the audio engine, which the support library does not link.

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A mixer that records the track and fade-factor calls made on it; the other calls do nothing.
class FakeAudioMixer : public IAudioMixer
{
public:
    struct TrackRefCall
    {
        ReferenceCountedObjectPtr<ITrackRef> current;
        ReferenceCountedObjectPtr<ITrackRef> next;
        float fadeIn;
        float fadeOut;
        bool play;
        int64_t position;
        float playPosInterval;
    };

    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next,
                            float fadeIn, float fadeOut, bool play, int64_t position, float playPosInterval) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        trackRefCalls.push_back({ current, next, fadeIn, fadeOut, play, position, playPosInterval });
    }

    void setVolumeFadeFactor(float factor) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        fadeFactors.push_back(factor);
    }

    void SetPlay(bool) override {}
    void SetVolume(float, bool) override {}
    void updateReplayGain(bool, float) override {}
    void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource>, float, float, bool) override {}
    void SetNextStream(ReferenceCountedObjectPtr<IAudioStream2>, ReferenceCountedObjectPtr<IAudioStream2>) override {}
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef>, ReferenceCountedObjectPtr<ITrackRef>) override {}
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef>, int64_t) override {}
    void restartAudioDeviceManager() override {}
    void StartDevice() override {}
    void StopDevice() override {}
    void Disabled(bool) override {}
    AudioDeviceManager* getDeviceManager() override { return nullptr; }
    std::string dumpDeviceInfo() override { return {}; }
    void AddListener(IAudioMixerListener*, CallQueue*) override {}
    void RemoveListener(IAudioMixerListener*) override {}

    std::vector<float> getFadeFactors() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return fadeFactors;
    }
    std::vector<TrackRefCall> getTrackRefCalls() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return trackRefCalls;
    }
    // The factor last set; 1 when none was.
    float lastFadeFactor() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return fadeFactors.empty() ? 1.0f : fadeFactors.back();
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        fadeFactors.clear();
        trackRefCalls.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<float> fadeFactors;
    std::vector<TrackRefCall> trackRefCalls;
};

} // namespace oc::test
