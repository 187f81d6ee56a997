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
    // A local copy keeps the state in registers: the samples could otherwise alias it.
    EnvelopeFollowerPeakTrough follower = *this;
    for (unsigned long i = 0; i < count; ++i)
        follower.Step(samples[i]);
    *this = follower;
}

} // namespace oc
