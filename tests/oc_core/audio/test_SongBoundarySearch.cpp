// The song-boundary search on recordings made at test time: two songs of their own tones, beat and noise
// that meet in the ways stations join them, searched in a 30 s window around the title as the recorder
// searches.
#include "oc_core/audio/oc_SongBoundarySearch.h"

#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace oc
{

namespace
{

// 128 kbit/s without tags: a second is 16000 bytes.
constexpr double bytesPerSecond = 16000.0;

// A song of a chord, a melody and a bass drum at a tempo of its own, loud, with its fades; commas are
// escaped for the filter graph.
std::string song(int k, double seconds, double fadeIn, double fadeOut)
{
    const double beat = 60.0 / (100 + 11 * k);
    const std::string b = std::to_string(beat);
    const std::string expression = "0.25*sin(2*PI*" + std::to_string(180 + 47 * k) + "*t)+0.2*sin(2*PI*" +
                                   std::to_string(290 + 61 * k) + "*t)+0.3*sin(2*PI*" + std::to_string(900 + 230 * k) +
                                   "*t)+0.6*sin(2*PI*55*t)*exp(-25*mod(t\\," + b + "))";
    return "aevalsrc=" + expression + ":s=44100:d=" + std::to_string(seconds) +
           ",acompressor=threshold=0.1:ratio=6,volume=14dB,alimiter=limit=0.9:level=false,afade=t=in:d=" +
           std::to_string(fadeIn) + ",afade=t=out:st=" + std::to_string(seconds - fadeOut) +
           ":d=" + std::to_string(fadeOut) + ",aformat=channel_layouts=stereo";
}

class SongBoundarySearchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // Two songs of 16 s joined by the filter (inputs [a] and [b]), as MP3.
    std::filesystem::path record(const std::string& join, const std::string& name)
    {
        const std::filesystem::path file = dir / (name + ".mp3");
        test::ffmpeg({ "-filter_complex", song(0, 16, 1.5, 3) + "[a];" + song(1, 16, 1.5, 3) + "[b];" + join,
                       "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        return file;
    }

    // The cut, in seconds of the file, searched in the 30 s around the title as the recorder does.
    double cutAt(const std::filesystem::path& file, double titleSeconds, double earliestSeconds = 0.0)
    {
        const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
        const SongCutWindow window =
            songCutWindow(static_cast<int64_t>(titleSeconds * bytesPerSecond), 480000, 0, size);
        SongBoundaryRequest request;
        request.start = window.start;
        request.end = window.end;
        request.titlePoint = window.fallback;
        request.earliest = static_cast<int64_t>(earliestSeconds * bytesPerSecond);
        std::string failure;
        const std::optional<int64_t> cut = findSongBoundary(File(file.string()), "audio/mpeg", request, failure);
        EXPECT_TRUE(cut.has_value()) << failure;
        return static_cast<double>(cut.value_or(-1)) / bytesPerSecond;
    }

    test::TempDir dir;
};

} // namespace

TEST_F(SongBoundarySearchTest, SongsThatMeetAreCutWhereTheyMeetWhereverTheTitleLanded)
{
    struct Case
    {
        const char* name;
        std::string join;
        // Where the cut belongs, in seconds: [from, to].
        double from;
        double to;
    };
    const Case cases[] = {
        // Back to back, each with its own fades and beat: at the join, not at the first quiet beat after it.
        { "backtoback", "[a][b]concat=n=2:v=0:a=1", 15.7, 16.3 },
        // A 4 s crossfade: inside it, near its middle.
        { "crossfade", "[a][b]acrossfade=d=4:c1=tri:c2=tri", 11.0, 13.0 },
        // A gap of digital silence: in the gap.
        { "silence", "anullsrc=r=44100:cl=stereo:d=1[gap];[a][gap][b]concat=n=3:v=0:a=1", 16.0, 17.0 },
        // A gap at a noise floor of -50 dBFS, under the songs too: in the gap, as for digital silence.
        { "noisefloor",
          "anullsrc=r=44100:cl=stereo:d=1.5[gap];[a][gap][b]concat=n=3:v=0:a=1[music];"
          "anoisesrc=d=33.5:c=white:a=0.0055:r=44100,aformat=channel_layouts=stereo[floor];"
          "[music][floor]amix=inputs=2:normalize=0:duration=first",
          16.0, 17.5 },
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path file = record(c.join, c.name);
        const double middle = 0.5 * (c.from + c.to);
        for (const double titleLate : { -1.5, 2.0 })
        {
            const double cut = cutAt(file, middle + titleLate);
            EXPECT_GE(cut, c.from) << c.name << ", title " << titleLate << " s late";
            EXPECT_LE(cut, c.to) << c.name << ", title " << titleLate << " s late";
        }
    }
}

// A change inside the next song, far from the title, does not draw the cut away from the crossfade at the
// title.
TEST_F(SongBoundarySearchTest, AChangeInsideASongFarFromTheTitleLosesToTheJoinAtTheTitle)
{
    const std::filesystem::path file =
        record("[a][b]acrossfade=d=4:c1=tri:c2=tri,volume=enable='gte(t\\,22)':volume=-12dB", "loudlater");
    const double cut = cutAt(file, 13.0);
    EXPECT_GE(cut, 11.0);
    EXPECT_LE(cut, 13.0);
}

// One song across the window: no clear boundary, the cut stays at the title.
TEST_F(SongBoundarySearchTest, WithoutAClearBoundaryTheCutStaysAtTheTitle)
{
    const std::filesystem::path file = dir / "one.mp3";
    test::ffmpeg({ "-filter_complex", song(2, 40, 1, 1), "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                   "-id3v2_version", "0", file.string() });
    EXPECT_NEAR(cutAt(file, 20.0), 20.0, 0.05);
}

// A short item between two titles (a station ID): the second cut is searched after the first and finds the
// item's end, never its start again.
TEST_F(SongBoundarySearchTest, NoCutLiesBeforeThePreviousCut)
{
    const std::filesystem::path file = dir / "item.mp3";
    test::ffmpeg({ "-filter_complex",
                   song(0, 20, 1.5, 3) + "[a];" + song(3, 5, 0.2, 0.5) + "[i];" + song(1, 20, 1.5, 3) +
                       "[b];[a][i][b]concat=n=3:v=0:a=1",
                   "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
    const double first = cutAt(file, 20.5);
    EXPECT_NEAR(first, 20.0, 0.5);
    const double second = cutAt(file, 25.5, first);
    EXPECT_NEAR(second, 25.0, 0.5);
    // Without a boundary after the previous cut, the cut is the previous one at the earliest.
    EXPECT_GE(cutAt(file, 20.5, 30.0), 30.0);
}

} // namespace oc
