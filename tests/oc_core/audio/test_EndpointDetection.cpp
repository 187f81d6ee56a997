#include "oc_core/audio/oc_EndpointDetection.h"
#include "oc_core/audio/oc_SilenceDetector.h"
#include "oc_core/io/oc_SubregionReader.h"

#include "oc_DecoderTestSupport.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace oc
{

namespace
{

constexpr long rate = 44100;
constexpr int64_t mp3FrameSamples = 1152;

int64_t seconds(double s)
{
    return static_cast<int64_t>(std::llround(s * rate));
}

// A lavfi source of the same expression in both channels; commas inside the expression are escaped from
// the filter-graph syntax.
std::string stereoSource(std::string expression, int seconds)
{
    for (size_t at = expression.find(','); at != std::string::npos; at = expression.find(',', at + 2))
        expression.replace(at, 1, "\\,");
    return "aevalsrc=" + expression + "|" + expression + ":d=" + std::to_string(seconds) + ":s=44100";
}

// Three songs of 30 s in all, tones of different pitch, with gaps of `firstGap` s at 10 s and `secondGap` s
// at 20 s.
std::string songsWithGaps(double firstGap, double secondGap)
{
    const std::string tone = "(0.5*sin(2*PI*440*t)*lt(t,10)+0.4*sin(2*PI*587*t)*gte(t,10)*lt(t,20)+"
                             "0.45*sin(2*PI*330*t)*gte(t,20))";
    const std::string gaps = "(1-between(t,10," + std::to_string(10 + firstGap) + "))*(1-between(t,20," +
                             std::to_string(20 + secondGap) + "))";
    return stereoSource(tone + "*" + gaps, 30);
}

// The decoder's delay: the first decoded frame of the first song, which starts at 0 s with a sine.
int64_t decoderDelay(const std::string& contentType, const std::filesystem::path& file)
{
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(contentType, test::openReader(file));
    EXPECT_TRUE(decoder->setup());
    const test::Decoded decoded = test::decodeAll(*decoder);
    const int channels = decoder->NumberOfChannels();
    for (size_t i = 0; i < decoded.samples.size(); ++i)
        if (std::fabs(decoded.samples[i]) > 0.01f)
            return static_cast<int64_t>(i) / channels;
    return -1;
}

// The frame index of the whole file, made by scanning it.
ReferenceCountedObjectPtr<IFrameIndex> scannedIndex(const std::string& contentType, const std::filesystem::path& file)
{
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(contentType, test::openReader(file));
    EXPECT_TRUE(decoder->setup());
    while (decoder->Scan())
    {
    }
    return decoder->FrameIndex();
}

bool startsWithFrameSync(const std::string& bytes, int64_t offset)
{
    return offset >= 0 && offset + 1 < static_cast<int64_t>(bytes.size()) &&
           static_cast<unsigned char>(bytes[static_cast<size_t>(offset)]) == 0xFF &&
           (static_cast<unsigned char>(bytes[static_cast<size_t>(offset) + 1]) & 0xE0) == 0xE0;
}

struct Search
{
    std::unique_ptr<EndpointDetection> detection = std::make_unique<EndpointDetection>(1000, 20);

    // The recorder's order of calls.
    Search(const std::string& contentType, const std::filesystem::path& file, int64_t start = 0, int64_t end = -1)
    {
        const File media(file.string());
        ReferenceCountedObjectPtr<SubregionReader> window =
            SubregionReader::Create(media, start, end < 0 ? media.getSize() : end);
        EXPECT_TRUE(window->Open());
        detection->Init(contentType, window);
        detection->FindSilenceEndpoints();
        if (detection->Endpoints().empty())
            detection->FindLoudnessChangeEndpoints();
    }
};

// The search as first built, kept to check the single decode against: the window is decoded once per pass
// (silence, coarse loudness, fine loudness). Each pass gets a decoder of its own: the AAC decoder, rewound to
// the start, resumes one frame late, which put the loudness windows of a rewound pass 1024 frames off the
// frame numbers of the window.
class ThreePassSearch
{
public:
    struct Cut
    {
        bool found = false;
        int64_t frameOffset = 0;
        int64_t byteOffset = 0;
    };

    static Cut find(const std::string& contentType, const std::filesystem::path& file, int64_t start, int64_t end)
    {
        ThreePassSearch search(contentType, File(file.string()), start, end);
        Cut cut;
        std::optional<int64_t> frame = search.silenceCut();
        if (!frame)
            frame = search.loudnessCut();
        if (!frame)
            return cut;
        Frame holding;
        if (search.index->GetFrameByFrameOffset(*frame, holding))
            cut.byteOffset = holding.InputOffset();
        cut.found = true;
        cut.frameOffset = *frame;
        return cut;
    }

private:
    ThreePassSearch(std::string contentType, File media, int64_t start, int64_t end)
        : contentType(std::move(contentType)), media(std::move(media)), start(start), end(end)
    {
    }

    void openDecoder()
    {
        ReferenceCountedObjectPtr<SubregionReader> window = SubregionReader::Create(media, start, end);
        EXPECT_TRUE(window->Open());
        decoder = Decoder::Create(contentType, window);
        EXPECT_TRUE(decoder->setup());
    }

    static double rmsOf(const std::vector<double>& window, int channels)
    {
        double sum1 = 0;
        double sum2 = 0;
        const size_t frames = window.size() / static_cast<size_t>(channels);
        for (size_t i = 0; i < frames; ++i)
        {
            sum1 += window[i * static_cast<size_t>(channels)] * window[i * static_cast<size_t>(channels)];
            if (channels == 2)
                sum2 += window[i * 2 + 1] * window[i * 2 + 1];
        }
        return std::sqrt((sum1 + sum2) / static_cast<double>(frames) / channels);
    }

    // One decode to the end: the RMS of every whole window of ms milliseconds.
    std::vector<double> pass(int ms, int& framesPerWindow)
    {
        openDecoder();
        std::vector<double> levels;
        std::vector<double> buffer;
        bool started = false;
        size_t buffered = 0;
        unsigned char* data = nullptr;
        unsigned long bytes = 0;
        while (decoder->Decode(&data, &bytes))
        {
            if (!decoder->FormatDetected() || bytes == 0)
                continue;
            const int channels = decoder->NumberOfChannels() >= 2 ? 2 : 1;
            if (!started)
            {
                started = true;
                rate = decoder->SampleRate();
                framesPerWindow = static_cast<int>(static_cast<double>(rate) / 1000.0 * ms);
                buffer.assign(static_cast<size_t>(channels * framesPerWindow), 0.0);
            }
            const auto* samples = reinterpret_cast<const float*>(data);
            for (size_t i = 0; i < bytes / sizeof(float); ++i)
            {
                buffer[buffered++] = samples[i];
                if (buffered == buffer.size())
                {
                    levels.push_back(rmsOf(buffer, channels));
                    buffered = 0;
                }
            }
        }
        ReferenceCountedObjectPtr<IFrameIndex> passIndex = decoder->FrameIndex();
        if (index == nullptr || passIndex->Size() > index->Size())
            index = passIndex;
        return levels;
    }

    std::vector<double> features(int ms, int& framesPerWindow)
    {
        std::vector<double> levels = pass(ms, framesPerWindow);
        if (levels.size() > 3)
            std::fill(levels.begin(), levels.begin() + 3, levels[3]);
        return levels;
    }

    std::optional<int64_t> silenceCut()
    {
        int framesPerWindow = 0;
        const std::vector<double> levels = pass(20, framesPerWindow);
        SilenceDetector detector(-40.0, static_cast<unsigned long>(static_cast<double>(rate) * 0.25));
        for (size_t i = 0; i < levels.size(); ++i)
        {
            if (i < 3)
                detector.Skip(static_cast<unsigned long>(framesPerWindow));
            else
                detector.Process(10.0 * std::log10(levels[i] + 1e-37), static_cast<unsigned long>(framesPerWindow));
        }
        detector.Finished();
        if (detector.getEndpoint() == -1)
            return std::nullopt;
        return static_cast<int64_t>(detector.getEndpoint()) - static_cast<int64_t>(static_cast<double>(rate) * 0.1);
    }

    static size_t firstLargest(const std::vector<EndpointStatistics>& entries, size_t from, size_t to)
    {
        size_t best = from;
        for (size_t i = from; i < to; ++i)
            if (EndpointStatistics::GreaterThenByDistance(entries[i], entries[best]))
                best = i;
        return best;
    }

    std::optional<int64_t> loudnessCut()
    {
        EndpointDetection arithmetic(1000, 20);
        int coarseFrames = 0;
        std::vector<double> coarse = features(1000, coarseFrames);
        if (coarse.size() <= 3)
            return std::nullopt;
        std::vector<EndpointStatistics> distances;
        std::vector<EndpointStatistics> coarseNormalized;
        arithmetic.CalculateDistance(coarseFrames, coarse, distances);
        arithmetic.Normalize(distances, coarseNormalized);
        const EndpointStatistics area = coarseNormalized[firstLargest(coarseNormalized, 0, coarseNormalized.size())];

        int fineFrames = 0;
        std::vector<double> fine = features(20, fineFrames);
        if (fine.size() <= 3)
            return std::nullopt;
        std::vector<EndpointStatistics> fineNormalized;
        arithmetic.CalculateDistance(fineFrames, fine, distances);
        arithmetic.Normalize(distances, fineNormalized);
        const int64_t first = std::max<int64_t>(area.FrameOffset / fineFrames, 0);
        const int64_t last = std::min<int64_t>((area.FrameOffset + 3 * coarseFrames - 1) / fineFrames,
                                               static_cast<int64_t>(fineNormalized.size()) - 1);
        if (first >= last)
            return std::nullopt;
        const size_t change = firstLargest(fineNormalized, static_cast<size_t>(first), static_cast<size_t>(last));
        // Back from the change to the loudness minimum before it, two fine windows a step.
        int64_t j = static_cast<int64_t>(fineNormalized[change].FrameOffset / fineFrames);
        int64_t i = j;
        int64_t cut = 0;
        while (i > 0)
        {
            if (fine[static_cast<size_t>(i - 1)] >= fine[static_cast<size_t>(j)])
            {
                cut = i;
                break;
            }
            j = i;
            if (i <= 2)
                break;
            i -= 2;
        }
        return fineNormalized[static_cast<size_t>(cut)].FrameOffset;
    }

    const std::string contentType;
    const File media;
    const int64_t start;
    const int64_t end;
    ReferenceCountedObjectPtr<Decoder> decoder;
    ReferenceCountedObjectPtr<IFrameIndex> index;
    long rate = 0;
};

class EndpointDetectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Decoder::InitDecoders();
        dir = std::make_unique<test::TempDir>();
        test::encode(path("short-then-long.mp3"), songsWithGaps(0.3, 0.8), test::plainMp3());
        test::encode(path("long-then-short.mp3"), songsWithGaps(0.8, 0.3), test::plainMp3());
        test::encode(path("short-then-long.aac"), songsWithGaps(0.3, 0.8), test::adtsAac());
        test::encode(path("step.mp3"), stereoSource("(0.08+0.52*gte(t,15))*sin(2*PI*440*t)", 30), test::plainMp3());
        test::encode(path("steady-3s.mp3"), "aevalsrc=0.5*sin(2*PI*440*t):d=3:s=44100", test::plainMp3());
        test::encode(path("step.aac"), stereoSource("(0.1+0.4*gte(t,12))*sin(2*PI*660*t)", 30), test::adtsAac());
        test::encode(path("fade.mp3"), stereoSource("(0.6-0.5*t/30)*sin(2*PI*220*t)", 30), test::plainMp3());
    }
    static void TearDownTestSuite() { dir.reset(); }

    static std::filesystem::path path(const std::string& name) { return *dir / name; }

    static std::unique_ptr<test::TempDir> dir;
};

std::unique_ptr<test::TempDir> EndpointDetectionTest::dir;

} // namespace

TEST_F(EndpointDetectionTest, CutLandsInTheShortestSilenceAndOnAFrameOfTheIndex)
{
    struct Case
    {
        const char* file;
        const char* contentType;
        // Where the 0.3 s gap lies in the source.
        double gapStart;
        double gapEnd;
        int64_t tolerance;
    };
    const Case cases[] = {
        { "short-then-long.mp3", "audio/mpeg", 10.0, 10.3, mp3FrameSamples },
        { "long-then-short.mp3", "audio/mpeg", 20.0, 20.3, mp3FrameSamples },
        { "short-then-long.aac", "audio/aacp", 10.0, 10.3, 1024 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::filesystem::path file = path(c.file);
        const int64_t delay = decoderDelay(c.contentType, file);
        ASSERT_GE(delay, 0);

        Search search(c.contentType, file);
        ASSERT_EQ(search.detection->Endpoints().size(), 1u);
        const EndpointStatistics cut = search.detection->Endpoint();
        // The rule: 0.1 s before the end of the silence.
        EXPECT_NEAR(static_cast<double>(cut.FrameOffset), static_cast<double>(delay + seconds(c.gapEnd) - seconds(0.1)),
                    static_cast<double>(c.tolerance));
        EXPECT_GT(cut.FrameOffset, delay + seconds(c.gapStart));
        EXPECT_LT(cut.FrameOffset, delay + seconds(c.gapEnd));

        // The byte offset is that of the compressed frame holding the cut, in an index of the whole file.
        const int64_t byte = search.detection->EndpointByteOffset();
        ReferenceCountedObjectPtr<IFrameIndex> index = scannedIndex(c.contentType, file);
        unsigned long entry = 0;
        ASSERT_TRUE(index->GetIndexByInputPosition(byte, entry)) << byte;
        EXPECT_LE((*index)[static_cast<int>(entry)].FrameOffset(), cut.FrameOffset);
        if (static_cast<int>(entry) + 1 < index->Size())
        {
            EXPECT_GT((*index)[static_cast<int>(entry) + 1].FrameOffset(), cut.FrameOffset);
        }
        EXPECT_TRUE(startsWithFrameSync(test::readFileBytes(file), byte));
    }
}

// The recorder's window starts somewhere in the media file: offsets count from the window's first byte.
TEST_F(EndpointDetectionTest, ByteOffsetCountsFromTheStartOfTheWindow)
{
    const std::filesystem::path file = path("short-then-long.mp3");
    ReferenceCountedObjectPtr<IFrameIndex> index = scannedIndex("audio/mpeg", file);
    ASSERT_GT(index->Size(), 200);
    const int64_t windowStart = (*index)[100].InputOffset();

    Search whole("audio/mpeg", file);
    Search window("audio/mpeg", file, windowStart);
    ASSERT_FALSE(window.detection->Endpoints().empty());
    const int64_t byte = window.detection->EndpointByteOffset();
    EXPECT_TRUE(startsWithFrameSync(test::readFileBytes(file), windowStart + byte));
    // The same cut, found 100 frames later into the window.
    EXPECT_NEAR(static_cast<double>(window.detection->Endpoint().FrameOffset + 100 * mp3FrameSamples),
                static_cast<double>(whole.detection->Endpoint().FrameOffset), static_cast<double>(mp3FrameSamples));
}

TEST_F(EndpointDetectionTest, StepInLoudnessIsFoundWithoutSilence)
{
    const std::filesystem::path file = path("step.mp3");
    const int64_t delay = decoderDelay("audio/mpeg", file);
    Search search("audio/mpeg", file);
    ASSERT_NO_THROW(search.detection->EndpointArea());
    // The loudest change lies in the three coarse windows from the area on.
    const EndpointStatistics area = search.detection->EndpointArea();
    EXPECT_LE(area.FrameOffset, delay + seconds(15));
    EXPECT_GT(area.FrameOffset + 3 * rate, delay + seconds(15));

    const EndpointStatistics cut = search.detection->Endpoint();
    EXPECT_EQ(search.detection->EndpointWindowFrames(), 882);
    EXPECT_EQ(cut.FrameOffset % 882, 0);
    EXPECT_GT(cut.FrameOffset, delay + seconds(14.5));
    EXPECT_LT(cut.FrameOffset, delay + seconds(15) + mp3FrameSamples);
    EXPECT_TRUE(startsWithFrameSync(test::readFileBytes(file), search.detection->EndpointByteOffset()));
}

// Decoding the window once must not move any cut: every fixture, whole and in windows that start and end
// inside compressed frames, gives the cut of the search that decoded once per pass, to the byte.
TEST_F(EndpointDetectionTest, SingleDecodeFindsTheCutsOfOneDecodePerPass)
{
    const struct
    {
        const char* file;
        const char* contentType;
    } files[] = {
        { "short-then-long.mp3", "audio/mpeg" }, { "long-then-short.mp3", "audio/mpeg" },
        { "short-then-long.aac", "audio/aacp" }, { "step.mp3", "audio/mpeg" },
        { "steady-3s.mp3", "audio/mpeg" },       { "step.aac", "audio/aacp" },
        { "fade.mp3", "audio/mpeg" },
    };
    bool sawSilenceCut = false;
    bool sawLoudnessCut = false;
    for (const auto& f : files)
    {
        const std::filesystem::path file = path(f.file);
        const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file));
        const std::pair<int64_t, int64_t> windows[] = { { 0, size }, { 12345, size - 777 }, { size / 3, size } };
        for (const auto& [start, end] : windows)
        {
            SCOPED_TRACE(std::string(f.file) + " from " + std::to_string(start) + " to " + std::to_string(end));
            const ThreePassSearch::Cut expected = ThreePassSearch::find(f.contentType, file, start, end);
            Search search(f.contentType, file, start, end);
            ASSERT_EQ(search.detection->Endpoints().empty(), !expected.found);
            if (!expected.found)
                continue;
            bool loudness = true;
            try
            {
                search.detection->EndpointArea();
            }
            catch (const OrvaException&)
            {
                loudness = false;
            }
            (loudness ? sawLoudnessCut : sawSilenceCut) = true;
            EXPECT_EQ(search.detection->Endpoint().FrameOffset, expected.frameOffset);
            EXPECT_EQ(search.detection->EndpointByteOffset(), expected.byteOffset);
        }
    }
    EXPECT_TRUE(sawSilenceCut);
    EXPECT_TRUE(sawLoudnessCut);
}

TEST_F(EndpointDetectionTest, NothingFoundThrowsNoEndpointsFound)
{
    // Three seconds of steady tone: no silence, and fewer than four coarse windows.
    Search steady("audio/mpeg", path("steady-3s.mp3"));
    // An unknown content type gives no decoder.
    Search unknown("application/ogg", path("step.mp3"));
    for (Search* search : { &steady, &unknown })
    {
        EXPECT_TRUE(search->detection->Endpoints().empty());
        for (auto call :
             { +[](EndpointDetection& d) { d.EndpointByteOffset(); }, +[](EndpointDetection& d) { d.Endpoint(); },
               +[](EndpointDetection& d) { d.GetPrimeOffset(2); } })
        {
            try
            {
                call(*search->detection);
                ADD_FAILURE() << "no exception";
            }
            catch (const OrvaException& e)
            {
                EXPECT_NE(std::string(e.what()).find("No endpoints found"), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(unknown.detection->EndpointArea(), OrvaException);
}

TEST_F(EndpointDetectionTest, PrimeOffsetIsFramesBeforeTheCut)
{
    Search search("audio/mpeg", path("short-then-long.mp3"));
    const int64_t cutByte = search.detection->EndpointByteOffset();
    ReferenceCountedObjectPtr<IFrameIndex> index = search.detection->FrameIndex();
    unsigned long entry = 0;
    ASSERT_TRUE(index->GetIndexByInputPosition(cutByte, entry));
    EXPECT_EQ(search.detection->GetPrimeOffset(2), (*index)[static_cast<int>(entry) - 2].InputOffset());
}

// Levels are in the silence search's scale; every window is 1000 frames here.
TEST(SilenceDetector, ChoosesTheShortestLongEnoughRun)
{
    struct Case
    {
        const char* name;
        // 's' silent window, 'n' sound, '_' skipped.
        const char* windows;
        long expectedEnd;
    };
    const Case cases[] = {
        { "shortest wins", "nnssssnnsssnn", 11000 },
        { "equal length: the earlier", "nsssnnsssn", 4000 },
        { "too short is ignored", "nssnnsssnn", 8000 },
        { "open at the end counts", "nnnnnsss", 8000 },
        { "nothing", "nnssnn", -1 },
        { "skipped windows count in the position", "___sss", 6000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SilenceDetector detector(-40.0, 3000);
        for (const char* w = c.windows; *w != 0; ++w)
        {
            if (*w == '_')
                detector.Skip(1000);
            else
                detector.Process(*w == 's' ? -60.0 : -10.0, 1000);
        }
        detector.Finished();
        EXPECT_EQ(detector.getEndpoint(), c.expectedEnd);
    }
}

TEST(SilenceDetector, LevelAtTheThresholdIsSound)
{
    SilenceDetector detector(-40.0, 1);
    detector.Process(-40.0, 100);
    detector.Process(std::nan(""), 100);
    detector.Finished();
    EXPECT_TRUE(detector.getSilentRegions().empty());

    detector.Process(-40.0001, 100);
    detector.Finished();
    ASSERT_EQ(detector.getSilentRegions().size(), 1u);
    EXPECT_EQ(detector.getSilentRegions()[0].getStartInFrames(), 200u);
    EXPECT_EQ(detector.getSilentRegions()[0].getEndInFrames(), 300u);
}

TEST(EndpointDetection, DistancesAndTheirNormalisation)
{
    EndpointDetection detection(1000, 20);
    std::vector<double> features { 1.0, 1.0, 3.0, 2.0, 2.0 };
    std::vector<EndpointStatistics> distances;
    detection.CalculateDistance(10, features, distances);
    ASSERT_EQ(distances.size(), 5u);
    const EndpointStatistics expected[] = { { 0, 0.0 }, { 10, 2.0 }, { 20, 1.0 }, { 30, 1.0 }, { 50, 0.0 } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(distances[i].FrameOffset, expected[i].FrameOffset);
        EXPECT_EQ(distances[i].Distance, expected[i].Distance);
    }

    std::vector<EndpointStatistics> normalized;
    detection.Normalize(distances, normalized);
    EXPECT_EQ(normalized[1].Distance, 1.0);
    EXPECT_EQ(normalized[2].Distance, 0.5);

    // Constant loudness: every normalised distance is NaN, and ordering by distance ties.
    std::vector<double> flat(6, 0.25);
    detection.CalculateDistance(10, flat, distances);
    detection.Normalize(distances, normalized);
    for (const EndpointStatistics& entry : normalized)
        EXPECT_TRUE(std::isnan(entry.Distance));
    EXPECT_FALSE(EndpointStatistics::GreaterThenByDistance(normalized[1], normalized[2]));
}

} // namespace oc
