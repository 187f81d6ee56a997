/*
 * Turns gains in decibels into linear factors and scales audio blocks by whatever factor the
 * caller passes to apply. Gain and preamplification add up, so a current gain of minus the
 * preamplification means factor 1, the state after construction and after setPreamp.
 */
#include "oc_core/audio/oc_DynamicVolumeAdjustementBase.h"

#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <cmath>

namespace oc
{

DynamicVolumeAdjustementBase::DynamicVolumeAdjustementBase(float preampDb, bool bypassed)
    : preamp(preampDb), currentGain(-preampDb), bypass(bypassed)
{
}

float DynamicVolumeAdjustementBase::factorForGain(float gainDb) const
{
    // Amplitude decibels: preamp 6 and gain -12 give 10^(-6/20), about 0.5.
    return std::pow(10.0f, (gainDb + preamp) / 20.0f);
}

void DynamicVolumeAdjustementBase::apply(OrvaAudioBlock& source, OrvaAudioBlock& target, float factor)
{
    const int frames = source.Fill();
    for (int channel = 0; channel < source.NumberOfChannels(); ++channel)
    {
        float* destination = target.Channel(channel);
        const float* samples = source.Channel(channel);
        // The exact comparisons only pick cheaper clear and copy paths; other factors take the
        // multiplication.
        if (factor == 0.0f)
            juce::FloatVectorOperations::clear(destination, frames);
        else if (factor != 1.0f)
            juce::FloatVectorOperations::copyWithMultiply(destination, samples, factor, frames);
        else
            juce::FloatVectorOperations::copy(destination, samples, frames);
    }
}

void DynamicVolumeAdjustementBase::setBypass(bool newBypass)
{
    bypass = newBypass;
    minimumFactor = bypass ? 1.0f : factorForGain(currentGain);
}

void DynamicVolumeAdjustementBase::setPreamp(float preampDb)
{
    preamp = preampDb;
    currentGain = -preampDb;
    minimumFactor = 1.0f;
}

} // namespace oc
