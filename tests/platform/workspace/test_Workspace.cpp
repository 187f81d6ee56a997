/*
 * Checks which addresses and folders Workspace refuses to open, and that moving a folder to the
 * trash keeps its contents and records its origin. Temporary folders keep the real home out of it.
 */
#include "workspace/oc_Workspace.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

namespace oc
{

// Only refusals are tested: an accepted text would start the desktop's browser or file manager.
TEST(Workspace, RefusesAnythingButWebAddressesAndExistingFolders)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "file.txt", "x");
    // Other schemes are refused, and so is "--help", which a launched program could take for an
    // option.
    for (const char* text : { "file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "--help", "" })
        EXPECT_FALSE(platform::Workspace::openWebAddress(text)) << text;
    for (const std::string& path :
         { (dir / "file.txt").string(), (dir / "missing").string(), std::string("relative"), std::string("--help") })
        EXPECT_FALSE(platform::Workspace::openFolder(path)) << path;
}

TEST(Workspace, TrashRecordsWhereTheItemCameFrom)
{
    test::TempHome home;
    test::TempDir dir;
    const auto folder = dir / "old folder";
    std::filesystem::create_directories(folder / "inner");
    test::writeFileBytes(folder / "inner/take.mp3", "audio");
    EXPECT_TRUE(platform::Workspace::moveToTrash(folder.string()));
    EXPECT_FALSE(std::filesystem::exists(folder));
    const auto trash = home.dataHome() / "Trash";
    EXPECT_EQ(test::readFileBytes(trash / "files/old folder/inner/take.mp3"), "audio");
    // The info file percent-encodes the path, so "old folder" ends in "%20folder". Only that end
    // is compared, because the temporary folder before it varies.
    EXPECT_NE(test::readFileBytes(trash / "info/old folder.trashinfo").find("%20folder\nDeletionDate="),
              std::string::npos);
    EXPECT_FALSE(platform::Workspace::moveToTrash("relative/path"));
    EXPECT_FALSE(platform::Workspace::moveToTrash((dir / "missing").string()));
}

} // namespace oc
