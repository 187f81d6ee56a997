/*
 * Checks FFmpegResampler by feeding it synthetic sine blocks and comparing what comes out with a
 * reference. The resampler pulls its blocks from a BlockSource, and readAll or a direct Read
 * collects the converted frames per channel. The reference is either libswresample run once over
 * the same sines, which the static sample function can recompute for any frame, or a second
 * resampler set up another way; other tests check frame counts, positions or the error message.
 * The output rate is set with UpdateSampleRate before the first Read, and Prepare, where a test
 * uses it, comes before that.
 */
#include "oc_core/audio/oc_FFmpegResampler.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_core/audio/oc_IGaplessDecoder.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include "oc_CallbackCounting.h"

// FFmpeg's headers carry no C++ guards of their own; without C linkage here the declared functions
// would get mangled names and the link would fail.
extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace oc
{

namespace
{

constexpr double pi = 3.14159265358979323846;

// Hands out prepared blocks of a sine per channel, each with its own rate and byte range.
class BlockSource : public IGaplessDecoder
{
public:
    struct Spec
    {
        int channels;
        int frames;
        long rate;
    };

    // Copied into a deque because Read consumes the specs from the front; a source therefore
    // serves one pass and a second resampler needs a source of its own.
    explicit BlockSource(std::vector<Spec> blocks) : specs(blocks.begin(), blocks.end()) {}

    void Read(OrvaAudioBlock& block) override
    {
        block.Reset();
        if (specs.empty())
        {
            // Past the last spec a block has no frames and an empty byte range at the end of the
            // input, with tag 0 instead of 7. It can be read any number of times without moving
            // the position.
            block.Update(frame, 0, inputEnd, inputEnd, lastRate, 32, 0);
            return;
        }
        const Spec spec = specs.front();
        specs.pop_front();
        // A block that already fits keeps its storage. The tests that count heap calls depend on
        // this, as this Read runs within their counted reads.
        if (block.NumberOfChannels() != spec.channels || block.Capacity() < spec.frames)
            block.Resize(spec.channels, spec.frames);
        // The phase comes from the running frame number, so blocks of one rate join into an
        // unbroken sine. A change of rate makes it jump: frame 11520 lies at 0.261 s for 44100 Hz
        // but at 0.24 s for 48000 Hz.
        for (int c = 0; c < spec.channels; ++c)
            for (int i = 0; i < spec.frames; ++i)
                block.Channel(c)[i] = sample(c, spec.rate, frame + i);
        // The byte ranges adjoin: the first block covers 0 to 417, the second 417 to 834. The
        // start frame must be passed before the counter moves on below.
        block.Update(frame, spec.frames, inputEnd, inputEnd + 417, spec.rate, 32, 7);
        frame += spec.frames;
        inputEnd += 417;
        lastRate = spec.rate;
        detectedChannels = spec.channels;
    }
    int64_t Seek(int64_t f) override { return f; }
    int64_t CurrentFrame() override { return frame; }
    int64_t CurrentInputStart() override { return inputEnd; }
    int64_t CurrentInputEnd() override { return inputEnd; }
    int32_t NumberOfChannels() override { return detectedChannels; }
    long SampleRate() override { return lastRate; }
    uint16_t BitsPerSample() override { return 32; }

    // Static and free of state, so that convertInOnePiece can rebuild the very samples a source
    // hands out. The channels differ in pitch, which makes swapped or mixed channels show up as a
    // large difference; the peak is 0.5.
    static float sample(int channel, long rate, int64_t frame)
    {
        const double frequency = channel == 0 ? 440.0 : 660.0;
        return static_cast<float>(0.5 * std::sin(2.0 * pi * frequency * static_cast<double>(frame) / rate));
    }

    std::deque<Spec> specs;
    int64_t frame = 0;
    int64_t inputEnd = 0;
    // Until the first Read the source reports 44100 Hz and two channels, whatever its specs say.
    // For a mono or 48 kHz case the real values come only with a block, or beforehand through
    // Prepare.
    long lastRate = 44100;
    int detectedChannels = 2;
};

struct Output
{
    std::vector<OrvaAudioBlock*> blocks;
    std::vector<float> left;
    std::vector<float> right;
};

// Counts reads, not frames: a read that yields nothing adds nothing but still uses up one of the
// count. Channel 1 is taken without a check, so the resampler must deliver two channels.
void readAll(IResampler& resampler, size_t count, Output& out)
{
    // Deliberately smaller than a converted block of 1152 frames, so the resampler has to enlarge
    // it; the one block is then reused for the remaining reads.
    OrvaAudioBlock block(2, 64);
    for (size_t n = 0; n < count; ++n)
    {
        resampler.Read(block);
        out.left.insert(out.left.end(), block.Channel(0), block.Channel(0) + block.Fill());
        out.right.insert(out.right.end(), block.Channel(1), block.Channel(1) + block.Fill());
    }
}

// The same input converted by libswresample in one call; flushed, what the filter holds back comes out too.
std::vector<float> convertInOnePiece(int frames, long inputRate, int outputRate, int channel, bool flush = false)
{
    std::vector<float> left(static_cast<size_t>(frames));
    std::vector<float> right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        left[static_cast<size_t>(i)] = BlockSource::sample(0, inputRate, i);
        right[static_cast<size_t>(i)] = BlockSource::sample(1, inputRate, i);
    }
    // The context starts without a configuration; the layouts, rates and sample formats below must
    // all be set before swr_init, which builds the filter from them.
    SwrContext* context = swr_alloc();
    AVChannelLayout stereo {};
    av_channel_layout_from_mask(&stereo, AV_CH_LAYOUT_STEREO);
    av_opt_set_chlayout(context, "in_chlayout", &stereo, 0);
    av_opt_set_int(context, "in_sample_rate", inputRate, 0);
    // FLTP is planar float: one pointer per channel, which is why the samples are kept in separate
    // left and right vectors and passed as two planes.
    av_opt_set_sample_fmt(context, "in_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    av_opt_set_chlayout(context, "out_chlayout", &stereo, 0);
    av_opt_set_int(context, "out_sample_rate", outputRate, 0);
    av_opt_set_sample_fmt(context, "out_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    swr_init(context);
    // Output that doesn't fit would stay buffered inside the context and be missing from the
    // result. Twice the input plus a margin covers ratios up to 2; the callers convert 44100 to
    // 48000, so 46080 frames need about 50155 of 93184.
    const int capacity = frames * 2 + 1024;
    std::vector<float> outLeft(static_cast<size_t>(capacity));
    std::vector<float> outRight(static_cast<size_t>(capacity));
    uint8_t* outPlanes[2] = { reinterpret_cast<uint8_t*>(outLeft.data()), reinterpret_cast<uint8_t*>(outRight.data()) };
    const uint8_t* inPlanes[2] = { reinterpret_cast<const uint8_t*>(left.data()),
                                   reinterpret_cast<const uint8_t*>(right.data()) };
    int converted = swr_convert(context, outPlanes, capacity, inPlanes, frames);
    if (flush && converted >= 0)
    {
        // The drained frames go directly behind those already converted, so the result stays one
        // gapless run. Null input with a count of 0 is how swr_convert is told to drain, and a
        // failed drain leaves the count as it was.
        uint8_t* rest[2] = { reinterpret_cast<uint8_t*>(outLeft.data() + converted),
                             reinterpret_cast<uint8_t*>(outRight.data() + converted) };
        converted += std::max(swr_convert(context, rest, capacity - converted, nullptr, 0), 0);
    }
    swr_free(&context);
    std::vector<float>& chosen = channel == 0 ? outLeft : outRight;
    chosen.resize(static_cast<size_t>(converted));
    return chosen;
}

// Both vectors must hold at least count samples, as nothing is checked here; callers assert equal
// or sufficient sizes first. A count of 0 gives 0.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t count)
{
    double worst = 0.0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    return worst;
}

} // namespace

TEST(FFmpegResampler, BlockByBlockEqualsOnePieceConversion)
{
    OrvaAudioBlockPool pool;
    BlockSource source(std::vector<BlockSource::Spec>(40, { 2, 1152, 44100 }));
    auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
    resampler->UpdateSampleRate(48000.0f);
    Output out;
    readAll(*resampler, 40, out);

    const std::vector<float> left = convertInOnePiece(40 * 1152, 44100, 48000, 0);
    const std::vector<float> right = convertInOnePiece(40 * 1152, 44100, 48000, 1);
    // Must come first and stop the test on failure, since the comparisons below index both vectors
    // up to the reference's length.
    ASSERT_EQ(out.left.size(), left.size());
    EXPECT_LT(maxDifference(out.left, left, left.size()), 1e-5);
    EXPECT_LT(maxDifference(out.right, right, right.size()), 1e-5);
    // Only the filter delay is held back, never a block's worth.
    EXPECT_GT(out.left.size(), static_cast<size_t>(int64_t(40) * 1152 * 48000 / 44100 - 200));
}

TEST(FFmpegResampler, BlocksKeepTheSourcePositionsAndRate)
{
    OrvaAudioBlockPool pool;
    BlockSource source({ { 2, 1152, 44100 }, { 2, 1152, 44100 } });
    auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
    resampler->UpdateSampleRate(48000.0f);
    OrvaAudioBlock block(2, 1184);
    resampler->Read(block);
    resampler->Read(block);
    // Positions stay in source terms although the samples are now at 48 kHz: the second block
    // starts at source frame 1152, not at about 1254, and the rate reported is still 44100.
    EXPECT_EQ(block.StartFrame(), 1152);
    EXPECT_EQ(block.InputStart(), 417);
    EXPECT_EQ(block.InputEnd(), 834);
    EXPECT_EQ(block.SampleRate(), 44100);
    EXPECT_EQ(block.Tag(), 7);
    EXPECT_EQ(block.NumberOfChannels(), 2);

    // An empty source block still carries the byte range, for the stream's end detection.
    resampler->Read(block);
    EXPECT_EQ(block.Fill(), 0);
    EXPECT_EQ(block.InputEnd(), 834);
}

TEST(FFmpegResampler, MonoSourceGivesTwoEqualChannels)
{
    OrvaAudioBlockPool pool;
    BlockSource source(std::vector<BlockSource::Spec>(8, { 1, 1152, 44100 }));
    auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
    resampler->UpdateSampleRate(48000.0f);
    Output out;
    readAll(*resampler, 8, out);
    // 8 blocks hold 9216 frames, about 10031 at 48 kHz; the bound leaves room for the filter delay
    // and proves that the equality below doesn't compare empty vectors.
    ASSERT_GT(out.left.size(), 8000u);
    EXPECT_EQ(out.left, out.right);
    // Rules out two equal but silent or badly weakened channels. The sine peaks at 0.5: scaled by
    // 0.707 it would still pass with 0.354, halved to 0.25 it would not.
    EXPECT_GT(*std::max_element(out.left.begin(), out.left.end()), 0.3f);
}

// Prepared off the audio thread for its input and then given the device's rate, a resampler converts its
// first blocks without a heap call and delivers what one set up by its first block delivers: the same number
// of frames, the same samples but for the filter's start within the first few frames (a new context starts
// its filter on the first block alone; the prepared one has silence before it).
TEST(FFmpegResampler, APreparedResamplerConvertsWithoutAllocatingAsOneSetUpByItsFirstBlock)
{
    struct Case
    {
        const char* what;
        int channels;
        long inputRate;
        float outputRate;
    };
    const Case cases[] = {
        { "44.1 kHz to 48 kHz", 2, 44100, 48000.0f },
        { "48 kHz to 44.1 kHz", 2, 48000, 44100.0f },
        { "mono 22.05 kHz to 48 kHz", 1, 22050, 48000.0f },
        { "the same rate", 2, 44100, 44100.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvaAudioBlockPool pool;
        const std::vector<BlockSource::Spec> specs(20, { c.channels, 1152, c.inputRate });
        BlockSource plainSource(specs);
        auto plain = FFmpegResampler::New(&plainSource, pool, 2, 44100);
        plain->UpdateSampleRate(c.outputRate);
        Output expected;
        readAll(*plain, specs.size(), expected);

        BlockSource preparedSource(specs);
        auto prepared = FFmpegResampler::New(&preparedSource, pool, 2, 44100);
        prepared->Prepare(c.channels, c.inputRate);
        prepared->UpdateSampleRate(c.outputRate);
        // Sized only after Prepare and UpdateSampleRate, as the capacity has to match the rates in
        // use; a block that is too small would have to grow inside the counted read.
        OrvaAudioBlock block(2, prepared->OutputCapacity());
        Output out;
        test::CallCounts counts;
        for (size_t n = 0; n < specs.size(); ++n)
        {
            {
                // The scope covers the read alone. Appending to the vectors afterwards allocates
                // and must stay outside it.
                test::CountingScope counting(counts);
                prepared->Read(block);
            }
            out.left.insert(out.left.end(), block.Channel(0), block.Channel(0) + block.Fill());
            out.right.insert(out.right.end(), block.Channel(1), block.Channel(1) + block.Fill());
        }
        EXPECT_EQ(counts.allocations, 0);
        // Besides comparing the lengths, this guards the indexing and the split at frame 64 below.
        ASSERT_EQ(out.left.size(), expected.left.size());
        // The filter's start gets a loose limit of 0.01 over the first 64 frames; from there on
        // the two must agree to a millionth.
        EXPECT_LT(maxDifference(out.left, expected.left, 64), 1e-2);
        const std::vector<float> tailOut(out.left.begin() + 64, out.left.end());
        const std::vector<float> tailExpected(expected.left.begin() + 64, expected.left.end());
        EXPECT_LT(maxDifference(tailOut, tailExpected, tailOut.size()), 1e-6);
        EXPECT_LE(block.Fill(), prepared->OutputCapacity());
    }
}

// Frames out per frames in follow the rates in effect, block by block.
TEST(FFmpegResampler, FollowsRateChangesOfSourceAndOutput)
{
    struct Case
    {
        const char* what;
        long secondInputRate;
        float secondOutputRate;
        double expectedRatio;
    };
    const Case cases[] = {
        { "unchanged", 44100, 48000.0f, 48000.0 / 44100.0 },
        { "same output rate again", 44100, 48000.0f, 48000.0 / 44100.0 },
        { "new input rate", 48000, 48000.0f, 1.0 },
        { "new output rate", 44100, 96000.0f, 96000.0 / 44100.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvaAudioBlockPool pool;
        std::vector<BlockSource::Spec> specs(10, { 2, 1152, 44100 });
        for (int i = 0; i < 10; ++i)
            specs.push_back({ 2, 1152, c.secondInputRate });
        BlockSource source(specs);
        auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
        resampler->UpdateSampleRate(48000.0f);
        Output first;
        readAll(*resampler, 10, first);
        // Called in the unchanged cases too, with the 48000 already in effect: setting the same
        // rate again must not disturb the ratio.
        resampler->UpdateSampleRate(c.secondOutputRate);
        Output second;
        readAll(*resampler, 10, second);
        // The first block after a new set-up holds the new filter's delay back.
        EXPECT_NEAR(static_cast<double>(second.left.size()) / (10 * 1152), c.expectedRatio, 0.02);
    }
}

// At a new output rate the old conversion is flushed first: up to the change, what is played is exactly one
// continuous conversion of everything before it, and the new rate's frames follow.
TEST(FFmpegResampler, TheSoundBeforeAChangeOfOutputRateEndsAsOneContinuousConversion)
{
    struct Case
    {
        const char* what;
        float firstRate;
        float secondRate;
        bool prepared;
    };
    const Case cases[] = {
        { "48 kHz, then 96 kHz", 48000.0f, 96000.0f, false },
        { "48 kHz, then 44.1 kHz", 48000.0f, 44100.0f, false },
        { "prepared, 48 kHz, then 96 kHz", 48000.0f, 96000.0f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvaAudioBlockPool pool;
        BlockSource source(std::vector<BlockSource::Spec>(20, { 2, 1152, 44100 }));
        auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
        if (c.prepared)
            resampler->Prepare(2, 44100);
        resampler->UpdateSampleRate(c.firstRate);
        Output first;
        readAll(*resampler, 10, first);
        resampler->UpdateSampleRate(c.secondRate);
        // The flushed frames come with the first block after the change, in a block of the size the resampler
        // asks for, without a heap call on the audio thread.
        OrvaAudioBlock block(2, resampler->OutputCapacity());
        test::CallCounts counts;
        {
            test::CountingScope counting(counts);
            resampler->Read(block);
        }
        EXPECT_EQ(counts.allocations, 0);
        Output second;
        second.left.assign(block.Channel(0), block.Channel(0) + block.Fill());
        second.right.assign(block.Channel(1), block.Channel(1) + block.Fill());
        // With the block read above this makes ten reads, the second half of the source's 20
        // blocks.
        readAll(*resampler, 9, second);

        // Flushed, unlike in the block-by-block test, because the resampler is expected to deliver
        // the old filter's remainder as well once the rate changes.
        const std::vector<float> left = convertInOnePiece(10 * 1152, 44100, static_cast<int>(c.firstRate), 0, true);
        const std::vector<float> right = convertInOnePiece(10 * 1152, 44100, static_cast<int>(c.firstRate), 1, true);
        // Makes sure that enough frames came after the change to take the old conversion's
        // remainder from the start of second.
        ASSERT_GT(first.left.size() + second.left.size(), left.size());
        std::vector<float> playedLeft = first.left;
        std::vector<float> playedRight = first.right;
        // The number of old-rate frames still owed when the rate changed: the whole flushed
        // conversion less what the first ten reads gave. They open the second output, and the new
        // rate's frames begin right behind them.
        const size_t rest = left.size() - first.left.size();
        playedLeft.insert(playedLeft.end(), second.left.begin(), second.left.begin() + static_cast<long>(rest));
        playedRight.insert(playedRight.end(), second.right.begin(), second.right.begin() + static_cast<long>(rest));
        // A prepared conversion starts its filter on silence: its first few frames differ from a new one's.
        const long from = c.prepared ? 64 : 0;
        const auto after = [from](const std::vector<float>& v) { return std::vector<float>(v.begin() + from, v.end()); };
        EXPECT_LT(maxDifference(after(playedLeft), after(left), left.size() - from), 1e-5);
        EXPECT_LT(maxDifference(after(playedRight), after(right), right.size() - from), 1e-5);
        // Then the new rate, the held-back frames of its own filter aside.
        const double afterChange = static_cast<double>(second.left.size() - rest);
        // For 96 kHz, 11520 source frames should give about 25078; the tolerance of 0.02 per
        // source frame allows some 230 to be missing.
        EXPECT_NEAR(afterChange / (10 * 1152), c.secondRate / 44100.0, 0.02);
    }
}

TEST(FFmpegResampler, ResizesTheCallersBlockToTheOutput)
{
    OrvaAudioBlockPool pool;
    BlockSource source({ { 2, 1152, 44100 }, { 2, 1152, 44100 } });
    auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
    resampler->UpdateSampleRate(96000.0f);
    // Wrong in both channel count and capacity, so the resampler has to correct both before it can
    // write.
    OrvaAudioBlock block(1, 16);
    resampler->Read(block);
    resampler->Read(block);
    EXPECT_EQ(block.NumberOfChannels(), 2);
    EXPECT_GE(block.Capacity(), block.Fill());
    // A full block gives about 2508 frames at 96 kHz. The second read is the one checked, because
    // the first falls short by the filter's delay.
    EXPECT_GT(block.Fill(), 2400);
}

TEST(FFmpegResampler, AnImpossibleRateFailsWithTheSetUpMessage)
{
    OrvaAudioBlockPool pool;
    BlockSource source({ { 2, 1152, 44100 } });
    auto resampler = FFmpegResampler::New(&source, pool, 2, 44100);
    // Outside the try block on purpose: setting the rate must not throw, and the error is to
    // appear only when the first Read sets up the conversion.
    resampler->UpdateSampleRate(-5.0f);
    OrvaAudioBlock block(2, 1184);
    try
    {
        resampler->Read(block);
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below can't swallow it.
        FAIL() << "no exception";
    }
    catch (const OrvaException& e)
    {
        EXPECT_STREQ(e.what(), "Failed to initialize FFmpeg resampling context");
    }
}

} // namespace oc
