/*
 * Resets the splitter's state and derives one low-pass coefficient per cascade from its split
 * frequency relative to the sample rate.
 */
#include "oc_core/audio/oc_EQ3Band.h"

#include <cmath>

namespace oc
{

void init_3band_state(EQSTATE* state, int lowFrequency, int highFrequency, int sampleRate)
{
    *state = EQSTATE {};
    state->lf = 2.0 * std::sin(M_PI * (static_cast<double>(lowFrequency) / sampleRate));
    state->hf = 2.0 * std::sin(M_PI * (static_cast<double>(highFrequency) / sampleRate));
}

} // namespace oc
