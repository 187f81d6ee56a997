/*
 * Runs the application object inside the test process and checks its start-up, refusals, themes,
 * update check and quit. The fixture gives each test a temporary home, an event log shared with
 * the test doubles, and an answerer for modal dialogs. A test usually presets settings, queues its
 * dialog answers, calls start() and then pumps the message loop until the expected effect appears.
 * The order matters: start-up shows its dialogs while initialise() is still running, so answers
 * must be queued before it. Assertions read the event log, the dialogs shown, the in-memory
 * Options and the database file.
 */
#include "oc_AppTestDoubles.h"
#include "oc_XWindows.h"

#include "app/oc_OrvaneApp.h"
#include "app/oc_StartupMessages.h"
#include "oc_BuildInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "support/oc_FakeShellScreens.h"
#include "support/oc_ModalAnswerer.h"
#include "support/oc_TempHome.h"

#include "appkit/oc_DockIcon.h"
#include "appkit/oc_OpenPanel.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

std::string translated(const char* key)
{
    return Resources::Translate(key);
}

class OrvaneAppTest : public ::testing::Test
{
protected:
    // The toolkit takes an application object without a factory for a plug-in's; the tests make it themselves.
    OrvaneAppTest() { juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); }; }
    // The application is shut down before it is destroyed, and it goes before the library
    // reference and the string mappings are dropped. A test that called shutdown() itself has set
    // the flag, so it is not done twice.
    ~OrvaneAppTest() override
    {
        if (app != nullptr && !shutDown)
            app->shutdown();
        app.reset();
        library = nullptr;
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    std::filesystem::path dataFolder() const { return home.dataHome() / "Orvane"; }

    // Settings as an earlier run of the program left them.
    void presetSettings(const std::function<void()>& change)
    {
        Options::Init("Orvane for Mac", BuildInfo::version, std::to_string(BuildInfo::buildNumber), "Homepage", 25,
                      "en", (home.home() / "Music" / "Orvane").string());
        change();
        Options::Save();
        // The settings are saved and closed here so that the application opens them itself, as it
        // would after an earlier run.
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Passing false gives the application no library, and the test then reports it loaded by hand
    // through the engine root. Tests that must change the application before it starts create it
    // themselves and call startApp().
    void start(bool withLibrary = true)
    {
        app = std::make_unique<TestApp>(events, withLibrary ? library : nullptr);
        startApp();
    }

    void startApp() { app->initialise(""); }

    void shutdown()
    {
        app->shutdown();
        shutDown = true;
    }

    // Runs the message loop on the test's own thread in slices of 10 ms, since timers and posted
    // messages are delivered only while it runs. The condition is tested before the first slice
    // and once more at the end, so success right at the deadline still counts. A condition that
    // stays false turns this into a fixed wait.
    bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
        while (!condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return condition();
    }

    // Needs the exact text of the whole entry, arguments included.
    bool happened(const std::string& event) const
    {
        const auto all = events.snapshot();
        return std::find(all.begin(), all.end(), event) != all.end();
    }

    // The log lasts for the whole test, so a test that starts several applications has to compare
    // this with an earlier count.
    long quits() const
    {
        const auto all = events.snapshot();
        return static_cast<long>(std::count(all.begin(), all.end(), std::string("quit")));
    }

    bool windowShown() const { return app->getMainWindow() != nullptr && app->getMainWindow()->isVisible(); }

    // Reads the database file through a connection of its own, so it sees what has been stored on
    // disk and not what Options holds in memory. A missing file, row or value all give an empty
    // text.
    std::string storedWindowState() const
    {
        sqlite3* db = nullptr;
        std::string text;
        if (sqlite3_open_v2((dataFolder() / "Orvane.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT StringValue FROM Property WHERE KeyName = 'WindowState'", -1,
                                   &statement, nullptr)
                    == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
                text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The statement has to be finalized first, since sqlite3_close refuses a connection
            // that still has one.
            sqlite3_finalize(statement);
        }
        // SQLite normally hands back a handle even when opening fails, so the close stands outside
        // the success branch.
        sqlite3_close(db);
        return text;
    }

    // Declared first and therefore destroyed last, so the folder outlives everything below that
    // may still use it.
    TempHome home;
    // The library is built with a reference to this log, which therefore has to come before it.
    EventLog events;
    ReferenceCountedObjectPtr<ResumingLibrary> library { new ResumingLibrary(events) };
    ModalAnswerer answerer;
    std::unique_ptr<TestApp> app;
    bool shutDown = false;
};

TEST_F(OrvaneAppTest, StartsInOrderAndShowsTheWindowOnceTheLastSourceIsResumed)
{
    start();

    ASSERT_NE(app->getCoreView(), nullptr);
    ASSERT_NE(app->getMainWindow(), nullptr);
    // The window already exists but is hidden; it appears only once the message loop runs.
    EXPECT_FALSE(app->getMainWindow()->isVisible());
    EXPECT_TRUE(happened("openLibrary " + Options::DatabaseFile().getFullPathName()));
    EXPECT_NE(OrvaneApp::getCommandManager()->getCommandForID(AppCommands::showWindow), nullptr);
    EXPECT_TRUE(DockIcon::isVisible());
    EXPECT_EQ(Options::AppID(), "Orvane for Mac");
    EXPECT_EQ(Options::AppDistribution(), "Homepage");

    ASSERT_TRUE(pumpUntil([&] { return windowShown(); }));
    const std::vector<std::string> expected = {
        "openLibrary " + Options::DatabaseFile().getFullPathName(), "library addListener", "startPurgingTimer",
        "resumeTrackSource " + std::to_string(Options::CurrentTrackSourceID()) + " "
            + std::to_string(Options::CurrentTrackSourceKind()) + " no play",
        "library addListener", // the main panel's
        "library addListener", // the now-playing column's
        "library addListener", // its transport bar's
    };
    // The whole log is compared, so an extra, missing or reordered event fails the test, including
    // one more listener on the library.
    EXPECT_EQ(events.snapshot(), expected);
    EXPECT_EQ(answerer.count(), 0u);
}

TEST_F(OrvaneAppTest, ASecondLaunchShowsTheHiddenWindow)
{
    presetSettings([] {
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(false);
    });
    start();
    // The window stays hidden with these settings, so the stored first-run flag serves as the sign
    // that start-up has finished.
    ASSERT_TRUE(pumpUntil([] { return Options::DidRunOnce(); }));
    ASSERT_FALSE(windowShown());

    app->anotherInstanceStarted("--whatever");

    // No messages are pumped in between: the window has to be visible by the time the call
    // returns.
    EXPECT_TRUE(windowShown());
    EXPECT_TRUE(DockIcon::isVisible());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The failed assertion leaves only this helper, not the test that called it. The error text stays
// null on success, which sqlite3_free accepts.
void rawSql(const std::filesystem::path& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A library the program cannot use is refused at start: the message says which file and why, no window opens,
// and the file keeps every byte, through start-up and quit.
TEST_F(OrvaneAppTest, ALibraryThatCannotBeUsedIsNamedInTheMessageAndLeftAsItIs)
{
    const struct
    {
        const char* name;
        const char* key;
        std::function<void(const std::filesystem::path&)> spoil;
    } cases[] = {
        { "newer with a renamed column", "Library From Newer Version Desc",
          [](const std::filesystem::path& file)
          {
              // The file remains a valid database here, so the expected message is the one about a
              // newer version and not the one about damage.
              rawSql(file, "ALTER TABLE Track RENAME COLUMN Title TO Name;"
                           "UPDATE Property SET IntValue=26 WHERE KeyName='DBVersion'");
          } },
        { "random bytes", "Library Damaged Desc",
          [](const std::filesystem::path& file)
          {
              std::string bytes(32768, '\0');
              // The bytes look random but are the same on each run: byte 0 is 0 and byte 1 is the
              // low byte of 2654435761 >> 13, which is 0xBB. A database file starts with the
              // letter S, so this one fails from its first byte.
              for (size_t i = 0; i < bytes.size(); ++i)
                  bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
              std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
          } },
        { "truncated", "Library Damaged Desc",
          [](const std::filesystem::path& file)
          {
              // The bytes are read before the stream below opens, because opening with trunc
              // empties the file. The first third is kept, so the header survives while later
              // pages are gone: 90000 bytes would become 30000.
              const std::string bytes = fileBytes(file);
              std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 3);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly created library, so the damage of the case before does
        // not carry over.
        std::filesystem::remove_all(dataFolder());
        presetSettings([&] { Options::StorageDirectory(File((home.home() / "Storage").string())); });
        const auto file = dataFolder() / "Orvane.db";
        c.spoil(file);
        // Taken after the damage is done, because the spoiled file is what has to stay unchanged.
        const std::string before = fileBytes(file);
        // The answerer and the event log live through all cases, so each case checks the increase
        // over these counts.
        const size_t shownBefore = answerer.count();
        const auto quitsBefore = quits();
        answerer.pressNext("OK");

        start();

        ASSERT_EQ(answerer.count(), shownBefore + 1);
        const auto shown = answerer.shown().back();
        EXPECT_EQ(shown.title, "Can't initialize Orvane");
        std::string cause = translated(c.key);
        const auto at = cause.find("{file}");
        ASSERT_NE(at, std::string::npos);
        // 6 is the length of the placeholder {file}, which gives way to the full path.
        cause.replace(at, 6, file.string());
        // rfind with start position 0 matches only at the beginning, so this checks how the
        // message starts and leaves the rest open.
        EXPECT_EQ(shown.message.rfind(cause + "\nOrvane for Mac (", 0), 0u) << shown.message;
        // The settings were never read: no folder of theirs, no free space of an unknown folder.
        EXPECT_EQ(shown.message.find("Media folder"), std::string::npos) << shown.message;
        EXPECT_EQ(shown.message.find("Free storage space"), std::string::npos) << shown.message;
        EXPECT_NE(shown.message.find("\nApplication folder: " + dataFolder().string() + "\n"), std::string::npos);
        EXPECT_NE(shown.message.find(StartupMessages::contactSupport()), std::string::npos);
        EXPECT_EQ(shown.buttons, std::vector<std::string>{ "OK" });
        EXPECT_EQ(quits(), quitsBefore + 1);
        EXPECT_EQ(app->getMainWindow(), nullptr);

        // The application is ended before the file is compared, so that a write made while
        // quitting would show as well. Clearing the flag lets the next case, or the destructor,
        // shut down a new application.
        shutdown();
        app.reset();
        shutDown = false;
        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
        // files.
        EXPECT_TRUE(fileBytes(file) == before) << "the library changed";
        EXPECT_FALSE(std::filesystem::exists(dataFolder() / "Orvane.db-journal"));
    }
}

TEST_F(OrvaneAppTest, AnEngineThatCannotBeBuiltShowsTheSameMessageAndQuits)
{
    answerer.pressNext("OK");
    app = std::make_unique<TestApp>(events, library);
    // Has to be set between construction and start, which is why start() is not used here.
    app->failEngineRoot = true;

    startApp();

    ASSERT_EQ(answerer.count(), 1u);
    EXPECT_EQ(answerer.shown().front().title, "Can't initialize Orvane");
    EXPECT_EQ(answerer.shown().front().message.rfind("The engine root could not be built\nOrvane for Mac (Homepage) ", 0),
              0u)
        << answerer.shown().front().message;
    EXPECT_TRUE(happened("quit"));
    EXPECT_EQ(app->getCoreView(), nullptr);
    EXPECT_EQ(app->getMainWindow(), nullptr);
}

TEST_F(OrvaneAppTest, AnUnusableStorageFolderEndsStartUpWithoutWindowOrLibrary)
{
    std::filesystem::create_directories(home.home());
    std::ofstream(home.home() / "blocker") << "a file where a folder should be";
    // The parent of this folder is a regular file, so the folder cannot be created.
    presetSettings([&] { Options::StorageDirectory(File((home.home() / "blocker" / "medias").string())); });
    // Asked for the folder, the user cancels the chooser.
    platform::OpenPanel::setHandler([](const platform::OpenPanel::Request&) { return std::vector<std::string>(); });
    // Answers are used in the order they are queued: first the question about the folder, then,
    // after the chooser returns no path, the final message.
    answerer.pressNext(translated("Select folder"));
    answerer.pressNext("OK");

    start();
    // The handler is not tied to this fixture, so it is removed before any assertion can leave the
    // test early.
    platform::OpenPanel::setHandler(nullptr);

    ASSERT_EQ(answerer.count(), 2u);
    EXPECT_EQ(answerer.shown().front().title, translated("Error"));
    EXPECT_EQ(answerer.shown().back().title, "Can't open media folder");
    EXPECT_EQ(answerer.shown().back().message, StartupMessages::storageFailure());
    EXPECT_TRUE(happened("quit"));
    EXPECT_EQ(app->getMainWindow(), nullptr);
    // Checks the beginning of each entry, so that opening a library at any path would fail the
    // test.
    for (const auto& event : events.snapshot())
        EXPECT_EQ(event.rfind("openLibrary", 0), std::string::npos);
}

// A folder the program has no bookmark for is asked for again; the default needs none.
TEST_F(OrvaneAppTest, AStorageFolderWithoutAccessCanBeResetToTheDefault)
{
    const auto folder = home.home() / "recordings" / "new";
    presetSettings([&] { Options::StorageDirectory(File(folder.string())); });
    answerer.pressNext(translated("Reset to default"));

    start();

    // One dialog is enough: after the reset start-up goes on to create the window.
    EXPECT_EQ(answerer.count(), 1u);
    EXPECT_NE(app->getMainWindow(), nullptr);
    EXPECT_EQ(Options::StorageDirectory(), Options::AppDataDirectory());
}

class StoreEditionTest : public OrvaneAppTest
{
protected:
    // Set in the constructor, so the data is already waiting when a test calls start().
    StoreEditionTest() { screens.storeEditionDataWaiting = true; }

    // Counts only alerts with the question's title, which keeps the migration dialog itself out of
    // the number.
    size_t questionsAsked() const
    {
        const auto shown = answerer.shown();
        return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](const ModalAnswerer::Shown& s) {
            return s.kind == "alert" && s.title == translated("App Store Migration Title");
        }));
    }

    FakeShellScreens screens;
};

TEST_F(StoreEditionTest, TheQuestionOffersItsThreeAnswersAndNotNowGoesOnAskingAgainNextTime)
{
    answerer.pressNext(translated("Not now"));

    start();

    ASSERT_EQ(answerer.count(), 1u);
    const auto question = answerer.shown().front();
    EXPECT_EQ(question.message, translated("App Store Migration Desc"));
    EXPECT_EQ(question.buttons, (std::vector<std::string> { translated("Move recordings and settings"),
                                                             translated("Not now"), translated("Don't ask again") }));
    // The flag stays off, which is what lets the question come back at the next start.
    EXPECT_FALSE(Options::DontShowAppStoreDataMigrationDialogAgain());
    EXPECT_NE(app->getMainWindow(), nullptr);
}

TEST_F(StoreEditionTest, DontAskAgainStoresTheFlagAndGoesOn)
{
    answerer.pressNext(translated("Don't ask again"));

    start();

    EXPECT_EQ(questionsAsked(), 1u);
    EXPECT_TRUE(Options::DontShowAppStoreDataMigrationDialogAgain());
    EXPECT_NE(app->getMainWindow(), nullptr);
}

TEST_F(StoreEditionTest, CancellingTheMigrationAsksAgainAndMovedDataGoesOn)
{
    answerer.pressNext(translated("Move recordings and settings"));
    answerer.answerNext(0); // the migration dialog, cancelled
    // The cancelled dialog leads back to the question, so the button has to be pressed a second
    // time. That makes four dialogs in all: two questions and two migration dialogs.
    answerer.pressNext(translated("Move recordings and settings"));
    answerer.answerNext(OrvaneApp::storeEditionDataMoved);

    start();

    EXPECT_EQ(answerer.count(), 4u);
    EXPECT_EQ(questionsAsked(), 2u);
    const auto calls = screens.calls.snapshot();
    // Only the beginning of each recorded call is compared, so whatever follows the name does not
    // matter.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("launchAppStoreMigrationPanel", 0) == 0; }),
              2);
    EXPECT_FALSE(Options::DontShowAppStoreDataMigrationDialogAgain());
    EXPECT_NE(app->getMainWindow(), nullptr);
}

TEST_F(StoreEditionTest, AQuitDuringTheQuestionStoresNothingAndEndsStartUp)
{
    app = std::make_unique<TestApp>(events, library);
    // No answer is queued, so the question stays open and startApp() does not return by itself.
    // The timer must be set beforehand; it fires inside the question's own modal loop and quits
    // from there.
    juce::Timer::callAfterDelay(300, [this] { app->systemRequestedQuit(); });

    startApp();

    EXPECT_FALSE(Options::DontShowAppStoreDataMigrationDialogAgain());
    EXPECT_EQ(app->getMainWindow(), nullptr);
    EXPECT_FALSE(happened("openLibrary " + Options::DatabaseFile().getFullPathName()));
    // The question was dismissed; the next try finds no modal component left and ends the loop.
    EXPECT_FALSE(happened("quit"));
    EXPECT_TRUE(pumpUntil([&] { return happened("quit"); }));
}

// One combination of the stored setting and the system's style, with dark telling which theme has
// to result.
struct AppearanceCase
{
    Options::AppearanceMode mode;
    IEnvironmentTracker::InterfaceStyle system;
    bool dark;
};

class AppearanceTest : public OrvaneAppTest, public ::testing::WithParamInterface<AppearanceCase>
{
};

TEST_P(AppearanceTest, TheSettingForcesAThemeOrFollowsTheSystem)
{
    const AppearanceCase c = GetParam();
    presetSettings([&] { Options::Appearance(c.mode); });
    start();
    ASSERT_TRUE(pumpUntil([&] { return windowShown(); }));

    app->getCoreView()->core->getIEnvironmentTracker()->setInterfaceStyle(c.system);
    // A fixed wait, because in the forced modes no change is expected that could be waited for.
    pumpUntil([&] { return false; }, 100);

    // Both types are checked, so a look that is neither of the two fails in either case.
    EXPECT_EQ(dynamic_cast<OVLookAndFeel*>(app->getLookAndFeelInUse()) != nullptr, c.dark);
    EXPECT_EQ(dynamic_cast<OVLookAndFeelLight*>(app->getLookAndFeelInUse()) != nullptr, !c.dark);
    // Components without a look of their own use JUCE's default one, so it has to be the same
    // object.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), app->getLookAndFeelInUse());
}

// The forced modes are paired with the opposite system style; a theme that followed the system by
// mistake would fail them.
INSTANTIATE_TEST_SUITE_P(
    Modes, AppearanceTest,
    ::testing::Values(AppearanceCase { Options::AppearanceLight, IEnvironmentTracker::InterfaceStyleDark, false },
                      AppearanceCase { Options::AppearanceDark, IEnvironmentTracker::InterfaceStyleLight, true },
                      AppearanceCase { Options::AppearanceSystem, IEnvironmentTracker::InterfaceStyleDark, true },
                      AppearanceCase { Options::AppearanceSystem, IEnvironmentTracker::InterfaceStyleLight, false }));

TEST_F(OrvaneAppTest, AStyleChangeBeforeTheLibraryHasLoadedWaitsForTheNextChange)
{
    // Without a library the start stops short of the loaded state, and the style can be changed
    // before that point.
    start(false);
    auto* tracker = app->getCoreView()->core->getIEnvironmentTracker();
    const auto initialStyle = tracker->getInterfaceStyle();
    // Picks the style that differs from the current one, so the test works whichever the
    // environment starts with.
    const auto other = initialStyle == IEnvironmentTracker::InterfaceStyleDark ? IEnvironmentTracker::InterfaceStyleLight
                                                                               : IEnvironmentTracker::InterfaceStyleDark;
    OVLookAndFeelBase* first = app->getLookAndFeelInUse();

    tracker->setInterfaceStyle(other);
    pumpUntil([&] { return false; }, 100);
    EXPECT_EQ(app->getLookAndFeelInUse(), first);

    app->engineRoot->reportLibraryLoaded(library);
    ASSERT_TRUE(pumpUntil([&] { return happened("startPurgingTimer"); }));
    // Loading the library does not catch up on the change made earlier; the first look is still in
    // use.
    EXPECT_EQ(app->getLookAndFeelInUse(), first);

    // The tracker was given this same style before, yet setting it again is what makes the
    // application switch now.
    tracker->setInterfaceStyle(other);
    ASSERT_TRUE(pumpUntil([&] { return app->getLookAndFeelInUse() != first; }));
    EXPECT_EQ(app->getInterfaceStyle(), static_cast<int>(other));
}

// One start: whether the program ran before, how long ago the last check was, and whether a new
// one is expected.
struct UpdateCase
{
    bool didRunOnce;
    int64_t secondsSinceLastCheck;
    bool checks;
};

class UpdateCheckTest : public OrvaneAppTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(UpdateCheckTest, LaterRunsCheckOnlyMoreThanADayAfterTheLastPrompt)
{
    const UpdateCase c = GetParam();
    presetSettings([&] {
        Options::DidRunOnce(c.didRunOnce);
        // Time counts in milliseconds, so 86401 seconds become 86401000 ms before now, one second
        // more than a day.
        Options::LastUpdateCheckTime(Time(Time::currentTimeMillis() - c.secondsSinceLastCheck * 1000));
    });

    start();
    ASSERT_TRUE(pumpUntil([&] { return windowShown(); }));

    EXPECT_EQ(happened("checkForUpdate"), c.checks);
    // The flag is set after the start in each case, including the first run that skipped the
    // check.
    EXPECT_TRUE(Options::DidRunOnce());
}

// The setting keeps whole seconds and start-up takes its time, which both only lengthen the span: the case short
// of a day leaves a margin for them.
INSTANTIATE_TEST_SUITE_P(Runs, UpdateCheckTest,
                         ::testing::Values(UpdateCase { false, 10 * 86400, false }, UpdateCase { true, 86401, true },
                                           UpdateCase { true, 86399 - 60, false }));

TEST_F(OrvaneAppTest, WithTheTrayIconAndWithoutTheDockIconTheWindowStaysHidden)
{
    presetSettings([] {
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(false);
    });
    // Hidden before the start, so the last assertion shows that start-up does not bring the icon
    // back.
    DockIcon::setVisible(false);

    start();
    ASSERT_TRUE(pumpUntil([] { return Options::DidRunOnce(); }));

    EXPECT_FALSE(windowShown());
    // isVisible() only reports JUCE's own flag, so the X server is asked as well, using the native
    // handle as the window id.
    EXPECT_FALSE(XWindows::isViewable(reinterpret_cast<unsigned long>(app->getMainWindow()->getWindowHandle())));
    EXPECT_FALSE(DockIcon::isVisible());
}

TEST_F(OrvaneAppTest, QuitWithAModalDialogOpenDismissesItEndsLaterAndSavesTheSettingsAfterTheEngine)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return windowShown(); }));
    // The last argument of enterModalState has JUCE delete the dialog once it is dismissed, so the
    // test holds it through a SafePointer, which turns null at that moment.
    juce::Component::SafePointer<juce::AlertWindow> dialog =
        new juce::AlertWindow("Open dialog", "", juce::MessageBoxIconType::NoIcon);
    // Starts at -1 so that the 0 expected later proves that the callback ran.
    int dialogResult = -1;
    dialog->setVisible(true);
    dialog->enterModalState(true, juce::ModalCallbackFunction::create([&](int result) { dialogResult = result; }),
                            true);
    // The placeholder text fails the later check for emptiness if the engine's shutdown hook is
    // never called.
    std::string windowStateAtEngineShutdown = "not asked";
    app->onEngineShutdown = [&] { windowStateAtEngineShutdown = storedWindowState(); };

    app->systemRequestedQuit();

    // The request only dismisses the dialog; the quit itself follows from the message loop.
    EXPECT_FALSE(happened("quit"));
    ASSERT_TRUE(pumpUntil([&] { return happened("quit"); }));
    EXPECT_EQ(dialogResult, 0);
    EXPECT_EQ(dialog.getComponent(), nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // Shut down explicitly, because the checks below concern what it leaves behind. The state was
    // still missing from the file when the engine shut down and is there afterwards, so it is
    // saved after the engine.
    shutdown();
    EXPECT_TRUE(windowStateAtEngineShutdown.empty());
    EXPECT_FALSE(storedWindowState().empty());
    EXPECT_EQ(OrvaneApp::getCommandManager(), nullptr);
}

TEST_F(OrvaneAppTest, WithoutTheTrayIconTheCloseButtonQuitsWithTheWindowStateKept)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return windowShown(); }));

    app->getMainWindow()->closeButtonPressed();

    // The request is recorded at once, while the quit event may need the message loop first.
    EXPECT_TRUE(app->isQuitRequested());
    // A first start may have its welcome dialog open, which the quit closes first.
    EXPECT_TRUE(pumpUntil([&] { return happened("quit"); }));
    // Read from the settings in memory, before the fixture shuts the application down.
    EXPECT_FALSE(Options::WindowState().empty());
}

} // namespace
} // namespace oc::test
