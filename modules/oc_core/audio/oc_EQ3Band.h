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
// Splits one sample into state->low, state->mid and state->high.
void do_3band(EQSTATE* state, double sample);

} // namespace oc
