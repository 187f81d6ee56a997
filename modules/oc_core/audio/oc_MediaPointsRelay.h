#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <atomic>
#include <cstdint>

namespace oc
{

class CallQueue;

// The in and out points one media last reported, heard on a thread that may lock and allocate, read by the
// audio I/O thread without either: each report is published under a sequence counter.
class MediaPointsRelay : public ReferenceCountedObject, public ITrackMedia::Listener
{
public:
    struct Points
    {
        int64_t sampleRate = 0;
        int64_t outSample = -1;     // frame index of the final out point, -1 while not known
        int64_t endPosition = 0;    // stream-in offset + out offset
        int64_t inPosition = 0;     // stream-in offset + in offset
        bool endKnown = false;
        int64_t crossfadeWindow = 0; // frames: four seconds at the media's rate
    };

    explicit MediaPointsRelay(ReferenceCountedObjectPtr<ITrackMedia> media);
    // Stops hearing the media: never on the audio I/O thread.
    ~MediaPointsRelay() override;
    MediaPointsRelay(const MediaPointsRelay&) = delete;
    MediaPointsRelay& operator=(const MediaPointsRelay&) = delete;

    // Starts hearing the media on the queue, once; later calls change nothing. Never on the audio I/O thread.
    void listen(CallQueue& queue);
    bool isListening() const { return listening; }
    ITrackMedia* getMedia() const { return media.get(); }

    // Copies the points in when the media reported since `seen` (0 before the first read) and a report was
    // read whole; true then. Lock-free: for the audio I/O thread.
    bool readIfChanged(Points& points, uint32_t& seen) const;

    void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t primeOffset, int64_t inOffset,
                                  int64_t inSample, long sampleRate) override;
    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t outOffset, int64_t outSample,
                                int64_t lengthInFrames, bool writingHasFinished) override;

private:
    void beginWrite();
    void endWrite();

    const ReferenceCountedObjectPtr<ITrackMedia> media;
    bool listening = false;
    // Odd while a report is being written; a reader that sees it change reads again later.
    std::atomic<uint32_t> sequence { 0 };
    std::atomic<int64_t> sampleRate { 0 };
    std::atomic<int64_t> outSample { -1 };
    std::atomic<int64_t> endPosition { 0 };
    std::atomic<int64_t> inPosition { 0 };
    std::atomic<bool> endKnown { false };
    std::atomic<int64_t> crossfadeWindow { 0 };
};

} // namespace oc
