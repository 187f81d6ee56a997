/*
 * Exports byte ranges of recorded audio through ITranscoder and checks the result, the traced
 * error lines and the files left behind. MP3 ranges are compared byte for byte, while AAC ranges,
 * which become MP4 files, are compared by what they decode to. The inputs are encoded once per
 * process into a shared folder. Each test exports into a fresh folder of its own, so a listing of
 * that folder shows a stray temporary file. The suite's set-up initialises the decoders before the
 * first test runs.
 */
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_ITranscoder.h"
#include "oc_DecoderTestSupport.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

extern "C"
{
#include <libavformat/avformat.h>
}

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

// Counts occurrences that do not overlap, since each search resumes behind the last hit: "aaaa"
// holds "aa" twice. The part must not be empty, or the search would never advance.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order; sorted names can be compared with a
    // literal list, which must be in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs one export and returns whether it succeeded. The range is in bytes of the input, with the
// end excluded. An interrupted run fails the test here, so callers can read false as a failed
// export.
bool transcode(const fs::path& input, int64_t begin, int64_t end, const std::string& contentType,
               const fs::path& output)
{
    ReferenceCountedObjectPtr<ITranscoder> transcoder =
        ITranscoder::New(File(input.string()), begin, end, contentType, File(output.string()), 0, 0.0f, 0.0f);
    transcoder->transcode();
    EXPECT_FALSE(transcoder->getInterrupted());
    return transcoder->getSuccess();
}

// Byte offsets of the ADTS frames of a file, and the file's size as the last entry.
std::vector<size_t> adtsFrameOffsets(const std::string& bytes)
{
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 7 <= bytes.size())
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        EXPECT_EQ(b[0], 0xFF);
        EXPECT_EQ(b[1] & 0xF0, 0xF0);
        // The frame length has 13 bits spread over three bytes and counts the header too. With
        // 0x50, 0x20 and 0x5F it is 0 + 256 + 2 = 258 bytes.
        const size_t length = (size_t(b[3] & 0x03) << 11) | (size_t(b[4]) << 3) | (size_t(b[5]) >> 5);
        // No frame is shorter than its header, and a length of zero would keep the loop on the
        // same spot for ever.
        if (length < 7)
            break;
        offsets.push_back(at);
        at += length;
    }
    // Closes the last frame, so that frame n spans entries n to n + 1; the vector has one entry
    // more than there are frames.
    offsets.push_back(bytes.size());
    return offsets;
}

struct StreamFacts
{
    std::string format;
    unsigned streams = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
};

// Opens the file with libavformat's own probing. A file that cannot be opened leaves the defaults,
// so a caller's check for the AAC codec fails instead of reading a null context.
StreamFacts probe(const fs::path& file)
{
    StreamFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(context, nullptr) >= 0)
    {
        facts.format = context->iformat->name;
        facts.streams = context->nb_streams;
        if (context->nb_streams > 0)
            facts.codec = context->streams[0]->codecpar->codec_id;
    }
    avformat_close_input(&context);
    return facts;
}

// A file-size limit for the process while it exists; writing past it fails with EFBIG instead of a signal.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit drops, because its default action ends the
        // process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit changes; with the hard limit left alone, the destructor can raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so that no write meets the low limit with the earlier signal
        // handling in place.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler)(int) = nullptr;
};

class Transcoder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // Made once: encoding is the slow part.
    static const fs::path& mp3()
    {
        // The first test that asks pays for the encoding and later ones get the same path. Tests
        // must not alter the shared file; those that need other bytes write them to their own
        // folder.
        static const fs::path file = test::encode(fixtures.path() / "track.mp3", test::stereoSignal(3),
                                                  test::plainMp3());
        return file;
    }
    static const fs::path& aac()
    {
        static const fs::path file = test::encode(fixtures.path() / "track.aac", test::stereoSignal(4),
                                                  test::adtsAac());
        return file;
    }

    // Where each test exports; it holds its input copies too, so that leftovers show.
    test::TempDir folder;
    // Static like the paths above, which point into it and are reused by later tests.
    static test::TempDir fixtures;
};

test::TempDir Transcoder::fixtures;

TEST_F(Transcoder, Mp3RangeIsCopiedByteForByteWithinTheFile)
{
    const std::string bytes = test::readFileBytes(mp3());
    const auto size = static_cast<int64_t>(bytes.size());
    struct Case
    {
        int64_t begin;
        int64_t end;
        size_t expectedBegin;
        size_t expectedEnd;
    };
    // The end is exclusive and both ends are clamped to the file: -50..300 yields the first 300
    // bytes, and an end 10000 bytes too far stops at the last byte. The cut is not moved to a
    // frame boundary.
    const Case cases[] = {
        { 1000, 5000, 1000, 5000 },
        { 1000, size + 10000, 1000, bytes.size() },
        { -50, 300, 0, 300 },
        { 0, size, 0, bytes.size() },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.begin) + ".." + std::to_string(c.end));
        const fs::path output = folder / "export.mp3";
        ASSERT_TRUE(transcode(mp3(), c.begin, c.end, "audio/mpeg", output));
        EXPECT_EQ(test::readFileBytes(output), bytes.substr(c.expectedBegin, c.expectedEnd - c.expectedBegin));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "export.mp3" });
        fs::remove(output);
    }
}

TEST_F(Transcoder, Mp3ExportReplacesAnExistingFileOnlyWhenItSucceeds)
{
    const fs::path output = folder / "export.mp3";
    test::writeFileBytes(output, "older export");
    ASSERT_TRUE(transcode(mp3(), 1000, 5000, "audio/mpeg", output));
    // Exactly 5000 - 1000 bytes: the new export replaced the older content instead of following
    // it.
    EXPECT_EQ(fs::file_size(output), 4000u);

    test::writeFileBytes(output, "older export");
    EXPECT_FALSE(transcode(folder / "missing.mp3", 0, 5000, "audio/mpeg", output));
    EXPECT_EQ(test::readFileBytes(output), "older export");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "export.mp3" });
}

TEST_F(Transcoder, FormatsOtherThanMp3AndAacFailWithTheirLineAndNoOutput)
{
    // The input is an MP3 in each case, so the refusal rests on the content type alone.
    for (const std::string contentType : { "application/ogg", "text/html", "" })
    {
        SCOPED_TRACE(contentType);
        test::TraceCapture trace(CTracer::ERROR);
        const fs::path output = folder / "export.ogg";
        EXPECT_FALSE(transcode(mp3(), 0, 5000, contentType, output));
        EXPECT_EQ(countOf(trace.text(), "Transconding failed, unknown feed format " + contentType), 1u)
            << trace.text();
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

TEST_F(Transcoder, AacRangeBecomesAnM4aThatDecodesLikeTheRange)
{
    const fs::path input = folder / "recording.aac";
    fs::copy_file(aac(), input);
    const std::string bytes = test::readFileBytes(input);
    const std::vector<size_t> frames = adtsFrameOffsets(bytes);
    ASSERT_GT(frames.size(), 150u);
    // Both ends lie on frame starts, so the range holds 120 whole frames, 20 to 139.
    const size_t begin = frames[20];
    const size_t end = frames[140];
    // An earlier export's temporary file of the old fixed name is someone else's file now.
    test::writeFileBytes(folder / "temp.m4a", "not ours");

    const fs::path output = folder / "export.m4a";
    test::TraceCapture trace(CTracer::ERROR);
    ASSERT_TRUE(transcode(input, int64_t(begin), int64_t(end), "audio/aacp", output)) << trace.text();
    EXPECT_EQ(trace.text(), "");

    const StreamFacts facts = probe(output);
    // The demuxer's name is a comma-separated list of formats, so "mp4" is looked for within it.
    EXPECT_NE(facts.format.find("mp4"), std::string::npos) << facts.format;
    EXPECT_EQ(facts.streams, 1u);
    EXPECT_EQ(facts.codec, AV_CODEC_ID_AAC);

    // A separate folder keeps the decoded files out of the listing checked at the end.
    test::TempDir work;
    test::writeFileBytes(work / "range.aac", bytes.substr(begin, end - begin));
    // The reference is the same range cut out by hand and decoded as ADTS. Equal sample counts
    // show that the new container neither lost nor added audio, and the tiny tolerance leaves no
    // room for a second lossy encoding.
    const std::vector<float> expected = test::referenceDecode(work / "range.aac", work / "range.raw");
    const std::vector<float> actual = test::referenceDecode(output, work / "export.raw");
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_LT(test::maxDifference(actual, expected), 1e-6);

    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string> { "export.m4a", "recording.aac", "temp.m4a" }));
    EXPECT_EQ(test::readFileBytes(folder / "temp.m4a"), "not ours");
}

TEST_F(Transcoder, FrameRejectedByTheFilterIsSkippedAndTheRunSucceeds)
{
    std::string bytes = test::readFileBytes(aac());
    const std::vector<size_t> frames = adtsFrameOffsets(bytes);
    ASSERT_GT(frames.size(), 60u);
    // Claims a CRC and two raw data blocks, which the filter does not take.
    const size_t altered = frames[50];
    // For a frame with 0xF1 and 0xFC in these two places the result is 0xF0 and 0xFD. The length
    // bits in between stay as they were, so the frames after this one can still be found.
    bytes[altered + 1] = static_cast<char>(bytes[altered + 1] & ~0x01);
    bytes[altered + 6] = static_cast<char>((bytes[altered + 6] & ~0x03) | 0x01);
    const fs::path input = folder / "recording.aac";
    test::writeFileBytes(input, bytes);

    const fs::path output = folder / "export.m4a";
    test::TraceCapture trace(CTracer::ERROR);
    EXPECT_TRUE(transcode(input, 0, int64_t(bytes.size()), "audio/aac", output)) << trace.text();
    EXPECT_EQ(countOf(trace.text(), "Transcoding, skipping packet, bitstream filter error: "), 1u) << trace.text();
    EXPECT_EQ(countOf(trace.text(), "Transcoding failed"), 0u) << trace.text();
    EXPECT_EQ(probe(output).codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string> { "export.m4a", "recording.aac" }));
}

TEST_F(Transcoder, AacFailuresTraceTheirLineAndLeaveNoFiles)
{
    const fs::path input = folder / "recording.aac";
    fs::copy_file(aac(), input);
    const int64_t size = int64_t(fs::file_size(input));
    test::writeFileBytes(folder / "noise.aac", std::string(20000, '\x5a'));
    struct Case
    {
        std::string name;
        fs::path input;
        fs::path output;
        std::string line;
    };
    // Each case stops the export at another step. The last two lines are given only by their
    // beginning, which is enough because countOf looks for a part of the text.
    const Case cases[] = {
        { "missing folder", input, folder / "no-such-folder" / "export.m4a",
          "Transcoding failed, could not open output file '" + (folder / "no-such-folder" / "export.m4a").string() +
              "'" },
        { "missing input", folder / "missing.aac", folder / "export.m4a",
          "Transcoding failed, could not prepare input file " },
        { "not audio", folder / "noise.aac", folder / "export.m4a", "Transcoding failed, could not open input file " },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::TraceCapture trace(CTracer::ERROR);
        EXPECT_FALSE(transcode(c.input, 0, size, "audio/aacp", c.output));
        EXPECT_EQ(countOf(trace.text(), c.line), 1u) << trace.text();
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string> { "noise.aac", "recording.aac" }));
    }
}

TEST_F(Transcoder, RecordedBytesAreReadAsAdtsOnlyAndNeverFollowedElsewhere)
{
    // A station could send a playlist that names a local file; probing would pick the playlist's
    // demuxer and export that file.
    test::TempDir elsewhere;
    // The named file is real AAC audio, so following the playlist could produce a successful
    // export, which the checks below would catch.
    fs::copy_file(aac(), elsewhere / "private.aac");
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.0,\n" +
                                 (elsewhere / "private.aac").string() + "\n#EXT-X-ENDLIST\n";
    const fs::path input = folder / "recording.aac";
    test::writeFileBytes(input, playlist);
    const fs::path output = folder / "export.m4a";
    EXPECT_FALSE(transcode(input, 0, int64_t(playlist.size()), "audio/aacp", output));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "recording.aac" });
}

TEST_F(Transcoder, WriteErrorFailsTheMp3CopyAndLeavesNoOutput)
{
    // Made before the limit holds: the tool that makes it inherits the limit.
    const fs::path& input = mp3();
    ASSERT_GT(fs::file_size(input), 8000u);
    const fs::path output = folder / "export.mp3";
    test::writeFileBytes(output, "older export");
    {
        // The copy needs 8000 bytes and so fails on the way. The limit holds for the whole
        // process, hence the narrow scope that lifts it before the checks.
        FileSizeLimit limit(3000);
        EXPECT_FALSE(transcode(input, 0, 8000, "audio/mpeg", output));
    }
    EXPECT_EQ(test::readFileBytes(output), "older export");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "export.mp3" });
}

TEST_F(Transcoder, WriteErrorFailsTheRemuxAndLeavesNoOutput)
{
    // A short range: its MP4 (with the sample tables) is larger than the ADTS bytes, so a limit between the
    // two lets the range's copy through and stops the output.
    const fs::path input = folder / "recording.aac";
    fs::copy_file(aac(), input);
    const std::vector<size_t> frames = adtsFrameOffsets(test::readFileBytes(input));
    const int64_t begin = int64_t(frames[0]);
    const int64_t end = int64_t(frames[12]);
    const fs::path output = folder / "export.m4a";
    ASSERT_TRUE(transcode(input, begin, end, "audio/aacp", output));
    const auto outputSize = fs::file_size(output);
    // This also keeps the unsigned subtraction in the limit below from wrapping.
    ASSERT_GT(outputSize, uintmax_t(end - begin));
    fs::remove(output);

    test::TraceCapture trace(CTracer::ERROR);
    {
        // Halfway between the two sizes: for a range of 3000 bytes and an output of 4000 the limit
        // is 3500, which the copy of the range stays under and the output does not.
        FileSizeLimit limit(rlim_t(end - begin) + (outputSize - uintmax_t(end - begin)) / 2);
        EXPECT_FALSE(transcode(input, begin, end, "audio/aacp", output));
    }
    EXPECT_EQ(countOf(trace.text(), "Transcoding failed, "), 1u) << trace.text();
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "recording.aac" });
}

} // namespace

} // namespace oc
