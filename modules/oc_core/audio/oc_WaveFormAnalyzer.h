#pragma once

#include "oc_core/audio/oc_EQ3Band.h"
#include "oc_core/audio/oc_EnvelopeFollowerPeakTrough.h"

#include <cstdint>
#include <vector>

namespace oc
{

// The envelopes of decoded blocks for waveform drawing: every step-th frame of the first channel goes to
// the whole-signal follower and, with bands on, its high and low band (split at 2500 and 100 Hz) to their
// own followers. Buffers are made once, for blocks of at most `capacity` frames.
class WaveFormAnalyzer
{
public:
    static constexpr int lowSplitHz = 100;
    static constexpr int highSplitHz = 2500;
    static constexpr float followerMilliseconds = 250.0f;

    WaveFormAnalyzer(int sampleRate, int capacity, int step, bool bands);

    // samples are interleaved with `stride` floats per frame; frames at most the capacity.
    void Process(int stride, const float* samples, unsigned long frames);
    float SamplePeak() const { return samplePeak; }
    // With bands off every band answers with the whole-signal follower.
    float EnvelopePeak(int band) const { return follower(band).Peak(); }
    float EnvelopeTrough(int band) const { return follower(band).Trough(); }

private:
    const EnvelopeFollowerPeakTrough& follower(int band) const;

    int32_t sampleRate;
    float samplePeak = 1e-11f;
    bool bandsOn;
    EQSTATE splitter;
    EnvelopeFollowerPeakTrough followers[3];
    std::vector<float> wholeBuffer;
    std::vector<float> highBuffer;
    std::vector<float> lowBuffer;
    int32_t step;
};

} // namespace oc
