#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_IEnvelopeIndex.h"

#include <cstdint>

namespace oc
{

class SimpleGraphics;
class TimeSliceThread;

// The waveform of one track: envelopes of every run of a fixed number of frames (one thumbnail sample),
// computed once on a time-slice thread, and drawn as vertical lines. The envelopes describe the first
// channel. No lock: the computation and the drawing run on the same time-slice thread.
class IWaveFormThumbnail : public ReferenceCountedObject
{
public:
    ~IWaveFormThumbnail() override = default;

    virtual int32_t getNumberOfChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual int64_t getLengthInFrames() const = 0;
    virtual ReferenceCountedObjectPtr<IEnvelopeIndex> getEnvelopes() = 0;
    virtual ReferenceCountedObjectPtr<IEnvelopeIndex> getLoResEnvelopes() = 0;
    virtual int64_t getNumSamplesFinished() const = 0;
    // Values below 1 become 1.
    virtual int getSourceSamplesPerThumbnailSample() const = 0;
    virtual void setSourceSamplesPerThumbnailSample(int samples) = 0;
    // 0: no low-resolution list.
    virtual int getSourceSamplesPerLoResThumbnailSample() const = 0;
    virtual void setSourceSamplesPerLoResThumbnailSample(int samples) = 0;
    virtual int getLoResTargetThumbnailCount() const = 0;
    virtual void setLoResTargetThumbnailCount(int count) = 0;
    virtual bool getEQ() const = 0;
    // One-sided form: each column from the peak down to the bottom edge.
    virtual void drawOneChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height,
                                double startSeconds, double endSeconds, int channel) = 0;
    // Each column from peak to trough, +1.25 at the top edge and -1.25 at the bottom. A stretch is drawn only
    // once it is completely analysed; past the last envelope the last one repeats.
    virtual void drawChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height,
                             double startSeconds, double endSeconds, int channel) = 0;
    virtual TimeSliceThread& getTimeSliceThread() = 0;
    // True once the computation has ended: the decoder is exhausted or failed. Nothing is added afterwards.
    virtual bool getFinished() const = 0;
};

} // namespace oc
