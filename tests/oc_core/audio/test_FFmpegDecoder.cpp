/*
 * Runs the FFmpeg decoder over AAC files that are encoded once for the suite, and compares its
 * output with a reference decode or with a full decode of its own. Tests get their decoders from
 * decoderFor, which has already called setup(). Decoding and scanning both build the frame index
 * as packets are read, and seeking relies on that index, so the tests read, scan or hand over an
 * index before they seek. Format and length likewise become known only through reading.
 */
#include "oc_core/audio/oc_FFmpegDecoder.h"

#include "oc_DecoderTestSupport.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc
{

namespace
{
using test::Decoded;

// An AAC-LC packet holds 1024 samples per channel, so block i of a plain decode starts at frame i
// * 1024.
constexpr int64_t samplesPerPacket = 1024;
// The encoder substitutes noise for some bands; the decoder's noise generator runs on across a seek.
constexpr double noiseTolerance = 1e-4;

// The encoded files are shared by the whole suite, so a test that needs altered bytes writes them
// to a directory of its own.
class FFmpegDecoderTest : public ::testing::Test
{
protected:
    // The order matters: the decoders are initialised before one is created, and the directory has
    // to exist before path() dereferences it.
    static void SetUpTestSuite()
    {
        Decoder::InitDecoders();
        dir = std::make_unique<test::TempDir>();
        test::encode(path("stereo.aac"), test::stereoSignal(10), test::adtsAac());
        test::encode(path("mono.aac"), test::monoSignal(3), test::adtsAac());
    }
    // Drops the directory when the suite ends instead of at static destruction. path() must not be
    // called after this, as the pointer is then null.
    static void TearDownTestSuite() { dir.reset(); }

    static std::filesystem::path path(const std::string& name) { return *dir / name; }

    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a failed setup the caller therefore still gets the decoder, with the test
    // marked as failed.
    static ReferenceCountedObjectPtr<Decoder> decoderFor(const std::filesystem::path& file)
    {
        ReferenceCountedObjectPtr<Decoder> decoder = FFmpegDecoder::Create(test::openReader(file));
        EXPECT_TRUE(decoder->setup());
        return decoder;
    }

    static std::unique_ptr<test::TempDir> dir;
};

std::unique_ptr<test::TempDir> FFmpegDecoderTest::dir;
} // namespace

TEST_F(FFmpegDecoderTest, DecodesWhatFfmpegDecodesToTheSample)
{
    std::vector<float> reference = test::referenceDecode(path("stereo.aac"), path("stereo.raw"));
    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.aac"));
    // setup() alone does not settle the format: the rate stays at -1 until frames have been
    // decoded.
    EXPECT_FALSE(decoder->FormatDetected());
    EXPECT_EQ(decoder->SampleRate(), -1);
    Decoded decoded = test::decodeAll(*decoder);

    EXPECT_EQ(decoded.samples.size(), reference.size());
    EXPECT_LT(test::maxDifference(decoded.samples, reference), 1e-4);
    EXPECT_TRUE(decoder->FormatDetected());
    EXPECT_EQ(decoder->SampleRate(), 44100);
    EXPECT_EQ(decoder->NumberOfChannels(), 2);
    EXPECT_EQ(decoder->BitsPerSample(), 32);
    EXPECT_EQ(decoder->PcmEncoding(), SampleEncodingFloat32);

    int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(path("stereo.aac")));
    // Blocks follow one another without a gap, block 3 starting at frame 3072, and each comes from
    // a non-empty range of bytes inside the file.
    for (size_t i = 0; i < decoded.blocks.size(); ++i)
    {
        const test::DecodedBlock& block = decoded.blocks[i];
        EXPECT_EQ(block.frame, static_cast<int64_t>(i) * samplesPerPacket);
        EXPECT_LT(block.inputStart, block.inputEnd);
        EXPECT_LE(block.inputEnd, fileSize);
    }
    EXPECT_EQ(decoded.blocks.back().inputEnd, fileSize);
    // The index is closed by the end of the last packet, at the sample after it: the length holds every
    // sample decoded.
    EXPECT_EQ(decoder->LengthInFrames(), decoded.blocks.back().frame + samplesPerPacket);
    // The samples are interleaved stereo, so two values make one frame.
    EXPECT_EQ(decoder->LengthInFrames(), static_cast<int64_t>(decoded.samples.size() / 2));
    EXPECT_DOUBLE_EQ(decoder->LengthInSeconds(),
                     static_cast<double>(decoded.blocks.back().frame + samplesPerPacket) / 44100.0);
    ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
    // The extra entry is the closing one. It stands at the file's end and starts no packet, so
    // code that counts packets by the index has to leave it out.
    EXPECT_EQ(static_cast<size_t>(index->Size()), decoded.blocks.size() + 1);
    EXPECT_EQ(index->Back().InputOffset(), fileSize);
}

TEST_F(FFmpegDecoderTest, MonoComesOutAsTwoEqualChannels)
{
    // The reference is asked for two channels as well, or it would have half as many values as the
    // decoder gives.
    std::vector<float> reference = test::referenceDecode(path("mono.aac"), path("mono.raw"), { "-ac", "2" });
    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("mono.aac"));
    Decoded decoded = test::decodeAll(*decoder);
    EXPECT_EQ(decoder->NumberOfChannels(), 2);
    ASSERT_EQ(decoded.samples.size(), reference.size());
    EXPECT_LT(test::maxDifference(decoded.samples, reference), 1e-4);
    double loudest = 0.0;
    for (size_t i = 0; i + 1 < decoded.samples.size(); i += 2)
    {
        ASSERT_EQ(decoded.samples[i], decoded.samples[i + 1]) << "frame " << i / 2;
        loudest = std::max(loudest, std::fabs(static_cast<double>(decoded.samples[i])));
    }
    // Silence would pass the comparison of the channels too, so the signal has to be audible.
    EXPECT_GT(loudest, 0.1);
}

TEST_F(FFmpegDecoderTest, FollowsAStreamThatSwitchesBetweenMonoAndStereo)
{
    std::string stereo = test::readFileBytes(path("stereo.aac"));
    std::string mono = test::readFileBytes(path("mono.aac"));
    test::TempDir files;
    std::filesystem::path joined = files / "joined.aac";
    // ADTS packets carry their own headers, so files joined byte by byte form one valid stream
    // whose channel count changes on the way.
    test::writeFileBytes(joined, mono + stereo + mono);

    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(joined);
    Decoded decoded = test::decodeAll(*decoder);
    Decoded monoDecoded = test::decodeAll(*decoderFor(path("mono.aac")));
    Decoded stereoDecoded = test::decodeAll(*decoderFor(path("stereo.aac")));
    // The mono parts also come out with two channels, which is why the plain counts add up.
    EXPECT_EQ(decoded.samples.size(), 2 * monoDecoded.samples.size() + stereoDecoded.samples.size());
    // The stereo part keeps its two different channels.
    size_t middle = monoDecoded.samples.size() + stereoDecoded.samples.size() / 2;
    // Guards the reads below. The parts are whole packets of 2048 values, so middle is even and i
    // and i + 1 are the two channels of one frame.
    ASSERT_LT(middle + 200, decoded.samples.size());
    double difference = 0.0;
    for (size_t i = middle; i < middle + 200; i += 2)
        difference += std::fabs(decoded.samples[i] - decoded.samples[i + 1]);
    // Summed over 100 frames; a part mixed down to mono would give exactly 0.
    EXPECT_GT(difference, 1.0);
}

// The rate of a stream is that of its decoded frames, known only once the first ones come out: with
// implicit SBR the ADTS header names half the rate the frames have. Here the first frames are AAC-LC at
// 24 kHz, the rest at 48 kHz; the stream plays at 48 kHz, each part at its own speed, and nothing is dropped.
TEST_F(FFmpegDecoderTest, TakesItsRateFromTheFramesAfterTheFirstOnes)
{
    test::TempDir files;
    const std::vector<std::string> lc24 { "-ar", "24000", "-c:a", "aac", "-b:a", "64k", "-f", "adts" };
    const std::vector<std::string> lc48 { "-ar", "48000", "-c:a", "aac", "-b:a", "128k", "-f", "adts" };
    const std::string first = test::readFileBytes(test::encode(files / "24.aac", test::stereoSignal(1), lc24));
    const std::string rest = test::readFileBytes(test::encode(files / "48.aac", test::stereoSignal(2), lc48));
    // Only the first four frames of the 24 kHz part: the header names 24 kHz, then the frames change.
    size_t cut = 0;
    // An ADTS header holds the length of its frame, header included, in 13 bits: the low two of
    // byte 3, all of byte 4 and the top three of byte 5. With 0, 0x20 and 0x60 there, the length
    // is 256 + 3 = 259. Each round thus moves from one header to the next, and cut ends on the
    // fifth.
    for (int frame = 0; frame < 4; ++frame)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(first.data() + cut);
        cut += (size_t(b[3] & 0x03) << 11) | (size_t(b[4]) << 3) | (b[5] >> 5);
    }
    const std::filesystem::path joined = files / "joined.aac";
    test::writeFileBytes(joined, first.substr(0, cut) + rest);

    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(joined);
    const Decoded decoded = test::decodeAll(*decoder);
    EXPECT_EQ(decoder->SampleRate(), 48000);
    const Decoded restAlone = test::decodeAll(*decoderFor(files / "48.aac"));
    // Four frames of 1024 samples at 24 kHz last 8192 samples at 48 kHz.
    const auto frames = static_cast<int64_t>(decoded.samples.size() / 2);
    const auto restFrames = static_cast<int64_t>(restAlone.samples.size() / 2);
    // 4 * 2 * 1024 = 8192 frames for the first part. The margin of 64 leaves room for a few
    // samples gained or lost where the rate changes.
    EXPECT_NEAR(frames, 4 * 2 * samplesPerPacket + restFrames, 64);
    EXPECT_NEAR(decoder->LengthInFrames(), frames, 64);
    EXPECT_NEAR(decoded.blocks.back().frame, frames - samplesPerPacket, 64);

    // A seek lands where a full decode has that frame.
    ReferenceCountedObjectPtr<Decoder> seeking = decoderFor(joined);
    // Scanning to the end fills the index, so that the seek has entries to land on.
    while (seeking->Scan())
    {
    }
    seeking->Seek(48000);
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    ASSERT_TRUE(seeking->Decode(&data, &bytes));
    // Seeks land on packets, not on single frames, so the position may be off by a packet besides
    // the margin for the rate change.
    EXPECT_NEAR(seeking->CurrentFrame(), 48000, samplesPerPacket + 64);
}

TEST_F(FFmpegDecoderTest, ScanIndexesEveryPacket)
{
    ReferenceCountedObjectPtr<Decoder> decoded = decoderFor(path("stereo.aac"));
    Decoded full = test::decodeAll(*decoded);

    ReferenceCountedObjectPtr<Decoder> scanned = decoderFor(path("stereo.aac"));
    size_t packets = 0;
    // One call takes one packet and returns false at the end, so the count must equal the number
    // of blocks a full decode gives.
    while (scanned->Scan())
        ++packets;
    EXPECT_EQ(packets, full.blocks.size());
    ReferenceCountedObjectPtr<IFrameIndex> index = scanned->FrameIndex();
    ASSERT_EQ(static_cast<size_t>(index->Size()), packets + 1);
    for (size_t i = 0; i < packets; ++i)
    {
        // An index from scanning has to be interchangeable with one from decoding, entry by entry,
        // since seeks may use either.
        EXPECT_EQ((*index)[static_cast<int>(i)].InputOffset(), full.blocks[i].inputStart);
        EXPECT_EQ((*index)[static_cast<int>(i)].FrameOffset(), full.blocks[i].frame);
    }
    EXPECT_EQ(scanned->LengthInFrames(), decoded->LengthInFrames());
}

TEST_F(FFmpegDecoderTest, SeekThroughTheIndexEqualsTheFullDecode)
{
    ReferenceCountedObjectPtr<Decoder> reference = decoderFor(path("stereo.aac"));
    Decoded full = test::decodeAll(*reference);
    ReferenceCountedObjectPtr<IFrameIndex> index = reference->FrameIndex();

    // The targets are the start, packet borders, a place 300 frames into a packet and one near the
    // end. The last index entry is the closing one, so Size() - 3 names the last packet but one
    // and leaves a packet to decode after the seek.
    for (int64_t target : { int64_t(0), 5 * samplesPerPacket, 100 * samplesPerPacket, 100 * samplesPerPacket + 300,
                            300 * samplesPerPacket, (index->Size() - 3) * samplesPerPacket })
    {
        SCOPED_TRACE(target);
        ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.aac"));
        // A decoder that has not read a packet ignores Seek, so one packet is scanned first.
        ASSERT_TRUE(decoder->Scan());
        // The index comes from another decoder, which lets this one jump to places it has not read
        // itself.
        decoder->FrameIndex(index);
        int64_t resumed = decoder->Seek(target);
        Frame frame;
        // The lookup gives the entry at or before a frame, so getting back the same offset proves
        // that the seek stopped exactly on an entry.
        ASSERT_TRUE(index->GetFrameByFrameOffset(resumed, frame));
        EXPECT_EQ(frame.FrameOffset(), resumed) << "seeks land on a packet";
        EXPECT_LE(std::abs(resumed - target), samplesPerPacket);

        Decoded after;
        test::decodeInto(*decoder, after, 20);
        ASSERT_FALSE(after.blocks.empty());
        // The first block lies one packet after the landing point, at 1024 for a seek to 0. AAC
        // overlaps neighbouring packets, so a packet decoded without the one before it cannot
        // match the full decode.
        EXPECT_EQ(after.blocks.front().frame, resumed + samplesPerPacket);
        test::expectBlocksMatchFullDecode(after, full, 2, noiseTolerance);
    }

    // Backwards on the decoder that has read everything.
    int64_t resumed = reference->Seek(50 * samplesPerPacket);
    EXPECT_EQ(resumed, 50 * samplesPerPacket);
    Decoded after;
    test::decodeInto(*reference, after, 5);
    ASSERT_FALSE(after.blocks.empty());
    test::expectBlocksMatchFullDecode(after, full, 2, noiseTolerance);
}

TEST_F(FFmpegDecoderTest, SeekBeforeAnyPacketDoesNothing)
{
    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.aac"));
    // With nothing read there is no index to seek in: the target is dropped, and the block decoded
    // below still starts at frame 0.
    EXPECT_EQ(decoder->Seek(44100), 0);
    EXPECT_EQ(decoder->LengthInFrames(), 0);
    EXPECT_EQ(decoder->LengthInSeconds(), 0.0);
    EXPECT_EQ(decoder->FrameIndex()->Size(), 0);
    Decoded decoded;
    test::decodeInto(*decoder, decoded, 1);
    ASSERT_EQ(decoded.blocks.size(), 1u);
    EXPECT_EQ(decoded.blocks.front().frame, 0);
}

TEST_F(FFmpegDecoderTest, SetupFailuresAreTraced)
{
    test::TempDir files;
    test::writeFileBytes(files / "empty.aac", "");
    // The letter is 0x61, so the text holds no ADTS sync word, which starts with 0xFF.
    test::writeFileBytes(files / "text.aac", std::string(3000, 'a'));
    for (const char* name : { "empty.aac", "text.aac" })
    {
        SCOPED_TRACE(name);
        // Has to be in place before setup() runs, or the error would go by unrecorded.
        test::TraceCapture trace(CTracer::ERROR);
        ReferenceCountedObjectPtr<Decoder> decoder = FFmpegDecoder::Create(test::openReader(files / name));
        EXPECT_FALSE(decoder->setup());
        EXPECT_NE(trace.text().find("FFmpegDecoder::setup"), std::string::npos) << trace.text();
        unsigned char* data = nullptr;
        // Starts at 1 so that the check for 0 proves that a failing Decode resets the count.
        unsigned long bytes = 1;
        EXPECT_FALSE(decoder->Decode(&data, &bytes));
        EXPECT_EQ(bytes, 0u);
        EXPECT_FALSE(decoder->Scan());
    }
}

} // namespace oc
