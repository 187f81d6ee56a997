// The presence of media files as a list load asks for it: the same answer as the file itself gives, before
// and after the folder has been read in one go, for every kind of entry a media folder may hold.
#include "oc_basics/files/oc_File.h"
#include "oc_data/general/oc_MediaFilePresence.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace oc
{
namespace
{

// More files than a folder is asked about one by one before it is read.
constexpr int kPresenceFillerFiles = 100;

class MediaFilePresenceTest : public ::testing::Test
{
protected:
    MediaFilePresenceTest()
    {
        medias = dir.path() / "medias";
        std::filesystem::create_directories(medias / "sub.mp3");
        std::filesystem::create_directories(dir.path() / "elsewhere");
        for (int i = 0; i < kPresenceFillerFiles; ++i)
            write(medias / ("filler" + std::to_string(i) + ".mp3"));
        write(medias / "song.mp3");
        write(medias / "Song Two (live).mp3");
        write(dir.path() / "elsewhere" / "target.mp3");
        std::filesystem::create_symlink(dir.path() / "elsewhere" / "target.mp3", medias / "link.mp3");
        std::filesystem::create_symlink(dir.path() / "elsewhere" / "gone.mp3", medias / "broken.mp3");
        std::filesystem::create_symlink(dir.path() / "elsewhere", medias / "linked-folder");
    }

    static void write(const std::filesystem::path& path) { std::ofstream(path) << "0123456789abcdef"; }
    File media(const std::string& name) const { return File((medias / name).string()); }

    test::TempDir dir;
    std::filesystem::path medias;
};

TEST_F(MediaFilePresenceTest, AnswersAsTheFileItselfBeforeAndAfterTheFolderIsRead)
{
    const std::vector<std::string> names = { "song.mp3",         "Song Two (live).mp3", "SONG.MP3",
                                             "song.mp",          "missing.mp3",         "sub.mp3",
                                             "link.mp3",         "broken.mp3",          "linked-folder/target.mp3",
                                             "linked-folder/gone.mp3", "../elsewhere/target.mp3", "" };
    MediaFilePresence presence;
    const auto expectSameAnswers = [&](const char* when)
    {
        for (const std::string& name : names)
            EXPECT_EQ(presence.exists(media(name)), media(name).exists()) << name << " " << when;
    };
    expectSameAnswers("while asked one by one");
    for (int i = 0; i < kPresenceFillerFiles; ++i)
        EXPECT_TRUE(presence.exists(media("filler" + std::to_string(i) + ".mp3")));
    expectSameAnswers("after the folder was read");
    // A file that appears after the reading is still found: a name not read is asked alone.
    write(medias / "late.mp3");
    EXPECT_TRUE(presence.exists(media("late.mp3")));
    EXPECT_FALSE(presence.exists(File((dir.path() / "nowhere" / "x.mp3").string())));
    EXPECT_FALSE(presence.exists(File()));
}

} // namespace
} // namespace oc
