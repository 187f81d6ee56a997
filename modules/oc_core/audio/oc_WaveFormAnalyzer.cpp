#include "oc_core/audio/oc_WaveFormAnalyzer.h"

#include "oc_core/audio/oc_Envelope.h"

#include <cmath>

namespace oc
{

WaveFormAnalyzer::WaveFormAnalyzer(int rate, int capacity, int frameStep, bool bands)
    : sampleRate(rate), bandsOn(bands), step(frameStep < 1 ? 1 : frameStep)
{
    if (bandsOn)
        init_3band_state(&splitter, lowSplitHz, highSplitHz, sampleRate);
    for (EnvelopeFollowerPeakTrough& f : followers)
        f.Setup(followerMilliseconds, sampleRate);
    const auto values = static_cast<size_t>(capacity > 0 ? capacity / step : 0);
    wholeBuffer.resize(values);
    if (bandsOn)
    {
        highBuffer.resize(values);
        lowBuffer.resize(values);
    }
}

void WaveFormAnalyzer::Process(int stride, const float* samples, unsigned long frames)
{
    // Never beyond the buffers made at construction.
    unsigned long values = frames / static_cast<unsigned long>(step);
    if (values > wholeBuffer.size())
        values = wholeBuffer.size();
    const auto frameStride = static_cast<std::ptrdiff_t>(step) * stride;
    if (!bandsOn)
    {
        float peak = samplePeak;
        float* wholeValues = wholeBuffer.data();
        const float* frame = samples;
        for (unsigned long i = 0; i < values; ++i, frame += frameStride)
        {
            const float x = *frame;
            // As fmax, without a library call per sample.
            peak = std::fabs(x) > peak ? std::fabs(x) : peak;
            wholeValues[i] = x;
        }
        samplePeak = peak;
        followers[Envelope::Whole].Process(values, wholeValues);
        return;
    }
    // Each value's splitter and follower steps depend only on their own previous steps: done in one loop
    // they overlap, where one pass after another each would wait for itself. Local copies keep the state
    // in registers (stores into the buffers could otherwise alias it); the results are those of separate
    // passes.
    float peak = samplePeak;
    EQSTATE bands = splitter;
    EnvelopeFollowerPeakTrough whole = followers[Envelope::Whole];
    EnvelopeFollowerPeakTrough high = followers[Envelope::High];
    EnvelopeFollowerPeakTrough low = followers[Envelope::Low];
    float* wholeValues = wholeBuffer.data();
    float* highValues = highBuffer.data();
    float* lowValues = lowBuffer.data();
    const float* frame = samples;
    for (unsigned long i = 0; i < values; ++i, frame += frameStride)
    {
        const float x = *frame;
        peak = std::fabs(x) > peak ? std::fabs(x) : peak;
        do_3band(&bands, x);
        wholeValues[i] = x;
        highValues[i] = static_cast<float>(bands.high);
        lowValues[i] = static_cast<float>(bands.low);
        whole.Step(wholeValues[i]);
        high.Step(highValues[i]);
        low.Step(lowValues[i]);
    }
    samplePeak = peak;
    splitter = bands;
    followers[Envelope::Whole] = whole;
    followers[Envelope::High] = high;
    followers[Envelope::Low] = low;
}

const EnvelopeFollowerPeakTrough& WaveFormAnalyzer::follower(int band) const
{
    if (!bandsOn || band < Envelope::Whole || band > Envelope::Low)
        return followers[Envelope::Whole];
    return followers[band];
}

} // namespace oc
