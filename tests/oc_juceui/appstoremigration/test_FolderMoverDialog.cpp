/*
 * Tests moving folders and files to new places, where each item is copied under a temporary name,
 * renamed into place and only then deleted at its source. The fixture builds an old and a new
 * folder with different contents; a test records them as trees of paths and bytes, runs the move
 * to its end and compares the trees again. FailingOperations makes one chosen file operation fail,
 * to show that targets and sources come back as they were. WatchedMover records the progress
 * changes and the thread they arrive on.
 */
#include "oc_juceui/appstoremigration/oc_FolderMoverDialog.h"

#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

// Every file below the folder by relative path with its bytes, and every folder (as "<path>/").
using Tree = std::map<std::string, std::string>;

std::string moverReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Tree treeOf(const fs::path& root)
{
    Tree tree;
    // A single file is stored under the empty key, so two files compare by their bytes alone,
    // whatever their names.
    if (fs::is_regular_file(root))
    {
        tree[""] = moverReadFile(root);
        return tree;
    }
    // A missing path gives an empty tree, the same as an empty folder; tests that care about the
    // difference also ask fs::exists().
    if (!fs::is_directory(root))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        // Keys are relative to the root, so the tree of a source can be compared directly with the
        // tree of its target.
        const std::string relative = fs::relative(entry.path(), root).string();
        // The slash keeps an empty folder apart from an empty file, as both have no bytes.
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = moverReadFile(entry.path());
    }
    return tree;
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Names that any step left next to the targets.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    // Looks at direct children only, and at the whole name, so names used in the fixture must not
    // contain "-temp" or "-old". "old.mp3" is fine because it has no hyphen.
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.find("-temp") != std::string::npos || name.find("-old") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// File operations whose n-th call of one kind fails.
class FailingOperations : public FolderMoverDialog::FileOperations
{
public:
    enum Kind { copyKind, renameKind, deleteKind };
    // failingCall counts from 1. With applies given, only calls on files it accepts are counted;
    // without it, every call of the kind is.
    FailingOperations(Kind kind, int failingCall, std::function<bool(const File&)> applies = {})
        : kind(kind), failingCall(failingCall), applies(std::move(applies))
    {
    }

    bool copyFile(const File& source, const File& target) override
    {
        // The check comes first, so a call chosen to fail returns false without touching the disk.
        // The rename and delete below work the same way.
        return !fails(copyKind, source) && FileOperations::copyFile(source, target);
    }
    bool rename(const File& from, const File& to) override
    {
        return !fails(renameKind, from) && FileOperations::rename(from, to);
    }
    bool deleteRecursively(const File& file) override
    {
        return !fails(deleteKind, file) && FileOperations::deleteRecursively(file);
    }

private:
    bool fails(Kind called, const File& file)
    {
        // Calls of another kind or on other files return before the counter moves, so they can't
        // shift which call fails.
        if (called != kind || (applies && !applies(file)))
            return false;
        // Equality makes exactly one call fail. With renameKind and 2, the second rename fails but
        // the third works again, so the mover can still put things back.
        return ++calls == failingCall;
    }

    Kind kind;
    int failingCall;
    std::function<bool(const File&)> applies;
    int calls = 0;
};

// A mover that writes down every progress change it applies, and on which thread.
class WatchedMover : public FolderMoverDialog
{
public:
    using FolderMoverDialog::FolderMoverDialog;

    // One call of applyProgress() as it arrived, with the thread noted at that moment, since it
    // can't be found out afterwards.
    struct Change
    {
        juce::String title, message;
        double progress;
        bool onMessageThread;
    };
    std::vector<Change> changes;

protected:
    void applyProgress(const juce::String& title, const juce::String& message, double progress) override
    {
        // Recorded before the call is passed on, so the list has the values as they were given to
        // the window.
        changes.push_back({ title, message, progress, juce::MessageManager::getInstance()->isThisTheMessageThread() });
        FolderMoverDialog::applyProgress(title, message, progress);
    }
};

class FolderMoverDialogTest : public ::testing::Test
{
protected:
    FolderMoverDialogTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // The old storage folder with recordings and a database; the new one holds older versions.
        writeFile(from / "medias" / "a.mp3", "audio a");
        // Together with a.mp3, the hidden .b.sei and the database there are four files to copy;
        // the failing call numbers and the progress text below rely on this count.
        writeFile(from / "medias" / "2026" / "b.mp3", "audio b");
        writeFile(from / "medias" / "2026" / ".b.sei", "index b");
        // An empty folder, to show that folders without files aren't carried over.
        fs::create_directories(from / "medias" / "empty");
        writeFile(from / "Orvane.db", "new database");
        writeFile(to / "medias" / "old.mp3", "old audio");
        writeFile(to / "Orvane.db", "old database");
        // A neighbour of the targets that no pair names; it has to survive the move.
        fs::create_directories(to / "unrelated");
    }
    ~FolderMoverDialogTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    std::vector<File> files(std::initializer_list<fs::path> paths)
    {
        std::vector<File> list;
        for (const fs::path& path : paths)
            list.emplace_back(path.string());
        return list;
    }

    // runThread() runs the message loop until the thread has ended and returns false if the user
    // cancelled. That alone doesn't mean the move worked, so wasSuccessful() is asked too.
    bool move(FolderMoverDialog& mover) { return mover.runThread(juce::Thread::Priority::normal) && mover.wasSuccessful(); }

    // Sources and targets belong together by position: the first source goes to the first target,
    // and so on.
    bool move(std::vector<File> sources, std::vector<File> targets,
              std::unique_ptr<FolderMoverDialog::FileOperations> operations = nullptr)
    {
        FolderMoverDialog mover("Moving media folder...", sources, targets, std::move(operations));
        return move(mover);
    }

    // The order matters to the failure tests: the folder is the first pair, the database the
    // second, and the numbers of the failing calls are counted on that.
    bool moveBoth(std::unique_ptr<FolderMoverDialog::FileOperations> operations = nullptr)
    {
        return move(files({ from / "medias", from / "Orvane.db" }), files({ to / "medias", to / "Orvane.db" }),
                    std::move(operations));
    }

    // The whole test folder as it is now.
    Tree everything() const { return treeOf(home.home()); }

    // Must stay above from and to, which are initialised from it.
    TempHome home;
    OVLookAndFeel theme;
    const fs::path from = home.home() / "old";
    const fs::path to = home.home() / "new";
};

TEST_F(FolderMoverDialogTest, AFolderAndAFileReplaceTheirTargetsAndTheSourcesGo)
{
    // Taken before the move, as the sources are gone afterwards.
    Tree expectedMedias = treeOf(from / "medias");
    expectedMedias.erase("empty/"); // only files are copied
    const Tree expectedDatabase = treeOf(from / "Orvane.db");

    ASSERT_TRUE(moveBoth());

    // Equal trees also mean that old.mp3 is gone: the target folder is replaced, not merged with
    // the new one.
    EXPECT_EQ(treeOf(to / "medias"), expectedMedias);
    EXPECT_EQ(treeOf(to / "Orvane.db"), expectedDatabase);
    EXPECT_FALSE(fs::exists(from / "medias"));
    EXPECT_FALSE(fs::exists(from / "Orvane.db"));
    EXPECT_TRUE(fs::exists(to / "unrelated"));
    EXPECT_TRUE(leftovers(to).empty());
    EXPECT_TRUE(leftovers(from).empty());
}

TEST_F(FolderMoverDialogTest, ANewTargetFolderIsMadeAndTheTemporaryNamesFollowTheTarget)
{
    // The suffix goes after the whole name, extension included, and the path needn't exist: there
    // is no albums folder here.
    EXPECT_EQ(FolderMoverDialog::getTemporary(File((to / "medias").string())).getFullPathName(),
              (to / "medias-temp").string());
    EXPECT_EQ(FolderMoverDialog::getTemporary(File((to / "Orvane.db").string())).getFullPathName(),
              (to / "Orvane.db-temp").string());
    EXPECT_EQ(FolderMoverDialog::getTemporary(File((to / "albums").string())).getFullPathName(),
              (to / "albums-temp").string());

    const Tree expected = treeOf(from / "Orvane.db");
    // The folder "deeper" doesn't exist yet, so the move has to create it.
    ASSERT_TRUE(move(files({ from / "Orvane.db" }), files({ to / "deeper" / "Orvane.db" })));
    EXPECT_EQ(treeOf(to / "deeper" / "Orvane.db"), expected);
}

TEST_F(FolderMoverDialogTest, OverlappingSourcesAndTargetsAreRefusedBeforeAnythingIsTouched)
{
    fs::create_symlink(from / "medias", home.home() / "link-to-medias");
    struct Case
    {
        const char* what;
        fs::path source, target;
    };
    // The paths differ as text in most rows, so comparing strings wouldn't be enough: links and
    // ".." have to be resolved and parent folders considered. The last row is refused because
    // copying to medias would use medias-temp as its temporary name, which is the source.
    const Case cases[] = {
        { "source is the target", from / "medias", from / "medias" },
        { "target inside the source", from / "medias", from / "medias" / "2026" },
        { "source inside the target", from / "medias", from },
        { "a link to the source as target", from / "medias", home.home() / "link-to-medias" },
        { "the same path through ..", from / "medias", from / "medias" / ".." / "medias" },
        { "the source is the target's temporary", to / "medias-temp", to / "medias" },
    };
    // One snapshot serves every row, since each refusal must leave the folder exactly as it was.
    const Tree before = everything();
    for (const Case& c : cases)
    {
        EXPECT_FALSE(move(files({ c.source }), files({ c.target }))) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
    // Another pair of the same move does not make it acceptable.
    EXPECT_FALSE(move(files({ from / "Orvane.db", from / "medias" }), files({ to / "Orvane.db", from / "medias" })));
    EXPECT_EQ(everything(), before);
}

TEST_F(FolderMoverDialogTest, APairWithoutASourceLeavesItsTargetAlone)
{
    const Tree oldMedias = treeOf(to / "medias");
    const Tree newDatabase = treeOf(from / "Orvane.db");
    // The pair whose source is missing is skipped and doesn't make the move fail; its target isn't
    // cleared either.
    ASSERT_TRUE(move(files({ from / "missing", from / "Orvane.db" }), files({ to / "medias", to / "Orvane.db" })));
    EXPECT_EQ(treeOf(to / "medias"), oldMedias);
    EXPECT_EQ(treeOf(to / "Orvane.db"), newDatabase);
    EXPECT_TRUE(leftovers(to).empty());
}

TEST_F(FolderMoverDialogTest, AFailedCopyOrRenameLeavesEveryTargetAndSourceAsBefore)
{
    struct Case
    {
        const char* what;
        FailingOperations::Kind kind;
        int failingCall;
    };
    // Copies 1 to 3 are the files in medias and 4 is the database. Renames go in twos for each
    // pair: 1 sets the old medias aside, 2 moves the copy in, 3 and 4 do the same for the
    // database. When rename 4 fails, the first pair has already been swapped and has to be swapped
    // back.
    const Case cases[] = {
        { "first copy", FailingOperations::copyKind, 1 },
        { "last copy", FailingOperations::copyKind, 4 },
        { "first rename (setting a target aside)", FailingOperations::renameKind, 1 },
        { "second rename (moving the copy in)", FailingOperations::renameKind, 2 },
        { "fourth rename (the second pair's copy)", FailingOperations::renameKind, 4 },
    };
    // Each row starts from what the failed move before it left behind, which works only because
    // everything is restored.
    const Tree before = everything();
    for (const Case& c : cases)
    {
        EXPECT_FALSE(moveBoth(std::make_unique<FailingOperations>(c.kind, c.failingCall))) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
}

TEST_F(FolderMoverDialogTest, ASourceThatCannotBeDeletedIsTracedAndTheMoveStands)
{
    TraceCapture trace(CTracer::WARNING);
    const Tree expectedDatabase = treeOf(from / "Orvane.db");
    const fs::path medias = from / "medias";
    // The filter limits the failure to the source folder itself, so deleting temporary or
    // set-aside items still works and isn't counted.
    auto failing = std::make_unique<FailingOperations>(FailingOperations::deleteKind, 1,
                                                       [&](const File& file) { return file.getFullPathName() == medias.string(); });

    // By the time sources are deleted, the targets are already in place, so a failed delete only
    // leaves a trace and the result stays true.
    ASSERT_TRUE(moveBoth(std::move(failing)));
    EXPECT_EQ(treeOf(to / "medias").count("2026/b.mp3"), 1u);
    EXPECT_EQ(treeOf(to / "Orvane.db"), expectedDatabase);
    // The failure at the first source doesn't keep the second one from being deleted.
    EXPECT_FALSE(fs::exists(from / "Orvane.db"));
    EXPECT_TRUE(leftovers(to).empty());

    const std::string text = trace.text();
    const std::string line = "could not delete the source " + medias.string();
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // First and last match are the same position, so the warning was written exactly once.
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
}

// Links move as links: one to a folder outside, one to a file inside, one to nothing. Nothing is followed, and
// the place outside keeps all it had.
TEST_F(FolderMoverDialogTest, LinksAreMovedAsLinksAndWhatTheyPointToStays)
{
    const fs::path elsewhere = home.home() / "elsewhere";
    writeFile(elsewhere / "precious.mp3", "not part of the move");
    fs::create_directory_symlink(elsewhere, from / "medias" / "outside");
    // A relative link is resolved from its own folder, so after the move it must lead to the moved
    // b.mp3 and no longer to the old one.
    fs::create_symlink("2026/b.mp3", from / "medias" / "b-link.mp3");
    fs::create_symlink("/nonexistent/orvane-test", from / "medias" / "2026" / "gone");
    const Tree outsideBefore = treeOf(elsewhere);

    ASSERT_TRUE(moveBoth());

    const struct
    {
        const char* link;
        fs::path contents;
    } links[] = { { "outside", elsewhere }, { "b-link.mp3", "2026/b.mp3" }, { "2026/gone", "/nonexistent/orvane-test" } };
    for (const auto& l : links)
    {
        const fs::path moved = to / "medias" / l.link;
        // symlink_status() looks at the link itself. Following it would make "gone", which points
        // to nothing, look missing.
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(moved))) << l.link;
        EXPECT_EQ(fs::read_symlink(moved), l.contents) << l.link;
    }
    EXPECT_EQ(moverReadFile(to / "medias" / "b-link.mp3"), "audio b");
    EXPECT_EQ(treeOf(elsewhere), outsideBefore);
    EXPECT_FALSE(fs::exists(fs::symlink_status(from / "medias")));
    EXPECT_TRUE(leftovers(to).empty());
}

// A pipe is neither file nor link: it is not copied, so it and the folders holding it stay where they were.
TEST_F(FolderMoverDialogTest, WhatWasNotCopiedIsNotDeletedFromTheSource)
{
    TraceCapture trace(CTracer::WARNING);
    const fs::path pipe = from / "medias" / "2026" / "control";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    ASSERT_TRUE(moveBoth());

    // Single files are read here instead of using treeOf() on the source, which would open the
    // pipe and wait for a writer.
    EXPECT_EQ(moverReadFile(to / "medias" / "2026" / "b.mp3"), "audio b");
    EXPECT_FALSE(fs::exists(fs::symlink_status(to / "medias" / "2026" / "control")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    // What was copied went; the pipe is all that is left of the source's files.
    EXPECT_FALSE(fs::exists(from / "medias" / "a.mp3"));
    EXPECT_FALSE(fs::exists(from / "medias" / "2026" / "b.mp3"));
    EXPECT_FALSE(fs::exists(from / "Orvane.db"));
    const std::string text = trace.text();
    // The trace names the source folder of the pair, not the pipe that was kept.
    EXPECT_NE(text.find("kept what was not copied in the source " + (from / "medias").string()), std::string::npos)
        << text;
}

TEST_F(FolderMoverDialogTest, TheProgressWindowShowsEachPhaseFromTheMessageThread)
{
    WatchedMover mover("Moving media folder...", files({ from / "medias", from / "Orvane.db" }),
                       files({ to / "medias", to / "Orvane.db" }));
    ASSERT_TRUE(move(mover));
    ASSERT_FALSE(mover.changes.empty());
    std::vector<juce::String> titles;
    for (const auto& change : mover.changes)
    {
        EXPECT_TRUE(change.onMessageThread) << change.title << " " << change.message;
        // Repeats in a row are merged, so the list holds the order of the phases. A phase that
        // came back later would appear a second time and fail the comparison.
        if (titles.empty() || titles.back() != change.title)
            titles.push_back(change.title);
    }
    EXPECT_EQ(titles, (std::vector<juce::String> { "Preparing", "Copying", "Completing" }));
    // The message has to appear somewhere in the list; its position isn't checked.
    const auto copied = std::find_if(mover.changes.begin(), mover.changes.end(),
                                     [](const auto& change) { return change.message == "Copying 0 objects to temporary target folder"; });
    EXPECT_NE(copied, mover.changes.end());
    // The four objects are a.mp3, b.mp3, .b.sei and the database; folders aren't counted.
    const auto counted = std::find_if(mover.changes.begin(), mover.changes.end(), [](const auto& change) {
        return change.message == "Preparing to copy 4 objects to temporary target folder";
    });
    EXPECT_NE(counted, mover.changes.end());
}

} // namespace
} // namespace oc::test
