/*
 * Checks path handling and file operations, mostly through tables of inputs with their expected
 * results. The purely textual tests use made-up paths such as /a/b that need not exist, while the
 * others work on real files in temporary folders. Contents are written and read by helpers outside
 * the class under test, so a fault in a copy or move can't hide itself. The working folder is
 * shared by the whole process, so the test that changes it does so through a guard that puts it
 * back.
 */
#include "oc_basics/files/oc_File.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

namespace
{
std::string path(const test::TempDir& dir, const std::string& name = "")
{
    return name.empty() ? dir.path().string() : (dir / name).string();
}

void writeText(const File& file, const std::string& text)
{
    test::writeFileBytes(file.getFullPathName(), text);
}

std::string readText(const File& file)
{
    return test::readFileBytes(file.getFullPathName());
}

// Runs a test body with the working folder set to a folder, restoring it afterwards.
struct WorkingFolder
{
    // The old folder is read in the initialiser, before the body changes it; the other way round
    // the destructor would restore the new one. A failed change is reported with EXPECT because
    // ASSERT returns from the function, which a constructor doesn't allow.
    explicit WorkingFolder(const std::string& folder) : previous(File::getCurrentWorkingDirectory())
    {
        EXPECT_TRUE(File(folder).setAsCurrentWorkingDirectory());
    }
    ~WorkingFolder() { previous.setAsCurrentWorkingDirectory(); }
    File previous;
};
} // namespace

TEST(File, ParsesPaths)
{
    test::TempHome home;
    test::TempDir work;
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time the TempDir goes.
    WorkingFolder cwd(path(work));
    const std::string h = home.home().string();
    // Read back from the system instead of taken from path(work), so the expectations hold even if
    // the system reports the folder with its links resolved.
    const std::string w = File::getCurrentWorkingDirectory().getFullPathName();

    // "~" means the home folder only when it stands alone or before a slash, so "~x/y" is kept as
    // it is. Trailing slashes are dropped except in "/" itself. A relative path is placed under
    // the working folder, but one that starts by climbing out of it gives an empty path.
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        { "~/Music/", h + "/Music" },
        { "~", h },
        { "/", "/" },
        { "", "" },
        { "abc", w + "/abc" },
        { "abc/def/", w + "/abc/def" },
        { "~x/y", "~x/y" },
        { "/a/b///", "/a/b" },
        { "../up", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(File(c.text).getFullPathName(), c.expected) << "'" << c.text << "'";
    // The unchecked form keeps the text as given, relative and with its trailing slash. Later
    // tests use it to hand unresolved paths to a method.
    EXPECT_EQ(File::createFileWithoutCheckingPath("rel/x/").getFullPathName(), "rel/x/");
}

TEST(File, ChildFilesNeverEscapeTheFolder)
{
    test::TempHome home;
    const File folder("/a");
    // A refused name gives an empty path, not the folder itself. Any part that is exactly "." or
    // ".." is refused, even in "b/..", which would not leave /a. "..x" and "~foo" are ordinary
    // names, while "~" and "~/x" are refused.
    const struct
    {
        std::string name;
        std::string expected;
    } cases[] = {
        { "b/c", "/a/b/c" },   { "b/", "/a/b" }, { "~foo", "/a/~foo" }, { "..x", "/a/..x" }, { "/x", "" },
        { "~/x", "" },         { "~", "" },      { "..", "" },          { ".", "" },         { "", "" },
        { "b/../../etc", "" }, { "b/./c", "" },  { "b/..", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(folder.getChildFile(c.name).getFullPathName(), c.expected) << "'" << c.name << "'";
    EXPECT_EQ(File("/").getChildFile("x").getFullPathName(), "/x");
    EXPECT_EQ(File("/a/b").getSiblingFile("c").getFullPathName(), "/a/c");
}

TEST(File, SplitsPathsIntoParts)
{
    // The extension starts at the last dot of the name, so "b.tar.gz" gives ".gz" and a dot in a
    // folder's name doesn't count. For ".hidden" both the extension and the name without extension
    // are the whole name, so joining the two doesn't always give the name back. Directly below the
    // root the folder part is "/", not empty.
    const struct
    {
        std::string path, name, withoutExtension, extension, upToLastSlash;
    } cases[] = {
        { "/a/b.tar.gz", "b.tar.gz", "b.tar", ".gz", "/a" },
        { "/a/.hidden", ".hidden", ".hidden", ".hidden", "/a" },
        { "/a.b/c", "c", "c", "", "/a.b" },
        { "/x", "x", "x", "", "/" },
        { "/", "", "", "", "/" },
    };
    for (const auto& c : cases)
    {
        const File f = File::createFileWithoutCheckingPath(c.path);
        EXPECT_EQ(f.getFileName(), c.name) << c.path;
        EXPECT_EQ(f.getFileNameWithoutExtension(), c.withoutExtension) << c.path;
        EXPECT_EQ(f.getFileExtension(), c.extension) << c.path;
        EXPECT_EQ(f.getPathUpToLastSlash(), c.upToLastSlash) << c.path;
    }
    EXPECT_EQ(File("/a/b.wav").withFileExtension("mp3").getFullPathName(), "/a/b.mp3");
    EXPECT_EQ(File("/a/b.wav").withFileExtension(".mp3").getFullPathName(), "/a/b.mp3");
    EXPECT_EQ(File("/a/b.wav").withFileExtension("").getFullPathName(), "/a/b");
    // A name whose only dot comes first has nothing to replace, so the new extension is appended.
    EXPECT_EQ(File("/a/.cfg").withFileExtension("bak").getFullPathName(), "/a/.cfg.bak");
    // An empty path stays empty instead of turning into a file called ".mp3".
    EXPECT_TRUE(File().withFileExtension("mp3").getFullPathName().empty());
    EXPECT_TRUE(File::isAbsolutePath("~/x"));
    EXPECT_FALSE(File::isAbsolutePath("x/y"));
    EXPECT_EQ(File::addTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(File::addTrailingSeparator("/a/"), "/a/");
}

TEST(File, ComparesIgnoringCase)
{
    EXPECT_TRUE(File("/A/B") == File("/a/b"));
    EXPECT_FALSE(File("/A/B") != File("/a/b"));
    // This holds only because ordering ignores case too: by byte value "C" would come before "b".
    EXPECT_TRUE(File("/a/b") < File("/a/C"));
}

// Whether a path lies in a folder is decided on the resolved text, exactly: on Linux "/A" is another folder.
TEST(File, KnowsItsAncestorsByTheNormalisedPathExactly)
{
    // Both paths are resolved before they are compared: "/exp/a/../../etc" becomes "/etc" and is
    // outside "/exp", while "/exp/../exp/a" is inside. The match has to end at a slash, so "/ab/c"
    // is not in "/a". A folder is not its own child, and an empty path on either side gives false.
    const struct
    {
        std::string file, folder;
        bool child;
    } cases[] = {
        { "/a/b/c.mp3", "/a", true },
        { "/a/b/c.mp3", "/a/b", true },
        { "/a/b/c.mp3", "/a/b/", true },
        { "/a/b/c.mp3", "/", true },
        { "/a/b/c.mp3", "/A", false },
        { "/A/b/c.mp3", "/a", false },
        { "/a/b", "/a/b", false },
        { "/a/b/", "/a/b", false },
        { "/ab/c", "/a", false },
        { "/", "/", false },
        { "/exp/a/../../etc", "/exp", false },
        { "/exp/a/../../etc/passwd", "/exp", false },
        { "/exp/../exp/a", "/exp", true },
        { "/exp/./a", "/exp", true },
        { "/exp//a", "/exp", true },
        { "/exp/a/..", "/exp", false },
        { "/exp/a", "/exp/b/..", true },
        { "/exp/a", "/other/../exp", true },
        { "/a/b", "", false },
        { "", "/a", false },
    };
    // Built unchecked so that ".." and doubled slashes reach isAChildOf unresolved, as the method
    // has to deal with them itself.
    for (const auto& c : cases)
        EXPECT_EQ(File::createFileWithoutCheckingPath(c.file).isAChildOf(File::createFileWithoutCheckingPath(c.folder)),
                  c.child)
            << c.file << " in " << c.folder;
}

// On disk, links count: a linked folder inside leads outside, and a link to the folder leads in.
TEST(File, LiesWithinAFolderWithItsLinksFollowed)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path root = path(dir);
    fs::create_directories(root / "store/medias");
    fs::create_directories(root / "elsewhere");
    // "linked" sits inside the store but leads out to elsewhere; "alias" sits outside but leads to
    // the store itself.
    fs::create_directory_symlink(root / "elsewhere", root / "store/medias/linked");
    fs::create_directory_symlink(root / "store", root / "alias");
    writeText(File((root / "store/medias/a.mp3").string()), "x");
    writeText(File((root / "elsewhere/b.mp3").string()), "x");
    const std::string store = (root / "store").string();
    // new.mp3 doesn't exist and still counts as within, so a target can be checked before it is
    // written. linked/b.mp3 lies inside by its text alone and is refused, because on disk it is
    // elsewhere/b.mp3.
    const struct
    {
        std::string file;
        bool within;
    } cases[] = {
        { store + "/medias/a.mp3", true },
        { store + "/medias/new.mp3", true },
        { store + "/medias/linked/b.mp3", false },
        { store + "/medias/../../elsewhere/b.mp3", false },
        { (root / "alias/medias/a.mp3").string(), true },
        { (root / "elsewhere/b.mp3").string(), false },
        { store, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(File::createFileWithoutCheckingPath(c.file).liesWithin(File(store)), c.within) << c.file;
    // Links are followed on the folder's side as well, so the alias serves as the store.
    EXPECT_TRUE(File(store + "/medias/a.mp3").liesWithin(File((root / "alias").string())));
}

TEST(File, GivesRelativePaths)
{
    test::TempDir dir;
    writeText(File(path(dir, "file.txt")), "x");
    // From "/a/b" to "/a/x" is one step up and then down. In the last case the starting point is
    // an existing file, so the path is counted from the folder that holds it: "sub/y", not
    // "../sub/y".
    const struct
    {
        std::string file, folder, expected;
    } cases[] = {
        { "/a/b/c.mp3", "/a", "b/c.mp3" },
        { "/a/x", "/a/b", "../x" },
        { "/a/b/c", "/a/b/", "c" },
        { "/x/y", "/z", "../x/y" },
        { path(dir, "sub/y"), path(dir, "file.txt"), "sub/y" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(File(c.file).getRelativePathFrom(File(c.folder)), c.expected) << c.file << " from " << c.folder;
}

TEST(File, MakesLegalNamesAndSizeTexts)
{
    // Forbidden characters are dropped, not replaced, so different inputs can end up with the same
    // legal name.
    EXPECT_EQ(File::createLegalFileName("a:b/c?.txt"), "abc.txt");
    EXPECT_EQ(File::createLegalFileName("\"#@,;:<>*^|?\\/ok"), "ok");
    // 196 letters and ".mp3" make 200 bytes. The cut to 128 is taken from the stem, which leaves
    // 124 letters before the extension.
    const std::string longWithExtension = std::string(196, 'n') + ".mp3";
    const std::string legal = File::createLegalFileName(longWithExtension);
    EXPECT_EQ(legal.size(), 128u);
    EXPECT_EQ(legal.substr(124), ".mp3");
    EXPECT_EQ(File::createLegalFileName(std::string(200, 'n')), std::string(128, 'n'));
    // An extension of 50 bytes with its dot must not push the result past the limit; only the
    // length is checked here.
    EXPECT_EQ(File::createLegalFileName(std::string(150, 'n') + "." + std::string(49, 'e')).size(), 128u);
    // "é" is two bytes: a cut at 128 bytes falls inside the 64th of them and moves before it.
    std::string accents;
    for (int i = 0; i < 70; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(File::createLegalFileName("n" + accents), "n" + accents.substr(0, 126));
    // The extension takes 4 of the 128 bytes and leaves 124. After "n" that is 123 bytes, which
    // would split the 62nd accent, so 61 accents or 122 bytes stay and the name is 127 bytes long.
    EXPECT_EQ(File::createLegalFileName("n" + accents + ".mp3"), "n" + accents.substr(0, 122) + ".mp3");
    // In a path the slashes and the colon of the leading "C:" survive, while a later colon is
    // dropped.
    EXPECT_EQ(File::createLegalPathName("C:/a:b/c?d"), "C:/ab/cd");

    // Units change at powers of 1024 and the amount is cut down, not rounded: 1536 bytes are 1.5
    // KB and read "1 KB", and 1992294 bytes are 1.9 MB and read "1 MB". Negative sizes stay in
    // bytes.
    const struct
    {
        int64_t bytes;
        const char* text;
    } sizes[] = {
        { 0, "0 bytes" }, { 1, "1 byte" },  { 1023, "1023 bytes" }, { -5, "-5 bytes" },
        { 1024, "1 KB" }, { 1536, "1 KB" }, { 1992294, "1 MB" },    { 5368709120LL, "5 GB" },
    };
    for (const auto& s : sizes)
        EXPECT_EQ(File::descriptionOfSizeInBytes(s.bytes), s.text) << s.bytes;
}

TEST(File, CreatesFoldersAndDeletesOnlyEmptyOnes)
{
    test::TempDir dir;
    const File deep(path(dir, "a/b/c"));
    EXPECT_TRUE(deep.createDirectory());
    EXPECT_TRUE(deep.isDirectory());
    // Creating a folder that is already there counts as success, so callers needn't check first.
    EXPECT_TRUE(deep.createDirectory());
    writeText(deep.getChildFile("f.txt"), "data");

    const File a(path(dir, "a"));
    // Plain deletion refuses a folder with contents and leaves it in place; only the recursive
    // form removes it.
    EXPECT_FALSE(a.deleteFile());
    EXPECT_TRUE(a.exists());
    EXPECT_TRUE(a.deleteRecursively());
    EXPECT_FALSE(a.exists());
    // The folder is already gone, and deleting nothing counts as success.
    EXPECT_TRUE(a.deleteFile());
    // The unchecked path is still relative, and createDirectory refuses it instead of placing it
    // under the working folder.
    EXPECT_FALSE(File::createFileWithoutCheckingPath("relative").createDirectory());
}

TEST(File, RecursiveDeleteRemovesLinksWithoutFollowingThem)
{
    test::TempDir dir;
    const File outside(path(dir, "outside"));
    outside.createDirectory();
    writeText(outside.getChildFile("keep.txt"), "precious");
    const File doomed(path(dir, "doomed"));
    doomed.createDirectory();
    // If the recursive delete went through this link it would remove keep.txt, which lies outside
    // the doomed folder.
    ASSERT_EQ(symlink(outside.getFullPathName().c_str(), doomed.getChildFile("link").getFullPathName().c_str()), 0);

    EXPECT_TRUE(doomed.deleteRecursively());
    EXPECT_FALSE(doomed.exists());
    EXPECT_EQ(readText(outside.getChildFile("keep.txt")), "precious");
}

TEST(File, ReportsSizeExistenceAndHiddenness)
{
    test::TempDir dir;
    const File f(path(dir, "x.bin"));
    EXPECT_FALSE(f.exists());
    // A missing file has size 0, so the size alone can't tell it from an empty one.
    EXPECT_EQ(f.getSize(), 0);
    writeText(f, "12345");
    EXPECT_TRUE(f.existsAsFile());
    EXPECT_FALSE(f.isDirectory());
    EXPECT_EQ(f.getSize(), 5);
    EXPECT_NE(f.getFileIdentifier(), 0u);
    EXPECT_TRUE(f.hasWriteAccess());
    // Neither the file nor its parent folder exists, so a true result doesn't mean that there is
    // anything to open.
    EXPECT_TRUE(File(path(dir, "missing/deeper")).hasWriteAccess());
    EXPECT_FALSE(f.isHidden());
    // This file was never created: hiddenness is read from the name.
    EXPECT_TRUE(File(path(dir, ".secret")).isHidden());
    EXPECT_FALSE(File().exists());
    EXPECT_FALSE(File().isDirectory());
}

TEST(File, ReadsAndSetsFileTimesInWholeSeconds)
{
    test::TempDir dir;
    const File f(path(dir, "t.txt"));
    EXPECT_EQ(f.getLastModificationTime(), Time());
    EXPECT_FALSE(f.setLastModificationTime(Time(1000000000000)));
    writeText(f, "x");
    // Kept because the system sets both times in one call: changing one of them has to hand the
    // other back unchanged.
    const Time accessed = f.getLastAccessTime();
    // The 999 milliseconds are cut off, not rounded up to the next second.
    EXPECT_TRUE(f.setLastModificationTime(Time(1000000000999)));
    EXPECT_EQ(f.getLastModificationTime(), Time(1000000000000));
    EXPECT_EQ(f.getLastAccessTime(), accessed);
    EXPECT_TRUE(f.setLastAccessTime(Time(1200000000000)));
    EXPECT_EQ(f.getLastAccessTime(), Time(1200000000000));
    EXPECT_EQ(f.getLastModificationTime(), Time(1000000000000));
    EXPECT_GT(f.getCreationTime().toMilliseconds(), 0);
    // Linux has no call to set a file's creation time, so the method reports failure.
    EXPECT_FALSE(f.setCreationTime(Time(0)));
}

TEST(File, MoveReplacesTheTargetAndNeverLosesIt)
{
    test::TempDir dir;
    const File source(path(dir, "a.mp3"));
    const File target(path(dir, "b.mp3"));
    writeText(target, "old");

    // The source doesn't exist yet. The move has to fail before it touches the target, or the old
    // contents would be lost for nothing.
    EXPECT_FALSE(source.moveFileTo(target));
    EXPECT_EQ(readText(target), "old");

    writeText(source, "new");
    EXPECT_TRUE(source.moveFileTo(target));
    EXPECT_FALSE(source.exists());
    EXPECT_EQ(readText(target), "new");
    EXPECT_TRUE(target.moveFileTo(target));
}

TEST(File, NamesDifferingInCaseAreTwoFilesForCopyAndMove)
{
    test::TempDir dir;
    const File upper(path(dir, "Song.mp3"));
    const File lower(path(dir, "song.mp3"));
    writeText(upper, "upper");
    writeText(lower, "lower");
    // The == operator ignores case and would call these two equal. If copying used it to detect a
    // copy onto itself, it would do nothing and report success.
    ASSERT_FALSE(upper.isSameFileAs(lower));

    EXPECT_TRUE(upper.copyFileTo(lower));
    EXPECT_EQ(readText(lower), "upper");
    EXPECT_EQ(readText(upper), "upper");

    // After the copy both files hold "upper", so the contents are made different again; otherwise
    // the move could not be seen in them.
    writeText(lower, "lower");
    EXPECT_TRUE(lower.moveFileTo(upper));
    EXPECT_EQ(readText(upper), "lower");
    EXPECT_FALSE(lower.exists());
}

TEST(File, CopiesFilesAndFolders)
{
    test::TempDir dir;
    const File source(path(dir, "src.bin"));
    writeText(source, std::string(200000, 'z'));
    // 0640 differs from the 0644 that new files commonly get, so a match on the target shows that
    // the mode was copied.
    chmod(source.getFullPathName().c_str(), 0640);
    const File target(path(dir, "dst.bin"));
    writeText(target, "old");

    EXPECT_TRUE(source.copyFileTo(target));
    EXPECT_EQ(readText(target), readText(source));
    struct stat info;
    ASSERT_EQ(stat(target.getFullPathName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(source.copyFileTo(source));
    EXPECT_FALSE(File(path(dir, "missing")).copyFileTo(target));
    // Run after both the copy onto itself and the failed copy. An emptied source or a damaged
    // target would make the two differ.
    EXPECT_EQ(readText(target), readText(source));

    const File tree(path(dir, "tree"));
    tree.getChildFile("sub/inner").createDirectory();
    writeText(tree.getChildFile("top.txt"), "1");
    writeText(tree.getChildFile("sub/inner/deep.txt"), "2");
    // The link's text is relative to its own folder, sub, where there is no top.txt, so it leads
    // nowhere. The copy has to recreate the link with the same text; following it would find no
    // file.
    ASSERT_EQ(symlink("top.txt", tree.getChildFile("sub/link").getFullPathName().c_str()), 0);
    const File copy(path(dir, "copy"));
    EXPECT_TRUE(tree.copyFileTo(copy));
    EXPECT_EQ(readText(copy.getChildFile("top.txt")), "1");
    EXPECT_EQ(readText(copy.getChildFile("sub/inner/deep.txt")), "2");
    // readlink adds no terminating zero. The zeroed buffer and the length one below its size keep
    // the result a valid string.
    char linkText[64] = {};
    EXPECT_GT(readlink(copy.getChildFile("sub/link").getFullPathName().c_str(), linkText, sizeof(linkText) - 1), 0);
    EXPECT_STREQ(linkText, "top.txt");

    // Checks that the copies left no entry with ".copy-" in its name beside the targets.
    std::vector<File> leftovers;
    File(path(dir)).findChildFiles(leftovers, File::findFiles, false, "*.copy-*");
    EXPECT_TRUE(leftovers.empty());
}

TEST(File, FindsNonexistentNames)
{
    test::TempDir dir;
    const File folder(path(dir));
    // The method only proposes a name and creates nothing, so the test writes each file itself to
    // make the next call move on. Numbering starts at 2.
    EXPECT_EQ(folder.getNonexistentChildFile("tile", ".png").getFileName(), "tile.png");
    writeText(folder.getChildFile("tile.png"), "");
    EXPECT_EQ(folder.getNonexistentChildFile("tile", ".png").getFileName(), "tile(2).png");
    writeText(folder.getChildFile("tile(2).png"), "");
    EXPECT_EQ(folder.getNonexistentChildFile("tile", ".png").getFileName(), "tile(3).png");
    // A number already at the end of the name is counted on, which gives "tile(8)" and not
    // "tile(7)(2)".
    writeText(folder.getChildFile("tile(7)"), "");
    EXPECT_EQ(folder.getNonexistentChildFile("tile(7)", "").getFileName(), "tile(8)");
    // The sibling form splits off the extension itself. tile.png and tile(2).png are taken, so 3
    // is the first free number.
    EXPECT_EQ(folder.getChildFile("tile.png").getNonexistentSibling().getFileName(), "tile(3).png");
    EXPECT_EQ(folder.getChildFile("free.png").getNonexistentSibling().getFileName(), "free.png");
}

TEST(File, MapsSpecialLocationsToTheUsersFolders)
{
    test::TempHome home;
    const std::string h = home.home().string();
    EXPECT_EQ(File::getSpecialLocation(File::homeDirectory).getFullPathName(), h);
    EXPECT_EQ(File::getSpecialLocation(File::musicDirectory).getFullPathName(), h + "/Music");
    EXPECT_EQ(File::getSpecialLocation(File::userApplicationDataDirectory).getFullPathName(),
              home.dataHome().string() + "/Orvane");

    // Written after the first lookup on purpose: the music folder must change from Music to Musik,
    // so the earlier answer must not be kept. $HOME is expanded, an absolute path is taken as it
    // stands, and the desktop, which has no entry, falls back to its usual name.
    test::writeFileBytes(home.configHome() / "user-dirs.dirs",
                         "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                         "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(File::getSpecialLocation(File::musicDirectory).getFullPathName(), h + "/Musik");
    EXPECT_EQ(File::getSpecialLocation(File::documentsDirectory).getFullPathName(), "/srv/docs");
    EXPECT_EQ(File::getSpecialLocation(File::desktopDirectory).getFullPathName(), h + "/Desktop");

    const File temp = File::getSpecialLocation(File::tempDirectory);
    EXPECT_EQ(temp.getFullPathName(), home.cacheHome().string() + "/Orvane");
    EXPECT_TRUE(temp.isDirectory());
    const File tempFile = File::createTempFile("tmp");
    EXPECT_TRUE(tempFile.isAChildOf(temp));
    EXPECT_EQ(tempFile.getFileExtension(), ".tmp");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(tempFile.getFileName().rfind("temp_", 0), 0u);
    // Only a free name is chosen; creating the file is left to the caller.
    EXPECT_FALSE(tempFile.exists());

    const File exe = File::getSpecialLocation(File::executableFile);
    EXPECT_TRUE(exe.existsAsFile());
    EXPECT_EQ(File::getSpecialLocation(File::applicationBundle), exe);
    // A value outside the enum gives an empty path.
    EXPECT_TRUE(File::getSpecialLocation(static_cast<File::SpecialLocationType>(99)).getFullPathName().empty());
}

TEST(File, ReportsVolumeSpaceOfTheNearestExistingFolder)
{
    test::TempDir dir;
    const File folder(path(dir));
    EXPECT_GT(folder.getBytesFreeOnVolume(), 0);
    EXPECT_GE(folder.getVolumeTotalSize(), folder.getBytesFreeOnVolume());
    // None of these five folders exists, so the method climbs five levels to reach one that does.
    // With a sixth level in the next check it gives up and returns 0, so 0 may also mean that the
    // path is too deep.
    EXPECT_GT(folder.getChildFile("1/2/3/4/5").getBytesFreeOnVolume(), 0);
    EXPECT_EQ(folder.getChildFile("1/2/3/4/5/6").getBytesFreeOnVolume(), 0);
    EXPECT_EQ(File().getBytesFreeOnVolume(), 0);
}

TEST(File, OpensStandardStreams)
{
    test::TempDir dir;
    std::ofstream out;
    File::openOFStream(path(dir, "s.txt"), out, std::ios::binary);
    ASSERT_TRUE(out.is_open());
    out << "line";
    // Closed before reading, since the text may still be in the stream's buffer.
    out.close();
    std::ifstream in;
    File::openIFStream(path(dir, "s.txt"), in, std::ios::binary);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "line");
    std::ifstream missing;
    // A file that can't be opened is reported through the stream's state, so callers have to test
    // the stream.
    File::openIFStream(path(dir, "nothing"), missing, std::ios::binary);
    EXPECT_TRUE(missing.fail());
}

TEST(File, MovesToTheTrash)
{
    test::TempHome home;
    test::TempDir dir;
    const File doomed(path(dir, "old take.mp3"));
    writeText(doomed, "audio");
    EXPECT_TRUE(doomed.moveToTrash());
    EXPECT_FALSE(doomed.exists());
    const auto trash = home.dataHome() / "Trash";
    EXPECT_EQ(test::readFileBytes(trash / "files" / "old take.mp3"), "audio");
    const std::string info = test::readFileBytes(trash / "info" / "old take.mp3.trashinfo");
    // In the info file the path is percent-encoded, so the space becomes %20, while the file kept
    // under "files" has its name unchanged.
    EXPECT_NE(info.find("[Trash Info]\nPath=" + dir.path().string() + "/old%20take.mp3\nDeletionDate="),
              std::string::npos);

    // A second file with the same name must not overwrite the first in the trash, so it gets ".2"
    // after its extension.
    writeText(doomed, "second");
    EXPECT_TRUE(doomed.moveToTrash());
    EXPECT_EQ(test::readFileBytes(trash / "files" / "old take.mp3.2"), "second");
    // As with deleteFile, a file that is already gone counts as success.
    EXPECT_TRUE(File(path(dir, "never there")).moveToTrash());
}

} // namespace oc
