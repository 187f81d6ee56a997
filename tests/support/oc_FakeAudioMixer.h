#pragma once

// Header only: it needs the mixer interface of the audio engine, which the support library does not link.

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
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
    // Listeners are kept with their queues; once a current track reference was reported, a new listener
    // alone gets it at once, as the mixer does.
    void AddListener(IAudioMixerListener* listener, CallQueue* queue) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        listeners.emplace_back(listener, queue);
        if (currentReported)
            post(listener, queue, currentTrackRef);
    }
    // Kept aside, so that a test can play a mixer that still delivers to a removed listener.
    void RemoveListener(IAudioMixerListener* listener) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        const auto found = std::find_if(listeners.begin(), listeners.end(),
                                        [&](const auto& entry) { return entry.first == listener; });
        if (found == listeners.end())
            return;
        removedListeners.push_back(*found);
        listeners.erase(found);
    }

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
    // Posts OnAudioMixerCurrentTrackRefChanged to every registered listener on its queue.
    void reportCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref)
    {
        std::lock_guard<std::mutex> guard(mutex);
        currentReported = true;
        currentTrackRef = ref;
        for (const auto& [listener, queue] : listeners)
            post(listener, queue, ref);
    }
    // The same to the listeners removed before: a late delivery the mixer must never make, but a
    // listener must survive.
    void reportCurrentTrackRefToRemoved(ReferenceCountedObjectPtr<ITrackRef> ref)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const auto& [listener, queue] : removedListeners)
            post(listener, queue, ref);
    }
    size_t getListenerCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return listeners.size();
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        fadeFactors.clear();
        trackRefCalls.clear();
    }

private:
    static void post(IAudioMixerListener* listener, CallQueue* queue, ReferenceCountedObjectPtr<ITrackRef> ref)
    {
        queue->queuef([listener, ref] { listener->OnAudioMixerCurrentTrackRefChanged(ref); });
    }

    mutable std::mutex mutex;
    std::vector<std::pair<IAudioMixerListener*, CallQueue*>> listeners;
    std::vector<std::pair<IAudioMixerListener*, CallQueue*>> removedListeners;
    ReferenceCountedObjectPtr<ITrackRef> currentTrackRef;
    bool currentReported = false;
    std::vector<float> fadeFactors;
    std::vector<TrackRefCall> trackRefCalls;
};

} // namespace oc::test
