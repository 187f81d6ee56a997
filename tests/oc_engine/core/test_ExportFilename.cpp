/*
 * Checks the target path that TrackExport::getExportFilename builds from a template number, a
 * track's artist, album, title and content type, and an index. The fixture's ref() supplies a
 * track with chosen tags, and name() makes the call and strips the export folder, so the tests can
 * compare short relative paths. The call also creates folders on disk, so some tests look at the
 * file system after it.
 */
#include "oc_ExportTestSupport.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

class ExportFilename : public ::testing::Test
{
protected:
    test::TempDir temp;
    // Built from temp, so temp has to stay declared first. A test that needs the folder to exist
    // before the call creates it itself.
    const fs::path folder = temp / "Export";

    ReferenceCountedObjectPtr<ITrackRef> ref(const std::string& artist, const std::string& album,
                                            const std::string& title, const std::string& contentType = "audio/mpeg")
    {
        return new test::ExportTrackRef(new test::ExportMedia("/nowhere.mp3", contentType, 0, 0), nullptr, artist,
                                        album, title);
    }

    // The target relative to the export folder.
    std::string name(int filenameTemplate, const ReferenceCountedObjectPtr<ITrackRef>& track, int index = 0)
    {
        const File target = TrackExport::getExportFilename(File(folder.string()), filenameTemplate, track, index);
        // Works on the path text alone, so the target need not exist. A target outside the folder
        // would show up with a leading "..".
        return fs::path(target.getFullPathName()).lexically_relative(folder).string();
    }
};

TEST_F(ExportFilename, BuildsEachTemplate)
{
    const struct
    {
        int filenameTemplate;
        // Counted from zero and shown from one with at least three digits: 0 gives 001, 11 gives
        // 012 and 1233 gives 1234.
        int index;
        const char* artist;
        const char* album;
        const char* title;
        // An empty album goes together with its separator, but an empty artist keeps its place in
        // templates 2 and 3, hence the two dashes in "001 -  - T.mp3". The fallback name has to
        // match letter for letter, spelling included.
        const char* expected;
    } cases[] = {
        { 0, 0, "A", "B", "T", "A - T.mp3" },
        { 1, 0, "A", "B", "T", "A - B - T.mp3" },
        { 2, 0, "A", "B", "T", "001 - A - T.mp3" },
        { 3, 0, "A", "B", "T", "001 - A - B - T.mp3" },
        { 4, 0, "A", "B", "T", "A/T.mp3" },
        { 5, 0, "A", "B", "T", "A/A - T.mp3" },
        { 6, 0, "A", "B", "T", "A/B - T.mp3" },
        { 7, 0, "A", "B", "T", "A/A - B - T.mp3" },
        { 8, 0, "A", "B", "T", "A/B/T.mp3" },
        { 9, 0, "A", "B", "T", "A/B/A - T.mp3" },
        { 10, 0, "A", "B", "T", "A/B/A - B - T.mp3" },
        // Numbers, and empty parts under the separator rules.
        { 3, 11, "A", "", "T", "012 - A - T.mp3" },
        { 2, 1233, "A", "", "T", "1234 - A - T.mp3" },
        { 2, 0, "", "B", "T", "001 -  - T.mp3" },
        { 3, 0, "", "", "T", "001 -  - T.mp3" },
        { 0, 0, "", "", "", "Unkown Track.mp3" },
        { 0, 0, "A", "", "", "A - .mp3" },
        { 1, 0, "A", "", "T", "A - T.mp3" },
        { 6, 0, "A", "", "T", "A/T.mp3" },
        { 8, 0, "", "", "T", "T.mp3" },
        // A name that starts with a full stop loses it; illegal characters go.
        { 4, 0, "A", "", ".T", "A/T.mp3" },
        { 0, 0, "A/C", "", "T?:", "AC - T.mp3" },
        // "." and ".." are no folders to go into.
        { 9, 0, "..", "B", "T", "B/T.mp3" },
        { 8, 0, ".", "..", "T", "T.mp3" },
        { 0, 0, "..", "", "..", "Unkown Track.mp3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(c.filenameTemplate, ref(c.artist, c.album, c.title), c.index), c.expected)
            << "template " << c.filenameTemplate << " " << c.artist << "|" << c.album << "|" << c.title;
}

TEST_F(ExportFilename, TakesTheExtensionFromTheContentType)
{
    // The media path ends in .mp3 in each of these calls, so the other endings can only come from
    // the content type.
    EXPECT_EQ(name(0, ref("A", "", "T", "audio/aacp")), "A - T.m4a");
    EXPECT_EQ(name(0, ref("A", "", "T", "audio/aac")), "A - T.m4a");
    EXPECT_EQ(name(0, ref("A", "", "T", "application/ogg")), "A - T.ogg");
    EXPECT_EQ(name(0, ref("A", "", "T", "text/plain")), "A - T.unknown");
}

TEST_F(ExportFilename, MakesTheFoldersOnTheWay)
{
    EXPECT_EQ(name(10, ref("A", "B", "T")), "A/B/A - B - T.mp3");
    EXPECT_TRUE(fs::is_directory(folder / "A" / "B"));
    // Only the folders are made; creating the file is left to the caller.
    EXPECT_FALSE(fs::exists(folder / "A" / "B" / "A - B - T.mp3"));
}

TEST_F(ExportFilename, LeavesAnArtistFolderAloneThatIsAFile)
{
    fs::create_directories(folder);
    test::writeFileBytes(folder / "A", "plain file");
    // A plain file holds the name "A", so the artist level is skipped and the album folder moves
    // up. The artist still appears in the file name, which template 9 builds separately.
    EXPECT_EQ(name(9, ref("A", "B", "T")), "B/A - T.mp3");
    EXPECT_TRUE(fs::is_directory(folder / "B"));
    EXPECT_EQ(test::readFileBytes(folder / "A"), "plain file");
}

TEST_F(ExportFilename, StaysInsideTheExportFolder)
{
    for (int filenameTemplate = 0; filenameTemplate <= 10; ++filenameTemplate)
    {
        const File target =
            TrackExport::getExportFilename(File(folder.string()), filenameTemplate, ref("..", "..", ".."), 0);
        EXPECT_TRUE(target.isAChildOf(File(folder.string()))) << filenameTemplate << ": " << target.getFullPathName();
    }
    // Where the fallback name would have landed had one ".." been followed out of the folder.
    EXPECT_FALSE(fs::exists(temp / "Unkown Track.mp3"));
}

TEST_F(ExportFilename, CutsLongNamesBetweenCharacters)
{
    std::string title;
    for (int i = 0; i < 100; ++i)
        title += "\xC3\xA9"; // é
    // Each é takes two bytes, so the name has 1 + 200 bytes. Byte 128 would be the first half of
    // the 64th é, so the cut falls after 63 of them: 126 bytes plus the x.
    const std::string cut = name(4, ref("A", "", "x" + title));
    // 128 bytes at most, cut before a character, then the extension.
    EXPECT_EQ(cut, "A/x" + title.substr(0, 126) + ".mp3");
}

TEST_F(ExportFilename, GivesNothingForAnExportFolderThatIsNoPath)
{
    test::TraceCapture trace(CTracer::ERROR);
    EXPECT_TRUE(TrackExport::getExportFilename(File(), 0, ref("A", "", "T"), 0).getFullPathName().empty());
    EXPECT_NE(trace.text().find("TrackExport: the export folder"), std::string::npos);
}

} // namespace

} // namespace oc
