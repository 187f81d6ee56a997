#pragma once

#include "oc_basics/containers/oc_IntrusiveList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace oc
{

// A block of de-interleaved float samples on its way through the playback chain, with a read position
// shared by all channels and the positions that tie it to the track (first frame) and to the media file
// (the input bytes that produced it). Owned by one user at a time; no lock. Its list links are the
// decode-ahead's (free and decoded lists); the block itself never touches them.
class OrvaAudioBlock : public ListNode<>
{
public:
    OrvaAudioBlock(int channels, int frames);

    OrvaAudioBlock(const OrvaAudioBlock&) = delete;
    OrvaAudioBlock& operator=(const OrvaAudioBlock&) = delete;

    // Read position to the channel starts and every position field to "nothing filled"; samples stay.
    void Reset();
    // Takes the new size without keeping the samples; reuses the memory when it is large enough.
    void Resize(int channels, int frames);
    void resize(int channels, int frames) { Resize(channels, frames); }

    void Update(int64_t startFrame, int fill, int64_t inputStart, int64_t inputEnd, long sampleRate, int bitsPerSample,
                int64_t tag);
    void Advance(int frames);

    float* Channel(int index) const { return readPointers[index]; }
    float* const* Channels() const { return readPointers.get(); }

    int64_t CurrentFrame() const;
    int Fill() const { return fill; }
    bool Empty() const { return fill == 0; }
    int64_t StartFrame() const { return startFrame; }
    int64_t InputStart() const { return inputStart; }
    int64_t InputEnd() const { return inputEnd; }
    long SampleRate() const { return sampleRate; }
    void SampleRate(long rate) { sampleRate = rate; }
    int BitsPerSample() const { return bitsPerSample; }
    int64_t Tag() const { return tag; }
    void Tag(int64_t newTag) { tag = newTag; }
    int getNumSamplesAllocated() const { return numSamplesAllocated; }

    int Capacity() const { return samples.getNumSamples(); }
    int NumberOfChannels() const { return samples.getNumChannels(); }

private:
    void makeReadPointers();

    juce::AudioBuffer<float> samples;
    int64_t startFrame = 0;
    int64_t inputStart = -1;
    int64_t inputEnd = -1;
    long sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t fill = 0;
    int64_t tag = 0;
    int32_t numSamplesAllocated = 0;
    std::unique_ptr<float*[]> readPointers;
};

} // namespace oc
