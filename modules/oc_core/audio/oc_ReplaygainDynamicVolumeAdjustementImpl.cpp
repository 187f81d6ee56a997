/*
 * Derives a volume factor that follows the loudest result found so far. analyze passes each block
 * to the ReplayGain analysis and, once more than framesPerGain frames have been counted, hands the
 * title gain to takeGain. Fetching that gain restarts the count, so the next one needs another
 * such stretch.
 */
#include "oc_core/audio/oc_ReplaygainDynamicVolumeAdjustementImpl.h"

#include "oc_core/audio/oc_OrvaAudioBlock.h"

namespace oc
{

ReferenceCountedObjectPtr<IDynamicVolumeAdjustement> IDynamicVolumeAdjustement::create(float preampDb, bool bypass)
{
    return new ReplaygainDynamicVolumeAdjustementImpl(preampDb, bypass);
}

ReplaygainDynamicVolumeAdjustementImpl::ReplaygainDynamicVolumeAdjustementImpl(float preampDb, bool bypassed)
    : DynamicVolumeAdjustementBase(preampDb, bypassed)
{
    replayGain.Initialize(44100, referenceDb);
}

void ReplaygainDynamicVolumeAdjustementImpl::init(long rate)
{
    // Gains count only below this starting value: with a preamp of 6, anything from -6 dB up is
    // ignored.
    currentGain = -preamp;
    minimumFactor = 1.0f;
    sampleRate = rate;
    replayGain.Initialize(rate, referenceDb);
}

void ReplaygainDynamicVolumeAdjustementImpl::analyze(OrvaAudioBlock& block)
{
    if (bypass)
        return;
    analyzeSamples(block);
    if (replayGain.FramesAnalyzed() <= framesPerGain)
        return;
    takeGain(replayGain.GetTitleGain());
}

void ReplaygainDynamicVolumeAdjustementImpl::analyzeSamples(OrvaAudioBlock& block)
{
    // A negative fill would become a huge frame count in the cast to size_t.
    if (block.NumberOfChannels() < 1 || block.Fill() <= 0)
        return;
    const float* left = block.Channel(0);
    const float* right = block.NumberOfChannels() > 1 ? block.Channel(1) : left;
    replayGain.Analyze(left, right, static_cast<size_t>(block.Fill()));
}

void ReplaygainDynamicVolumeAdjustementImpl::takeGain(double gain)
{
    if (gain == ReplayGain::noValue || gain >= currentGain)
        return;
    auto newGain = static_cast<float>(gain);
    // Going from -2 to -18 dB is a drop of 16, so the histogram is emptied and the gain returns to
    // its starting value.
    if (currentGain - newGain > restartDropDb)
    {
        replayGain.Initialize(static_cast<long>(sampleRate), referenceDb);
        newGain = -preamp;
    }
    currentGain = newGain;
    minimumFactor = factorForGain(newGain);
}

} // namespace oc
