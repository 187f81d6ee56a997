// Loading a station's list after a recording process died: the media it left open are finished as the
// recorder would have finished them, on real MP3 files of a stream with a gap between two songs.
#include "oc_TrackRepositoryTest.h"
#include "support/oc_Fixtures.h"
#include "support/oc_MpegFrames.h"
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

// 128 kbit/s.
constexpr int64_t kStreamBytesPerSecond = 16000;
constexpr int64_t kStreamTag = 1700000000;
const char* const kStationName = "Test Radio";

using test::mpegFrameStarts;

class InterruptedRecordingsTest : public test::TrackRepositoryTest
{
protected:
    InterruptedRecordingsTest() { Options::RemovePartialMedias(false); }
    ~InterruptedRecordingsTest() override { Options::RemovePartialMedias(false); }

    SourcePtr station = new test::TestSource(TrackSourceKind::radioStation, 17);

    // A song from 0 to 6 s, a gap of silence to 7 s and the next song to 14 s.
    static const std::string& stream()
    {
        static const std::string bytes = []
        {
            const test::TempDir folder;
            const std::filesystem::path file = folder.path() / "songs.mp3";
            test::ffmpeg({ "-f", "lavfi", "-i",
                           "aevalsrc=if(between(t\\,6\\,7)\\,0\\,sin(2*PI*(440+440*gte(t\\,7))*t)*0.5):s=44100:d=14",
                           "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0",
                           file.string() });
            return test::readFileBytes(file);
        }();
        return bytes;
    }

    // A media as a recorder leaves it stored while it writes: its file holds the stream from streamIn to
    // the end, its in point (on the first frame start from inOffset) is set and its end is not.
    MediaPtr openMedia(const std::string& title, int64_t streamIn, int64_t streamEnd, int64_t inOffset, bool partial)
    {
        const std::string name = "medias/" + title + ".mp3";
        std::filesystem::create_directories(storage / "medias");
        test::writeFileBytes(storage / name, stream().substr(streamIn, streamEnd - streamIn));
        const TrackPtr track = insertTrack(insertArtist("Artist " + title), title);
        MediaPtr media = TrackMedia::New(0, nullptr, kStationName, "", name, "audio/mpeg");
        media->setTrack(track.get());
        media->setStreamTag(kStreamTag);
        media->setStreamInOffset(streamIn);
        // In points lie on frame starts, as the recorder's cuts do.
        const std::vector<int64_t> starts = mpegFrameStarts(test::readFileBytes(storage / name));
        const auto at = std::lower_bound(starts.begin(), starts.end(), inOffset);
        media->updateBegin(inOffset == 0 ? 0 : 10, inOffset == 0 || at == starts.end() ? inOffset : *at);
        media->setPartial(partial);
        media->setNoPartialTrackCheck(!Options::RemovePartialMedias());
        repos->tracks.insert(media);
        track->addTrackMedia(media);
        addRef(list, track, media);
        repos->tracks.addToAllTracksTrackList(media);
        return media;
    }

    // The media as the next start finds them, after the station's list was loaded.
    MediaPtr reloaded(const MediaPtr& media) { return repos->tracks.getTrackMediaByID(media->getTrackMediaID()); }

    void loadAgain()
    {
        list = nullptr;
        repos = restart();
        loadedList = repos->tracks.getTrackList(station, false);
        ASSERT_NE(loadedList, nullptr);
    }

    // Finished points that agree with the file: in and out on frame starts, and as many samples between
    // them as the frames there hold.
    static void expectPointsAgree(const TrackMedia& media)
    {
        SCOPED_TRACE(media.getFilename());
        EXPECT_TRUE(media.getWritingHasFinished());
        const int64_t frames = test::mpegFramesBetween(test::readFileBytes(media.getFile().getFullPathName()),
                                                       media.getInOffset(), media.getOutOffset());
        EXPECT_EQ(media.getOutSample() - media.getInSample(), 1152 * frames);
        EXPECT_TRUE(std::filesystem::exists(
            std::filesystem::path(media.getFile().getFullPathName()).replace_extension(".cue")));
    }

    ListPtr list = listOf(station);
    ListPtr loadedList;
};

// Killed 2 s after the next title arrived half a second into the gap: the cut was still pending.
TEST_F(InterruptedRecordingsTest, APendingCutIsSearchedAndBothTracksMeetInTheGap)
{
    const int64_t kill = 9 * kStreamBytesPerSecond;
    const int64_t titlePoint = 6 * kStreamBytesPerSecond + kStreamBytesPerSecond / 2;
    const int64_t preRoll = titlePoint - 2 * kStreamBytesPerSecond;
    const MediaPtr old = openMedia("Old", 0, kill, 0, false);
    const MediaPtr next = openMedia("Next", preRoll, kill, titlePoint - preRoll, false);
    loadAgain();

    const MediaPtr oldAfter = reloaded(old);
    const MediaPtr nextAfter = reloaded(next);
    ASSERT_NE(oldAfter, nullptr);
    ASSERT_NE(nextAfter, nullptr);
    const int64_t cut = oldAfter->getStreamInOffset() + oldAfter->getOutOffset();
    EXPECT_GE(cut, 6 * kStreamBytesPerSecond);
    EXPECT_LE(cut, 7 * kStreamBytesPerSecond);
    EXPECT_EQ(nextAfter->getStreamInOffset() + nextAfter->getInOffset(), cut) << "no byte in two tracks, none lost";
    EXPECT_FALSE(oldAfter->getPartial()) << "it holds its whole song";
    EXPECT_TRUE(nextAfter->getPartial()) << "the kill cut it off";
    EXPECT_EQ(nextAfter->getOutOffset(), kill - preRoll);
    EXPECT_EQ(nextAfter->getOutSample(), nextAfter->getLengthInFrames());
    expectPointsAgree(*oldAfter);
    expectPointsAgree(*nextAfter);
    // What the rows say at the next start, too.
    EXPECT_EQ(rowOfMedia(old, "OutOffset, Partial"), std::to_string(oldAfter->getOutOffset()) + "|0");
    EXPECT_EQ(rowOfMedia(next, "InOffset, Partial"), std::to_string(nextAfter->getInOffset()) + "|1");
    EXPECT_EQ(loadedList->getCount(), 2);
}

// The cut was found and the later media stored with it, but the process died before the earlier one's end
// was stored: the earlier one ends where the later one begins.
TEST_F(InterruptedRecordingsTest, AnEarlierMediaEndsWhereItsFinishedSuccessorBegins)
{
    const int64_t kill = 12 * kStreamBytesPerSecond;
    const int64_t preRoll = 4 * kStreamBytesPerSecond;
    const MediaPtr old = openMedia("Old", 0, kill, 0, true);
    const MediaPtr next = openMedia("Next", preRoll, kill, 0, false);
    const auto starts = mpegFrameStarts(test::readFileBytes(next->getFile().getFullPathName()));
    const int64_t nextIn = *std::lower_bound(starts.begin(), starts.end(), 2 * kStreamBytesPerSecond + 300);
    next->updateBegin(10, nextIn);
    next->finishWriting(kill - preRoll);
    repos->tracks.update(next);
    loadAgain();

    const MediaPtr oldAfter = reloaded(old);
    EXPECT_EQ(oldAfter->getStreamInOffset() + oldAfter->getOutOffset(), preRoll + nextIn);
    EXPECT_TRUE(oldAfter->getPartial()) << "the first media of a recording stays partial";
    EXPECT_EQ(reloaded(next)->getInOffset(), nextIn);
    expectPointsAgree(*oldAfter);
}

struct CutOffCase
{
    const char* name;
    bool removePartial;
};

class CutOffMediaTest : public InterruptedRecordingsTest, public ::testing::WithParamInterface<CutOffCase>
{
};

// Killed in the middle of a song with no cut pending: the track ends with its file and is partial, so the
// rule for partial recordings decides whether it stays.
TEST_P(CutOffMediaTest, AMediaCutOffByTheKillIsPartial)
{
    Options::RemovePartialMedias(GetParam().removePartial);
    const int64_t start = 4 * kStreamBytesPerSecond;
    const MediaPtr earlier = recordedMedia(insertTrack(insertArtist("Artist Before"), "Before"), "before.mp3");
    addRef(list, earlier->getTrack(), earlier);
    const MediaPtr open = openMedia("Now", start, 10 * kStreamBytesPerSecond, 3 * kStreamBytesPerSecond, false);
    loadAgain();

    const MediaPtr after = reloaded(open);
    EXPECT_TRUE(after->getPartial());
    EXPECT_EQ(after->getOutOffset(), 6 * kStreamBytesPerSecond);
    EXPECT_EQ(after->getOutSample(), after->getLengthInFrames());
    expectPointsAgree(*after);
    EXPECT_EQ(rowOfMedia(open, "Partial"), "1");
    if (!GetParam().removePartial)
    {
        EXPECT_EQ(loadedList->getCount(), 2);
        return;
    }
    EXPECT_EQ(loadedList->getCount(), 1) << "the rule drops it";
    EXPECT_EQ(count("TrackRef", "TrackMediaID = " + std::to_string(open->getTrackMediaID())), "0");
    while (repos->tracks.purgeUnusedTrackMedia())
    {
    }
    EXPECT_FALSE(std::filesystem::exists(storage / "medias/Now.mp3"));
    EXPECT_EQ(count("TrackMedia"), "1");
    EXPECT_TRUE(std::filesystem::exists(storage / "medias/before.mp3")) << "nothing else is touched";
    EXPECT_EQ(rowOfMedia(earlier, "OutOffset, Partial"), "1000|0");
}

INSTANTIATE_TEST_SUITE_P(Rules, CutOffMediaTest,
                         ::testing::Values(CutOffCase { "Kept", false }, CutOffCase { "Removed", true }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace oc
