#include "oc_core/audio/oc_EnvelopeFollowerPeakTrough.h"

#include <cmath>

namespace oc
{

void EnvelopeFollowerPeakTrough::Setup(float milliseconds, int sampleRate)
{
    coefficient = std::pow(0.01f, 1.0f / (static_cast<float>(sampleRate) * milliseconds * 0.001f));
}

void EnvelopeFollowerPeakTrough::Process(unsigned long count, const float* samples)
{
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = samples[i];
        peak = x >= peak ? x : x + (peak - x) * coefficient;
        trough = trough >= x ? x : x + (trough - x) * coefficient;
    }
}

} // namespace oc
