#include "oc_core/io/oc_FrameBitrate.h"

#include "oc_core/io/oc_OCHttpAnalyzer.h"
#include "support/oc_Fixtures.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace oc
{
namespace
{

// Two seconds of tone encoded by ffmpeg at the rate, as a station would send it.
std::string encoded(const std::filesystem::path& folder, const std::string& name, const std::string& codec, int kbps)
{
    const std::filesystem::path file = folder / name;
    test::ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=44100", "-ac", "2", "-c:a", codec,
                   "-b:a", std::to_string(kbps) + "k", file.string() });
    return test::readFileBytes(file);
}

class FrameBitrateTest : public ::testing::Test
{
protected:
    test::TempDir folder;
};

TEST_F(FrameBitrateTest, Mp3AndAdtsFramesGiveTheRateTheyWereMadeAt)
{
    const struct
    {
        const char* name;
        const char* codec;
        int kbps;
        bool adts;
    } cases[] = {
        { "a.mp3", "libmp3lame", 128, false }, { "b.mp3", "libmp3lame", 64, false }, { "c.aac", "aac", 96, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = encoded(folder.path(), c.name, c.codec, c.kbps);
        // A stream is joined in the middle of a frame: the first bytes are a frame's tail.
        bytes.erase(0, 333);
        const int found = c.adts ? FrameBitrate::adtsKbps(bytes) : FrameBitrate::mp3Kbps(bytes);
        if (c.adts) // an encoder's rate varies from frame to frame around its target
            EXPECT_NEAR(found, c.kbps, c.kbps / 4);
        else
            EXPECT_EQ(found, c.kbps);
        EXPECT_EQ(FrameBitrate::kbpsOf(bytes), found);
        // Each format's reader finds nothing in the other's frames.
        EXPECT_EQ(c.adts ? FrameBitrate::mp3Kbps(bytes) : FrameBitrate::adtsKbps(bytes), 0);
    }
}

TEST_F(FrameBitrateTest, NoRunOfFramesGivesNoFigure)
{
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& b : noise)
        b = static_cast<char>(random() & 0xFF);
    const std::string mp3 = encoded(folder.path(), "d.mp3", "libmp3lame", 128);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "nothing", "" },
        { "noise", noise },
        { "sync bytes alone", std::string(4096, '\xff') },
        { "fewer frames than needed", mp3.substr(0, 417 * (FrameBitrate::framesNeeded - 1)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameBitrate::kbpsOf(c.bytes), 0);
    }
}

// ADTS frames of the longest length at 96 kHz: over 6 Mbit/s by their headers.
std::string hugeAdtsFrames()
{
    const size_t length = 8191;
    std::string frame(length, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xF1';
    frame[2] = '\x40';
    frame[3] = static_cast<char>(0x80 | ((length >> 11) & 0x03));
    frame[4] = static_cast<char>((length >> 3) & 0xFF);
    frame[5] = static_cast<char>(((length & 0x07) << 5) | 0x1F);
    frame[6] = '\xFC';
    std::string frames;
    for (int i = 0; i < FrameBitrate::framesNeeded + 1; ++i)
        frames += frame;
    return frames;
}

// A recording is sized by the announced rate where an MP3 or AAC stream can have it, else by its frames,
// never above the highest plausible rate.
TEST_F(FrameBitrateTest, SizesFollowTheFramesWhereTheAnnouncedRateIsAbsurd)
{
    const std::string mp3 = encoded(folder.path(), "f.mp3", "libmp3lame", 128);
    ASSERT_GT(FrameBitrate::adtsKbps(hugeAdtsFrames()), 6000);
    const struct
    {
        int announced;
        std::string bytes;
        int sizing;
    } cases[] = {
        { 2000000000, mp3, 128 },
        { FrameBitrate::maxPlausibleKbps + 1, mp3, 128 },
        { 0, mp3, 128 },
        { -128, mp3, 128 },
        { 320, mp3, 320 },
        { FrameBitrate::maxPlausibleKbps, mp3, FrameBitrate::maxPlausibleKbps },
        { 2000000000, "", 0 },
        { 2000000000, std::string(4096, '\xff'), 0 },
        { 0, hugeAdtsFrames(), FrameBitrate::maxPlausibleKbps },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.announced);
        EXPECT_EQ(FrameBitrate::sizingKbps(c.announced, c.bytes), c.sizing);
    }
}

// A stream that sends no "icy-br" gets the rate of its frames from the probe; one that sends it keeps it.
TEST_F(FrameBitrateTest, TheProbeTakesTheFramesRateWhenTheStreamNamesNone)
{
    test::LoopbackServer server;
    test::IcyStream withoutRate;
    withoutRate.headers = { { "icy-name", "No Rate FM" } };
    withoutRate.audio = encoded(folder.path(), "e.mp3", "libmp3lame", 96);
    withoutRate.metaInt = 0;
    server.icyStream("/norate", withoutRate);
    test::IcyStream named = withoutRate;
    named.headers = { { "icy-br", "128" } };
    server.icyStream("/named", named);
    test::IcyStream noise = withoutRate;
    noise.audio.clear(); // the server's byte pattern: no frames
    server.icyStream("/noise", noise);

    const struct
    {
        const char* path;
        int kbps;
    } cases[] = { { "/norate", 96 }, { "/named", 128 }, { "/noise", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        OCHttpAnalyzer analyzer;
        analyzer.setUrl(server.url(c.path));
        analyzer.execute();
        ASSERT_TRUE(analyzer.isAudio());
        EXPECT_EQ(analyzer.createStream().Bitrate(), c.kbps);
    }
}

} // namespace
} // namespace oc
