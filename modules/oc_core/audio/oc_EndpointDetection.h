#pragma once

#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_EndpointStatistics.h"
#include "oc_core/audio/oc_IFrameIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

class Decoder;

// Finds where one song ends and the next begins in a search window of a recording: first the shortest
// silence of at least 0.25 s (the cut 0.1 s before its end), else the strongest change of loudness moved
// back to the loudness minimum before it. The result is the byte offset, from the window's first byte, of
// the compressed frame in which the new song begins. Made for one search and used on one thread.
class EndpointDetection
{
public:
    EndpointDetection(int frameWindowMs, int analyzeWindowMs);
    ~EndpointDetection();

    // Makes the decoder for the content type over the (open) reader of the window.
    void Init(const std::string& contentType, ReferenceCountedObjectPtr<IFileReader> reader);

    void FindSilenceEndpoints();
    // Run only when the silence search found nothing.
    void FindLoudnessChangeEndpoints();

    // Throw OrvaException "No endpoints found" when neither search found a cut.
    int64_t EndpointByteOffset();
    EndpointStatistics Endpoint() const;
    // The byte at which decoding must start so that `frames` frames come before the cut's frame.
    int64_t GetPrimeOffset(int frames);
    // Throws "No endpoint areas found" before a loudness search found an area.
    EndpointStatistics EndpointArea() const;

    const std::vector<EndpointStatistics>& Endpoints() const { return endpoints; }

    // The index of the window's compressed frames, as far as the decoder has read it.
    ReferenceCountedObjectPtr<IFrameIndex> FrameIndex();
    int32_t NumberOfChannels();
    long SampleRate();
    uint16_t BitsPerSample();
    uint16_t WavFormat();
    int64_t LengthInFrames();
    int EndpointWindowFrames() const { return framesPerFineWindow; }

    // The fine windows [start, end) of the three coarse windows that begin at an area's frame offset.
    int64_t AreaRangeStartIndex(int64_t frameOffset) const;
    int64_t AreaRangeEndIndex(int64_t frameOffset) const;

    void CalculateDistance(int framesPerWindow, std::vector<double>& features, std::vector<EndpointStatistics>& out);
    void Normalize(std::vector<EndpointStatistics>& in, std::vector<EndpointStatistics>& out);

private:
    // Decodes the window once, to the end, keeping the RMS of every whole window of both lengths: the
    // silence search and the fine loudness pass read the short windows, the coarse pass the long ones.
    void measureWindows();
    // The short-window levels with the untrusted first windows set to the first trusted one.
    static std::vector<double> trustedFeatures(const std::vector<double>& levels);
    int bufferChannels();
    void keepFrameIndex();
    static int64_t walkBackToMinimum(const std::vector<double>& features, int64_t changeIndex);

    int32_t frameWindow;
    int32_t analyzeWindow;
    int32_t framesPerCoarseWindow = 0;
    int32_t framesPerFineWindow = 0;
    ReferenceCountedObjectPtr<Decoder> decoder;
    ReferenceCountedObjectPtr<IFrameIndex> windowIndex;
    std::vector<double> coarseFeatures;
    std::vector<double> fineFeatures;
    std::vector<EndpointStatistics> coarseDistances;
    std::vector<EndpointStatistics> normalizedCoarseDistances;
    std::vector<EndpointStatistics> fineDistances;
    std::vector<EndpointStatistics> normalizedFineDistances;
    std::vector<EndpointStatistics> endpointAreas;
    std::vector<EndpointStatistics> endpoints;
    bool measured = false;
    // Set once the decoder delivered its first block of samples.
    long measuredSampleRate = 0;
    int32_t framesPerAnalyzeWindow = 0;
    std::vector<double> analyzeLevels;
    std::vector<double> frameLevels;
};

} // namespace oc
