/*
 * Checks directory listing against real files that each test lays out in its own temporary folder.
 * Most tests run the iterator through one helper that collects entry names relative to the listed
 * folder, so the expectations don't depend on where that folder is. Entries come in no fixed
 * order, so name lists are sorted before they are compared, and positions are checked only where
 * the walk promises them. The last test uses the same kind of tree to check recursive permission
 * changes.
 */
#include "oc_basics/files/oc_DirectoryIterator.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

namespace
{
// next() has to succeed before getFile() means anything, so it is the loop condition and there is
// no separate step. Names keep the order of the walk, which the recursion test relies on.
std::vector<std::string> listNames(const File& folder, bool recursive, const std::string& wildcard, int what)
{
    std::vector<std::string> names;
    for (DirectoryIterator it(folder, recursive, wildcard, what); it.next();)
        names.push_back(it.getFile().getRelativePathFrom(folder));
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The parent folders are made first, so a nested path such as x/inner/deep.txt needs only one
// call.
void touch(const File& file)
{
    file.getParentDirectory().createDirectory();
    test::writeFileBytes(file.getFullPathName(), "x");
}
} // namespace

TEST(DirectoryIterator, MatchesOneWildcardIgnoringCase)
{
    test::TempDir dir;
    const File folder(dir.path().string());
    for (const char* name : { "a.mp3", "B.MP3", "a.mp3.part", "c.wav" })
        touch(folder.getChildFile(name));
    // A single wildcard has to match the whole name, so a.mp3.part stays out. B.MP3 sorts first
    // because upper case letters have smaller byte values.
    EXPECT_EQ(sorted(listNames(folder, false, "*.mp3", File::findFiles)),
              (std::vector<std::string> { "B.MP3", "a.mp3" }));
    // Several wildcards are matched with MatchesWildcard, whose pattern only has to match the name's beginning.
    EXPECT_EQ(sorted(listNames(folder, false, "*.mp3; *.wav", File::findFiles)),
              (std::vector<std::string> { "B.MP3", "a.mp3", "a.mp3.part", "c.wav" }));
    EXPECT_EQ(folder.getNumberOfChildFiles(File::findFiles, "*"), 4);
}

TEST(DirectoryIterator, RecursiveListingGivesEachFolderBeforeItsContents)
{
    test::TempDir dir;
    const File folder(dir.path().string());
    touch(folder.getChildFile("x/inner/deep.txt"));
    touch(folder.getChildFile("x/one.txt"));
    touch(folder.getChildFile("y.txt"));

    const std::vector<std::string> names = listNames(folder, true, "*", File::findFilesAndDirectories);
    ASSERT_EQ(sorted(names), (std::vector<std::string> { "x", "x/inner", "x/inner/deep.txt", "x/one.txt", "y.txt" }));
    // A name that isn't found would get position 5, the end of the list. The ASSERT on the full
    // list rules that out first.
    const auto position = [&](const std::string& n)
    { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(position("x"), position("x/inner"));
    EXPECT_LT(position("x/inner"), position("x/inner/deep.txt"));
    // The contents of a folder come right after it, before the next entry of its parent.
    EXPECT_EQ(position("x/inner") + 1, position("x/inner/deep.txt"));
    // The four entries of x stay together, so y.txt comes either before them all at 0 or after
    // them all at 4.
    EXPECT_TRUE(position("y.txt") == 0 || position("y.txt") == 4);

    // The wildcard filters what is reported, not which folders are entered: x and x/inner don't
    // match *.txt, yet their files are found.
    EXPECT_EQ(sorted(listNames(folder, true, "*.txt", File::findFiles)),
              (std::vector<std::string> { "x/inner/deep.txt", "x/one.txt", "y.txt" }));
    EXPECT_EQ(sorted(listNames(folder, true, "*", File::findDirectories)),
              (std::vector<std::string> { "x", "x/inner" }));
    EXPECT_TRUE(folder.containsSubDirectories());
    EXPECT_FALSE(folder.getChildFile("x/inner").containsSubDirectories());
}

TEST(DirectoryIterator, LeavesOutHiddenEntriesAndNeverWalksIntoLinks)
{
    test::TempDir dir;
    const File folder(dir.path().string());
    touch(folder.getChildFile(".hidden/inside.txt"));
    touch(folder.getChildFile(".dotfile"));
    touch(folder.getChildFile("seen/visible.txt"));
    // The link points back to the listed folder, so a walk that followed it would meet the same
    // tree again under seen/loop.
    ASSERT_EQ(symlink(folder.getFullPathName().c_str(), folder.getChildFile("seen/loop").getFullPathName().c_str()), 0);

    // The link is listed as an entry of its own. The hidden folder is not entered either, so
    // inside.txt is missing although its own name isn't hidden.
    EXPECT_EQ(sorted(listNames(folder, true, "*", File::findFilesAndDirectories | File::ignoreHiddenFiles)),
              (std::vector<std::string> { "seen", "seen/loop", "seen/visible.txt" }));
    EXPECT_EQ(sorted(listNames(folder, false, "*", File::findFiles)), (std::vector<std::string> { ".dotfile" }));
}

TEST(DirectoryIterator, ReportsEntryFacts)
{
    test::TempDir dir;
    const File folder(dir.path().string());
    test::writeFileBytes(folder.getChildFile("five.bin").getFullPathName(), "12345");
    folder.getChildFile("sub").createDirectory();

    DirectoryIterator it(folder, false, "*", File::findFilesAndDirectories);
    int seen = 0;
    // The hidden and read-only flags start as the opposite of what is expected, so a next() that
    // left them untouched would fail the test.
    bool isDirectory = false, isHidden = true, isReadOnly = true;
    int64_t size = -1;
    Time modified, created;
    while (it.next(&isDirectory, &isHidden, &size, &modified, &created, &isReadOnly))
    {
        ++seen;
        EXPECT_FALSE(isHidden);
        EXPECT_FALSE(isReadOnly);
        if (it.getFile().getFileName() == "five.bin")
        {
            EXPECT_FALSE(isDirectory);
            EXPECT_EQ(size, 5);
            EXPECT_EQ(modified, it.getFile().getLastModificationTime());
            EXPECT_GT(created.toMilliseconds(), 0);
            EXPECT_EQ(created.toMilliseconds() % 1000, 0);
        }
        else
        {
            EXPECT_TRUE(isDirectory);
        }
    }
    EXPECT_EQ(seen, 2);
    // Null stands for facts that aren't wanted. On failure the size and time are reset, not left
    // at the values of the last entry from the loop.
    EXPECT_FALSE(
        DirectoryIterator::updateStatInfoForFile("/no/such/file", &isDirectory, &size, &modified, nullptr, nullptr));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(modified, Time());
    EXPECT_FALSE(DirectoryIterator(folder.getChildFile("missing"), true, "*", 3).next());
    EXPECT_EQ(DirectoryIterator::statInfoForFile("").size, 0);
}

TEST(DirectoryIterator, FileChangesPermissionsThroughATree)
{
    test::TempDir dir;
    const File folder(dir.path().string());
    touch(folder.getChildFile("t/a.txt"));
    touch(folder.getChildFile("t/sub/b.txt"));
    const File tree = folder.getChildFile("t");
    EXPECT_TRUE(tree.setReadOnly(true, true));
    struct stat info;
    ASSERT_EQ(stat(tree.getChildFile("sub/b.txt").getFullPathName().c_str(), &info), 0);
    // 0222 covers the write bits of owner, group and others, and all three must be gone two levels
    // below the tree's top.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_TRUE(tree.setReadOnly(false, true));
    ASSERT_EQ(stat(tree.getChildFile("sub/b.txt").getFullPathName().c_str(), &info), 0);
    // Only the owner's write bit is required to come back; the test leaves open what group and
    // others get.
    EXPECT_EQ(info.st_mode & 0200, 0200u);
    EXPECT_TRUE(tree.getChildFile("a.txt").setExecutePermission(true));
    ASSERT_EQ(stat(tree.getChildFile("a.txt").getFullPathName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0111u);
    EXPECT_FALSE(folder.getChildFile("nothing").setExecutePermission(true));
}

} // namespace oc
