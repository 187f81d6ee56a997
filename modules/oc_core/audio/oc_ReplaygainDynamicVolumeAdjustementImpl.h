#pragma once

#include "oc_core/audio/oc_DynamicVolumeAdjustementBase.h"
#include "oc_core/audio/oc_ReplayGain.h"

#include <cstdint>

namespace oc
{

// The dynamic replay gain: a new title gain every 65536 analysed frames; only a louder result lowers the
// factor, and a drop of more than 15 dB restarts the analysis.
class ReplaygainDynamicVolumeAdjustementImpl : public DynamicVolumeAdjustementBase
{
public:
    static constexpr double referenceDb = 89.0;
    static constexpr uint64_t framesPerGain = 65536;
    static constexpr float restartDropDb = 15.0f;

    ReplaygainDynamicVolumeAdjustementImpl(float preampDb, bool bypass);

    void init(long sampleRate) override;
    void analyze(OrvaAudioBlock& block) override;

private:
    void analyzeSamples(OrvaAudioBlock& block);
    void takeGain(double gain);

    int64_t sampleRate = 44100;
    ReplayGain replayGain;
};

} // namespace oc
