#pragma once

#include "oc_core/audio/oc_IDynamicVolumeAdjustement.h"

namespace oc
{

// The gain bookkeeping shared by the adjustments: preamplification, current gain and the factor.
class DynamicVolumeAdjustementBase : public IDynamicVolumeAdjustement
{
public:
    void apply(OrvaAudioBlock& source, OrvaAudioBlock& target, float factor) override;
    bool getBypass() override { return bypass; }
    void setBypass(bool newBypass) override;
    float getPreamp() override { return preamp; }
    void setPreamp(float preampDb) override;
    float getMinimumFactor() override { return minimumFactor; }

protected:
    DynamicVolumeAdjustementBase(float preampDb, bool bypass);

    // The factor for a gain in dB, counted from the preamplification.
    float factorForGain(float gainDb) const;

    float preamp;
    // Starts at -preamp, which gives the factor 1.
    float currentGain;
    float minimumFactor = 1.0f;
    bool bypass;
};

} // namespace oc
