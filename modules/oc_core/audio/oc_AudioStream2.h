#pragma once

#include "oc_core/audio/oc_AudioMixerPlaybackListener.h"
#include "oc_core/audio/oc_IAudioStream2.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace oc
{

class AudioOutScanner2;

// What the mixer does with a stream. FillBufferImpl, SetInputPos, SkipToBufferFill and the gain-factor
// operations run on the audio I/O thread; the rest on the mixer's threads.
class AudioStream2 : public IAudioStream2, public AudioMixerPlaybackListener
{
public:
    virtual void PrepareToPlayImpl(float deviceRate, float fadeInSeconds, AudioOutScanner2* scanner, bool play) = 0;
    // A stream that may become audible on the audio thread later (a next stream) takes the device rate
    // ahead, off that thread, while nothing reads it yet.
    virtual void prepareAheadImpl(float deviceRate) {}
    // The audio thread's half of PrepareToPlayImpl for a stream prepared ahead: the fade-in and the play
    // state, without a lock; the mixer's manager thread then makes it listen (StartListeningToMediaChanges).
    virtual void startAudibleImpl(float deviceRate, float fadeInSeconds, bool play)
    {
        PrepareToPlayImpl(deviceRate, fadeInSeconds, nullptr, play);
    }
    virtual void updateReplayGain(bool dynamic, float preampDb) = 0;
    virtual void updateDeviceSampleRateImpl(float deviceRate) = 0;
    virtual void StartListeningToMediaChanges(AudioOutScanner2* scanner) = 0;
    virtual void StopListeningToMediaChanges() = 0;
    virtual void PlayImpl(bool play) = 0;
    virtual void FadeInImpl(float seconds) = 0;
    virtual void FadeOutImpl(float seconds) = 0;
    // Ends the stream with the next block it takes.
    virtual void StopImpl() = 0;
    virtual void stopThread() = 0;
    // Reads ahead until the stream-input position (stream-in offset + input byte offset) is reached;
    // true when it is reached exactly. False before the stream's thread has initialised it.
    virtual bool SetInputPos(int64_t streamInput) = 0;
    virtual void SkipToBufferFill(int frames) = 0;
    // Fills the last `frames` frames of the buffer; returns the position up to which it delivered.
    virtual int FillBufferImpl(juce::AudioBuffer<float>& buffer, bool overwrite, int frames) = 0;
    virtual void SetMinimumGainFactor(float factor) = 0;
    virtual float GetMinimumGainFactor() = 0;
    virtual int64_t CurrentFrame() = 0;
    virtual int64_t SampleRate() = 0;
    virtual int64_t PlayPos() = 0;
    virtual int64_t CurrentInputStart() = 0;
    virtual int64_t CurrentInputEnd() = 0;
    virtual int CurrentBufferFill() = 0;
    virtual bool EOS() = 0;
};

} // namespace oc
