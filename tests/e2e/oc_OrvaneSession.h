#pragma once

// The built program on a home of its own, worked from outside as a user would: found by its window titles,
// given input through the X server (xdotool and XTEST), checked through its library files and screenshots.
// Its peers run on 127.0.0.1 only: the web-API fake, whose station directory lists a mount of Debian's
// icecast fed by ffmpeg, and every other deployment origin pointed at that fake.

#include "support/oc_ChildProcess.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_IcecastServer.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oc::test
{

// Waits for the condition, looking every 50 ms; false when it still fails after the time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// One text of a database file, read with a connection of its own; empty when there is none (yet).
std::string queryFirstText(const std::filesystem::path& file, const std::string& sql);

// Runs xdotool with the arguments; true when it ended with status 0.
bool xdotool(const std::vector<std::string>& arguments);

// True when some pixel of the area is dark, as text and the station pictures' outlines are on the light
// theme's background.
bool areaHasInk(const juce::Image& picture, juce::Rectangle<int> area);

// The pixels of the rectangle inA of one picture are those of inB (of the same size) of the other.
bool sameArea(const juce::Image& a, juce::Rectangle<int> inA, const juce::Image& b, juce::Rectangle<int> inB);

// A station of the fake directory.
struct DirectoryStation
{
    int serverId;
    std::string name;
    // The stream address the web API gives for it; empty: none.
    std::string stream;
};

// What a command prints on its standard output (xprop and other X tools the runs ask).
std::string commandOutput(const std::string& command);
// The window ids ("0x...") in an X tool's output, in order.
std::vector<unsigned long> windowIdsIn(const std::string& text);
// The window with the keyboard focus: the window manager's active window, else X's focus; 0 when none.
unsigned long focusedWindow();

// Debian's openbox on the test's display, until the object goes.
class Openbox
{
public:
    explicit Openbox(const std::filesystem::path& log);
    ~Openbox();
    bool isRunning() const { return running; }

private:
    ChildProcess process;
    bool running = false;
};

class OrvaneSession
{
public:
    // Generous: the suite runs on a loaded machine, under the sanitizers in CI.
    static constexpr int startTimeoutMs = 90000;
    static constexpr int stepTimeoutMs = 30000;
    static constexpr const char* mainWindowTitle = "Orvane";
    static constexpr const char* addStationTitle = "Add station";
    static constexpr const char* welcomeTitle = "Welcome to the Orvane Internet Radio Player";

    // What the program finds set up: every deployment origin at the web-API fake, or none at all (the
    // program as it comes, with its built-in settings only).
    enum class Deployment
    {
        fakeServices,
        builtInOnly,
    };

    explicit OrvaneSession(Deployment deployment = Deployment::fakeServices);
    ~OrvaneSession();

    FakeWebAPI& api() { return webApi; }
    const TempHome& home() const { return tempHome; }
    // The folders and files the program keeps.
    std::filesystem::path database() const;
    std::filesystem::path eventLog() const;
    // The storage folder at first, which holds the recordings in "medias", and the export folder at first.
    std::filesystem::path storageFolder() const;
    std::filesystem::path exportFolder() const;

    // The directory the radio-stations screen and its search read, and the streams of its stations.
    void serveDirectory(const std::vector<DirectoryStation>& stations);
    // The search texts the directory was asked for, in order (empty text: the unfiltered list).
    std::vector<std::string> directorySearches() const;

    // The programs started from now on write their sound (the virtual output's, float32 stereo interleaved at
    // the device rate) to this file, which grows as they play; the file is returned.
    std::filesystem::path captureSound();
    // The last `seconds` of the captured sound, one channel (the left), fewer when less has been written.
    std::vector<float> capturedSound(double seconds) const;
    // Frames captured so far.
    size_t capturedFrames() const;

    // Starts the program; its output goes to "<name>.log" in the runtime folder. A wrapper's command line
    // (IsolatedNetwork::wrap) runs it inside.
    std::unique_ptr<ChildProcess> launch(const std::string& name);
    std::unique_ptr<ChildProcess>
    launch(const std::string& name, const std::function<std::vector<std::string>(std::vector<std::string>)>& wrapper);
    // A window of that title once it is viewable; empty when none is within the time.
    std::optional<unsigned long> waitForWindow(const std::string& title, int timeoutMs = startTimeoutMs);
    bool windowGone(const std::string& title, int timeoutMs = stepTimeoutMs);
    // The program's main window after the welcome dialog of a first start was declined with its button.
    std::optional<unsigned long> declineWelcomeAndWaitForMainWindow();

    // A left click at the point of the window (its own coordinates): the pointer moves there first and rests,
    // as a hand does, so the program sees it enter before the button goes down.
    static bool click(unsigned long window, int x, int y);
    // A click that opens a modal window of the title: clicked again while none shows after a few seconds, as a
    // loaded machine may let a click go by (the modal window takes the clicks after it); the window once shown.
    std::optional<unsigned long> clickForWindow(unsigned long window, int x, int y, const std::string& title);
    // Waits until the window shows a painted picture (light and dark pixels both), not a blank area.
    bool waitUntilPainted(unsigned long window, const std::string& step, int timeoutMs = stepTimeoutMs);

    // File, New, Radio Station from the main window's menu bar; the dialog's window once it is shown.
    std::optional<unsigned long> openAddStationDialog(unsigned long mainWindow);
    // Types the address into the dialog's stream field and presses "Validate Stream".
    static bool enterStreamAndValidate(unsigned long dialog, const std::string& address);

    // Saves the window's picture as "e2e-<step>.png" in the build folder's snapshot folder and returns it
    // (invalid when the window could not be read).
    juce::Image screenshot(unsigned long window, const std::string& step) const;
    // The whole screen's picture, every window on it, as "e2e-<step>.png" there; false when it was not taken.
    bool screenshotOfScreen(const std::string& step) const;
    // Keys ("ctrl+q", "space", "Return") and text to the window that has the keyboard focus, the one the user
    // clicked last. Focus is never forced on a window: that would bypass what the program itself chose.
    static bool pressKeys(const std::string& keys);
    static bool type(const std::string& text);
    // Return to an alert, once it has the focus (a window manager hands it over in its own time and a key
    // pressed before goes nowhere), again while it stays; true when the window of the title is gone.
    bool dismissWithReturn(unsigned long window, const std::string& title);
    // Ctrl+Q as the user presses it, after a click at (x, y) in the window that gives it the keyboard focus and
    // starts nothing; pressed again while the program runs on, as a loaded machine may hand the focus over late
    // or let the key go by. True once the program has ended by itself.
    static bool quitWithCtrlQ(ChildProcess& program, unsigned long window, int x = 60, int y = 117);

    // Settings written the way the program keeps them, before it starts.
    void presetSettings(const std::function<void()>& change) const;
    std::string storedSetting(const std::string& key) const;
    // Every stored setting as "key|int|text|real" lines, in key order.
    std::vector<std::string> storedSettings() const;
    bool eventLogHolds(const std::string& message) const;
    // "Version <version>.<build> started", the event log's line of each start.
    static std::string startedMessage();

private:
    const std::filesystem::path snapshots; // before the home moves
    TempHome tempHome;
    TempDir runtime;
    FakeWebAPI webApi;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
};

} // namespace oc::test
