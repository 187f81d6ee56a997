/*
 * Grows one open region while window levels stay quiet and stores it, if long enough, at the next
 * loud window or in Finished.
 */
#include "oc_core/audio/oc_SilenceDetector.h"

namespace oc
{

SilenceDetector::SilenceDetector(double silenceThreshold, unsigned long minimumLengthInFrames)
    : threshold(silenceThreshold), minimumLength(minimumLengthInFrames)
{
}

void SilenceDetector::Process(double level, unsigned long frames)
{
    if (level < threshold)
    {
        if (state != State::Silence)
            current.setStartInFrames(position);
        current.setEndInFrames(position + frames);
        state = State::Silence;
    }
    else
    {
        if (state == State::Silence)
            keepCurrentRegionIfLongEnough();
        state = State::Sound;
    }
    position += frames;
}

void SilenceDetector::Skip(unsigned long frames)
{
    // State is left alone, so a skip between quiet windows ends up inside their region: quiet 100,
    // skip 50, quiet 100 from frame 0 gives [0, 250).
    position += frames;
}

void SilenceDetector::Finished()
{
    if (state == State::Silence)
        keepCurrentRegionIfLongEnough();
    // The emptied region has length 0, so a repeated call stores nothing unless the minimum is 0.
    current = Region();
}

void SilenceDetector::keepCurrentRegionIfLongEnough()
{
    // A run of exactly the minimum length counts.
    if (current.getLengthInFrames() >= minimumLength)
        silentRegions.push_back(current);
}

long SilenceDetector::getEndpoint() const
{
    const Region* shortest = nullptr;
    for (const Region& region : silentRegions)
        if (shortest == nullptr || region.getLengthInFrames() < shortest->getLengthInFrames())
            shortest = &region;
    return shortest == nullptr ? -1 : static_cast<long>(shortest->getEndInFrames());
}

} // namespace oc
