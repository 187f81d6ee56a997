/*
 * Checks decoding in two layers against a reference decode of the same recording made in one pass.
 * The parameterised tests drive a source that decodes on the calling thread, and compare its
 * samples with the reference at the frame each block reports. The fixture tests then put the
 * decode-ahead on top of such a source: a refill takes free blocks, has the source fill them and
 * queues them, and a read takes them off the queue in order. Priming has to come before the first
 * read or refill in both layers.
 */
#include "oc_core/audio/oc_DecodingAudioSource.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"

#include "oc_PlaybackTestSupport.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <gtest/gtest.h>

#include <thread>

namespace oc
{

namespace
{

using test::Recordings;

// The reference to compare with: interleaved samples, where each decoded block starts in frames
// and input bytes, and the channel count needed to turn a frame into a sample index.
struct FullDecode
{
    test::Decoded decoded;
    int channels = 0;
};

FullDecode fullDecode(const std::filesystem::path& path)
{
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(test::contentTypeOf(path), test::openReader(path));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(decoder->setup());
    FullDecode full;
    full.decoded = test::decodeAll(*decoder);
    full.channels = decoder->NumberOfChannels();
    return full;
}

// The block's samples equal the full decode at the block's frame.
double blockDifference(const OrvaAudioBlock& block, const FullDecode& full)
{
    // An empty block leaves this at 0 and so passes any limit; callers that need audio must check
    // Fill() themselves.
    double worst = 0.0;
    for (int i = 0; i < block.Fill(); ++i)
        for (int c = 0; c < std::min(block.NumberOfChannels(), 2); ++c)
        {
            // The reference is interleaved: in stereo, start frame 1152 with i = 3 and c = 1 gives
            // (1152 + 3) * 2 + 1 = 2311.
            const size_t at = static_cast<size_t>((block.StartFrame() + i) * full.channels + c);
            // A block reaching past the end of the reference gives infinity, which fails every
            // EXPECT_LT on the result.
            if (at >= full.decoded.samples.size())
                return INFINITY;
            worst = std::max(worst, std::fabs(static_cast<double>(block.Channel(c)[i]) - full.decoded.samples[at]));
        }
    return worst;
}

// The parameter is the recording's file name, so each test runs once per format.
class DecodingSourceTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }
    std::filesystem::path recording() { return Recordings::instance().get(GetParam()); }
};

} // namespace

TEST_P(DecodingSourceTest, PrimedAtTheInOffsetItDeliversTheFullDecodeFromThere)
{
    const FullDecode full = fullDecode(recording());
    // Blocks 10 and 20 are indexed below, and the loop goes on through eight blocks from block 20.
    ASSERT_GT(full.decoded.blocks.size(), 30u);
    // Priming begins ten blocks ahead of the in offset, because compressed frames can depend on
    // earlier ones and the decoder needs a run-up.
    const int64_t prime = full.decoded.blocks[10].inputStart;
    const int64_t in = full.decoded.blocks[20].inputStart;

    DecodingAudioSource source(test::openReader(recording()), test::contentTypeOf(recording()), prime, in);
    source.PrimeDecoder();
    EXPECT_TRUE(source.IsPrimed());
    EXPECT_TRUE(source.FormatDetected());
    OrvaAudioBlock block(2, 1184);
    // The first read already starts at the in offset; what was decoded between the two offsets is
    // not delivered.
    source.Read(block);
    EXPECT_EQ(block.InputStart(), in);
    EXPECT_EQ(block.StartFrame(), full.decoded.blocks[20].frame);
    for (int n = 0; n < 8; ++n)
    {
        ASSERT_GT(block.Fill(), 0);
        EXPECT_LT(blockDifference(block, full), 1e-4) << "block " << n;
        // Compared before the next read, since that read moves the source's input position past
        // this block.
        EXPECT_EQ(source.CurrentInputEnd(), block.InputEnd());
        source.Read(block);
    }
}

TEST_P(DecodingSourceTest, PrimedAtTheStartItDeliversTheFullDecode)
{
    const FullDecode full = fullDecode(recording());
    DecodingAudioSource source(test::openReader(recording()), test::contentTypeOf(recording()), 0, 0);
    source.PrimeDecoder();
    OrvaAudioBlock block(2, 1184);
    source.Read(block);
    EXPECT_EQ(block.StartFrame(), 0);
    EXPECT_EQ(block.InputStart(), full.decoded.blocks[0].inputStart);
    EXPECT_LT(blockDifference(block, full), 1e-4);
}

TEST_P(DecodingSourceTest, WithTheFrameIndexItSeeksExactly)
{
    const FullDecode full = fullDecode(recording());
    ReferenceCountedObjectPtr<Decoder> scanner = Decoder::Create(test::contentTypeOf(recording()), test::openReader(recording()));
    ASSERT_TRUE(scanner->setup());
    // Scan() does its work in the condition; running it until it returns false indexes the whole
    // recording.
    while (scanner->Scan())
    {
    }
    DecodingAudioSource source(test::openReader(recording()), test::contentTypeOf(recording()), 0, 0);
    source.PrimeDecoder();
    source.FrameIndex(scanner->FrameIndex());
    // The AAC decoder hands out its first block after a seek one frame late; the block's own frame says
    // where it is, and its samples are the full decode's there.
    const int64_t target = full.decoded.blocks[40].frame;
    EXPECT_EQ(source.Seek(target), target);
    OrvaAudioBlock block(2, 1184);
    source.Read(block);
    // The accepted range is block 40 to block 41, which allows for the late first block and no
    // more.
    EXPECT_GE(block.StartFrame(), target);
    EXPECT_LE(block.StartFrame(), full.decoded.blocks[41].frame);
    EXPECT_LT(blockDifference(block, full), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodingSourceTest, ::testing::Values("stereo44.mp3", "stereo48.aac", "mono44.mp3"),
                         [](const auto& info)
                         {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "stereo44.mp3" becomes "stereo44mp3". Each parameter needs a dot:
                             // without one, find() returns npos and erase() throws.
                             name.erase(name.find('.'), 1);
                             return name;
                         });

TEST(DecodingSource, AMonoDecoderFillsOneChannel)
{
    Decoder::InitDecoders();
    const auto path = Recordings::instance().get("mono44.mp3");
    DecodingAudioSource source(test::openReader(path), "audio/mpeg", 0, 0);
    source.PrimeDecoder();
    // Offered with two channels; the read sets the block to the one channel the decoder produces.
    OrvaAudioBlock block(2, 1184);
    source.Read(block);
    EXPECT_EQ(block.NumberOfChannels(), 1);
    EXPECT_GT(block.Fill(), 0);
    EXPECT_EQ(source.NumberOfChannels(), 1);
}

TEST(DecodingSource, WithoutADecoderEveryReadIsEmpty)
{
    const auto path = Recordings::instance().get("stereo44.mp3");
    for (const char* type : { "application/ogg", "" })
    {
        SCOPED_TRACE(type);
        DecodingAudioSource source(test::openReader(path), type, 0, 0);
        EXPECT_FALSE(source.HasDecoder());
        // Priming, seeking and reading must all be harmless without a decoder: the seek reports
        // frame 0 whatever was asked for, and the read gives an empty block.
        source.PrimeDecoder();
        EXPECT_EQ(source.Seek(1000), 0);
        OrvaAudioBlock block(2, 1184);
        source.Read(block);
        EXPECT_EQ(block.Fill(), 0);
        EXPECT_FALSE(source.FormatDetected());
    }
}

namespace
{

// The decode-ahead over a finished MP3, driven from the test thread: its thread is never started, so
// each refill runs here, and this thread drains the stream's queue as the stream thread would.
class DecodeAheadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // The order of these members matters: the source is opened from path, and ahead is built on
    // decoding, thread and pool, so they must be constructed before it and destroyed after it.
    std::filesystem::path path = Recordings::instance().get("stereo44.mp3");
    OrvaAudioBlockPool pool;
    ThreadWithCallQueue thread { "Test Decode Ahead" };
    DecodingAudioSource decoding { test::openReader(path), "audio/mpeg", 0, 0 };
    ThreadedAudioSource ahead { &decoding, &thread, pool, false, 0.0f };
    OrvaAudioBlock block { 2, 1184 };

    void SetUp() override
    {
        thread.synchronize();
        ahead.doPrimeDecoderInit();
    }

    // One pending wake-up makes a refill stop after one block.
    void decodeBlocks(int count)
    {
        for (int n = 0; n < count; ++n)
        {
            // Needed in each round, as one wake-up stops only one refill; without it a single
            // refill would go on past one block.
            thread.wake();
            ahead.doRefillBlocks();
        }
    }
    // With no wake-up pending, refills go on until the free blocks run out or the source has
    // nothing more to give.
    void decodeAll()
    {
        while (ahead.doRefillBlocks())
        {
        }
    }
    // Empties the queue and returns the tags in reading order; block is left holding the last one
    // read.
    std::vector<int64_t> readTags()
    {
        std::vector<int64_t> tags;
        while (ahead.DecodedCount() > 0)
        {
            ahead.Read(block);
            tags.push_back(block.Tag());
        }
        return tags;
    }
};

} // namespace

TEST_F(DecodeAheadTest, TakesFortyBlocksFromThePoolAndGivesThemBack)
{
    EXPECT_EQ(ahead.FreeCount(), 40u);
    decodeAll();
    EXPECT_EQ(ahead.DecodedCount(), 40u);
    EXPECT_EQ(ahead.FreeCount(), 0u);
    ahead.Read(block);
    // The pool block is free again as soon as its contents are handed out, with no further call by
    // the reader.
    EXPECT_EQ(ahead.FreeCount(), 1u);
}

TEST_F(DecodeAheadTest, AQueuedSeekKeepsSixBlocksAndEachNewBlockRetiresOne)
{
    decodeBlocks(10);
    ASSERT_EQ(ahead.DecodedCount(), 10u);
    // The second argument chooses between a queued seek (false) and an immediate one (true).
    ahead.doSeek(44100 * 5, false);
    EXPECT_EQ(ahead.DecodedCount(), 6u);
    decodeBlocks(2);
    EXPECT_EQ(ahead.DecodedCount(), 6u);
    // Ten blocks tagged 0 are cut to six by the seek; two new ones tagged 1 each push out an old
    // one, leaving four and two.
    EXPECT_EQ(readTags(), (std::vector<int64_t> { 0, 0, 0, 0, 1, 1 }));
}

TEST_F(DecodeAheadTest, AnImmediateSeekDropsEveryDecodedBlock)
{
    decodeBlocks(10);
    EXPECT_EQ(ahead.Seek(44100 * 5, true), 44100 * 5);
    EXPECT_EQ(ahead.DecodedCount(), 0u);
    decodeBlocks(1);
    ahead.Read(block);
    EXPECT_EQ(block.StartFrame(), 44100 * 5);
    // The current frame is the end of the block last read, not its start.
    EXPECT_EQ(ahead.CurrentFrame(), 44100 * 5 + block.Fill());
}

// An immediate seek may come from any thread; a queued one run elsewhere than on the stream's queue is a fault.
TEST_F(DecodeAheadTest, AQueuedSeekRunOffTheStreamThreadEndsTheProgram)
{
#if defined(NDEBUG)
    GTEST_SKIP() << "the threading rules are checked in Debug builds";
#endif
    // This style runs the test program anew for the child instead of only forking, which matters
    // because the test uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The allowed case first: an immediate seek from another thread returns normally, and the join
    // ends it before the death test begins.
    std::thread([this] { ahead.Seek(44100, true); }).join();
    EXPECT_DEATH(std::thread([this] { ahead.doSeek(44100, false); }).join(),
                 "doSeek must run on the thread of the call queue \"Test Decode Ahead\"");
}

TEST_F(DecodeAheadTest, ReadingAnEmptyQueueKeepsTheLastPositions)
{
    decodeBlocks(3);
    // The tags are not needed; the call only drains the queue so that the next read finds it
    // empty.
    readTags();
    const int64_t frame = ahead.CurrentFrame();
    const int64_t inputStart = ahead.CurrentInputStart();
    const int64_t inputEnd = ahead.CurrentInputEnd();
    ASSERT_GT(inputEnd, 0);
    ahead.Read(block);
    EXPECT_EQ(block.Fill(), 0);
    EXPECT_EQ(block.StartFrame(), frame);
    EXPECT_EQ(block.InputStart(), inputStart);
    EXPECT_EQ(block.InputEnd(), inputEnd);
    EXPECT_EQ(ahead.CurrentInputEnd(), inputEnd);
}

TEST_F(DecodeAheadTest, OnceWritingHasFinishedEmptyDecodesBecomeEndMarkers)
{
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
    // The round limit turns a decoder that stops advancing into a failed check below instead of an
    // endless loop.
    for (int rounds = 0; rounds < 1000 && ahead.CurrentInputEnd() < size; ++rounds)
    {
        decodeAll();
        readTags();
    }
    EXPECT_EQ(ahead.CurrentInputEnd(), size);
    decodeAll();
    EXPECT_EQ(ahead.DecodedCount(), 0u) << "no end marker while the end is not known";

    // From here each refill that decodes nothing queues an empty block whose input end is the file
    // size, so three refills give three markers.
    ahead.doWritingHasFinished(size);
    decodeBlocks(3);
    ASSERT_EQ(ahead.DecodedCount(), 3u);
    for (int n = 0; n < 3; ++n)
    {
        ahead.Read(block);
        EXPECT_EQ(block.Fill(), 0);
        EXPECT_EQ(block.InputEnd(), size);
    }
}

TEST_F(DecodeAheadTest, ABeginChangePrimesAgainOnlyBeforeTheFirstBlockAndOnlyWithOtherOffsets)
{
    const FullDecode full = fullDecode(path);
    const int64_t prime = full.decoded.blocks[30].inputStart;
    const int64_t in = full.decoded.blocks[40].inputStart;

    // Decoded but not yet read: the first block that rules out priming is the first one handed
    // out, not the first one decoded.
    decodeBlocks(2);
    const int64_t advanced = decoding.CurrentInputEnd();
    ahead.doPrimeDecoder(0, 0);
    EXPECT_EQ(decoding.CurrentInputEnd(), advanced) << "the same offsets prime nothing";

    ahead.doPrimeDecoder(prime, in);
    EXPECT_EQ(decoding.CurrentInputEnd(), in) << "other offsets prime again";
    EXPECT_EQ(ahead.DecodedCount(), 0u) << "blocks from the old in point are dropped";

    decodeBlocks(1);
    ahead.Read(block);
    EXPECT_TRUE(ahead.Started());
    EXPECT_EQ(block.InputStart(), in);
    const int64_t decodedTo = decoding.CurrentInputEnd();
    // These offsets differ from the ones now in force, so only the read above can be what keeps
    // this from priming.
    ahead.doPrimeDecoder(0, 0);
    EXPECT_EQ(decoding.CurrentInputEnd(), decodedTo) << "after the first block nothing primes";
}

TEST_F(DecodeAheadTest, HandsOutBlocksAtTheAppliedGainFactor)
{
    std::vector<float> unscaled;
    // 1.0 must come first, because that round records the samples the others are compared with.
    // Exact comparison works since scaling by these factors brings in no rounding at ordinary
    // sample levels.
    for (const float factor : { 1.0f, 0.5f, 0.0f })
    {
        SCOPED_TRACE(factor);
        // Drops what is queued and returns to frame 0, so every round decodes the same block.
        ahead.Seek(0, true);
        ahead.SetMinimumGainFactor(factor);
        EXPECT_EQ(ahead.GetMinimumGainFactor(), factor);
        decodeBlocks(1);
        ahead.Read(block);
        ASSERT_GT(block.Fill(), 0);
        if (unscaled.empty())
            unscaled.assign(block.Channel(1), block.Channel(1) + block.Fill());
        ASSERT_EQ(static_cast<size_t>(block.Fill()), unscaled.size());
        for (int i = 0; i < block.Fill(); ++i)
            ASSERT_EQ(block.Channel(1)[i], unscaled[static_cast<size_t>(i)] * factor) << i;
    }
}

TEST_F(DecodeAheadTest, AChangedPreampResetsTheAppliedFactor)
{
    ahead.SetMinimumGainFactor(0.25f);
    // The fixture was built with a preamp of 0, so 3 is a change, and it discards the 0.25 set
    // just before.
    ahead.updateReplayGain(true, 3.0f);
    decodeBlocks(1);
    ahead.Read(block);
    EXPECT_EQ(ahead.GetMinimumGainFactor(), 1.0f);
}

} // namespace oc
