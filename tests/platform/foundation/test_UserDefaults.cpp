/*
 * Checks a key-value store kept in one file and bookmarks that stand for folders. The store tests
 * write through one instance, call synchronize() and read through fresh instances, since only a
 * new instance shows what reached the disk. The bookmark tests make data from a path, change what
 * lies there and resolve the data again.
 */
#include "foundation/oc_Bookmark.h"
#include "foundation/oc_UserDefaults.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace oc::platform
{
namespace
{

namespace fs = std::filesystem;

TEST(UserDefaults, KeepsDataValuesAcrossInstances)
{
    test::TempDir folder;
    UserDefaults defaults(folder.path().string());
    EXPECT_FALSE(defaults.dataForKey("ExportFolderBookmark"));
    const char raw[] = "/a \"quoted\"\n\xC3\xA9 path\0end";
    // The length is given because the text holds a NUL: built from the pointer alone, the string
    // would stop before "end". The 1 taken off is the terminator of the literal.
    const std::string bytes(raw, sizeof raw - 1);
    defaults.setData("ExportFolderBookmark", bytes);
    defaults.setData("Other", "x");
    EXPECT_EQ(defaults.dataForKey("ExportFolderBookmark"), bytes);
    // Memory only until synchronised.
    EXPECT_FALSE(UserDefaults(folder.path().string()).dataForKey("ExportFolderBookmark"));
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults later(folder.path().string());
    EXPECT_EQ(later.dataForKey("ExportFolderBookmark"), bytes);
    // A removal needs synchronize() just as a new value does. The other key must survive the
    // rewrite, so the store may not be written with the changes alone.
    later.removeObjectForKey("Other");
    ASSERT_TRUE(later.synchronize());
    EXPECT_FALSE(UserDefaults(folder.path().string()).dataForKey("Other"));
    EXPECT_EQ(UserDefaults(folder.path().string()).dataForKey("ExportFolderBookmark"), bytes);
}

TEST(UserDefaults, WritesOneFileForTheUserAlone)
{
    test::TempDir folder;
    UserDefaults defaults(folder.path().string());
    defaults.setData("Key", "value");
    ASSERT_TRUE(defaults.synchronize());
    // The second write meets a file that is already there; the listing below then shows that
    // neither write left another file beside it.
    ASSERT_TRUE(defaults.synchronize());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "UserDefaults.json" });
    struct stat facts
    {
    };
    ASSERT_EQ(::stat(defaults.storePath().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

TEST(UserDefaults, ReadsABrokenFileAsEmptyAndFailsWithoutItsFolder)
{
    test::TempDir folder;
    test::writeFileBytes(folder / "UserDefaults.json", "{\"Key\": ");
    EXPECT_FALSE(UserDefaults(folder.path().string()).dataForKey("Key"));

    // The missing folder is not created. The value is accepted in memory, and the failure first
    // shows in synchronize().
    UserDefaults nowhere((folder / "missing").string());
    nowhere.setData("Key", "value");
    EXPECT_FALSE(nowhere.synchronize());
}

TEST(Bookmark, StandsForAnExistingFolder)
{
    test::TempDir temp;
    fs::create_directories(temp / "folder");
    test::writeFileBytes(temp / "file", "x");

    // A plain file counts as missing, just like a path with nothing there, while relative and
    // empty paths get the file name error. The code is compared only where no bookmark is made, so
    // the 0 of the first row is never read.
    const struct
    {
        std::string path;
        bool made;
        int code;
    } cases[] = {
        { (temp / "folder").string(), true, 0 },
        { (temp / "file").string(), false, fileNoSuchFileError },
        { (temp / "gone").string(), false, fileNoSuchFileError },
        { "relative/folder", false, fileReadInvalidFileNameError },
        { "", false, fileReadInvalidFileNameError },
    };
    for (const auto& c : cases)
    {
        std::string data;
        Error error;
        EXPECT_EQ(Bookmark::createBookmarkData(c.path, data, error), c.made) << c.path;
        // The data is the path text and nothing more, so a bookmark cannot follow a folder that is
        // moved.
        if (c.made)
            EXPECT_EQ(data, c.path);
        else
        {
            EXPECT_EQ(error.code, c.code) << c.path;
            EXPECT_EQ(error.domain, cocoaErrorDomain);
            EXPECT_FALSE(error.localizedDescription.empty());
        }
    }
}

TEST(Bookmark, ResolvesOnlyWhileTheFolderIsThere)
{
    test::TempDir temp;
    fs::create_directories(temp / "folder");
    std::string data;
    Error error;
    ASSERT_TRUE(Bookmark::createBookmarkData((temp / "folder").string(), data, error));

    std::string resolved;
    EXPECT_TRUE(Bookmark::resolveBookmarkData(data, resolved, error));
    EXPECT_EQ(resolved, (temp / "folder").string());
    EXPECT_TRUE(Bookmark::startAccessingSecurityScopedResource(resolved));

    // Same path, other kind: a check for mere existence would accept the file that now takes the
    // folder's place.
    fs::remove(temp / "folder");
    test::writeFileBytes(temp / "folder", "now a file");
    // Still holds the first result; cleared so that the check below shows the failed call wrote
    // nothing into it.
    resolved.clear();
    EXPECT_FALSE(Bookmark::resolveBookmarkData(data, resolved, error));
    EXPECT_EQ(error.code, fileNoSuchFileError);
    EXPECT_TRUE(resolved.empty());
    EXPECT_FALSE(Bookmark::startAccessingSecurityScopedResource((temp / "folder").string()));

    // Text that is no absolute path counts as corrupt data, unlike a proper path whose folder is
    // gone.
    EXPECT_FALSE(Bookmark::resolveBookmarkData("not a path", resolved, error));
    EXPECT_EQ(error.code, fileReadCorruptFileError);
}

} // namespace
} // namespace oc::platform
