#pragma once

#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_WaveFormAnalyzer.h"
#include "oc_engine/waveform/oc_EnvelopeDataSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace oc
{

class FileReader;

class EnvelopeDataSourceImpl : public EnvelopeDataSource
{
public:
    EnvelopeDataSourceImpl(WaveFormThumbnail& owner, const File& file, const std::string& contentType);
    ~EnvelopeDataSourceImpl() override;

    int32_t getNumberOfChannels() const override { return channels; }
    double getSampleRate() const override { return sampleRate; }
    int64_t getLengthInFrames() const override { return lengthInFrames; }
    int64_t getNumFramesFinished() const override { return framesFinished; }
    bool getFinished() const override { return finished; }
    int useTimeSlice() override;

    // Thumbnail samples per slice, so that the shared thread stays responsive.
    static constexpr int samplesPerSlice = 16;

private:
    void initialise();
    void chooseLoResStep();
    void readThumbnailSample();
    // Fills the sample buffer with up to one thumbnail sample of frames; fewer at the end of the file.
    unsigned long gatherFrames();
    void appendEnvelopes();

    // Written on the time-slice thread; other threads may read the figures.
    std::atomic<int64_t> lengthInFrames { 0 };
    std::atomic<int64_t> framesFinished { 0 };
    std::atomic<double> sampleRate { 0.0 };
    bool initialised = false;
    std::atomic<bool> finished { false };
    std::atomic<int32_t> channels { 0 };
    std::unique_ptr<WaveFormAnalyzer> analyzer;
    std::unique_ptr<WaveFormAnalyzer> loResAnalyzer;
    ReferenceCountedObjectPtr<FileReader> reader;
    ReferenceCountedObjectPtr<Decoder> decoder;
    WaveFormThumbnail& owner;
    TimeSliceThread& thread;
    const float* block = nullptr;
    uint64_t framesLeftInBlock = 0;
    // Taken from the owner at initialisation; later changes of its settings do not apply.
    int samplesPerThumbnailSample = 1;
    size_t sampleBufferFloats = 0;
    int32_t loResRatio = 1;
    int32_t loResCounter = 0;
    std::vector<float> sampleBuffer;
};

} // namespace oc
