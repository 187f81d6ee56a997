/*
 * Drives the main window, with a core view behind it, through the commands, keys, updater reports
 * and window events it has to answer. A command goes from the command manager to TestApplication,
 * which offers it to the window first and falls back to JUCE; what comes of it is read from the
 * shared log, the fake engine or the open modal dialog. Much of the work is posted, so tests pump
 * the message loop until a log entry appears, or briefly to show that nothing more happens. The
 * fixture closes modals and the window before the objects beneath them go.
 */
#include "oc_ShellFixture.h"
#include "oc_TrayOwner.h"
#include "oc_UiTestImages.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/general/oc_AppCommandTable.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace oc
{
namespace
{

using test::logCount;
using test::logHas;
using test::pumpUntil;

// JUCE counts an application object as legitimate only in a program that can make one.
struct StandaloneMark
{
    // JUCE asks whether createInstance is set, not what it returns, so a function that makes
    // nothing is enough. As the first base class of TestApplication this is built before
    // JUCEApplication and reset after it.
    StandaloneMark() { juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); }; }
    ~StandaloneMark() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

// The application object as far as the window needs it: it declares the application's commands, offers
// them to the window first and records a quit request instead of quitting.
class TestApplication : private StandaloneMark, public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orvane"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}
    void systemRequestedQuit() override { ++quitRequests; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        juce::JUCEApplication::getAllCommands(commands);
        AppCommands::addAllCommands(commands);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        if (!AppCommands::fillCommandInfo(id, info))
            juce::JUCEApplication::getCommandInfo(id, info);
    }
    bool perform(const InvocationInfo& info) override
    {
        // A false from the window, or no window at all, passes the command on to JUCE.
        if (window != nullptr && window->perform(info))
            return true;
        return juce::JUCEApplication::perform(info);
    }

    // Not owned: openWindow() sets it and closeWindow() clears it before the window is destroyed.
    MainAppWindow* window = nullptr;
    int quitRequests = 0;
};

// Records the commands that reach the window before performing them.
class RecordingWindow : public MainAppWindow
{
public:
    RecordingWindow(juce::ApplicationCommandManager* commands, CoreView* coreView, test::EventLog& log)
        : MainAppWindow(commands, coreView), log(log)
    {
    }
    bool perform(const InvocationInfo& info) override
    {
        // The id is logged in hexadecimal without a prefix, so 0x203010 becomes "window performs
        // 203010". The entry is written whether or not the window then accepts the command.
        log.add("window performs " + juce::String::toHexString(info.commandID).toStdString());
        return MainAppWindow::perform(info);
    }

private:
    test::EventLog& log;
};

// Answers the next modal alert: types the text into its "Name" editor and ends it with the result.
class AlertAnswerer : private juce::Timer
{
public:
    // Has to exist before the command is invoked: the prompt holds up the caller until it is
    // answered, and this 20 ms timer fires meanwhile.
    AlertAnswerer(juce::String text, int result) : text(std::move(text)), result(result) { startTimer(20); }
    bool answered = false;

private:
    void timerCallback() override
    {
        // Looks at the topmost modal component. While that is no alert the timer keeps trying;
        // once one is found the answerer stops and leaves later alerts alone.
        auto* alert = dynamic_cast<juce::AlertWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
        if (alert == nullptr)
            return;
        stopTimer();
        if (auto* editor = alert->getTextEditor("Name"))
        {
            // Kept here because the editor is gone once the alert has closed.
            editorHeight = editor->getHeight();
            editor->setText(text);
        }
        answered = true;
        // Comes last, after the text is in place, as it releases the code that waits for the alert
        // and then reads the name.
        alert->exitModalState(result);
    }

    juce::String text;
    int result;

public:
    int editorHeight = 0;
};

class MainAppWindowCommandsTest : public test::ShellFixture
{
protected:
    MainAppWindowCommandsTest()
    {
        commands.registerAllCommandsForTarget(&application);
    }
    // Runs while the base fixture's core view, engine and log still exist, which the window may
    // use until its end.
    ~MainAppWindowCommandsTest() override { closeWindow(); }

    void openWindow()
    {
        window = std::make_unique<RecordingWindow>(&commands, coreView.get(), log);
        application.window = window.get();
    }
    void closeWindow()
    {
        if (window == nullptr)
            return;
        // Dialogs go first, then the window is told that it closes, then the application forgets
        // it, and last it is destroyed. A test may already have called aboutToClose() itself, so
        // the window has to stand a second call.
        test::closeModals();
        window->aboutToClose();
        application.window = nullptr;
        window.reset();
    }
    void loadLibrary()
    {
        engine->loadLibrary();
        // Loading finishes through the message loop, so the helper waits for navigateToHome in the
        // log. A failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(pumpUntil([this] { return logHas(log, "navigateToHome"); }));
    }

    TestApplication application;
    std::unique_ptr<RecordingWindow> window;
};

TEST_F(MainAppWindowCommandsTest, HoldsTheMainPanelAndKeepsItsSizeLimits)
{
    openWindow();
    ASSERT_NE(window->getMainPanel(), nullptr);
    EXPECT_EQ(window->getName(), "Orvane");
    EXPECT_EQ(window->getDesktopWindowStyleFlags() & MainAppWindow::transparentTitleBarStyleFlag, 0);
    window->setVisible(true);
    // Sizes are clamped on both sides: 500 x 400 grows to 840 x 700, and 9000 x 9000 below shrinks
    // to 8192 x 8192.
    window->setBoundsConstrained({ 10, 10, 500, 400 });
    EXPECT_EQ(window->getWidth(), 840);
    EXPECT_EQ(window->getHeight(), 700);
    window->setBoundsConstrained({ 0, 0, 9000, 9000 });
    EXPECT_EQ(window->getWidth(), 8192);
    EXPECT_EQ(window->getHeight(), 8192);
    EXPECT_TRUE(window->isResizable());
    EXPECT_EQ(window->getConstrainer()->getMinimumWidth(), 840);
    EXPECT_EQ(window->getConstrainer()->getMinimumHeight(), 700);
}

TEST_F(MainAppWindowCommandsTest, ASavedStateComesBackExactly)
{
    openWindow();
    window->setVisible(true);
    window->setBounds(90, 110, 1010, 760);
    // Lets the window system's answer to the new bounds arrive before they are saved.
    test::pumpBriefly();
    window->aboutToClose();
    const std::string saved = Options::WindowState();
    ASSERT_FALSE(saved.empty());
    window.reset();

    openWindow();
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(90, 110, 1010, 760));
    window->setVisible(true);
    test::pumpBriefly();
    EXPECT_EQ(window->getWindowStateAsString().toStdString(), saved);
}

TEST_F(MainAppWindowCommandsTest, TheCloseButtonAsksToQuitUnlessThereIsAMenuBarIcon)
{
    openWindow();
    window->setVisible(true);
    window->closeButtonPressed();
    EXPECT_EQ(application.quitRequests, 1);

    Options::ShowTrayIcon(true);
    // With the option on and a tray on the screen, closing hides the window and the count stays at
    // 1 from the first click. The owner has to live through the second click.
    test::TrayOwner tray; // a desktop with an icon tray
    window->closeButtonPressed();
    EXPECT_EQ(application.quitRequests, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainAppWindowCommandsTest, ThePlaylistPromptCreatesOnlyANamedPlaylist)
{
    openWindow();
    window->setVisible(true);
    loadLibrary();
    {
        // Each answer sits in a scope of its own, so its timer is gone before the next prompt.
        // Result 1 with an empty name must create nothing.
        AlertAnswerer answer("", 1);
        // The false makes the call synchronous: it returns when the prompt is over, so the results
        // can be checked at once.
        ASSERT_TRUE(commands.invokeDirectly(AppCommands::newPlaylist, false));
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.editorHeight, MainAppWindow::nameEditorHeight);
    }
    {
        AlertAnswerer answer("Mix", 0); // cancelled
        ASSERT_TRUE(commands.invokeDirectly(AppCommands::newPlaylist, false));
    }
    EXPECT_FALSE(logHas(log, "addPlaylist "));
    {
        AlertAnswerer answer("Mix", 1);
        ASSERT_TRUE(commands.invokeDirectly(AppCommands::newPlaylist, false));
    }
    EXPECT_EQ(logCount(log, "addPlaylist Mix load"), 1u);
    {
        AlertAnswerer answer("Evening", 1);
        ASSERT_TRUE(commands.invokeDirectly(AppCommands::newPersonalRadio, false));
    }
    EXPECT_EQ(logCount(log, "addPersonalRadio Evening load"), 1u);
    EXPECT_TRUE(logHas(log, "window performs 203010"));
}

TEST_F(MainAppWindowCommandsTest, WithoutALibraryThePromptsCreateNothing)
{
    openWindow();
    // The prompt still appears and is answered, but loadLibrary() was not called, so there is
    // nothing to add the name to.
    AlertAnswerer answer("Mix", 1);
    ASSERT_TRUE(commands.invokeDirectly(AppCommands::newPlaylist, false));
    EXPECT_TRUE(answer.answered);
    EXPECT_FALSE(logHas(log, "addPlaylist Mix load"));
}

// Ends the add-station dialog, whose content the window keeps, with the result.
void endAddStation(MainAppWindow& window, int result)
{
    auto* content = window.getAddRadioStationPanel();
    ASSERT_NE(content, nullptr);
    auto* dialog = content->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Add station");
    dialog->exitModalState(result);
}

TEST_F(MainAppWindowCommandsTest, TheAddStationResultStoresSuggestsOrDoesNothing)
{
    openWindow();
    loadLibrary();
    ASSERT_TRUE(commands.invokeDirectly(AppCommands::newRadioStation, false));
    ASSERT_NE(screens.lastAddRadioStation, nullptr);
    auto station = Radio::New();
    station->setName("Added");
    // The dialog's result decides what is used: 1 stores this station, 2 suggests the typed texts,
    // 0 drops both.
    screens.lastAddRadioStation->station = station;
    endAddStation(*window, 1);
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "addRadioStation Added load"); }));

    ASSERT_TRUE(commands.invokeDirectly(AppCommands::newRadioStation, false));
    EXPECT_TRUE(logHas(log, "add station deleted")); // the new panel replaced the held one
    // Blanks around the typed text are cut off: "  Night " is sent as "Night", and the stream
    // loses its leading blank.
    screens.lastAddRadioStation->name = "  Night ";
    screens.lastAddRadioStation->homepage = "https://night.example";
    screens.lastAddRadioStation->stream = " http://night.example/stream";
    endAddStation(*window, 2);
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "suggest radio params Night|https://night.example|http://night.example/stream"); }));
    test::closeModals();

    ASSERT_TRUE(commands.invokeDirectly(AppCommands::newRadioStation, false));
    // A complete station, but with result 0: the count below stays at 1 from the first round, so
    // cancelling stores nothing.
    screens.lastAddRadioStation->station = station;
    endAddStation(*window, 0);
    test::pumpBriefly();
    EXPECT_EQ(logCount(log, "addRadioStation Added load"), 1u);
}

TEST_F(MainAppWindowCommandsTest, AnUpdateFoundTwiceWithinADayIsOfferedOnce)
{
    openWindow();
    const Time before = Time::getCurrentTime();
    // Of these three reports one may lead to an offer; the count of one further down covers them
    // and the two that follow.
    engine->updater->report(IAppUpdater::UpToDate);
    engine->updater->report(IAppUpdater::UpdateAvailableSkipped);
    engine->updater->report(IAppUpdater::UpdateAvailable);
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "updater made"); }));
    // By now the current time is stored as the last check, and the daily limit is measured from
    // it.
    EXPECT_GE(Options::LastUpdateCheckTime().toMilliseconds(), before.toMilliseconds());
    test::closeModals();

    // Another kind of report, yet it shares the daily limit with UpdateAvailable.
    engine->updater->report(IAppUpdater::UpdateDownloaded);
    engine->updater->report(IAppUpdater::UpdateAvailable);
    test::pumpBriefly();
    EXPECT_EQ(logCount(log, "updater made"), 1u);

    // A day and a second later it is offered again.
    Options::LastUpdateCheckTime(Time(Time::getCurrentTime().toMilliseconds() - 86401000LL));
    engine->updater->report(IAppUpdater::UpdateDownloaded);
    ASSERT_TRUE(pumpUntil([this] { return logCount(log, "updater made") == 2u; }));
}

TEST_F(MainAppWindowCommandsTest, TheInstallNoticeOpensTheFolderAndRunsNothing)
{
    const std::filesystem::path bin = home.home() / "bin";
    const std::filesystem::path downloads = home.home() / "downloads";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(downloads);
    const std::filesystem::path opened = home.home() / "opened.txt";
    const std::filesystem::path mark = home.home() / "installer-ran";
    {
        // This xdg-open writes the number of its arguments and then each one on a line of its own.
        // The rename at the end makes the file appear complete, so the wait below cannot meet half
        // of it. The scope closes the script before it is run.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << opened.string() << ".tmp'\nmv '" << opened.string()
               << ".tmp' '" << opened.string() << "'\n";
    }
    {
        // If it were run it would leave the mark file; it is made executable below, so that a
        // missing mark means it was not started.
        std::ofstream installer(downloads / "Orvane-9.9.run");
        installer << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::filesystem::permissions(downloads / "Orvane-9.9.run", std::filesystem::perms::owner_all);
    // The test's folder comes first in PATH, so its xdg-open is found before an installed one.
    test::ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    openWindow();
    engine->updater->reportInstall(File((downloads / "Orvane-9.9.run").string()));
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(opened); }));
    std::ifstream in(opened);
    std::stringstream text;
    text << in.rdbuf();
    // One argument, and it is the folder, not the installer in it.
    EXPECT_EQ(text.str(), "1\n" + downloads.string() + "\n");

    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Update Orvane?");
    test::pumpBriefly();
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_EQ(application.quitRequests, 0);
}

TEST_F(MainAppWindowCommandsTest, KeysReachTheirTargetsThroughTheCommandChain)
{
    screens.builtInNowPlaying = true;
    openWindow();
    commands.getKeyMappings()->resetToDefaultMappings();
    window->setVisible(true);
    loadLibrary();

    // The settings key goes through the column and the top bar.
    EXPECT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress(',', juce::ModifierKeys::ctrlModifier, 0), window.get()));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "settings made"); }));
    test::closeModals();

    EXPECT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress('m', juce::ModifierKeys::ctrlModifier, 0), window.get()));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "window performs 202500"); }));
    EXPECT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 0), window.get()));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "window performs 202550"); }));
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), window.get());
    // The same command toggles: run again, it takes the window out of kiosk mode before the
    // fixture destroys it.
    ASSERT_TRUE(commands.invokeDirectly(AppCommands::fullScreen, false));
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
}

TEST_F(MainAppWindowCommandsTest, ScreenshotsOfTheMainWindowAtTwoWidths)
{
    openWindow();
    window->setVisible(true);
    loadLibrary();
    ASSERT_TRUE(pumpUntil([this] { return window->getMainPanel()->getTopPanel().getItems().size() > 1; }));
    for (int width : { 1280, 1600 })
    {
        window->setSize(width, 800);
        auto* panel = window->getMainPanel();
        EXPECT_EQ(panel->getTopPanel().getHeight(), 64);
        test::pumpBriefly();
        test::savePng(window->createComponentSnapshot(window->getLocalBounds()), "main-window-" + juce::String(width) + ".png");
    }
    window->setSize(1000, 760);
    // At a width of 1000 the top bar is 108 high, not 64 as at 1280 and 1600.
    EXPECT_EQ(window->getMainPanel()->getTopPanel().getHeight(), 108);
    test::savePng(window->createComponentSnapshot(window->getLocalBounds()), "main-window-1000.png");
}

} // namespace
} // namespace oc

namespace oc
{
namespace
{

TEST_F(MainAppWindowCommandsTest, SettingsChangesReachTheNowPlayingColumnThroughTheWindow)
{
    openWindow();
    Options::raiseOptionsChanged();
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "now playing onOptionsChanged"); }));
    // From here on the window must pass on no more changes: the second one is raised and pumped,
    // and the count stays at 1.
    window->aboutToClose();
    Options::raiseOptionsChanged();
    test::pumpBriefly();
    EXPECT_EQ(logCount(log, "now playing onOptionsChanged"), 1u);
}

TEST_F(MainAppWindowCommandsTest, QuickStartAndTheFavouritesManagerAreOpenedForTheWindow)
{
    openWindow();
    window->showQuickstart();
    EXPECT_FALSE(logHas(log, "quick start made")); // posted, not run at once
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "quick start made"); }));
    auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), Resources::JuceTranslate("Welcome to OV"));
    EXPECT_FALSE(dialog->escapeKeyPressed()); // Escape does not close it
    test::closeModals();

    ASSERT_TRUE(commands.invokeDirectly(AppCommands::favoritesManager, false));
    // The request for the favourites manager goes to the engine, so it shows up in the engine's
    // call list and not in the shared log.
    EXPECT_TRUE(test::logHas(engine->calls, "showFavoritesManagerDialog"));
}

} // namespace
} // namespace oc

namespace oc
{
namespace
{

TEST_F(MainAppWindowCommandsTest, AWindowThatTurnsInactiveLetsGoOfItsChildsFocusAndLeavesTheOtherWindowActive)
{
    openWindow();
    window->setVisible(true);
    window->toFront(true);
    juce::TextEditor editor;
    editor.setBounds(10, 10, 100, 24);
    window->getMainPanel()->addAndMakeVisible(editor);
    editor.grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow() && editor.hasKeyboardFocus(false); }));

    juce::DocumentWindow other("Other", juce::Colours::white, 0, true);
    other.setBounds(300, 300, 200, 200);
    other.setVisible(true);
    other.toFront(true);
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow() && !window->isActiveWindow(); }));
    EXPECT_FALSE(editor.hasKeyboardFocus(false));
    // The editor has let go of the focus; this pause shows that doing so does not pull the main
    // window back in front.
    test::pumpBriefly();
    EXPECT_TRUE(other.isActiveWindow());
    window->getMainPanel()->removeChildComponent(&editor);
}

// Without a window manager nobody hands the focus back when a dialog goes; a click into the window would then
// only restore the focus it had before the dialog.
TEST_F(MainAppWindowCommandsTest, TheWindowIsActiveAgainWhenItsDialogCloses)
{
    openWindow();
    window->setVisible(true);
    window->toFront(true);
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }));
    window->showQuickstart();
    ASSERT_TRUE(pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));
    auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    ASSERT_NE(dialog, nullptr);
    dialog->toFront(true);
    // Waits until the window is inactive; otherwise the last check could pass without the
    // activation ever having come back.
    ASSERT_TRUE(pumpUntil([&] { return !window->isActiveWindow(); }));

    test::closeModals();
    EXPECT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }));
}

} // namespace
} // namespace oc
