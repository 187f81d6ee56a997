#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

class OrvaAudioBlock;

// Lowers the playback level of loud material while a track plays: analyses decoded blocks and offers
// the factor that the analysis asks for so far. It only ever attenuates; the preamplification sets the
// headroom before attenuation starts.
class IDynamicVolumeAdjustement : public ReferenceCountedObject
{
public:
    // A ReplayGain adjustment at 44100 Hz with factor 1.
    static ReferenceCountedObjectPtr<IDynamicVolumeAdjustement> create(float preampDb, bool bypass);

    ~IDynamicVolumeAdjustement() override = default;

    // Restarts the analysis for a sample rate.
    virtual void init(long sampleRate) = 0;
    virtual void analyze(OrvaAudioBlock& block) = 0;
    // Copies the source's unread frames into the target's channels with a gain factor. The target has at
    // least the source's channels and capacity.
    virtual void apply(OrvaAudioBlock& source, OrvaAudioBlock& target, float factor) = 0;
    virtual bool getBypass() = 0;
    virtual void setBypass(bool bypass) = 0;
    virtual float getPreamp() = 0;
    // Also resets the factor to 1; the analysis goes on.
    virtual void setPreamp(float preampDb) = 0;
    // The factor the analysis currently asks for.
    virtual float getMinimumFactor() = 0;
};

} // namespace oc
