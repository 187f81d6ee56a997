/*
 * Publishes a media's reported points through a sequence counter. The two callbacks store the
 * atomics between beginWrite and endWrite, and readIfChanged accepts a copy only if the counter
 * was even and stayed the same around it. This needs one writer at a time, since the counter is
 * raised by a separate load and store.
 */
#include "oc_core/audio/oc_MediaPointsRelay.h"

#include "oc_basics/threads/oc_CallQueue.h"

namespace oc
{

namespace
{
constexpr float mediaPointsCrossfadeSeconds = 4.0f;
}

MediaPointsRelay::MediaPointsRelay(ReferenceCountedObjectPtr<ITrackMedia> trackMedia) : media(std::move(trackMedia)) {}

MediaPointsRelay::~MediaPointsRelay()
{
    if (listening && media != nullptr)
        media->removeListener(this);
}

void MediaPointsRelay::listen(CallQueue& queue)
{
    if (listening || media == nullptr)
        return;
    listening = true;
    media->addListener(this, queue);
}

bool MediaPointsRelay::readIfChanged(Points& points, uint32_t& seen) const
{
    const uint32_t before = sequence.load(std::memory_order_acquire);
    // Nothing new, or a report half written: with seen at 0, the first complete report leaves the
    // counter at 2 and is taken.
    if (before == seen || (before & 1u) != 0)
        return false;
    Points read;
    read.sampleRate = sampleRate.load(std::memory_order_relaxed);
    read.outSample = outSample.load(std::memory_order_relaxed);
    read.endPosition = endPosition.load(std::memory_order_relaxed);
    read.inPosition = inPosition.load(std::memory_order_relaxed);
    read.endKnown = endKnown.load(std::memory_order_relaxed);
    read.crossfadeWindow = crossfadeWindow.load(std::memory_order_relaxed);
    // Keeps the field loads ahead of the second counter load; with the fence in beginWrite, a copy
    // that mixed in newer values finds the counter changed.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) != before)
        return false;
    points = read;
    seen = before;
    return true;
}

void MediaPointsRelay::beginWrite()
{
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The odd count must become visible before any field store that follows.
    std::atomic_thread_fence(std::memory_order_release);
}

void MediaPointsRelay::endWrite()
{
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void MediaPointsRelay::onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> reporting, int64_t, int64_t,
                                                int64_t, long rate)
{
    // Worked out before the counter turns odd, so readers are turned away only during the stores.
    const int64_t position = reporting->getStreamInOffset() + reporting->getInOffset();
    beginWrite();
    sampleRate.store(rate, std::memory_order_relaxed);
    inPosition.store(position, std::memory_order_relaxed);
    endWrite();
}

void MediaPointsRelay::onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> reporting, int64_t outOffset,
                                              int64_t outFrame, int64_t, bool writingHasFinished)
{
    // An end not final yet changes no point, but the reader still looks again (the successor test).
    const int64_t position = reporting->getStreamInOffset() + outOffset;
    beginWrite();
    if (writingHasFinished)
    {
        outSample.store(outFrame, std::memory_order_relaxed);
        endPosition.store(position, std::memory_order_relaxed);
        endKnown.store(true, std::memory_order_relaxed);
        // Uses the rate from the last begin report: 44100 gives 176400 frames, and a rate still at
        // 0 gives 0.
        crossfadeWindow.store(static_cast<int64_t>(static_cast<float>(sampleRate.load(std::memory_order_relaxed))
                                                   * mediaPointsCrossfadeSeconds),
                              std::memory_order_relaxed);
    }
    endWrite();
}

} // namespace oc
