// Frame starts read from MP3 and ADTS headers, on streams encoded at test time and cut at any byte, as the
// recorder's search windows cut them.
#include "oc_core/audio/oc_FrameStarts.h"

#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_SongBoundarySearch.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace oc
{

namespace
{

struct Stream
{
    const char* contentType;
    std::vector<std::string> codec;
    const char* extension;
};

// Both streams must begin with a frame header, as the first test expects a start at byte 0; hence
// no ID3v2 tag before the MP3 frames.
const Stream streams[] = {
    { "audio/mpeg", { "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0" }, ".mp3" },
    { "audio/aac", { "-c:a", "aac", "-b:a", "96k", "-f", "adts" }, ".aac" },
};

// The starts are relative to from, which must not exceed the size, or the unsigned subtraction
// wraps.
std::vector<int64_t> startsOf(const Stream& stream, const std::string& bytes, size_t from)
{
    return compressedFrameStarts(stream.contentType, reinterpret_cast<const unsigned char*>(bytes.data()) + from,
                                 bytes.size() - from);
}

class FrameStartsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // Noise and a tone, whose frames differ in length.
    std::filesystem::path encode(const Stream& stream)
    {
        const std::filesystem::path file = dir / (std::string("stream") + stream.extension);
        // Six seconds of pink noise at gain 0.2 that steps to 1.0 after the third second.
        // eval=frame recomputes the gain as t advances; by default ffmpeg evaluates the expression
        // once.
        std::vector<std::string> args = { "-f", "lavfi", "-i",
                                          "anoisesrc=d=6:c=pink:a=0.3:r=44100,volume='0.2+0.8*gt(t\\,3)':eval=frame", "-ac", "2" };
        args.insert(args.end(), stream.codec.begin(), stream.codec.end());
        args.push_back(file.string());
        test::ffmpeg(args);
        return file;
    }

    test::TempDir dir;
};

} // namespace

// Cut anywhere, a piece yields the stream's own frame starts from the first whole frame on.
TEST_F(FrameStartsTest, APieceCutInsideAFrameYieldsTheStreamsOwnFrameStarts)
{
    for (const Stream& stream : streams)
    {
        const std::string bytes = test::readFileBytes(encode(stream));
        const std::vector<int64_t> whole = startsOf(stream, bytes, 0);
        // Six seconds are 264600 samples: about 230 MP3 frames of 1152 or 258 AAC frames of 1024.
        // The check also guards the reads of whole[40] and whole[41] below.
        ASSERT_GT(whole.size(), 200u) << stream.extension;
        EXPECT_EQ(whole.front(), 0) << stream.extension;
        // The last two cuts fall inside the header of frame 40 and one byte before frame 41; for
        // both, frame 41 is the first whole one.
        for (const size_t from : { size_t { 1 }, size_t { 7 }, size_t { 100 }, static_cast<size_t>(whole[40] + 3),
                                   static_cast<size_t>(whole[41] - 1) })
        {
            const std::vector<int64_t> piece = startsOf(stream, bytes, from);
            std::vector<int64_t> expected;
            // A frame starting exactly at the cut counts as whole. With starts 0, 417 and 835, a
            // cut at 100 gives 317 and 735.
            for (const int64_t start : whole)
                if (start >= static_cast<int64_t>(from))
                    expected.push_back(start - static_cast<int64_t>(from));
            EXPECT_EQ(piece, expected) << stream.extension << " from byte " << from;
        }
    }
}

TEST_F(FrameStartsTest, OtherContentTypesAndBytesWithoutFramesYieldNone)
{
    // The sync bits of both formats match at each byte here, but other header fields are invalid,
    // so sync alone must not count as a frame.
    const std::string noise(4096, '\xff');
    const auto* data = reinterpret_cast<const unsigned char*>(noise.data());
    EXPECT_TRUE(compressedFrameStarts("audio/ogg", data, noise.size()).empty());
    EXPECT_TRUE(compressedFrameStarts("audio/aac", data, noise.size()).empty());
    EXPECT_TRUE(compressedFrameStarts("audio/mpeg", data, noise.size()).empty());
    // An empty list gives the position back. Otherwise the closer start wins: 14 is 4 from 10 but
    // 6 from 20.
    EXPECT_EQ(nearestFrameStart({}, 17), 17);
    EXPECT_EQ(nearestFrameStart({ 10, 20, 30 }, 14), 10);
    EXPECT_EQ(nearestFrameStart({ 10, 20, 30 }, 16), 20);
    EXPECT_EQ(nearestFrameStart({ 10, 20, 30 }, 99), 30);
    EXPECT_EQ(nearestFrameStart({ 10, 20, 30 }, 0), 10);
}

// Wherever the search window starts, the cut it finds is a frame start of the recording.
TEST_F(FrameStartsTest, TheCutOfAWindowStartingInsideAFrameIsAFrameStart)
{
    for (const Stream& stream : streams)
    {
        const std::filesystem::path file = encode(stream);
        const std::string bytes = test::readFileBytes(file);
        const std::vector<int64_t> whole = startsOf(stream, bytes, 0);
        for (const int64_t inside : { 5, 101, 172, 250 })
        {
            SongBoundaryRequest request;
            request.start = whole[3] + inside;
            request.end = static_cast<int64_t>(bytes.size());
            // The title point lies 11 bytes past a frame start, so handing it back unchanged would
            // fail the test.
            request.titlePoint = whole[whole.size() / 2] + 11;
            std::string failure;
            const std::optional<int64_t> cut = findSongBoundary(File(file.string()), stream.contentType, request, failure);
            ASSERT_TRUE(cut.has_value()) << failure;
            // The cut counts from the start of the recording, not of the window; binary_search
            // needs the starts in ascending order.
            EXPECT_TRUE(std::binary_search(whole.begin(), whole.end(), *cut))
                << stream.extension << ": cut " << *cut << " with the window from " << request.start;
        }
    }
}

} // namespace oc
