// The song-boundary search on real music (Debian's drascula-music; warzone2100-music and asc-music where a
// case needs their songs' starts), cut and joined at test time the ways stations join it: what happens
// inside one song never draws a cut away from a title that was right, and short items titled one by one
// keep their own audio.
#include "oc_core/audio/oc_SongBoundarySearch.h"

#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace oc
{

namespace
{

const std::filesystem::path realMusic = "/usr/share/scummvm/drascula/audio";
// 128 kbit/s without tags: a second is 16000 bytes.
constexpr double realMusicBytesPerSecond = 16000.0;

class SongBoundaryRealMusicTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    void SetUp() override
    {
        if (!std::filesystem::exists(realMusic / "track1.ogg"))
            GTEST_SKIP() << "drascula-music is not installed";
    }

    // `seconds` of a track from `from` on, as input [n] of the graph.
    static std::vector<std::string> piece(int track, double from, double seconds)
    {
        return { "-ss", std::to_string(from), "-t", std::to_string(seconds), "-i",
                 (realMusic / ("track" + std::to_string(track) + ".ogg")).string() };
    }

    std::filesystem::path record(const std::vector<std::vector<std::string>>& inputs, const std::string& graph,
                                 const std::string& name)
    {
        std::vector<std::string> args;
        for (const auto& input : inputs)
            args.insert(args.end(), input.begin(), input.end());
        const std::filesystem::path file = dir / (name + ".mp3");
        args.insert(args.end(), { "-filter_complex", graph + ",aformat=sample_rates=44100:channel_layouts=stereo", "-c:a",
                                  "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        test::ffmpeg(args);
        return file;
    }

    // The cut, in seconds of the file, searched in the 30 s around the title as the recorder does; a next
    // title that comes before the window is complete ends it a second before that title, as in the recorder.
    static double cutAt(const std::filesystem::path& file, double titleSeconds, double earliestSeconds = 0.0,
                        double nextTitleSeconds = 1e9)
    {
        const auto size = std::min(static_cast<int64_t>(std::filesystem::file_size(file)),
                                   static_cast<int64_t>((nextTitleSeconds - 1.0) * realMusicBytesPerSecond));
        const SongCutWindow window = songCutWindow(static_cast<int64_t>(titleSeconds * realMusicBytesPerSecond), 480000, 0, size);
        SongBoundaryRequest request;
        request.start = window.start;
        request.end = window.end;
        request.titlePoint = window.fallback;
        request.earliest = static_cast<int64_t>(earliestSeconds * realMusicBytesPerSecond);
        std::string failure;
        const std::optional<int64_t> cut = findSongBoundary(File(file.string()), "audio/mpeg", request, failure);
        EXPECT_TRUE(cut.has_value()) << failure;
        return static_cast<double>(cut.value_or(-1)) / realMusicBytesPerSecond;
    }

    test::TempDir dir;
};

} // namespace

// Two songs meet at 20 s and the title comes exactly there; inside one of them the music changes a few
// seconds away, more than the join changes it. The cut stays within half a second of the title.
TEST_F(SongBoundaryRealMusicTest, AChangeInsideASongDoesNotDrawTheCutFromATitleThatWasRight)
{
    struct Case
    {
        const char* name;
        const char* graph;
    };
    const Case cases[] = {
        // The orchestra enters 4 s into the next song: muffled and 12 dB down before, full after.
        { "entrance", "[1]lowpass=f=500:enable='lt(t\\,4)',volume='if(lt(t\\,4)\\,0.25\\,1)':eval=frame[b];"
                      "[0][b]concat=n=2:v=0:a=1" },
        // The old song swells by 12 dB over the second that ends 5 s before the join.
        { "crescendo", "[0]volume='0.25+0.75*min(1\\,max(0\\,t-14))':eval=frame[a];[a][1]concat=n=2:v=0:a=1" },
        // The next song drops out to a quiet bar 3 s after the join and comes back.
        { "drop", "[1]volume='if(between(t\\,3\\,5)\\,0.03\\,1)':eval=frame[b];[0][b]concat=n=2:v=0:a=1" },
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path file = record({ piece(2, 60, 20), piece(1, 40, 20) }, c.graph, c.name);
        EXPECT_NEAR(cutAt(file, 20.0), 20.0, 0.5) << c.name;
    }
}

// A song ends naturally (trimmed at -60 dB as automation trims) and the next one rises from near silence
// over its first second; titled where they meet (22 s), the cut stays there: the quiet of the next song's
// first second is its own sound, not part of a gap.
TEST_F(SongBoundaryRealMusicTest, ASoftStartBelongsToItsSong)
{
    const std::filesystem::path wz = "/usr/share/games/warzone2100/music/albums/aftermath_soundtrack";
    const std::pair<std::filesystem::path, std::filesystem::path> joins[] = {
        { realMusic / "track3.ogg", wz / "track25.opus" },
        { wz / "track21.opus", wz / "track20.opus" },
        { wz / "track27.opus", "/usr/share/games/asc/music/machine_wars.mp3" },
    };
    for (const auto& [last, next] : joins)
        if (!std::filesystem::exists(last) || !std::filesystem::exists(next))
            GTEST_SKIP() << next << " is not installed";
    for (const auto& [last, next] : joins)
    {
        const std::string graph =
            "[0]areverse,silenceremove=start_periods=1:start_threshold=-60dB,atrim=0:22,areverse,asetpts=N/SR/TB[a];"
            "[1]silenceremove=start_periods=1:start_threshold=-60dB,atrim=0:20,asetpts=N/SR/TB[b];[a][b]concat=n=2:v=0:a=1";
        const std::filesystem::path file = record({ { "-i", last.string() }, { "-i", next.string() } }, graph, "soft-start");
        EXPECT_NEAR(cutAt(file, 22.0), 22.0, 0.3) << last.filename() << " into " << next.filename();
    }
}

// A song ends in the quiet of its own recording (track27's last second, about 20 dB under its music, is
// kept when automation trims at -60 dB) and the next song follows at 22 s, as loud or 3 dB softer (the
// noise then lies less than 20 dB under the window's music). Titled there or half a second late, the cut
// lies where the next song begins, not where the last song's music stops.
TEST_F(SongBoundaryRealMusicTest, ASongsQuietEndingStaysInItsTrack)
{
    for (const char* gain : { "0dB", "-3dB" })
    {
        const std::filesystem::path file = record(
            { { "-i", (realMusic / "track27.ogg").string() }, piece(1, 40, 20) },
            "[0]areverse,silenceremove=start_periods=1:start_threshold=-60dB,atrim=0:22,areverse,asetpts=N/SR/TB[a];"
            "[1]asetpts=N/SR/TB,volume=" + std::string(gain) + "[b];[a][b]concat=n=2:v=0:a=1",
            "quiet-ending");
        for (const double title : { 22.0, 22.5 })
            EXPECT_NEAR(cutAt(file, title), 22.0, 0.3) << "next song at " << gain << ", titled at " << title;
    }
}

// A song pauses (its music 45 dB down for a bar) 6 s before a title that falls inside the same song: the
// pause is no gap between items, the cut stays at the title.
TEST_F(SongBoundaryRealMusicTest, APauseInsideASongIsNoGap)
{
    const std::filesystem::path file =
        record({ piece(30, 40, 36) }, "[0]volume='if(between(t\\,14\\,15.2)\\,0.0056\\,1)':eval=frame", "pause");
    EXPECT_NEAR(cutAt(file, 20.0), 20.0, 0.1);
    EXPECT_NEAR(cutAt(file, 22.0), 22.0, 0.1);
}

// Two station IDs of 5 s each between two songs, each titled as it begins: every item gets its own cut,
// each searched after the one before as the recorder searches them.
TEST_F(SongBoundaryRealMusicTest, StationIdsAFewSecondsApartEachKeepTheirOwnItem)
{
    const std::filesystem::path first = dir / "first.wav", second = dir / "second.wav";
    test::runProgram({ "espeak-ng", "-v", "en-gb", "-w", first.string(), "You are listening to Radio Orvane" });
    test::runProgram({ "espeak-ng", "-v", "en-us", "-w", second.string(), "The best music, all day long" });
    // Each ID is its voice over a bed of its own, 5 s long.
    const std::string id = "apad,atrim=0:5,aresample=44100,pan=stereo|c0=c0|c1=c0,volume=4";
    const std::filesystem::path file =
        record({ piece(2, 60, 20), { "-i", first.string() }, piece(23, 30, 5), { "-i", second.string() }, piece(16, 50, 5),
                 piece(1, 40, 20) },
               "[1]" + id + "[v1];[2]volume=0.3[b1];[v1][b1]amix=inputs=2:normalize=0:duration=first[i1];"
               "[3]" + id + "[v2];[4]volume=0.3,highpass=f=400[b2];[v2][b2]amix=inputs=2:normalize=0:duration=first[i2];"
               "[0][i1][i2][5]concat=n=4:v=0:a=1",
               "ids");
    const double toFirst = cutAt(file, 20.0);
    EXPECT_NEAR(toFirst, 20.0, 0.5);
    const double toSecond = cutAt(file, 25.0, toFirst);
    EXPECT_NEAR(toSecond, 25.0, 0.5);
    EXPECT_NEAR(cutAt(file, 30.0, toSecond), 30.0, 0.5);
}

// An advert of words alone: a moment of digital silence before its first word and two seconds of it after
// its last, to its end. Titled late, as stations title, its cut lies before its first word, not in the
// silence at its end, and the song after it still gets its own cut there.
TEST_F(SongBoundaryRealMusicTest, ASpokenItemsOwnSilencesKeepItWhole)
{
    const std::filesystem::path words = dir / "words.wav";
    test::runProgram({ "espeak-ng", "-v", "en-us", "-w", words.string(), "Call us today for the best deals" });
    const std::filesystem::path file = record(
        { piece(2, 60, 20), { "-i", words.string() }, piece(1, 40, 20) },
        "[1]aresample=44100,pan=stereo|c0=c0|c1=c0,adelay=300|300,apad,atrim=0:5,volume=4[ad];[0][ad][2]concat=n=3:v=0:a=1",
        "advert");
    const double toAdvert = cutAt(file, 20.8);
    EXPECT_NEAR(toAdvert, 20.15, 0.3);
    EXPECT_NEAR(cutAt(file, 25.3, toAdvert), 24.9, 0.3);
}

// A jingle (drascula's track17, 7 s, fading over its last second) and the song after it (asc's frontiers),
// titled right; the recorder had to search a window of only six seconds, from just before the title (the
// next file's first byte) to four seconds after it. Such a window holds too little to tell a join from the
// song's own swells: the cut stays at the title.
TEST_F(SongBoundaryRealMusicTest, AShortWindowKeepsATitleThatWasRight)
{
    const std::filesystem::path softSong = "/usr/share/games/asc/music/frontiers.mp3";
    if (!std::filesystem::exists(softSong))
        GTEST_SKIP() << softSong << " is not installed";
    const std::filesystem::path file =
        record({ piece(2, 60, 20), piece(17, 0, 7), { "-i", softSong.string() } },
               "[1]afade=t=out:st=6:d=1[j];[2]silenceremove=start_periods=1:start_threshold=-60dB,atrim=0:20,"
               "asetpts=N/SR/TB,aresample=44100[b];[0][j][b]concat=n=3:v=0:a=1",
               "short-window");
    for (const double title : { 27.0, 27.2 })
    {
        SongBoundaryRequest request;
        request.start = static_cast<int64_t>((title - 2.2) * realMusicBytesPerSecond);
        request.end = static_cast<int64_t>((title + 4.0) * realMusicBytesPerSecond);
        request.titlePoint = static_cast<int64_t>(title * realMusicBytesPerSecond);
        std::string failure;
        const std::optional<int64_t> cut = findSongBoundary(File(file.string()), "audio/mpeg", request, failure);
        ASSERT_TRUE(cut.has_value()) << failure;
        EXPECT_NEAR(static_cast<double>(*cut) / realMusicBytesPerSecond, title, 0.3) << "titled at " << title;
    }
}

// A station ID of words alone (as synthesised, its voice's last decay and a moment of digital silence at
// its end), then a song that begins very softly (warzone2100's track6). The silence is where the ID ends:
// the song's quiet first seconds are not taken for the gap, nor its first swell for the join.
TEST_F(SongBoundaryRealMusicTest, DigitalSilenceBeforeASoftSongIsItsGap)
{
    const std::filesystem::path softSong = "/usr/share/games/warzone2100/music/albums/legacy_soundtrack/track6.opus";
    if (!std::filesystem::exists(softSong))
        GTEST_SKIP() << softSong << " is not installed";
    const std::filesystem::path speech = dir / "speech.wav", words = dir / "words.wav";
    test::runProgram({ "espeak-ng", "-s", "150", "-w", speech.string(),
                       "You are listening to Radio Test, ninety nine point five, the best music all day" });
    test::ffmpeg({ "-i", speech.string(), "-af", "volume=8dB,alimiter=limit=0.9:level=false,aresample=44100,pan=stereo|c0=c0|c1=c0",
                   "-c:a", "pcm_s16le", words.string() });
    const double idEnd = 20.0 + static_cast<double>(std::filesystem::file_size(words) - 44) / (44100.0 * 4.0);
    const std::filesystem::path file =
        record({ piece(2, 60, 20), { "-i", words.string() }, { "-i", softSong.string() } },
               "[0]aformat=sample_rates=44100:channel_layouts=stereo[a];[1]aformat=sample_rates=44100:channel_layouts=stereo[v];"
               "[2]silenceremove=start_periods=1:start_threshold=-60dB,atrim=0:20,asetpts=N/SR/TB,aresample=44100,"
               "aformat=sample_rates=44100:channel_layouts=stereo[b];[a][v][b]concat=n=3:v=0:a=1",
               "soft-song");
    for (const double late : { 0.0, 0.35, 1.0 })
        EXPECT_NEAR(cutAt(file, idEnd + late, 20.5), idEnd, 0.3) << "titled " << late << " s late";
}

// A station ID of words alone, with the short pauses of digital silence that speech has between its
// phrases, after a song and titled right: the cut stays where the ID begins, not at a pause inside it. The
// next title, at the song after it, comes before the window is complete.
TEST_F(SongBoundaryRealMusicTest, ThePausesInsideSpokenWordsAreNoGap)
{
    const std::filesystem::path words = dir / "id.wav";
    test::runProgram({ "espeak-ng", "-s", "150", "-w", words.string(),
                       "Radio Test, more music and less talk, all day long, right here on your radio" });
    const std::filesystem::path file =
        record({ piece(2, 60, 20), { "-i", words.string() }, piece(1, 40, 20) },
               "[1]aresample=44100,pan=stereo|c0=c0|c1=c0,volume=8dB[id];[0][id][2]concat=n=3:v=0:a=1", "spoken");
    // espeak-ng writes 16-bit mono at 22050 Hz after a 44-byte header.
    const double idSeconds = static_cast<double>(std::filesystem::file_size(words) - 44) / (22050.0 * 2.0);
    EXPECT_NEAR(cutAt(file, 20.0, 0.0, 20.0 + idSeconds), 20.0, 0.5);
}

} // namespace oc
