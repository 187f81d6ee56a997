/*
 * Keeps one read pointer per channel into a JUCE buffer and moves them along as samples are
 * consumed. Update records what the buffer holds, Advance moves the pointers and lowers the fill,
 * and CurrentFrame derives the track position from how far channel 0 has moved.
 */
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <algorithm>

namespace oc
{

OrvaAudioBlock::OrvaAudioBlock(int channels, int frames)
    : samples(channels, frames), numSamplesAllocated(channels * frames)
{
    makeReadPointers();
    Reset();
}

void OrvaAudioBlock::makeReadPointers()
{
    // At least one slot is allocated, so Channels() is not null even without channels.
    readPointers = std::make_unique<float*[]>(static_cast<size_t>(std::max(samples.getNumChannels(), 1)));
}

void OrvaAudioBlock::Reset()
{
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        readPointers[channel] = samples.getWritePointer(channel);
    // Samples are written through the stored raw pointers, unseen by JUCE, so the buffer must not
    // stay flagged as cleared.
    samples.setNotClear();
    startFrame = 0;
    inputStart = -1;
    inputEnd = -1;
    sampleRate = 0;
    bitsPerSample = 0;
    fill = 0;
    tag = 0;
}

void OrvaAudioBlock::Resize(int channels, int frames)
{
    numSamplesAllocated = std::max(numSamplesAllocated, channels * frames);
    samples.setSize(channels, frames, false, false, true);
    // setSize can move the memory and change the channel count, which makes the old pointers
    // invalid.
    makeReadPointers();
    Reset();
}

// The read pointers stay where they are, so an advanced block needs Reset before it is refilled.
void OrvaAudioBlock::Update(int64_t newStartFrame, int newFill, int64_t newInputStart, int64_t newInputEnd,
                            long newSampleRate, int newBitsPerSample, int64_t newTag)
{
    startFrame = newStartFrame;
    fill = newFill;
    inputStart = newInputStart;
    inputEnd = newInputEnd;
    sampleRate = newSampleRate;
    bitsPerSample = newBitsPerSample;
    tag = newTag;
}

// The caller keeps frames within Fill(); nothing is clamped here.
void OrvaAudioBlock::Advance(int frames)
{
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        readPointers[channel] += frames;
    fill -= frames;
}

int64_t OrvaAudioBlock::CurrentFrame() const
{
    if (readPointers == nullptr || samples.getNumChannels() == 0)
        return startFrame;
    // A block starting at frame 1000 and advanced by 256 gives 1256.
    return startFrame + (readPointers[0] - samples.getReadPointer(0));
}

} // namespace oc
