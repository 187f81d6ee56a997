#pragma once

#include <cstddef>

namespace oc
{

// The equal-loudness filter of the ReplayGain 1.0 loudness analysis for one sample rate: a 10th-order
// Yule-Walk IIR filter and a 2nd-order Butterworth high-pass at 150 Hz, both in the interleaved layout
// b0, a1, b1, a2, b2, ... (a0 = 1), where y[n] = sum b_k x[n-k] - sum a_k y[n-k].
struct ReplayGainFilterSet
{
    static constexpr int yuleOrder = 10;
    static constexpr int butterOrder = 2;

    long sampleRate;
    double yule[2 * yuleOrder + 1];
    double butter[2 * butterOrder + 1];
};

constexpr int replayGainFilterSetCount = 12;

// Ordered 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000 Hz.
extern const ReplayGainFilterSet replayGainFilterSets[replayGainFilterSetCount];

// The index of the rate's filter set, -1 for a rate without one.
int replayGainFilterSetIndex(long sampleRate);

// Runs an IIR filter of the layout above over frames samples. input[-order .. -1] and output[-order .. -1]
// must hold the history of the previous samples. The Yule-Walk stage adds 1e-10 to keep denormals away.
void replayGainYuleFilter(const double* input, double* output, size_t frames, const double* kernel);
void replayGainButterFilter(const double* input, double* output, size_t frames, const double* kernel);

} // namespace oc
