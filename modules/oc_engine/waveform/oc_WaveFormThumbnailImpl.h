/*
 * Holds the state behind a waveform thumbnail: its settings, two envelope indexes and the data
 * source that is given the thumbnail by reference. Format and progress queries are forwarded to
 * that source, so start has to run before they are called. The sample settings are atomics, so one
 * thread can change them while another reads.
 */
#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/waveform/oc_EnvelopeDataSource.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"

#include <atomic>

namespace oc
{

class WaveFormThumbnailImpl : public WaveFormThumbnail
{
public:
    WaveFormThumbnailImpl(ReferenceCountedObjectPtr<ITrackRef> trackRef, TimeSliceThread& thread, bool eq,
                          int samplesPerThumbnailSample, int loResTargetCount);
    ~WaveFormThumbnailImpl() override;

    // Makes the data source, which starts working on the thread at once.
    void start(const File& file, const std::string& contentType);

    int32_t getNumberOfChannels() const override { return dataSource->getNumberOfChannels(); }
    double getSampleRate() const override { return dataSource->getSampleRate(); }
    int64_t getLengthInFrames() const override { return dataSource->getLengthInFrames(); }
    // Hands out the index itself, not a copy; the counted pointer keeps it alive even after the
    // thumbnail is gone.
    ReferenceCountedObjectPtr<IEnvelopeIndex> getEnvelopes() override { return envelopes; }
    ReferenceCountedObjectPtr<IEnvelopeIndex> getLoResEnvelopes() override { return loResEnvelopes; }
    int64_t getNumSamplesFinished() const override { return dataSource->getNumFramesFinished(); }
    int getSourceSamplesPerThumbnailSample() const override { return samplesPerThumbnailSample; }
    void setSourceSamplesPerThumbnailSample(int samples) override;
    int getSourceSamplesPerLoResThumbnailSample() const override { return samplesPerLoResThumbnailSample; }
    // Stored as given, unlike the setter for the finer resolution, so 0 (also the initial value)
    // and negative numbers come back unchanged from the getter.
    void setSourceSamplesPerLoResThumbnailSample(int samples) override { samplesPerLoResThumbnailSample = samples; }
    int getLoResTargetThumbnailCount() const override { return loResTargetCount; }
    void setLoResTargetThumbnailCount(int count) override { loResTargetCount = count; }
    bool getEQ() const override { return eq; }
    void drawOneChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height,
                        double startSeconds, double endSeconds, int channel) override;
    void drawChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height,
                     double startSeconds, double endSeconds, int channel) override;
    TimeSliceThread& getTimeSliceThread() override { return thread; }
    bool getFinished() const override { return dataSource->getFinished(); }

private:
    // The index of the first envelope of a stretch that may be drawn, or -1 when nothing may be drawn.
    int64_t firstEnvelopeToDraw(double startSeconds, double endSeconds) const;
    // The body is in the .cpp, so it can be instantiated there alone. drawBand is called with the
    // envelope, the column and the band's colour.
    template <typename DrawBand>
    void forEachColumn(unsigned long x, unsigned long width, int64_t first, DrawBand drawBand);

    // Null when the thumbnail was made from a plain file.
    ReferenceCountedObjectPtr<ITrackRef> trackRef;
    bool eq;
    // At least 1 at all times: the constructor and the setter both go through atLeastOne.
    std::atomic<int32_t> samplesPerThumbnailSample;
    std::atomic<int32_t> samplesPerLoResThumbnailSample { 0 };
    std::atomic<int32_t> loResTargetCount;
    // Not owned: the thread has to outlive the thumbnail.
    TimeSliceThread& thread;
    ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes;
    ReferenceCountedObjectPtr<IEnvelopeIndex> loResEnvelopes;
    // Null until start has run. The destructor clears it before the other members go.
    ReferenceCountedObjectPtr<EnvelopeDataSource> dataSource;
};

} // namespace oc
