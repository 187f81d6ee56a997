#include "oc_core/audio/oc_EndpointDetection.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_RMSAnalyzer.h"
#include "oc_core/audio/oc_SilenceDetector.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace oc
{

namespace
{

constexpr double silenceThreshold = -40.0;
constexpr double minimumSilenceSeconds = 0.25;
constexpr double cutBeforeSilenceEndSeconds = 0.1;
// The first windows of a pass are not trusted (decoder warm-up): skipped or overwritten.
constexpr size_t untrustedWindows = 3;
constexpr int64_t coarseWindowsPerArea = 3;

// The first entry with the largest distance; with NaN distances (constant loudness) the first entry.
std::vector<EndpointStatistics>::const_iterator largestDistance(const std::vector<EndpointStatistics>& entries)
{
    return std::max_element(entries.begin(), entries.end(),
                            [](const EndpointStatistics& a, const EndpointStatistics& b)
                            { return EndpointStatistics::GreaterThenByDistance(b, a); });
}

} // namespace

EndpointDetection::EndpointDetection(int frameWindowMs, int analyzeWindowMs)
    : frameWindow(frameWindowMs), analyzeWindow(analyzeWindowMs)
{
}

EndpointDetection::~EndpointDetection() = default;

void EndpointDetection::Init(const std::string& contentType, ReferenceCountedObjectPtr<IFileReader> reader)
{
    decoder = Decoder::Create(contentType, reader);
    if (decoder != nullptr && !decoder->setup())
        decoder = nullptr;
}

int EndpointDetection::bufferChannels()
{
    return decoder->NumberOfChannels() >= 2 ? 2 : 1;
}

bool EndpointDetection::FillBuffer(const float*& samples, unsigned long& framesLeft, int framesPerWindow)
{
    const int channels = bufferChannels();
    // The decoders deliver one or two channels: a frame is one or two floats.
    const int stride = channels;
    while (framesLeft > 0 && bufferedFrames < static_cast<uint64_t>(framesPerWindow))
    {
        double* frame = sampleBuffer.data() + bufferedFrames * static_cast<uint64_t>(channels);
        frame[0] = samples[0];
        if (channels == 2)
            frame[1] = samples[1];
        samples += stride;
        --framesLeft;
        ++bufferedFrames;
    }
    return framesPerWindow > 0 && bufferedFrames == static_cast<uint64_t>(framesPerWindow);
}

void EndpointDetection::measureWindows(int ms, int& framesPerWindow, const std::function<void()>& onFirstBlock,
                                       const WindowHandler& onWindow)
{
    if (decoder == nullptr)
        return;
    std::unique_ptr<RMSAnalyzer<double>> rms;
    bufferedFrames = 0;
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    while (decoder->Decode(&data, &bytes))
    {
        if (!decoder->FormatDetected() || bytes == 0)
            continue;
        if (rms == nullptr)
        {
            if (framesPerWindow == 0)
                framesPerWindow = static_cast<int>(static_cast<double>(decoder->SampleRate()) / 1000.0 * ms);
            sampleBuffer.assign(
                static_cast<size_t>(bufferChannels()) * static_cast<size_t>(std::max(framesPerWindow, 0)), 0.0);
            rms = std::make_unique<RMSAnalyzer<double>>(decoder->NumberOfChannels());
            if (onFirstBlock)
                onFirstBlock();
        }
        const auto* samples = reinterpret_cast<const float*>(data);
        unsigned long framesLeft = bytes / (sizeof(float) * static_cast<unsigned long>(bufferChannels()));
        while (framesLeft > 0)
        {
            if (!FillBuffer(samples, framesLeft, framesPerWindow))
                break;
            onWindow(rms->Process(sampleBuffer.data(), static_cast<unsigned long>(framesPerWindow)),
                     static_cast<unsigned long>(framesPerWindow));
            bufferedFrames = 0;
        }
    }
    // A partial last window is dropped.
    bufferedFrames = 0;
    keepFrameIndex();
}

void EndpointDetection::keepFrameIndex()
{
    ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
    if (windowIndex == nullptr || index->Size() > windowIndex->Size())
        windowIndex = index;
}

void EndpointDetection::rewind()
{
    if (decoder != nullptr && decoder->FormatDetected())
        decoder->Seek(0);
}

void EndpointDetection::FindSilenceEndpoints()
{
    int framesPerWindow = 0;
    std::unique_ptr<SilenceDetector> detector;
    size_t windows = 0;
    measureWindows(
        analyzeWindow, framesPerWindow,
        [&]
        {
            const auto minimumFrames =
                static_cast<unsigned long>(static_cast<double>(decoder->SampleRate()) * minimumSilenceSeconds);
            detector = std::make_unique<SilenceDetector>(silenceThreshold, minimumFrames);
        },
        [&](double rms, unsigned long frames)
        {
            if (windows++ < untrustedWindows)
                detector->Skip(frames);
            else
                // Ten times the logarithm of the amplitude: -40 is an RMS of 1e-4.
                detector->Process(10.0 * std::log10(rms + 1e-37), frames);
        });
    if (detector == nullptr)
        return;
    detector->Finished();
    rewind();

    const long end = detector->getEndpoint();
    if (end != -1)
    {
        const auto before =
            static_cast<int64_t>(static_cast<double>(decoder->SampleRate()) * cutBeforeSilenceEndSeconds);
        endpoints.push_back({ static_cast<int64_t>(end) - before, 0.0 });
    }
}

void EndpointDetection::CalculateFeature(int ms, int& framesPerWindow, std::vector<double>& features)
{
    measureWindows(ms, framesPerWindow, nullptr, [&](double rms, unsigned long) { features.push_back(rms); });
    if (features.size() > untrustedWindows)
        std::fill(features.begin(), features.begin() + untrustedWindows, features[untrustedWindows]);
}

void EndpointDetection::CalculateDistance(int framesPerWindow, std::vector<double>& features,
                                          std::vector<EndpointStatistics>& out)
{
    const auto n = static_cast<int64_t>(features.size());
    out.clear();
    if (n == 0)
        return;
    out.push_back({ 0, 0.0 });
    for (int64_t k = 1; k <= n - 2; ++k)
        out.push_back({ k * framesPerWindow,
                        std::fabs(features[static_cast<size_t>(k - 1)] - features[static_cast<size_t>(k + 1)]) });
    if (n > 1)
        out.push_back({ n * framesPerWindow, 0.0 });
}

void EndpointDetection::Normalize(std::vector<EndpointStatistics>& in, std::vector<EndpointStatistics>& out)
{
    out.clear();
    if (in.empty())
        return;
    double largest = in.front().Distance;
    for (const EndpointStatistics& entry : in)
        if (entry.Distance > largest)
            largest = entry.Distance;
    for (const EndpointStatistics& entry : in)
        out.push_back({ entry.FrameOffset, entry.Distance / largest });
}

int64_t EndpointDetection::AreaRangeStartIndex(int64_t frameOffset) const
{
    if (framesPerFineWindow <= 0)
        return 0;
    return std::max<int64_t>(frameOffset / framesPerFineWindow, 0);
}

int64_t EndpointDetection::AreaRangeEndIndex(int64_t frameOffset) const
{
    if (framesPerFineWindow <= 0)
        return 0;
    const auto last = static_cast<uint64_t>(frameOffset + coarseWindowsPerArea * framesPerCoarseWindow - 1);
    const auto end = static_cast<int64_t>(last / static_cast<uint64_t>(framesPerFineWindow));
    return std::min<int64_t>(end, static_cast<int64_t>(normalizedFineDistances.size()) - 1);
}

int64_t EndpointDetection::walkBackToMinimum(const std::vector<double>& features, int64_t changeIndex)
{
    int64_t j = changeIndex;
    int64_t i = changeIndex;
    while (i > 0)
    {
        if (features[static_cast<size_t>(i - 1)] >= features[static_cast<size_t>(j)])
            return i;
        j = i;
        if (i <= 2)
            return 0;
        i -= 2;
    }
    return 0;
}

void EndpointDetection::FindLoudnessChangeEndpoints()
{
    CalculateFeature(frameWindow, framesPerCoarseWindow, coarseFeatures);
    if (coarseFeatures.size() <= untrustedWindows)
        return;
    CalculateDistance(framesPerCoarseWindow, coarseFeatures, coarseDistances);
    Normalize(coarseDistances, normalizedCoarseDistances);
    if (normalizedCoarseDistances.empty())
        return;
    const EndpointStatistics area = *largestDistance(normalizedCoarseDistances);
    endpointAreas.push_back(area);

    rewind();
    CalculateFeature(analyzeWindow, framesPerFineWindow, fineFeatures);
    if (fineFeatures.size() <= untrustedWindows)
        return;
    CalculateDistance(framesPerFineWindow, fineFeatures, fineDistances);
    Normalize(fineDistances, normalizedFineDistances);

    const int64_t start = AreaRangeStartIndex(area.FrameOffset);
    const int64_t end = AreaRangeEndIndex(area.FrameOffset);
    if (start >= end)
        return;
    const std::vector<EndpointStatistics> candidates(normalizedFineDistances.begin() + start,
                                                     normalizedFineDistances.begin() + end);
    const EndpointStatistics change = *largestDistance(candidates);
    const int64_t changeIndex = change.FrameOffset / framesPerFineWindow;
    const int64_t cutIndex = walkBackToMinimum(fineFeatures, changeIndex);
    endpoints.push_back(normalizedFineDistances[static_cast<size_t>(cutIndex)]);
}

EndpointStatistics EndpointDetection::Endpoint() const
{
    if (endpoints.empty())
        OC_THROW("No endpoints found");
    return endpoints.front();
}

EndpointStatistics EndpointDetection::EndpointArea() const
{
    if (endpointAreas.empty())
        OC_THROW("No endpoint areas found");
    return endpointAreas.front();
}

int64_t EndpointDetection::EndpointByteOffset()
{
    const EndpointStatistics endpoint = Endpoint();
    Frame frame;
    if (!FrameIndex()->GetFrameByFrameOffset(endpoint.FrameOffset, frame))
        return 0;
    return frame.InputOffset();
}

int64_t EndpointDetection::GetPrimeOffset(int frames)
{
    // The index looks the priming frame up by the input offset of the frame that holds the cut.
    const int64_t cutByte = EndpointByteOffset();
    return FrameIndex()->GetPrimeOffset(frames, cutByte);
}

ReferenceCountedObjectPtr<IFrameIndex> EndpointDetection::FrameIndex()
{
    if (decoder == nullptr)
        return IFrameIndex::New();
    keepFrameIndex();
    return windowIndex;
}

int32_t EndpointDetection::NumberOfChannels()
{
    return decoder != nullptr ? decoder->NumberOfChannels() : 0;
}

long EndpointDetection::SampleRate()
{
    return decoder != nullptr ? decoder->SampleRate() : 0;
}

uint16_t EndpointDetection::BitsPerSample()
{
    return decoder != nullptr ? decoder->BitsPerSample() : 0;
}

uint16_t EndpointDetection::WavFormat()
{
    return decoder != nullptr ? decoder->WavFormat() : 0;
}

int64_t EndpointDetection::LengthInFrames()
{
    return decoder != nullptr ? decoder->LengthInFrames() : 0;
}

} // namespace oc
