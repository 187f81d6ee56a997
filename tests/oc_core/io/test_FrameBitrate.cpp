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
