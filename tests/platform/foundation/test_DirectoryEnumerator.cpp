/*
 * Runs a directory enumerator over small trees built in temporary folders and checks what it
 * lists, in what order, and how it fails. The tests of successful listings go through enumerate(),
 * which drains nextObject() into a map keyed by path. The failure tests drive the enumerator
 * directly with a handler, so they can count its calls and compare the path and errno value it was
 * given. One of them runs in an unprivileged child and reports through a result number instead of
 * gtest expectations.
 */
#include "foundation/oc_DirectoryEnumerator.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"
#include "support/oc_UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace oc::platform
{
namespace
{

namespace fs = std::filesystem;

// Lists the folder to its end and gives the items by path. The map sorts by path and would hide
// both the order of delivery and a path given twice, so a caller that cares passes `order`, which
// gets each path as it comes.
std::map<std::string, EnumeratedItem> enumerate(const fs::path& folder, std::vector<std::string>* order = nullptr)
{
    std::map<std::string, EnumeratedItem> items;
    DirectoryEnumerator enumerator(folder.string());
    for (EnumeratedItem item; enumerator.nextObject(item);)
    {
        if (order != nullptr)
            order->push_back(item.path);
        items[item.path] = item;
    }
    // nextObject() gives false at the end and on a failure alike; only error() tells the two
    // apart.
    EXPECT_EQ(enumerator.error(), 0);
    return items;
}

// Size on disk as the kernel counts it. st_blocks is in units of 512 bytes whatever the block size
// of the file system, so 8 blocks give 4096. lstat keeps a link from being measured by its target.
int64_t allocatedBytes(const fs::path& path)
{
    struct stat facts
    {
    };
    EXPECT_EQ(lstat(path.c_str(), &facts), 0);
    return static_cast<int64_t>(facts.st_blocks) * 512;
}

TEST(DirectoryEnumeratorTest, ListsEverythingBelowWithHiddenItemsAndAllocatedSizes)
{
    test::TempDir dir;
    fs::create_directories(dir / "a" / ".hidden folder" / "deep");
    // 70000 is no multiple of 512, so a size counted in whole blocks cannot be mistaken for the
    // length: 136 blocks hold 69632 bytes, 137 hold 70144.
    test::writeFileBytes(dir / "a" / ".hidden folder" / "deep" / "f.bin", std::string(70000, 'x'));
    test::writeFileBytes(dir / ".dotfile", "dot");
    test::writeFileBytes(dir / "empty", "");
    // A pipe is neither file nor folder, which gives an item with both flags false.
    mkfifo((dir / "pipe").c_str(), 0600);

    std::vector<std::string> order;
    auto items = enumerate(dir.path(), &order);
    // a, .hidden folder, deep, f.bin, .dotfile, empty and pipe. The root itself is not listed.
    ASSERT_EQ(items.size(), 7u);

    const EnumeratedItem& file = items.at((dir / "a" / ".hidden folder" / "deep" / "f.bin").string());
    EXPECT_TRUE(file.isRegularFile);
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.totalAllocatedSize, allocatedBytes(dir / "a" / ".hidden folder" / "deep" / "f.bin"));
    EXPECT_GE(file.totalAllocatedSize, 70000);
    EXPECT_EQ(file.allocatedSize, file.totalAllocatedSize);
    EXPECT_TRUE(items.at((dir / ".dotfile").string()).isRegularFile);
    EXPECT_EQ(items.at((dir / "empty").string()).totalAllocatedSize, 0);

    const EnumeratedItem& folder = items.at((dir / "a" / ".hidden folder").string());
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_FALSE(folder.isRegularFile);
    // -1 marks an item without a size and keeps it apart from an empty file, whose size is 0.
    EXPECT_EQ(folder.totalAllocatedSize, -1);

    const EnumeratedItem& pipe = items.at((dir / "pipe").string());
    EXPECT_FALSE(pipe.isRegularFile);
    EXPECT_FALSE(pipe.isDirectory);

    // A folder comes before what it holds.
    auto position = [&](const fs::path& p)
    { return std::find(order.begin(), order.end(), p.string()) - order.begin(); };
    // position() gives order.size() for a path that was not listed, so a missing parent fails
    // these comparisons instead of passing unseen.
    EXPECT_LT(position(dir / "a"), position(dir / "a" / ".hidden folder"));
    EXPECT_LT(position(dir / "a" / ".hidden folder"), position(dir / "a" / ".hidden folder" / "deep"));
    EXPECT_LT(position(dir / "a" / ".hidden folder" / "deep"),
              position(dir / "a" / ".hidden folder" / "deep" / "f.bin"));
}

TEST(DirectoryEnumeratorTest, LinksAreListedButNeverFollowed)
{
    test::TempDir dir;
    fs::create_directories(dir / "tree");
    fs::create_directories(dir / "elsewhere" / "inner");
    test::writeFileBytes(dir / "elsewhere" / "inner" / "big.bin", std::string(100000, 'b'));
    // The target lies outside the listed tree, so following this link would add "inner" and
    // "big.bin" to the count.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tree" / "folder link");
    fs::create_symlink(dir / "elsewhere" / "inner" / "big.bin", dir / "tree" / "file link");
    // Points back at the folder being listed; following it would list the tree within itself over
    // and over.
    fs::create_directory_symlink(dir / "tree", dir / "tree" / "loop");

    auto items = enumerate(dir / "tree");
    ASSERT_EQ(items.size(), 3u);
    for (const auto& [path, item] : items)
    {
        EXPECT_TRUE(item.isSymbolicLink) << path;
        EXPECT_FALSE(item.isRegularFile) << path;
        EXPECT_FALSE(item.isDirectory) << path;
    }
}

TEST(DirectoryEnumeratorTest, FolderGivenAsALinkIsListed)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "x", "x");
    // The link lies in the folder it points to. Given as the root it is followed, so "x" and the
    // link show up below it; met again as an item it is only reported, as self/self.
    fs::create_directory_symlink(dir.path(), dir / "self");
    auto items = enumerate(dir / "self");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items.at((dir / "self" / "x").string()).isRegularFile);
    EXPECT_TRUE(items.at((dir / "self" / "self").string()).isSymbolicLink);
}

TEST(DirectoryEnumeratorTest, RootWithTrailingSlashGivesCleanPaths)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "x", "x");
    // Both slashes have to go before a name is joined on, or the path would read "///x" after the
    // folder and miss the key expected below.
    auto items = enumerate(dir.path().string() + "//");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.begin()->first, (dir / "x").string());
}

TEST(DirectoryEnumeratorTest, MissingFolderOrPlainFileIsAnErrorForTheHandler)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "plain", "p");
    struct Case
    {
        fs::path path;
        int error;
    };
    for (const Case& c : { Case { dir / "missing", ENOENT }, Case { dir / "plain", ENOTDIR } })
    {
        std::vector<std::pair<std::string, int>> errors;
        DirectoryEnumerator enumerator(c.path.string(),
                                       [&](const std::string& path, int error) {
                                           errors.push_back({ path, error });
                                       });
        EnumeratedItem item;
        EXPECT_FALSE(enumerator.nextObject(item));
        // Asking again after the failure must stay false and must not call the handler a second
        // time, which the single entry in `errors` shows.
        EXPECT_FALSE(enumerator.nextObject(item));
        EXPECT_EQ(enumerator.error(), c.error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, c.path.string());
        EXPECT_EQ(errors[0].second, c.error);
    }
}

TEST(DirectoryEnumeratorTest, UnreadableSubFolderEndsTheWholeListing)
{
    test::TempDir dir;
    fs::path root = dir / "root";
    fs::create_directories(root / "locked");
    test::writeFileBytes(root / "locked" / "inside", "i");
    // The bits for others let a user who does not own the folders list and enter both levels, so
    // "locked" is the one place where the listing is refused.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root / "locked", fs::perms::none);

    // Root passes over permission bits and would never meet EACCES, hence the unprivileged child.
    // Each failed check returns its own number: 1 for the error or the count of handler calls, 2
    // for the path, 3 for items that were delivered.
    int result = test::runInUnprivilegedChild(
        [&]
        {
            int handled = 0;
            int reportedError = 0;
            std::string failedPath;
            DirectoryEnumerator enumerator(root.string(),
                                           [&](const std::string& path, int error)
                                           {
                                               ++handled;
                                               reportedError = error;
                                               failedPath = path;
                                           });
            int items = 0;
            for (EnumeratedItem item; enumerator.nextObject(item);)
                ++items;
            if (handled != 1 || reportedError != EACCES || enumerator.error() != EACCES)
                return 1;
            if (failedPath != (root / "locked").string())
                return 2;
            // "locked" is the only entry of the root, and it counts as failed rather than listed:
            // not one item comes out.
            return items == 0 ? 0 : 3;
        });
    // Gives the owner access again, without which the content of the folder could not be removed.
    fs::permissions(root / "locked", fs::perms::owner_all);
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace oc::platform
