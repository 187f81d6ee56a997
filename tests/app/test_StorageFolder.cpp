/*
 * Checks how the application settles on a usable storage folder and how it moves recordings to a
 * new one. A test sets the stored path, the bookmark and the folders on disk, queues replies in
 * answers and panelAnswer, then calls ensureStorageFolderAccess or moveStorage. The outcome is
 * read from the return value, the options, the bookmark and the recorded alerts, panel requests
 * and mover runs. Several tests call reopenOptions before reading a setting again, to see that it
 * was stored.
 */
#include "oc_StorageTestApp.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "support/oc_Fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

namespace oc::test
{

namespace
{

namespace fs = std::filesystem;

juce::String tr(const char* key)
{
    // Expected texts go through the translation lookup as well, so the comparisons do not depend
    // on the active language.
    return Resources::JuceTranslate(key);
}

// Takes read, write and search rights on the folder away for the access checks, also when the tests run
// as root: the checks then run under the real user id of nobody while everything else keeps root's rights.
class ScopedNoAccess
{
public:
    explicit ScopedNoAccess(const fs::path& folder) : folder(folder)
    {
        ::chmod(folder.c_str(), 0);
        // Only the real user id changes, which is the one access() goes by. The effective and
        // saved ids stay 0, so the destructor is still allowed to change it back. For any other
        // user the chmod alone has to do, and dropped stays false.
        if (::geteuid() == 0)
            dropped = ::setresuid(65534, 0, 0) == 0;
    }
    ~ScopedNoAccess()
    {
        // A failed restore is reported, since the tests that follow in this process would go on
        // under the wrong real id. The folder then gets mode 0755, whatever it had before.
        if (dropped)
            EXPECT_EQ(::setresuid(0, 0, 0), 0);
        ::chmod(folder.c_str(), 0755);
    }

private:
    fs::path folder;
    bool dropped = false;
};

using StorageCheck = StorageFixture;

TEST_F(StorageCheck, TheApplicationDataFolderNeedsNoBookmark)
{
    // A bookmark elsewhere would win if it were read.
    const fs::path elsewhere = home.home() / "Elsewhere";
    // The folder really exists, so the bookmark is ignored because it is not needed and not
    // because its target is missing.
    fs::create_directories(elsewhere);
    storeBookmark(OrvaneApp::storageBookmarkKey, elsewhere);

    EXPECT_TRUE(app->ensureStorageFolderAccess());
    EXPECT_EQ(Options::StorageDirectory(), Options::AppDataDirectory());
    EXPECT_TRUE(app->alerts.empty());
    EXPECT_TRUE(panelRequests.empty());
}

TEST_F(StorageCheck, AUsableBookmarkElsewhereWinsAndIsStored)
{
    const fs::path moved = makeStorage("Moved");
    // The setting and the bookmark name different folders, so the result shows which of the two
    // was followed.
    Options::StorageDirectory(File((home.home() / "Old").string()));
    storeBookmark(OrvaneApp::storageBookmarkKey, moved);

    EXPECT_TRUE(app->ensureStorageFolderAccess());
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), moved.string());
    EXPECT_TRUE(app->alerts.empty());
    reopenOptions();
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), moved.string());
}

TEST_F(StorageCheck, ResetToDefaultMakesTheApplicationDataFolderTheStorage)
{
    // This folder is not created and no bookmark is stored, which leaves the prompt as the way to
    // a usable folder.
    const fs::path gone = home.home() / "Gone";
    Options::StorageDirectory(File(gone.string()));
    // Each entry is the button value returned for one alert, in the order the alerts appear.
    app->answers = { OrvaneApp::resetToDefault };

    EXPECT_TRUE(app->ensureStorageFolderAccess());
    EXPECT_EQ(Options::StorageDirectory(), Options::AppDataDirectory());
    ASSERT_EQ(app->alerts.size(), 1u);
    const auto& prompt = app->alerts[0];
    EXPECT_EQ(prompt.title, tr("Error"));
    EXPECT_EQ(prompt.message, "Can't access the Orvane storage folder " + juce::String(gone.string())
                                  + ". Please select the folder where Orvane currently stores media files.");
    ASSERT_EQ(prompt.buttons.size(), 2u); // keeping is not offered
    EXPECT_EQ(prompt.buttons[0].second, OrvaneApp::selectFolder);
    EXPECT_EQ(prompt.buttons[1].second, OrvaneApp::resetToDefault);
    EXPECT_TRUE(panelRequests.empty());
    // The default folder passes the check without a bookmark, so resetting must not leave one
    // behind.
    EXPECT_FALSE(bookmark(OrvaneApp::storageBookmarkKey).has_value());
    reopenOptions();
    EXPECT_EQ(Options::StorageDirectory(), Options::AppDataDirectory());
}

TEST_F(StorageCheck, AChosenFolderIsBookmarkedAndUsed)
{
    const fs::path chosen = makeStorage("Chosen");
    Options::StorageDirectory(File((home.home() / "Gone").string()));
    app->answers = { OrvaneApp::selectFolder };
    // The button value answers the alert, and this path answers the folder panel that selectFolder
    // opens.
    panelAnswer = chosen.string();

    EXPECT_TRUE(app->ensureStorageFolderAccess());
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), chosen.string());
    EXPECT_EQ(bookmark(OrvaneApp::storageBookmarkKey), chosen.string());
    ASSERT_EQ(panelRequests.size(), 1u);
    EXPECT_TRUE(panelRequests[0].canChooseDirectories);
    EXPECT_FALSE(panelRequests[0].canChooseFiles);
}

TEST_F(StorageCheck, NoAccessAndACancelledPromptGiveFalse)
{
    const fs::path locked = makeStorage("Locked");
    Options::StorageDirectory(File(locked.string()));
    storeBookmark(OrvaneApp::storageBookmarkKey, locked);
    // panelAnswer is left alone, so the panel opens but yields no folder. The path is one failed
    // bookmark, one alert, one panel request and then false, with the stored setting unchanged.
    app->answers = { OrvaneApp::selectFolder };
    {
        // The block gives the rights back before the expectations run and before the fixture is
        // torn down.
        ScopedNoAccess noAccess(locked);
        EXPECT_FALSE(app->ensureStorageFolderAccess());
    }
    EXPECT_EQ(app->alerts.size(), 1u);
    EXPECT_EQ(panelRequests.size(), 1u);
    EXPECT_EQ(errors.size(), 1u); // the bookmark that no longer resolves
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), locked.string());
}

// Starts each test with a filled old folder that is both the stored path and the bookmark, an
// existing but empty new folder, and a pending request to move.
class StorageMove : public StorageFixture
{
protected:
    StorageMove()
    {
        oldFolder = makeStorage("Old");
        newFolder = home.home() / "New";
        fs::create_directories(newFolder);
        Options::StorageDirectory(File(oldFolder.string()));
        storeBookmark(OrvaneApp::storageBookmarkKey, oldFolder);
        Options::MoveStorage(true);
    }

    // The move is not called directly: the access check finds the old folder usable, sees the
    // MoveStorage request and carries it out.
    bool moveStorageAfterAccessCheck() { return app->ensureStorageFolderAccess(); }

    // States what an unchanged storage means: the setting, one file in each of the two subfolders,
    // and the bookmark. A move that is declined, refused or failed must leave all of these as they
    // were.
    void expectOldFolderKept()
    {
        EXPECT_EQ(Options::StorageDirectory().getFullPathName(), oldFolder.string());
        EXPECT_TRUE(fs::exists(oldFolder / "medias" / "track.mp3"));
        EXPECT_TRUE(fs::exists(oldFolder / "albums" / "cover.jpg"));
        EXPECT_EQ(bookmark(OrvaneApp::storageBookmarkKey), oldFolder.string());
    }

    fs::path oldFolder, newFolder;
};

TEST_F(StorageMove, KeepExistingChangesNothingButClearsTheRequest)
{
    app->answers = { OrvaneApp::keepExisting };

    EXPECT_TRUE(moveStorageAfterAccessCheck());
    ASSERT_EQ(app->alerts.size(), 1u);
    EXPECT_EQ(app->alerts[0].title, tr("Select new media folder"));
    EXPECT_EQ(app->alerts[0].message, tr("Select new media folder desc"));
    // Keeping the folder is offered as a third choice here because the old one still works. The
    // prompt for a lost folder has only two buttons.
    ASSERT_EQ(app->alerts[0].buttons.size(), 3u);
    EXPECT_EQ(app->alerts[0].buttons[2].second, OrvaneApp::keepExisting);
    EXPECT_TRUE(mover.runs.empty());
    expectOldFolderKept();
    reopenOptions();
    // A request that stayed set would bring the same question back at the next access check.
    EXPECT_FALSE(Options::MoveStorage());
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), oldFolder.string());
}

TEST_F(StorageMove, MovesTheRecordingsAndSwitchesToTheNewFolder)
{
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();

    EXPECT_TRUE(moveStorageAfterAccessCheck());
    ASSERT_EQ(mover.runs.size(), 1u);
    const auto& run = mover.runs[0];
    EXPECT_EQ(run.title, tr("Moving media folder..."));
    EXPECT_EQ(run.priority, 5);
    // Sources and targets pair up by index, and each subfolder keeps its name: Old/medias goes to
    // New/medias, Old/albums to New/albums. The storage folder itself is not passed to the mover.
    const std::vector<File> sources { File((oldFolder / "medias").string()), File((oldFolder / "albums").string()) };
    const std::vector<File> targets { File((newFolder / "medias").string()), File((newFolder / "albums").string()) };
    EXPECT_EQ(run.sources, sources);
    EXPECT_EQ(run.targets, targets);
    EXPECT_TRUE(fs::exists(newFolder / "medias" / "track.mp3"));
    EXPECT_EQ(bookmark(OrvaneApp::storageBookmarkKey), newFolder.string());
    reopenOptions();
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), newFolder.string());
    EXPECT_FALSE(Options::MoveStorage());
}

TEST_F(StorageMove, TheProgramsOwnMoverBringsTheRecordingsIntoTheNewFolder)
{
    // Takes the test's screens away, so the program's own mover does the work on the real files.
    // That is why the results are read from the disk and not from mover.runs.
    ShellScreens::install(nullptr);
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();

    EXPECT_TRUE(moveStorageAfterAccessCheck());
    EXPECT_EQ(readFileBytes(newFolder / "medias" / "track.mp3"), "audio");
    EXPECT_EQ(readFileBytes(newFolder / "albums" / "cover.jpg"), "image");
    EXPECT_FALSE(fs::exists(oldFolder / "medias"));
    EXPECT_FALSE(fs::exists(oldFolder / "albums"));
    // No intermediate folder may be left beside the moved recordings.
    EXPECT_FALSE(fs::exists(newFolder / "medias-temp"));
    EXPECT_EQ(app->alerts.size(), 1u); // the question only, no failure
    reopenOptions();
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), newFolder.string());
}

TEST_F(StorageMove, AMissingSourceIsNotMoved)
{
    // With Old/albums gone, only the medias pair may reach the mover. The albums folder already in
    // the new place has no source to replace it and must survive.
    fs::remove_all(oldFolder / "albums");
    fs::create_directories(newFolder / "albums");
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();

    EXPECT_TRUE(moveStorageAfterAccessCheck());
    ASSERT_EQ(mover.runs.size(), 1u);
    EXPECT_EQ(mover.runs[0].sources, std::vector<File> { File((oldFolder / "medias").string()) });
    EXPECT_EQ(mover.runs[0].targets, std::vector<File> { File((newFolder / "medias").string()) });
    EXPECT_TRUE(fs::exists(newFolder / "albums"));
}

TEST_F(StorageMove, MoverFailureKeepsTheOldFolder)
{
    mover.succeeds = false;
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();

    // A failed move still gives true, because the old folder remains usable. The first alert is
    // the question and the second reports the failure.
    EXPECT_TRUE(moveStorageAfterAccessCheck());
    EXPECT_EQ(mover.runs.size(), 1u);
    ASSERT_EQ(app->alerts.size(), 2u);
    EXPECT_EQ(app->alerts[1].title, tr("File copying failed"));
    EXPECT_EQ(app->alerts[1].message, tr("File copying failed desc"));
    EXPECT_EQ(app->alerts[1].icon, juce::MessageBoxIconType::WarningIcon);
    expectOldFolderKept();
    reopenOptions();
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), oldFolder.string());
}

// Copying a folder into itself and then deleting the source would lose the recordings.
TEST_F(StorageMove, AnOverlappingChoiceIsRefusedAndNothingIsDeleted)
{
    // Three kinds of overlap: the old folder itself, where Old/medias would be source and target
    // at once; a folder deep inside a source, where the target would be Old/medias/inside/medias;
    // and a source folder, where both targets would land in Old/albums.
    const std::vector<fs::path> choices { oldFolder, oldFolder / "medias" / "inside", oldFolder / "albums" };
    for (const fs::path& choice : choices)
    {
        SCOPED_TRACE(choice.string());
        fs::create_directories(choice);
        // The previous round used up the request and left its alerts, so both are reset for the
        // count of two to apply to this choice alone.
        Options::MoveStorage(true);
        app->alerts.clear();
        app->answers = { OrvaneApp::selectFolder };
        panelAnswer = choice.string();

        EXPECT_TRUE(moveStorageAfterAccessCheck());
        EXPECT_TRUE(mover.runs.empty());
        ASSERT_EQ(app->alerts.size(), 2u);
        EXPECT_EQ(app->alerts[1].title, tr("File copying failed"));
        expectOldFolderKept();
    }
}

TEST_F(StorageMove, RecordingsInTheChosenFolderAreReplacedOnlyAfterAYes)
{
    // Fills the folder newFolder points to, so the targets already hold recordings and a second
    // question is due.
    makeStorage("New");
    // The second value answers the replace question: 0 declines and 1 agrees.
    app->answers = { OrvaneApp::selectFolder, 0 };
    panelAnswer = newFolder.string();

    EXPECT_TRUE(moveStorageAfterAccessCheck());
    EXPECT_TRUE(mover.runs.empty());
    ASSERT_EQ(app->alerts.size(), 2u);
    EXPECT_EQ(app->alerts[1].icon, juce::MessageBoxIconType::QuestionIcon);
    expectOldFolderKept();
    EXPECT_TRUE(fs::exists(newFolder / "medias" / "track.mp3"));

    // Declining also ends the request, so it has to be made again before the second attempt.
    Options::MoveStorage(true);
    app->answers = { OrvaneApp::selectFolder, 1 };
    EXPECT_TRUE(moveStorageAfterAccessCheck());
    EXPECT_EQ(mover.runs.size(), 1u);
    EXPECT_EQ(Options::StorageDirectory().getFullPathName(), newFolder.string());
}

TEST_F(StorageMove, AnInaccessibleOldFolderSwitchesWithoutMoving)
{
    File output;
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();

    // Calls moveStorage directly, with false saying that the old folder is out of reach, although
    // it is readable on disk. The chosen folder comes back through output, and the second alert
    // tells the user about the old one.
    EXPECT_TRUE(app->moveStorage(File(oldFolder.string()), false, output));
    EXPECT_EQ(output.getFullPathName(), newFolder.string());
    EXPECT_TRUE(mover.runs.empty());
    ASSERT_EQ(app->alerts.size(), 2u);
    EXPECT_EQ(app->alerts[1].title, tr("Can't access the old media folder"));
    EXPECT_EQ(app->alerts[1].message, tr("Can't access the old media folder desc"));
    EXPECT_EQ(bookmark(OrvaneApp::storageBookmarkKey), newFolder.string());
    EXPECT_FALSE(Options::MoveStorage());
}

TEST_F(StorageMove, AnInaccessibleNewFolderKeepsTheOldOne)
{
    // The old folder stays usable while the checks run as nobody.
    ::chmod(home.home().c_str(), 0755);
    ::chmod(oldFolder.c_str(), 0777);
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();
    {
        // Only the new folder is locked, so the application can fall back on the old one and still
        // return true.
        ScopedNoAccess noAccess(newFolder);
        EXPECT_TRUE(moveStorageAfterAccessCheck());
    }
    EXPECT_TRUE(mover.runs.empty());
    ASSERT_EQ(app->alerts.size(), 2u);
    EXPECT_EQ(app->alerts[1].title, tr("Can't access the selected media folder"));
    EXPECT_EQ(app->alerts[1].message, tr("Can't access the selected media folder desc"));
    expectOldFolderKept();
}

TEST_F(StorageMove, NeitherFolderAccessibleGivesFalse)
{
    File output;
    app->answers = { OrvaneApp::selectFolder };
    panelAnswer = newFolder.string();
    // The flag rules out the old folder and the lock rules out the new one, so nothing is left to
    // fall back on. As a local object the lock ends before the fixture is torn down.
    ScopedNoAccess noAccess(newFolder);
    EXPECT_FALSE(app->moveStorage(File(oldFolder.string()), false, output));
    EXPECT_TRUE(mover.runs.empty());
}

} // namespace

} // namespace oc::test
