/*
 * Searches decoded audio for a cut between two songs. A single decoding pass fills two lists of
 * RMS levels, one for short and one for long windows, and both searches work on these lists
 * without decoding again. The silence search feeds the short levels to a detector; the loudness
 * search picks an area from the long levels and refines it with the short ones. Cuts collect in
 * one list whose first entry is the result, and the frame index turns it into a byte offset. Init
 * has to come first, then a search, then the queries.
 */
#include "oc_core/audio/oc_EndpointDetection.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_RMSAnalyzer.h"
#include "oc_core/audio/oc_SilenceDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

// The first entry of [first, last) with the largest distance; with NaN distances (constant loudness) the
// first entry.
std::vector<EndpointStatistics>::const_iterator largestDistance(std::vector<EndpointStatistics>::const_iterator first,
                                                                std::vector<EndpointStatistics>::const_iterator last)
{
    // max_element wants a less-than, so the arguments of the greater-than are swapped. Callers
    // dereference the result, so the range must not be empty.
    return std::max_element(first, last,
                            [](const EndpointStatistics& a, const EndpointStatistics& b)
                            { return EndpointStatistics::GreaterThenByDistance(b, a); });
}

int32_t endpointFramesPerWindow(long sampleRate, int ms)
{
    // The fraction is cut off: 22050 Hz and 25 ms give 551 frames, not 551.25.
    return static_cast<int32_t>(static_cast<double>(sampleRate) / 1000.0 * ms);
}

// The RMS of every whole window of two lengths, in order, over decoded blocks of any size; a partial last
// window is dropped. Each sample is squared once for both lengths; every sum adds the same squares in the
// same order as a meter of one length would, so the levels are bit for bit those of RMSAnalyzer.
class EndpointWindowMeter
{
public:
    struct Length
    {
        int32_t framesPerWindow;
        // Only a reference: the vector must outlive the meter.
        std::vector<double>& levels;
    };

    // Any channel count other than two is metered as mono.
    EndpointWindowMeter(Length first, Length second, int channels)
        : stereo(channels == 2), windows { Window(first), Window(second) }
    {
    }

    void add(const float* samples, unsigned long frames)
    {
        const unsigned long stride = stereo ? 2 : 1;
        while (frames > 0)
        {
            // Stops at the nearest window border of either length, so one loop can serve both
            // sums. With windows of 441 and 4410 frames, a block of 1152 is taken as 441, 441 and
            // 270; the next block first supplies the missing 171. No room is ever 0 here, because
            // advance empties a full window, so each round makes progress.
            const unsigned long taken = std::min({ frames, windows[0].room(), windows[1].room() });
            if (stereo)
                accumulateStereo(samples, taken);
            else
                accumulateMono(samples, taken);
            samples += taken * stride;
            frames -= taken;
            for (Window& window : windows)
                window.advance(taken, stereo ? 2 : 1);
        }
    }

private:
    struct Window
    {
        // A negative length becomes 0, which turns this window off.
        explicit Window(Length length)
            : framesPerWindow(static_cast<unsigned long>(std::max(length.framesPerWindow, 0))), levels(length.levels)
        {
        }

        // Frames until this window is whole; without windows of this length, no limit.
        unsigned long room() const
        {
            return framesPerWindow == 0 ? std::numeric_limits<unsigned long>::max() : framesPerWindow - buffered;
        }

        void advance(unsigned long frames, int channels)
        {
            if (framesPerWindow == 0)
                return;
            buffered += frames;
            // The count can reach the window length but not pass it, since add takes no more than
            // room() frames.
            if (buffered < framesPerWindow)
                return;
            // The mean runs over frames and channels alike: a stereo window with a constant 0.5 on
            // one side and silence on the other gives sqrt(0.25 / 2), about 0.354.
            levels.push_back(std::sqrt((sumChannel1 + sumChannel2) / static_cast<double>(framesPerWindow) / channels));
            sumChannel1 = sumChannel2 = 0;
            buffered = 0;
        }

        unsigned long framesPerWindow;
        std::vector<double>& levels;
        unsigned long buffered = 0;
        double sumChannel1 = 0;
        double sumChannel2 = 0;
    };

    void accumulateStereo(const float* samples, unsigned long frames)
    {
        double a1 = windows[0].sumChannel1, a2 = windows[0].sumChannel2;
        double b1 = windows[1].sumChannel1, b2 = windows[1].sumChannel2;
        for (unsigned long i = 0; i < frames; ++i)
        {
            const double first = samples[2 * i];
            const double second = samples[2 * i + 1];
            // The samples were widened to double first, so the square of a float is exact.
            const double firstSquare = first * first;
            const double secondSquare = second * second;
            a1 += firstSquare;
            a2 += secondSquare;
            b1 += firstSquare;
            b2 += secondSquare;
        }
        windows[0].sumChannel1 = a1, windows[0].sumChannel2 = a2;
        windows[1].sumChannel1 = b1, windows[1].sumChannel2 = b2;
    }

    void accumulateMono(const float* samples, unsigned long frames)
    {
        double a = windows[0].sumChannel1;
        double b = windows[1].sumChannel1;
        for (unsigned long i = 0; i < frames; ++i)
        {
            const double sample = samples[i];
            const double square = sample * sample;
            a += square;
            b += square;
        }
        windows[0].sumChannel1 = a;
        windows[1].sumChannel1 = b;
    }

    bool stereo;
    std::array<Window, 2> windows;
};

} // namespace

// The first length serves the coarse pass, the second the silence search and the fine pass. Both
// stay in milliseconds until the decoder has reported a sample rate.
EndpointDetection::EndpointDetection(int frameWindowMs, int analyzeWindowMs)
    : frameWindow(frameWindowMs), analyzeWindow(analyzeWindowMs)
{
}

// Defined here because the header only declares Decoder, while this file has the complete type for
// releasing the pointer.
EndpointDetection::~EndpointDetection() = default;

void EndpointDetection::Init(const std::string& contentType, ReferenceCountedObjectPtr<IFileReader> reader)
{
    decoder = Decoder::Create(contentType, reader);
    // A decoder that fails its setup is dropped, so the rest of the class has just one failure
    // state to test: no decoder. The searches then find nothing.
    if (decoder != nullptr && !decoder->setup())
        decoder = nullptr;
}

int EndpointDetection::bufferChannels()
{
    // Needs a decoder. Counts above two are treated as two interleaved channels, and a count of 0
    // as one.
    return decoder->NumberOfChannels() >= 2 ? 2 : 1;
}

void EndpointDetection::measureWindows()
{
    if (measured || decoder == nullptr)
        return;
    // Set before decoding, so the second search reuses the levels instead of reading on from a
    // decoder already at its end.
    measured = true;
    std::unique_ptr<EndpointWindowMeter> meter;
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    while (decoder->Decode(&data, &bytes))
    {
        if (!decoder->FormatDetected() || bytes == 0)
            continue;
        // The window lengths in frames depend on the sample rate, so the meter waits for the first
        // block with samples. If none arrives, measuredSampleRate stays 0 and both searches return
        // early.
        if (meter == nullptr)
        {
            measuredSampleRate = decoder->SampleRate();
            framesPerAnalyzeWindow = endpointFramesPerWindow(measuredSampleRate, analyzeWindow);
            meter = std::make_unique<EndpointWindowMeter>(
                EndpointWindowMeter::Length { framesPerAnalyzeWindow, analyzeLevels },
                EndpointWindowMeter::Length { endpointFramesPerWindow(measuredSampleRate, frameWindow), frameLevels },
                bufferChannels());
        }
        const auto* samples = reinterpret_cast<const float*>(data);
        // A stereo frame takes 8 bytes, so 9216 bytes are 1152 frames.
        const unsigned long frames = bytes / (sizeof(float) * static_cast<unsigned long>(bufferChannels()));
        meter->add(samples, frames);
    }
    keepFrameIndex();
}

void EndpointDetection::keepFrameIndex()
{
    // The MP3 decoder's index only reaches as far as it has decoded since a rewind to the start, so the
    // index of the whole pass over the window is kept.
    ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
    if (windowIndex == nullptr || index->Size() > windowIndex->Size())
        windowIndex = index;
}

void EndpointDetection::FindSilenceEndpoints()
{
    measureWindows();
    if (measuredSampleRate == 0)
        return;
    // At 44100 Hz this is 11025 frames.
    const auto minimumFrames =
        static_cast<unsigned long>(static_cast<double>(measuredSampleRate) * minimumSilenceSeconds);
    SilenceDetector detector(silenceThreshold, minimumFrames);
    const auto frames = static_cast<unsigned long>(framesPerAnalyzeWindow);
    // The tiny addend below keeps the logarithm finite: a window of pure zeros reads -370 instead
    // of minus infinity.
    for (size_t window = 0; window < analyzeLevels.size(); ++window)
    {
        if (window < untrustedWindows)
            detector.Skip(frames);
        else
            // Ten times the logarithm of the amplitude: -40 is an RMS of 1e-4.
            detector.Process(10.0 * std::log10(analyzeLevels[window] + 1e-37), frames);
    }
    detector.Finished();

    const long end = detector.getEndpoint();
    // -1 means that no silence was found; the list then stays as it was.
    if (end != -1)
    {
        // At 44100 Hz the cut moves 4410 frames back: a silence ending at 100000 is cut at 95590.
        // No loudness change is measured here, hence the distance 0.
        const auto before = static_cast<int64_t>(static_cast<double>(measuredSampleRate) * cutBeforeSilenceEndSeconds);
        endpoints.push_back({ static_cast<int64_t>(end) - before, 0.0 });
    }
}

std::vector<double> EndpointDetection::trustedFeatures(const std::vector<double>& levels)
{
    std::vector<double> features = levels;
    // With the first three levels equal to the fourth, the distances at windows 1 and 2 become 0,
    // so warm-up cannot pass for a change there. Three levels or fewer have no trusted one to copy
    // and come back unchanged; the loudness search gives up on them.
    if (features.size() > untrustedWindows)
        std::fill(features.begin(), features.begin() + untrustedWindows, features[untrustedWindows]);
    return features;
}

void EndpointDetection::CalculateDistance(int framesPerWindow, std::vector<double>& features,
                                          std::vector<EndpointStatistics>& out)
{
    // Signed, so that n - 2 is -1 for a single window and the loop below does not run.
    const auto n = static_cast<int64_t>(features.size());
    out.clear();
    if (n == 0)
        return;
    out.reserve(static_cast<size_t>(n));
    out.push_back({ 0, 0.0 });
    // Each inner window gets the difference between its two neighbours, not its own level: levels
    // 0.3, 0.3, 0.1, 0.2 give 0.2 at window 1 and 0.1 at window 2.
    for (int64_t k = 1; k <= n - 2; ++k)
        out.push_back({ k * framesPerWindow,
                        std::fabs(features[static_cast<size_t>(k - 1)] - features[static_cast<size_t>(k + 1)]) });
    if (n > 1)
        out.push_back({ n * framesPerWindow, 0.0 });
}

void EndpointDetection::Normalize(std::vector<EndpointStatistics>& in, std::vector<EndpointStatistics>& out)
{
    // The two vectors must be different objects, or this would empty the input.
    out.clear();
    if (in.empty())
        return;
    out.reserve(in.size());
    double largest = in.front().Distance;
    for (const EndpointStatistics& entry : in)
        if (entry.Distance > largest)
            largest = entry.Distance;
    // If all distances are 0, each quotient is 0 / 0, a NaN; largestDistance copes with that.
    for (const EndpointStatistics& entry : in)
        out.push_back({ entry.FrameOffset, entry.Distance / largest });
}

int64_t EndpointDetection::AreaRangeStartIndex(int64_t frameOffset) const
{
    // The fine window length is 0 until the loudness search has set it.
    if (framesPerFineWindow <= 0)
        return 0;
    // With fine windows of 441 frames, an area at frame 8820 starts at index 20.
    return std::max<int64_t>(frameOffset / framesPerFineWindow, 0);
}

int64_t EndpointDetection::AreaRangeEndIndex(int64_t frameOffset) const
{
    if (framesPerFineWindow <= 0)
        return 0;
    const auto last = static_cast<uint64_t>(frameOffset + coarseWindowsPerArea * framesPerCoarseWindow - 1);
    const auto end = static_cast<int64_t>(last / static_cast<uint64_t>(framesPerFineWindow));
    // The cap keeps the range inside the list. For an empty list it yields -1, which the caller
    // sees as an empty range.
    return std::min<int64_t>(end, static_cast<int64_t>(normalizedFineDistances.size()) - 1);
}

// Goes back two windows at a time and stops once window i - 1 is at least as loud as window j, the
// one the last step left. Levels 0.5, 0.5, 0.5, 0.1, 0.2, 0.4 with the change at 5: 0.2 is below
// 0.4, so i becomes 3; 0.5 is not below 0.4, so 3 is returned. The result lies between 0 and
// changeIndex and is therefore a valid index.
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
    measureWindows();
    if (measuredSampleRate == 0)
        return;
    framesPerCoarseWindow = endpointFramesPerWindow(measuredSampleRate, frameWindow);
    coarseFeatures = trustedFeatures(frameLevels);
    if (coarseFeatures.size() <= untrustedWindows)
        return;
    CalculateDistance(framesPerCoarseWindow, coarseFeatures, coarseDistances);
    Normalize(coarseDistances, normalizedCoarseDistances);
    if (normalizedCoarseDistances.empty())
        return;
    const EndpointStatistics area =
        *largestDistance(normalizedCoarseDistances.begin(), normalizedCoarseDistances.end());
    // Kept even if the fine pass gives up below, so EndpointArea can succeed where Endpoint
    // throws.
    endpointAreas.push_back(area);

    framesPerFineWindow = framesPerAnalyzeWindow;
    fineFeatures = trustedFeatures(analyzeLevels);
    if (fineFeatures.size() <= untrustedWindows)
        return;
    CalculateDistance(framesPerFineWindow, fineFeatures, fineDistances);
    Normalize(fineDistances, normalizedFineDistances);

    // The fine search is confined to the coarse area, so a stronger short-term change elsewhere in
    // the recording cannot win.
    const int64_t start = AreaRangeStartIndex(area.FrameOffset);
    const int64_t end = AreaRangeEndIndex(area.FrameOffset);
    if (start >= end)
        return;
    const EndpointStatistics change =
        *largestDistance(normalizedFineDistances.begin() + start, normalizedFineDistances.begin() + end);
    // Offsets are multiples of the window length, so the division gives back the entry's index.
    const int64_t changeIndex = change.FrameOffset / framesPerFineWindow;
    const int64_t cutIndex = walkBackToMinimum(fineFeatures, changeIndex);
    // The stored distance is that of the cut window, not that of the change it was reached from.
    endpoints.push_back(normalizedFineDistances[static_cast<size_t>(cutIndex)]);
}

EndpointStatistics EndpointDetection::Endpoint() const
{
    if (endpoints.empty())
        OC_THROW("No endpoints found");
    // If both searches added a cut, the one found first counts.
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
    // A cut that the index does not cover yields 0, the first byte of the window.
    if (!FrameIndex()->GetFrameByFrameOffset(endpoint.FrameOffset, frame))
        return 0;
    return frame.InputOffset();
}

// Throws like Endpoint when there is no cut. If the index does not cover the cut, the lookup runs
// with byte 0.
int64_t EndpointDetection::GetPrimeOffset(int frames)
{
    // The index looks the priming frame up by the input offset of the frame that holds the cut.
    const int64_t cutByte = EndpointByteOffset();
    return FrameIndex()->GetPrimeOffset(frames, cutByte);
}

ReferenceCountedObjectPtr<IFrameIndex> EndpointDetection::FrameIndex()
{
    // Callers get an index of their own here instead of a null pointer.
    if (decoder == nullptr)
        return IFrameIndex::New();
    keepFrameIndex();
    return windowIndex;
}

// This and the getters below ask the decoder directly and give 0 without one.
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
