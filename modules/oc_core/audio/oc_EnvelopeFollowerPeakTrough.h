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
    // One sample of Process. The decayed value lies beyond x exactly when x is no new extreme, so the
    // choice is a maximum (minimum), with no branch to mispredict on the signal's turns.
    void Step(float x)
    {
        const float decayedPeak = x + (peak - x) * coefficient;
        const float decayedTrough = x + (trough - x) * coefficient;
        peak = x < decayedPeak ? decayedPeak : x;
        trough = decayedTrough < x ? decayedTrough : x;
    }
    float Peak() const { return peak; }
    float Trough() const { return trough; }

private:
    float peak = 0.0f;
    float trough = 0.0f;
    float coefficient = 0.0f;
};

} // namespace oc
