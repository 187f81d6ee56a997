#pragma once

namespace oc
{

// State of the three-band splitter: two cascades of four one-pole low-passes, one per split frequency.
struct EQSTATE
{
    double lf = 0.0;
    double f1p0 = 0.0, f1p1 = 0.0, f1p2 = 0.0, f1p3 = 0.0;
    double hf = 0.0;
    double f2p0 = 0.0, f2p1 = 0.0, f2p2 = 0.0, f2p3 = 0.0;
    double sdm1 = 0.0, sdm2 = 0.0, sdm3 = 0.0;
    // Band gains; the splitter does not apply them.
    double lg = 1.0, mg = 1.0, hg = 1.0;
    // The bands of the last sample.
    double low = 0.0, mid = 0.0, high = 0.0;
};

void init_3band_state(EQSTATE* state, int lowFrequency, int highFrequency, int sampleRate);

namespace eq3band
{
// Added at the first stage of each cascade so that a decaying signal never turns denormal.
constexpr double antiDenormal = 1.0 / 4294967295.0;

inline double fourPoleLowPass(double coefficient, double x, double& p0, double& p1, double& p2, double& p3)
{
    p0 += coefficient * (x - p0) + antiDenormal;
    p1 += coefficient * (p0 - p1);
    p2 += coefficient * (p1 - p2);
    p3 += coefficient * (p2 - p3);
    return p3;
}
} // namespace eq3band

// Splits one sample into state->low, state->mid and state->high. Inline: it runs for every sample of a
// waveform, and its state stays in registers across a loop only when the loop sees it.
inline void do_3band(EQSTATE* state, double sample)
{
    const double low =
        eq3band::fourPoleLowPass(state->lf, sample, state->f1p0, state->f1p1, state->f1p2, state->f1p3);
    // The high band is what the second cascade removes, taken against the input delayed by three samples.
    const double high =
        state->sdm3 - eq3band::fourPoleLowPass(state->hf, sample, state->f2p0, state->f2p1, state->f2p2, state->f2p3);
    const double mid = state->sdm3 - (high + low);

    state->sdm3 = state->sdm2;
    state->sdm2 = state->sdm1;
    state->sdm1 = sample;
    state->low = low;
    state->mid = mid;
    state->high = high;
}

} // namespace oc
