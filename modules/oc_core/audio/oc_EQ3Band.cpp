#include "oc_core/audio/oc_EQ3Band.h"

#include <cmath>

namespace oc
{

namespace
{
// Added at the first stage of each cascade so that a decaying signal never turns denormal.
constexpr double antiDenormal = 1.0 / 4294967295.0;

double fourPoleLowPass(double coefficient, double x, double& p0, double& p1, double& p2, double& p3)
{
    p0 += coefficient * (x - p0) + antiDenormal;
    p1 += coefficient * (p0 - p1);
    p2 += coefficient * (p1 - p2);
    p3 += coefficient * (p2 - p3);
    return p3;
}
} // namespace

void init_3band_state(EQSTATE* state, int lowFrequency, int highFrequency, int sampleRate)
{
    *state = EQSTATE {};
    state->lf = 2.0 * std::sin(M_PI * (static_cast<double>(lowFrequency) / sampleRate));
    state->hf = 2.0 * std::sin(M_PI * (static_cast<double>(highFrequency) / sampleRate));
}

void do_3band(EQSTATE* state, double sample)
{
    const double low = fourPoleLowPass(state->lf, sample, state->f1p0, state->f1p1, state->f1p2, state->f1p3);
    // The high band is what the second cascade removes, taken against the input delayed by three samples.
    const double high =
        state->sdm3 - fourPoleLowPass(state->hf, sample, state->f2p0, state->f2p1, state->f2p2, state->f2p3);
    const double mid = state->sdm3 - (high + low);

    state->sdm3 = state->sdm2;
    state->sdm2 = state->sdm1;
    state->sdm1 = sample;
    state->low = low;
    state->mid = mid;
    state->high = high;
}

} // namespace oc
