#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

// The program on a desktop with a window manager (Debian's openbox) and on a bare X server: every window it
// opens lies above the window that opened it and has the keyboard focus. Screenshots of the whole screen go to
// "e2e-stacking-*.png" in the build folder's "ui-snapshots".

namespace oc::test
{
namespace
{

constexpr const char* alertTitle = "Error";

// The window manager's list of its clients, bottom to top.
std::vector<unsigned long> managedStacking()
{
    return windowIdsIn(commandOutput("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null"));
}

// The root's children, bottom to top; without a window manager these are the program's windows themselves.
std::vector<unsigned long> rootStacking()
{
    std::vector<unsigned long> ids;
    std::istringstream lines(commandOutput("xwininfo -root -children 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("     0x", 0) == 0)
            ids.push_back(std::stoul(line.substr(5), nullptr, 16));
    std::reverse(ids.begin(), ids.end()); // xwininfo lists the top first
    return ids;
}

bool isAbove(const std::vector<unsigned long>& stacking, unsigned long upper, unsigned long lower)
{
    const auto up = std::find(stacking.begin(), stacking.end(), upper);
    const auto low = std::find(stacking.begin(), stacking.end(), lower);
    return up != stacking.end() && low != stacking.end() && up > low;
}

// Read before a session moves the home: the build folder's snapshot folder.
std::filesystem::path snapshotFolder()
{
    const char* home = std::getenv("HOME");
    auto folder = std::filesystem::path(home != nullptr ? home : "/tmp").parent_path() / "ui-snapshots";
    std::filesystem::create_directories(folder);
    return folder;
}

class DesktopStacking : public ::testing::Test
{
protected:
    DesktopStacking()
    {
        // The directory does not answer: the first page's request fails with the alert.
        session.api().reply("/api/stations/get", 500, "text/plain", "down");
    }

    // First start: the failing directory's alert over the welcome dialog and the main window, with the focus,
    // also after a click on the main window (which a window manager raises); then the welcome declined.
    void startAndCheckTheAlert(const std::string& desktop, const std::function<std::vector<unsigned long>()>& stack)
    {
        program = session.launch("program-" + desktop);
        const auto alert = session.waitForWindow(alertTitle);
        ASSERT_TRUE(alert) << program->log();
        ASSERT_TRUE(session.waitUntilPainted(*alert, "stacking-alert-window-" + desktop));
        mainWindow = session.waitForWindow(OrvaneSession::mainWindowTitle);
        ASSERT_TRUE(mainWindow) << program->log();
        const auto welcome = session.waitForWindow(OrvaneSession::welcomeTitle);
        ASSERT_TRUE(welcome) << program->log();
        auto alertOnTop = [&]
        { return isAbove(stack(), *alert, *mainWindow) && isAbove(stack(), *alert, *welcome); };
        EXPECT_TRUE(waitUntil(alertOnTop, OrvaneSession::stepTimeoutMs)) << "the alert lies below another window";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow() == *alert; }, OrvaneSession::stepTimeoutMs))
            << "the alert has no keyboard focus";
        saveScreen("alert-" + desktop);
        ASSERT_TRUE(OrvaneSession::click(*mainWindow, 1100, 500));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(waitUntil(alertOnTop, OrvaneSession::stepTimeoutMs))
            << "a click on the main window put it over the alert";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow() == *alert; }, OrvaneSession::stepTimeoutMs))
            << "a click on the main window took the focus from the alert";
        saveScreen("alert-after-click-" + desktop);
        // Return presses its button; the welcome dialog then takes clicks again.
        ASSERT_TRUE(OrvaneSession::pressKeys("Return"));
        EXPECT_TRUE(session.windowGone(alertTitle));
        // "No thanks", centred 36 pixels above the dialog's bottom (the main window under a window manager's
        // title bar reaches past the screen, so it is not screenshot whole here).
        const auto size = XWindows::size(*welcome);
        ASSERT_TRUE(size);
        ASSERT_TRUE(OrvaneSession::click(*welcome, size->first / 2, size->second - 36));
        EXPECT_TRUE(session.windowGone(OrvaneSession::welcomeTitle)) << program->log();
    }

    void addStationDialogLiesAbove(const std::string& desktop, const std::function<std::vector<unsigned long>()>& stack)
    {
        const auto dialog = session.openAddStationDialog(*mainWindow);
        ASSERT_TRUE(dialog) << program->log();
        EXPECT_TRUE(waitUntil([&] { return isAbove(stack(), *dialog, *mainWindow); }, OrvaneSession::stepTimeoutMs))
            << "the add-station dialog lies below the main window";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow() == *dialog; }, OrvaneSession::stepTimeoutMs));
        saveScreen("add-station-" + desktop);
        ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
        EXPECT_TRUE(session.windowGone(OrvaneSession::addStationTitle));
    }

    // The whole screen, so that the stacking shows.
    void saveScreen(const std::string& step) const
    {
        const auto file = snapshots / ("e2e-stacking-" + step + ".png");
        std::system(("import -window root '" + file.string() + "' 2>/dev/null").c_str());
    }

    const std::filesystem::path snapshots = snapshotFolder();
    OrvaneSession session;
    std::unique_ptr<ChildProcess> program;
    std::optional<unsigned long> mainWindow;
};

TEST_F(DesktopStacking, UnderOpenboxTheAlertAndTheDialogOpenAboveTheMainWindowWithTheFocus)
{
    Openbox openbox(session.home().home() / "openbox.log");
    ASSERT_TRUE(openbox.isRunning());
    startAndCheckTheAlert("openbox", managedStacking);
    addStationDialogLiesAbove("openbox", managedStacking);
}

TEST_F(DesktopStacking, WithoutAWindowManagerTheAlertAndTheDialogOpenAboveTheMainWindowWithTheFocus)
{
    startAndCheckTheAlert("bare", rootStacking);
    addStationDialogLiesAbove("bare", rootStacking);
}

// The windows of the program that are shown, a menu's among them.
std::vector<unsigned long> shownWindowsOf(pid_t pid)
{
    std::vector<unsigned long> ids;
    std::istringstream lines(commandOutput("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            ids.push_back(std::stoul(line));
    return ids;
}

// Right after "Add station" has closed its dialog (the station suggested to the directory too, which shows a
// progress window on the way), the first click on the new station page's Record button opens the record menu,
// under openbox, which hands the focus back to the main window in its own time. The click comes at once, with no
// rest over the button, as a hurried hand gives it.
TEST_F(DesktopStacking, UnderOpenboxTheFirstClickOnRecordAfterAddingAStationOpensItsMenu)
{
    Openbox openbox(session.home().home() / "openbox.log");
    ASSERT_TRUE(openbox.isRunning());
    const std::filesystem::path tone = session.home().home() / "tone.mp3";
    ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:a", "libmp3lame", "-b:a",
             "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcecastServer icecast;
    icecast.startSource("/jazz", tone, { "Icecast Jazz", "Jazz Blues", "https://jazz.example.org" });
    session.presetSettings([] { Options::DidRunOnce(true); });
    program = session.launch("record-after-add");
    mainWindow = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(mainWindow) << program->log();
    // The fixture's directory does not answer: its alert goes first.
    const auto alert = session.waitForWindow(alertTitle);
    ASSERT_TRUE(alert) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*alert, "record-after-add-alert"));
    ASSERT_TRUE(session.dismissWithReturn(*alert, alertTitle)) << program->log();

    const auto dialog = session.openAddStationDialog(*mainWindow);
    ASSERT_TRUE(dialog) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*dialog, "record-after-add-dialog"));
    ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*dialog, icecast.url("/jazz")));
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size);
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*dialog, "record-after-add-validated"), { 165, 124, 200, 18 }); },
                          OrvaneSession::stepTimeoutMs));
    // The loopback address is not suggested unless asked for: the check box under the homepage asks.
    ASSERT_TRUE(OrvaneSession::click(*dialog, 175, 358));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session.screenshot(*dialog, "record-after-add-suggest");
    ASSERT_TRUE(OrvaneSession::click(*dialog, size->first - 50, size->second - 44));
    ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();

    // The new station's page, as soon as it shows the station's name: its Record button is the second of the row
    // under the name.
    const auto pageShown = [&]
    {
        saveScreen("record-after-add-page");
        const juce::Image screen = juce::ImageFileFormat::loadFrom(
            juce::File(juce::String((snapshots / "e2e-stacking-record-after-add-page.png").string())));
        const auto position = XWindows::position(*mainWindow);
        return screen.isValid() && position
               && areaHasInk(screen, { position->first + 351, position->second + 112, 100, 16 });
    };
    ASSERT_TRUE(waitUntil(pageShown, OrvaneSession::stepTimeoutMs)) << program->log();
    const size_t shownBefore = shownWindowsOf(program->pid()).size();
    ASSERT_TRUE(xdotool({ "mousemove", "--window", std::to_string(*mainWindow), "450", "271", "click", "1" }));
    const bool menuOpened = waitUntil([&] { return shownWindowsOf(program->pid()).size() > shownBefore; }, 3000);
    saveScreen("record-after-add-first-click");
    EXPECT_TRUE(menuOpened) << "the first click on Record opened no menu";

    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    EXPECT_TRUE(waitUntil([&] { return shownWindowsOf(program->pid()).size() == shownBefore; }, 5000));
}

} // namespace
} // namespace oc::test
