/*
 * Checks the mp3 decoder on files that are encoded once for the suite: its samples against a
 * reference decode, then its format report, frame index, seeking and reading of a file that grows.
 * Most tests open a decoder of their own on a shared file, collect samples and blocks with the
 * decode helpers, and compare block positions and byte offsets with a full decode. Frame positions
 * count samples per channel, while the sample vectors are interleaved, so sizes carry a factor for
 * the channels. The shared files stay as encoded; the growing file lives in its own directory.
 */
#include "oc_core/audio/oc_Mpg123Decoder.h"

#include "oc_DecoderTestSupport.h"
#include "oc_basics/files/oc_File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace oc
{

namespace
{
using test::Decoded;

// An MPEG-1 Layer III frame holds 1152 samples per channel, so frame i starts at position i * 1152
// and fills 2304 floats in stereo.
constexpr int64_t samplesPerFrame = 1152;

// The fixtures are made once for the whole suite: encoding is the slow part.
class Mpg123DecoderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // This comes first because path() dereferences dir.
        dir = std::make_unique<test::TempDir>();
        // Ten seconds are 441000 samples, thus at least 383 frames; the seek test needs that many,
        // as it goes to frame 300.
        test::encode(path("stereo.mp3"), test::stereoSignal(10), test::plainMp3());
        test::encode(path("mono.mp3"), test::monoSignal(3), test::plainMp3("64k"));
        // Without a Xing frame and an ID3v2 tag the file begins with audio, which makes its decode
        // the baseline for tagged.mp3.
        test::encode(path("vbr.mp3"), test::stereoSignal(3),
                     { "-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0", "-id3v2_version", "0" });
        // The same audio as vbr.mp3, behind an ID3v2 tag and with a Xing/LAME frame.
        test::encode(path("tagged.mp3"), test::stereoSignal(3),
                     { "-c:a", "libmp3lame", "-q:a", "4", "-id3v2_version", "3", "-metadata", "title=Tagged Song",
                       "-metadata", "artist=Someone" });
    }
    // After this path() must not be called: dir is null again.
    static void TearDownTestSuite() { dir.reset(); }

    static std::filesystem::path path(const std::string& name) { return *dir / name; }

    // Each call gives a decoder with its own reader, so two decoders on one file do not share a
    // position. The check is an EXPECT because ASSERT needs a function returning void; if setup
    // fails, the decoder is still returned.
    static ReferenceCountedObjectPtr<Decoder> decoderFor(const std::filesystem::path& file)
    {
        ReferenceCountedObjectPtr<Decoder> decoder = Mpg123Decoder::Create(test::openReader(file));
        EXPECT_TRUE(decoder->setup());
        return decoder;
    }

    // Static, since googletest builds a new fixture object for each test while the encoded files
    // have to outlive them.
    static std::unique_ptr<test::TempDir> dir;
};

std::unique_ptr<test::TempDir> Mpg123DecoderTest::dir;
} // namespace

TEST_F(Mpg123DecoderTest, DecodesWhatFfmpegDecodesToTheSample)
{
    for (const char* name : { "stereo.mp3", "vbr.mp3", "mono.mp3" })
    {
        SCOPED_TRACE(name);
        std::vector<float> reference = test::referenceDecode(path(name), path(std::string(name) + ".raw"));
        ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path(name));
        Decoded decoded = test::decodeAll(*decoder);

        int channels = std::string(name) == "mono.mp3" ? 1 : 2;
        EXPECT_EQ(decoder->NumberOfChannels(), channels);
        EXPECT_EQ(decoded.samples.size(), reference.size());
        EXPECT_LT(test::maxDifference(decoded.samples, reference), 1e-4);
        // The output consists of whole frames: nothing is trimmed at the start or the end.
        EXPECT_EQ(decoded.samples.size() % (samplesPerFrame * channels), 0u);
        // The reference counts interleaved values, the length counts samples per channel, hence
        // the division.
        EXPECT_EQ(decoder->LengthInFrames(), static_cast<int64_t>(reference.size()) / channels);
    }
}

TEST_F(Mpg123DecoderTest, ReportsFormatAndFramePositions)
{
    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.mp3"));
    // setup() alone does not determine the format; it is known only after data has been decoded.
    EXPECT_FALSE(decoder->FormatDetected());
    EXPECT_EQ(decoder->PcmEncoding(), SampleEncodingUnknown);

    Decoded decoded = test::decodeAll(*decoder);
    EXPECT_TRUE(decoder->FormatDetected());
    EXPECT_EQ(decoder->SampleRate(), 44100);
    EXPECT_EQ(decoder->BitsPerSample(), 32);
    EXPECT_EQ(decoder->WavFormat(), waveFormatIeeeFloat);
    EXPECT_EQ(decoder->PcmEncoding(), SampleEncodingFloat32);
    // The encoder fills up whole frames, so the length exceeds 10 s slightly: 383 frames are
    // already 10.005 s. The tolerance of 0.1 s is worth almost four frames.
    EXPECT_NEAR(decoder->LengthInSeconds(), 10.0, 0.1);

    auto* mpeg = dynamic_cast<Mpg123Decoder*>(decoder.get());
    ASSERT_NE(mpeg, nullptr);
    EXPECT_EQ(mpeg->MpegLayer(), 3);
    EXPECT_EQ(mpeg->Rate(), 44100);
    EXPECT_EQ(mpeg->Bitrate(), 128);

    ASSERT_FALSE(decoded.blocks.empty());
    int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(path("stereo.mp3")));
    for (size_t i = 0; i < decoded.blocks.size(); ++i)
    {
        const test::DecodedBlock& block = decoded.blocks[i];
        EXPECT_EQ(block.frame, static_cast<int64_t>(i) * samplesPerFrame);
        EXPECT_LT(block.inputStart, block.inputEnd);
        EXPECT_LE(block.inputEnd, fileSize);
        if (i > 0)
        {
            // Only the starts must rise strictly; whether a block starts exactly where the one
            // before it ended is not checked here.
            EXPECT_GT(block.inputStart, decoded.blocks[i - 1].inputStart);
        }
    }
    // The file has no tag in front, so the first frame lies at byte 0.
    EXPECT_EQ(decoded.blocks.front().inputStart, 0);
}

TEST_F(Mpg123DecoderTest, ScanBuildsTheIndexOfEveryFrame)
{
    ReferenceCountedObjectPtr<Decoder> decoded = decoderFor(path("stereo.mp3"));
    Decoded full = test::decodeAll(*decoded);

    ReferenceCountedObjectPtr<Decoder> scanned = decoderFor(path("stereo.mp3"));
    EXPECT_EQ(scanned->FrameIndex()->Size(), 0) << "no index before the format is known";
    int frames = 0;
    // Scan() takes one frame per call and returns false at the end of the data, so the count must
    // equal both the index size and the number of decoded blocks.
    while (scanned->Scan())
        ++frames;
    ReferenceCountedObjectPtr<IFrameIndex> index = scanned->FrameIndex();
    ASSERT_EQ(index->Size(), frames);
    // Fatal on a mismatch, because the loop below uses the same i for the index and for the
    // decoded blocks.
    ASSERT_EQ(static_cast<size_t>(frames), full.blocks.size());
    for (int i = 0; i < frames; ++i)
    {
        EXPECT_EQ((*index)[i].FrameOffset(), i * samplesPerFrame);
        EXPECT_EQ((*index)[i].InputOffset(), full.blocks[static_cast<size_t>(i)].inputStart);
    }
    EXPECT_EQ(scanned->LengthInFrames(), frames * samplesPerFrame);
}

TEST_F(Mpg123DecoderTest, SkipsTheTagAndDecodesTheInfoFrameAsAudio)
{
    ReferenceCountedObjectPtr<Decoder> plain = decoderFor(path("vbr.mp3"));
    Decoded plainDecoded = test::decodeAll(*plain);
    ReferenceCountedObjectPtr<Decoder> tagged = decoderFor(path("tagged.mp3"));
    Decoded taggedDecoded = test::decodeAll(*tagged);

    // One frame more: the Info frame, neither trimming the audio nor setting the length.
    ASSERT_EQ(taggedDecoded.samples.size(), plainDecoded.samples.size() + samplesPerFrame * 2);
    EXPECT_EQ(tagged->LengthInFrames(), plain->LengthInFrames() + samplesPerFrame);
    // Drops the first frame, 1152 * 2 = 2304 interleaved values, so that both vectors start with
    // the same audio.
    std::vector<float> audio(taggedDecoded.samples.begin() + samplesPerFrame * 2, taggedDecoded.samples.end());
    EXPECT_LT(test::maxDifference(audio, plainDecoded.samples), 1e-6);

    // Offsets count from the file's first byte, so the first frame lies behind the tag.
    ReferenceCountedObjectPtr<IFrameIndex> index = tagged->FrameIndex();
    ASSERT_GT(index->Size(), 0);
    EXPECT_GT(index->Front().InputOffset(), 0);
    EXPECT_EQ(index->Front().InputOffset(), taggedDecoded.blocks.front().inputStart);
}

TEST_F(Mpg123DecoderTest, SeekThroughTheIndexEqualsTheFullDecode)
{
    ReferenceCountedObjectPtr<Decoder> reference = decoderFor(path("stereo.mp3"));
    Decoded full = test::decodeAll(*reference);
    ReferenceCountedObjectPtr<IFrameIndex> index = reference->FrameIndex();
    ASSERT_GT(index->Size(), 200);

    // The targets are the start, the frames near it, a distant frame, a position inside a frame,
    // and the last frame in the index.
    for (int64_t target : { int64_t(0), samplesPerFrame, 3 * samplesPerFrame, 100 * samplesPerFrame,
                            100 * samplesPerFrame + 500, 250 * samplesPerFrame, (index->Size() - 1) * samplesPerFrame })
    {
        SCOPED_TRACE(target);
        // The index is handed to a fresh decoder, as a stored ".sei" would be.
        ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.mp3"));
        // One frame is read before the index is handed over, as a decoder has no index until it
        // knows the format.
        ASSERT_TRUE(decoder->Scan());
        decoder->FrameIndex(index);
        // With the index in place the seek is exact even inside a frame: 100 * 1152 + 500 = 115700
        // is returned as it is, not rounded down to 115200.
        EXPECT_EQ(decoder->Seek(target), target);
        Decoded after;
        test::decodeInto(*decoder, after, 20);
        ASSERT_FALSE(after.blocks.empty());
        EXPECT_EQ(after.blocks.front().frame, target);
        test::expectBlocksMatchFullDecode(after, full, 2);

        Frame frame;
        ASSERT_TRUE(index->GetFrameByFrameOffset(target, frame));
        // The input start is that of the frame containing the target: for 115700 the entry that
        // begins at 115200.
        EXPECT_EQ(after.blocks.front().inputStart, frame.InputOffset());
    }

    // Back and forth on the decoder that has read everything, also back to the start and near it.
    for (int64_t target : { 30 * samplesPerFrame, int64_t(0), 2 * samplesPerFrame + 7, 300 * samplesPerFrame })
    {
        SCOPED_TRACE(target);
        // Here the decoder may resume before the target, but by less than one frame: for 2 * 1152
        // + 7 = 2311 a result from 1160 to 2311 passes. The first block must then carry the
        // returned position.
        int64_t resumed = reference->Seek(target);
        EXPECT_LE(resumed, target);
        EXPECT_GT(resumed, target - samplesPerFrame);
        Decoded after;
        test::decodeInto(*reference, after, 5);
        ASSERT_FALSE(after.blocks.empty());
        EXPECT_EQ(after.blocks.front().frame, resumed);
        test::expectBlocksMatchFullDecode(after, full, 2);
    }
    EXPECT_EQ(reference->FrameIndex()->Size(), index->Size()) << "the index survives a seek to the start";
}

TEST_F(Mpg123DecoderTest, SeekWithoutReaderReturnsTheRequestedFrame)
{
    Mpg123Decoder decoder(nullptr);
    EXPECT_EQ(decoder.Seek(4711), 4711);
    unsigned char* data = nullptr;
    // Starts at 1 so that the 0 expected below proves that Decode() wrote it.
    unsigned long bytes = 1;
    EXPECT_FALSE(decoder.Decode(&data, &bytes));
    EXPECT_EQ(bytes, 0u);
}

TEST_F(Mpg123DecoderTest, FollowsAGrowingFile)
{
    std::string bytes = test::readFileBytes(path("stereo.mp3"));
    test::TempDir growing;
    std::filesystem::path file = growing / "growing.mp3";
    // At 128 kbit/s a frame takes 417 or 418 bytes, so a cut at such an arbitrary byte will as a
    // rule leave an incomplete frame at the end of the first part.
    size_t firstPart = bytes.size() / 3 + 17;
    test::writeFileBytes(file, bytes.substr(0, firstPart));

    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(file);
    Decoded decoded = test::decodeAll(*decoder);
    ASSERT_FALSE(decoded.blocks.empty());
    size_t framesBefore = decoded.blocks.size();
    EXPECT_FALSE(decoder->Scan()) << "nothing more to read yet";

    {
        // The block closes the stream, which flushes the appended bytes before the decoder reads
        // on.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(bytes.data() + firstPart, static_cast<std::streamsize>(bytes.size() - firstPart));
    }
    // Appends to the same result, so the samples and block numbers must run on across the cut as
    // if the file had been complete from the start.
    test::decodeInto(*decoder, decoded);
    EXPECT_GT(decoded.blocks.size(), framesBefore);

    ReferenceCountedObjectPtr<Decoder> whole = decoderFor(path("stereo.mp3"));
    Decoded reference = test::decodeAll(*whole);
    EXPECT_EQ(decoded.samples.size(), reference.samples.size());
    EXPECT_LT(test::maxDifference(decoded.samples, reference.samples), 1e-6);
    for (size_t i = 0; i < decoded.blocks.size(); ++i)
        EXPECT_EQ(decoded.blocks[i].frame, static_cast<int64_t>(i) * samplesPerFrame);
}

} // namespace oc

namespace oc
{
TEST_F(Mpg123DecoderTest, RewindingKeepsTheFullFrameIndex)
{
    ReferenceCountedObjectPtr<Decoder> decoder = decoderFor(path("stereo.mp3"));
    test::decodeAll(*decoder);
    // Kept as a number, not as a reference to the index, so that later changes to the index cannot
    // alter the value compared against.
    const int framesInFile = decoder->FrameIndex()->Size();
    ASSERT_GT(framesInFile, 100);

    EXPECT_EQ(decoder->Seek(0), 0);
    EXPECT_EQ(decoder->FrameIndex()->Size(), framesInFile);

    // Decoding on from the start neither shrinks nor duplicates the index.
    test::decodeAll(*decoder);
    EXPECT_EQ(decoder->FrameIndex()->Size(), framesInFile);
}
} // namespace oc
