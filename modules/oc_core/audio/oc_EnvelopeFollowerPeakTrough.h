#pragma once

namespace oc
{

// Follows the upper (peak) and lower (trough) side of a signed signal: a new extreme is taken at once,
// otherwise the follower decays towards the signal.
class EnvelopeFollowerPeakTrough
{
public:
    // After `milliseconds` without a new extreme the distance to the signal has shrunk to 1/100.
    void Setup(float milliseconds, int sampleRate);
    void Process(unsigned long count, const float* samples);
    float Peak() const { return peak; }
    float Trough() const { return trough; }

private:
    float peak = 0.0f;
    float trough = 0.0f;
    float coefficient = 0.0f;
};

} // namespace oc
