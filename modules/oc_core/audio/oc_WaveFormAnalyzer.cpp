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
    const float* frame = samples;
    for (unsigned long i = 0; i < values; ++i, frame += static_cast<std::ptrdiff_t>(step) * stride)
    {
        const float x = *frame;
        samplePeak = std::fmax(samplePeak, std::fabs(x));
        wholeBuffer[i] = x;
        if (bandsOn)
        {
            do_3band(&splitter, x);
            highBuffer[i] = static_cast<float>(splitter.high);
            lowBuffer[i] = static_cast<float>(splitter.low);
        }
    }
    followers[Envelope::Whole].Process(values, wholeBuffer.data());
    if (bandsOn)
    {
        followers[Envelope::High].Process(values, highBuffer.data());
        followers[Envelope::Low].Process(values, lowBuffer.data());
    }
}

const EnvelopeFollowerPeakTrough& WaveFormAnalyzer::follower(int band) const
{
    if (!bandsOn || band < Envelope::Whole || band > Envelope::Low)
        return followers[Envelope::Whole];
    return followers[band];
}

} // namespace oc
