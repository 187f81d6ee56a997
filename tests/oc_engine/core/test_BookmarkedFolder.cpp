/*
 * Tests how access to the export folder is gained, stored and lost again, with the open panel and
 * the error presenter replaced by handlers that record their calls. Each test prepares a bookmark
 * or a panel answer, calls a BookmarkedFolder, and then compares the recorded requests and errors
 * with what the user defaults and the settings database hold. The stored values are read back
 * through new objects or reopened options, so that a value held only in memory does not pass for a
 * saved one.
 */
#include "appkit/oc_ErrorPresenter.h"
#include "appkit/oc_OpenPanel.h"
#include "foundation/oc_UserDefaults.h"
#include "oc_basics/database/oc_SqlProbe.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

// The handlers write into this object, so TearDown takes them away before it is destroyed. The
// home is declared before the two folder paths, because their initial values are derived from it.
class BookmarkedFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initOptions();
        // Only the chosen folder is made; the default one must not exist, since its creation is
        // part of what is tested.
        fs::create_directories(chosenFolder);
        platform::OpenPanel::setHandler(
            [this](const platform::OpenPanel::Request& request)
            {
                requests.push_back(request);
                // An unset answer returns an empty list, which stands for a user who cancels the
                // panel.
                return answer ? std::vector<std::string> { *answer } : std::vector<std::string>();
            });
        platform::ErrorPresenter::setHandler([this](const platform::Error& error) { errors.push_back(error); });
    }

    void TearDown() override
    {
        platform::OpenPanel::setHandler(nullptr);
        platform::ErrorPresenter::setHandler(nullptr);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    void initOptions() { Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", defaultFolder.string()); }

    // The export folder as the settings database holds it after a fresh start.
    std::string storedExportDirectory()
    {
        // Closing and opening the options again forces the value to be read from the database
        // instead of from memory.
        Options::Close();
        initOptions();
        return Options::ExportDirectory().getFullPathName();
    }

    // An empty optional means that no bookmark was stored. Here the bookmark data is simply the
    // path of the folder.
    std::optional<std::string> storedBookmark() const
    {
        return platform::UserDefaults(dataFolder().string()).dataForKey("ExportFolderBookmark");
    }

    // Takes any path, even of a folder that does not exist, which lets a test start with a
    // bookmark that cannot be resolved.
    void storeBookmark(const fs::path& folder)
    {
        platform::UserDefaults defaults(dataFolder().string());
        defaults.setData("ExportFolderBookmark", folder.string());
        ASSERT_TRUE(defaults.synchronize());
    }

    fs::path dataFolder() const { return home.dataHome() / "Orvane"; }

    test::TempHome home;
    const fs::path defaultFolder = home.home() / "Music" / "Orvane";
    const fs::path chosenFolder = home.home() / "Chosen";
    std::optional<std::string> answer;
    std::vector<platform::OpenPanel::Request> requests;
    std::vector<platform::Error> errors;
};

// A new account: no bookmark and no "~/Music/Orvane". The suggested folder is made and bookmarked on first
// use, without asking.
TEST_F(BookmarkedFolderTest, OnFirstUseTheSuggestedFolderIsMadeAndBookmarkedWithoutAsking)
{
    ASSERT_FALSE(fs::exists(defaultFolder));
    BookmarkedFolder bookmarked;
    EXPECT_TRUE(bookmarked.ensureExportFolderAccess());
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(fs::is_directory(defaultFolder));
    EXPECT_EQ(storedBookmark(), defaultFolder.string());
    EXPECT_EQ(bookmarked.getFolder().getFullPathName(), defaultFolder.string());
    EXPECT_EQ(storedExportDirectory(), defaultFolder.string());
}

// A suggested folder that cannot be made (here a file stands where its parent would be) leaves the choice to
// the user, who may cancel.
TEST_F(BookmarkedFolderTest, AsksForTheFolderWhenTheSuggestedOneCannotBeMadeAndAcceptsACancel)
{
    // Writing a plain file at the parent's path makes it impossible to create a folder below it,
    // whatever rights the test runs with.
    fs::remove_all(defaultFolder.parent_path());
    test::writeFileBytes(defaultFolder.parent_path(), "not a folder");
    BookmarkedFolder bookmarked;
    EXPECT_FALSE(bookmarked.ensureExportFolderAccess());

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Choose export folder");
    EXPECT_EQ(requests[0].directory, defaultFolder.string());
    EXPECT_TRUE(requests[0].canChooseDirectories);
    EXPECT_FALSE(requests[0].canChooseFiles);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(storedBookmark());
    // After a cancel not even an empty defaults file is written, and the settings keep their old
    // folder.
    EXPECT_FALSE(fs::exists(dataFolder() / "UserDefaults.json"));
    EXPECT_EQ(Options::ExportDirectory().getFullPathName(), defaultFolder.string());
    EXPECT_TRUE(bookmarked.getFolder().getFullPathName().empty());
}

TEST_F(BookmarkedFolderTest, StoresAndUsesTheChosenFolder)
{
    answer = chosenFolder.string();
    BookmarkedFolder bookmarked;
    EXPECT_TRUE(bookmarked.askUserForExportFolder());
    // The choice made just before already gives access, so this call must succeed without opening
    // the panel again; the request count below stays at 1.
    EXPECT_TRUE(bookmarked.ensureExportFolderAccess());

    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(storedBookmark(), chosenFolder.string());
    EXPECT_EQ(bookmarked.getFolder().getFullPathName(), chosenFolder.string());
    EXPECT_EQ(storedExportDirectory(), chosenFolder.string());

    // Next time the bookmark is enough.
    BookmarkedFolder later;
    EXPECT_TRUE(later.ensureExportFolderAccess());
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(BookmarkedFolderTest, SavesTheResolvedFolderEvenWhenItIsTheSame)
{
    Options::ExportDirectory(File(chosenFolder.string()));
    Options::Save();
    storeBookmark(chosenFolder);
    {
        test::SqlProbe probe(dataFolder() / "Orvane.db");
        // Changes the database behind the back of the options, which still hold the chosen folder
        // in memory. A save that is skipped because the value looks unchanged would leave
        // "/elsewhere" in place. The probe's own block closes it before the options are used
        // again.
        probe.exec("UPDATE Property SET StringValue = '/elsewhere' WHERE KeyName = 'ExportFolder'");
    }

    BookmarkedFolder bookmarked;
    EXPECT_TRUE(bookmarked.startFolderAccess(Options::ExportDirectory(), true));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(storedExportDirectory(), chosenFolder.string());
}

TEST_F(BookmarkedFolderTest, ReportsABookmarkOfAFolderThatIsGoneOnce)
{
    storeBookmark(home.home() / "Gone");
    BookmarkedFolder bookmarked;
    // The second argument decides whether a failure is shown to the user: false fails silently,
    // true presents one error.
    EXPECT_FALSE(bookmarked.startFolderAccess(Options::ExportDirectory(), false));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(bookmarked.startFolderAccess(Options::ExportDirectory(), true));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, platform::fileNoSuchFileError);

    // Asked through ensure, the user is asked instead; a cancel ends it without a further error.
    EXPECT_FALSE(bookmarked.ensureExportFolderAccess());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Options::ExportDirectory().getFullPathName(), defaultFolder.string());
}

TEST_F(BookmarkedFolderTest, RefusesAChosenFileOrAFolderThatIsGone)
{
    test::writeFileBytes(home.home() / "plain", "x");
    for (const fs::path& chosen : { home.home() / "plain", home.home() / "Gone" })
    {
        // Cleared for each choice, so the count of 1 below belongs to this one alone.
        errors.clear();
        answer = chosen.string();
        BookmarkedFolder bookmarked;
        EXPECT_FALSE(bookmarked.askUserForExportFolder()) << chosen;
        EXPECT_EQ(errors.size(), 1u) << chosen;
        EXPECT_FALSE(storedBookmark()) << chosen;
        EXPECT_EQ(Options::ExportDirectory().getFullPathName(), defaultFolder.string()) << chosen;
    }
}

TEST_F(BookmarkedFolderTest, EndsTheAccessWhenTheBookmarkNoLongerResolves)
{
    storeBookmark(chosenFolder);
    BookmarkedFolder bookmarked;
    // Access has to be running first, since the test is about losing it and not about failing to
    // get it.
    ASSERT_TRUE(bookmarked.startFolderAccess(Options::ExportDirectory(), false));
    fs::remove(chosenFolder);
    EXPECT_FALSE(bookmarked.startFolderAccess(Options::ExportDirectory(), false));
    // The failed second start must also drop the earlier folder, or callers would go on using a
    // path that is gone.
    EXPECT_TRUE(bookmarked.getFolder().getFullPathName().empty());
}

} // namespace

} // namespace oc
