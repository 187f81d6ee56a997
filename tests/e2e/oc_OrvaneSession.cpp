/*
 * Works the built program from outside: the constructor prepares the environment that started
 * programs inherit, launch() starts them, and the click, key and window helpers reach them through
 * X tools. Waiting for a window, a picture or the focus goes through waitUntil(), so a step goes
 * on as soon as its condition holds. Results are read back from screenshots, the captured sound
 * file and read-only SQLite connections. presetSettings() and captureSound() belong before
 * launch(), since a running program would not pick them up. At the end the destructor searches the
 * program logs for JUCE assertions.
 */
#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_BuildInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_Fixtures.h"
#include "support/oc_JuceAssertions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace oc::test
{

namespace
{

const char* const sessionStationsPath = "/api/stations/get";
const char* const sessionStreamsPath = "/api/streams/getbystationid";

std::filesystem::path sessionSnapshotFolder()
{
    const char* home = std::getenv("HOME");
    // The folder lies beside the home, not in it: a HOME of /build/home gives /build/ui-snapshots.
    auto folder = std::filesystem::path(home != nullptr ? home : "/tmp").parent_path() / "ui-snapshots";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string lowerCase(std::string text)
{
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A JSON string's content; the directory's names are plain ASCII, only quotes and backslashes need escaping.
std::string sessionJsonText(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is looked at before the clock, so it is tried at least once even with a
    // timeout of 0. The limit is not checked while the condition runs, so a slow one can end later
    // than the deadline. The steady clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string queryFirstText(const std::filesystem::path& file, const std::string& sql)
{
    // A file that is not there yet, a table that is missing, no row and a NULL value all give
    // empty text, so a caller can poll with this while the program is still creating its database.
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        // The program may hold a lock while it writes; SQLite then retries for up to 5 seconds
        // before it reports the database as busy.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    // Runs on both paths because SQLite usually hands out a handle even when opening fails, and
    // closing a null one does nothing.
    sqlite3_close(db);
    return text;
}

bool areaHasInk(const juce::Image& picture, juce::Rectangle<int> area)
{
    // An area that lies partly outside is cut to the picture; one wholly outside becomes empty and
    // has no ink.
    area = area.getIntersection(picture.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt(x, y).getBrightness() < 0.35f)
                return true;
    return false;
}

bool sameArea(const juce::Image& a, juce::Rectangle<int> inA, const juce::Image& b, juce::Rectangle<int> inB)
{
    // An unreadable screenshot never counts as equal, not even to another unreadable one. Below,
    // the size of inA alone sets how many pixels are compared, and an empty inA compares as equal.
    if (!a.isValid() || !b.isValid())
        return false;
    for (int y = 0; y < inA.getHeight(); ++y)
        for (int x = 0; x < inA.getWidth(); ++x)
            if (a.getPixelAt(inA.getX() + x, inA.getY() + y) != b.getPixelAt(inB.getX() + x, inB.getY() + y))
                return false;
    return true;
}

bool xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { "xdotool" };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv) == 0;
}

std::string commandOutput(const std::string& command)
{
    std::string text;
    // popen hands the command to the shell, so the redirections in the callers' commands work. A
    // pipe that cannot be opened gives empty text, just like a command that prints nothing.
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::vector<unsigned long> windowIdsIn(const std::string& text)
{
    std::vector<unsigned long> ids;
    // In base 16 stoul accepts the 0x prefix and stops at the first character that is no hex
    // digit, so "0x1a, 0x2b" gives 26 and 43.
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        ids.push_back(std::stoul(text.substr(at), nullptr, 16));
    return ids;
}

unsigned long focusedWindow()
{
    const auto ids = windowIdsIn(commandOutput("xprop -root _NET_ACTIVE_WINDOW 2>/dev/null"));
    // An id of 0 means that no window is active. That case and a missing property, as without a
    // window manager, both go on to the focus that X itself reports.
    if (!ids.empty() && ids.front() != 0)
        return ids.front();
    const std::string focus = commandOutput("xdotool getwindowfocus 2>/dev/null");
    return focus.empty() ? 0 : std::stoul(focus);
}

// Members are built in the order of the header: snapshots reads HOME before tempHome exists, and
// the environment entries come last. They are therefore destroyed first, while the folders and the
// fake server that their values name still exist.
OrvaneSession::OrvaneSession(Deployment deployment) : snapshots(sessionSnapshotFolder())
{
    ::chmod(runtime.path().c_str(), 0700);
    auto set = [this](const std::string& name, const std::string& value)
    { environment.push_back(std::make_unique<ScopedEnvironment>(name, value)); };
    // The instance socket goes to a runtime folder of this run's own.
    set("XDG_RUNTIME_DIR", runtime.path().string());
    set("LSAN_OPTIONS", "suppressions=" + std::string(std::getenv("OC_SOURCE_DIR")) + "/tests/app/oc_ProgramLeaks.supp");
    // Nothing leaves the machine: every origin the program may call is the fake's.
    for (const char* name : { "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN", "ORVANE_APPLE_MUSIC_ORIGIN" })
        set(name, webApi.origin());
    set("ORVANE_ANALYTICS_APP_URL", webApi.loopback().url("/"));
    // Comes after the settings above so that the removal has the last word on names set twice.
    // ORVANE_SERVICE_ORIGIN, ORVANE_ANALYTICS_TOKEN and ORVANE_SUPPORT_ADDRESS are not set above,
    // but could come from the environment the tests were started in.
    if (deployment == Deployment::builtInOnly)
        for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                  "ORVANE_APPLE_MUSIC_ORIGIN", "ORVANE_ANALYTICS_TOKEN", "ORVANE_ANALYTICS_APP_URL",
                                  "ORVANE_SUPPORT_ADDRESS" })
            environment.push_back(std::make_unique<ScopedEnvironment>(name, std::nullopt));
    // The welcome dialog's recommendations and the directory's first page, empty until a test serves more.
    webApi.reply("/radios/get", R"({"s":true,"r":{"t":0,"ti":"Recommended","entries":[]}})");
    serveDirectory({});
}

// A program that hit a JUCE assertion fails the test that started it, as an assertion in the test process does.
OrvaneSession::~OrvaneSession()
{
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception out of a destructor. The logs are still there, since the runtime folder is a
    // member and goes after this body.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path(), error))
    {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream log(entry.path());
        for (std::string line; std::getline(log, line);)
            if (JuceAssertions::holdsAssertion(line))
                ADD_FAILURE() << entry.path().filename().string() << ": " << line;
    }
}

std::filesystem::path OrvaneSession::database() const
{
    return tempHome.dataHome() / "Orvane" / "Orvane.db";
}

std::filesystem::path OrvaneSession::eventLog() const
{
    return tempHome.dataHome() / "Orvane" / "Log.db";
}

std::filesystem::path OrvaneSession::storageFolder() const
{
    return tempHome.dataHome() / "Orvane";
}

std::filesystem::path OrvaneSession::exportFolder() const
{
    return tempHome.home() / "Music" / "Orvane";
}

void OrvaneSession::serveDirectory(const std::vector<DirectoryStation>& stations)
{
    // Both handlers hold their own copy of the stations, so the caller's list may go while the
    // fake still answers.
    webApi.route(sessionStationsPath,
                 [stations](const WebAPICall& call)
                 {
                     // The search finds parts of names and ignores case: of "Jazz FM" and "Rock
                     // One", the text "jazz" gives one entity and a total of 1, and an empty text
                     // gives both.
                     const std::string search = lowerCase(call.field("tx"));
                     std::string entities;
                     int count = 0;
                     for (const auto& station : stations)
                     {
                         if (!search.empty() && lowerCase(station.name).find(search) == std::string::npos)
                             continue;
                         // count++ yields the value before the increase, so the first entity gets
                         // no comma in front and count ends as the total sent below.
                         entities += (count++ > 0 ? "," : "") + std::string(R"({"t":1,"id":)")
                                     + std::to_string(station.serverId) + R"(,"tx":")" + sessionJsonText(station.name)
                                     + "\"}";
                     }
                     return WebAPIReply { 200, "application/json",
                                          R"({"s":true,"r":{"t":11,"to":)" + std::to_string(count)
                                              + R"(,"entities":[)" + entities + "]}}" };
                 });
    webApi.route(sessionStreamsPath,
                 [stations](const WebAPICall& call)
                 {
                     std::string streams;
                     // The text is assigned, not appended, so of several stations with the same id
                     // the last one with an address wins. An unknown id or a station without an
                     // address still gets a successful reply, with an empty list.
                     for (const auto& station : stations)
                         if (std::to_string(station.serverId) == call.field("id") && !station.stream.empty())
                             streams = R"({"url":")" + sessionJsonText(station.stream) + "\"}";
                     return WebAPIReply { 200, "application/json", R"({"s":true,"streams":[)" + streams + "]}" };
                 });
}

std::vector<std::string> OrvaneSession::directorySearches() const
{
    std::vector<std::string> searches;
    for (const auto& call : webApi.calls(sessionStationsPath))
        searches.push_back(call.field("tx"));
    return searches;
}

std::filesystem::path OrvaneSession::captureSound()
{
    // capturedFrames() and capturedSound() look for this same name, so a change here must be made
    // there too.
    const auto file = runtime.path() / "sound.f32";
    environment.push_back(std::make_unique<ScopedEnvironment>("OC_COREAUDIO_CAPTURE_FILE", file.string()));
    return file;
}

size_t OrvaneSession::capturedFrames() const
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(runtime.path() / "sound.f32", error);
    // A frame is two floats of 4 bytes: 352800 bytes are 44100 frames. The division drops a frame
    // that is only half written, and a file that does not exist yet counts as 0.
    return error ? 0 : static_cast<size_t>(bytes / (2 * sizeof(float)));
}

std::vector<float> OrvaneSession::capturedSound(double seconds) const
{
    // The virtual output runs at 44100 Hz unless the program chose 48000: the rate matters only for the length.
    const size_t wanted = static_cast<size_t>(seconds * 44100.0);
    // Capped by what the file holds, so the seek below cannot go back past its start; without a
    // file the result is empty.
    const size_t frames = std::min(wanted, capturedFrames());
    std::vector<float> interleaved(frames * 2);
    std::ifstream file(runtime.path() / "sound.f32", std::ios::binary);
    // Measured from the end to get the newest sound: 2 seconds are 88200 frames, so reading starts
    // 705600 bytes before the end.
    file.seekg(-static_cast<std::streamoff>(interleaved.size() * sizeof(float)), std::ios::end);
    file.read(reinterpret_cast<char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
    std::vector<float> left(frames);
    // The channels alternate, so the left samples are at the even indexes 0, 2, 4 and so on.
    for (size_t i = 0; i < frames; ++i)
        left[i] = interleaved[2 * i];
    return left;
}

std::unique_ptr<ChildProcess> OrvaneSession::launch(const std::string& name)
{
    // Passes a wrapper that changes nothing, so both forms start the program in the same way.
    return launch(name, [](std::vector<std::string> argv) { return argv; });
}

std::unique_ptr<ChildProcess>
OrvaneSession::launch(const std::string& name,
                      const std::function<std::vector<std::string>(std::vector<std::string>)>& wrapper)
{
    // The ending matters: the destructor searches only files with the extension .log for
    // assertions.
    return std::make_unique<ChildProcess>(wrapper({ OC_ORVANE_EXECUTABLE }), runtime.path() / (name + ".log"));
}

std::optional<unsigned long> OrvaneSession::waitForWindow(const std::string& title, int timeoutMs)
{
    std::optional<unsigned long> window;
    // Each look overwrites window, so after a timeout it holds the last, empty result and the
    // outcome of waitUntil() need not be checked.
    waitUntil([&] { return (window = XWindows::findShown(title)).has_value(); }, timeoutMs);
    return window;
}

bool OrvaneSession::windowGone(const std::string& title, int timeoutMs)
{
    // Asks find() rather than findShown(), so a window that still exists without being shown does
    // not count as gone.
    return waitUntil([&] { return !XWindows::find(title).has_value(); }, timeoutMs);
}

std::optional<unsigned long> OrvaneSession::declineWelcomeAndWaitForMainWindow()
{
    // Uses the longer start timeout by default, because this wait also covers the program's own
    // start.
    const auto welcome = waitForWindow(welcomeTitle);
    if (!welcome || !waitUntilPainted(*welcome, "welcome"))
        return std::nullopt;
    const auto size = XWindows::size(*welcome);
    if (!size)
        return std::nullopt;
    // "No thanks" sits centred 24 pixels above the dialog's bottom. A loaded machine may paint the dialog
    // before it takes clicks: the click is repeated while the dialog is still there.
    bool declined = false;
    for (int attempt = 0; attempt < 3 && !declined; ++attempt)
    {
        // In a dialog of 600 by 400 the click goes to (300, 364), 12 pixels above the button's
        // lower edge. Each of the three tries then waits a third of the step time, 10 seconds, for
        // the dialog to close.
        if (!click(*welcome, size->first / 2, size->second - 36))
            return std::nullopt;
        declined = windowGone(welcomeTitle, stepTimeoutMs / 3);
    }
    if (!declined)
    {
        std::printf("[ welcome ] the dialog stayed after three clicks on No thanks\n");
        return std::nullopt;
    }
    auto window = waitForWindow(mainWindowTitle);
    if (!window)
        std::printf("[ welcome ] no main window after the dialog closed\n");
    else if (!waitUntilPainted(*window, "main-window"))
    {
        std::printf("[ welcome ] the main window was never painted\n");
        return std::nullopt;
    }
    return window;
}

bool OrvaneSession::click(unsigned long window, int x, int y)
{
    if (!xdotool({ "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y) }))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Button 1 is the left one. The click carries no window and goes to whatever lies under the
    // pointer, so a window covering the target would receive it.
    return xdotool({ "click", "1" });
}

std::optional<unsigned long> OrvaneSession::clickForWindow(unsigned long window, int x, int y,
                                                           const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stepTimeoutMs);
    // The wait doubles from 5 to 10 to 20 seconds, so the clicks come at about 0, 5 and 15
    // seconds. The deadline is checked only before a click, which lets the last wait run to about
    // 35 seconds, past the 30 of the step time.
    for (int waitMs = 5000; std::chrono::steady_clock::now() < deadline; waitMs *= 2)
    {
        if (!click(window, x, y))
            return std::nullopt;
        if (auto opened = waitForWindow(title, waitMs))
            return opened;
    }
    return std::nullopt;
}

bool OrvaneSession::waitUntilPainted(unsigned long window, const std::string& step, int timeoutMs)
{
    return waitUntil(
        [&]
        {
            // Each look takes a new picture under the same step name, so the file that remains
            // shows the window as it was at the last look.
            const juce::Image picture = screenshot(window, step);
            if (!picture.isValid())
                return false;
            bool light = false, dark = false;
            // A sample of every seventh pixel in both directions is enough to tell a painted
            // window from a blank one. Brightness from 0.35 to 0.8 counts as neither light nor
            // dark, and the loops stop once both were seen.
            for (int y = 0; y < picture.getHeight() && !(light && dark); y += 7)
                for (int x = 0; x < picture.getWidth() && !(light && dark); x += 7)
                {
                    const float brightness = picture.getPixelAt(x, y).getBrightness();
                    light = light || brightness > 0.8f;
                    dark = dark || brightness < 0.35f;
                }
            return light && dark;
        },
        timeoutMs);
}

std::optional<unsigned long> OrvaneSession::openAddStationDialog(unsigned long mainWindow)
{
    // File is the second menu of the window's menu bar, after the program's own; New is its first item.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (!click(mainWindow, 89, 12))
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Down selects New in the opened menu, Right opens its submenu and Return takes the entry
        // selected there. The pauses give the menu time to follow each key. If no dialog comes up,
        // the whole sequence starts again with the click on the menu bar.
        for (const char* key : { "Down", "Right", "Return" })
        {
            XWindows::pressKey(key);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (auto dialog = waitForWindow(addStationTitle, 5000))
            return dialog;
    }
    return std::nullopt;
}

bool OrvaneSession::enterStreamAndValidate(unsigned long dialog, const std::string& address)
{
    // The y of 178 is the middle of the row, 163 plus half of 30. In a dialog 500 wide the field
    // is clicked at x 210 and the button at x 430, which is 43 pixels left of the button's right
    // edge at 473.
    const auto size = XWindows::size(dialog);
    if (!size)
        return false;
    // The stream field's row is at y 163 and 30 high; "Validate Stream" ends 27 pixels from the right edge.
    if (!click(dialog, size->first / 2 - 40, 178))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!type(address))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // True means only that the input was sent; whether the stream is valid must be read from the
    // dialog afterwards.
    return click(dialog, size->first - 70, 178);
}

bool OrvaneSession::screenshotOfScreen(const std::string& step) const
{
    const auto file = snapshots / ("e2e-" + step + ".png");
    std::error_code ignored;
    // Without this a picture left by an earlier run would make the check below succeed although no
    // new one was taken.
    std::filesystem::remove(file, ignored);
    commandOutput("import -window root '" + file.string() + "'");
    return std::filesystem::exists(file);
}

juce::Image OrvaneSession::screenshot(unsigned long window, const std::string& step) const
{
    // Runs side by side share the folder and some step names: each writes and reads a file of its own, which
    // then takes the step's name whole.
    const auto file = snapshots / ("e2e-" + step + ".png");
    const auto own = snapshots / ("e2e-" + step + "." + std::to_string(getpid()) + ".png");
    if (!XWindows::saveScreenshot(window, own))
        return {};
    // Read before the rename, because under the shared name another run could replace the picture
    // at any moment.
    juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(juce::String(own.string())));
    std::error_code ignored;
    // A rename within one folder replaces the old file in one step, so a reader finds either the
    // old picture or the new one whole. Its failure does not matter to the caller, who gets the
    // image already loaded.
    std::filesystem::rename(own, file, ignored);
    return image;
}

bool OrvaneSession::pressKeys(const std::string& keys)
{
    return xdotool({ "key", "--clearmodifiers", keys });
}

bool OrvaneSession::dismissWithReturn(unsigned long window, const std::string& title)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // The result is ignored on purpose of the retry: after 10 seconds without the focus the
        // key is sent anyway, and windowGone() decides whether it worked. Three tries can take
        // about a minute in all.
        waitUntil([&] { return focusedWindow() == window; }, stepTimeoutMs / 3);
        if (!pressKeys("Return"))
            return false;
        if (windowGone(title, stepTimeoutMs / 3))
            return true;
    }
    return false;
}

bool OrvaneSession::quitWithCtrlQ(ChildProcess& program, unsigned long window, int x, int y)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Checked before each try, so that no click goes to a window that has closed meanwhile; a
        // program that had already ended counts as success.
        if (!program.running())
            return true;
        // The results of the click and the keys are not checked, since only the end of the program
        // counts. Each try waits up to 15 seconds for it.
        click(window, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pressKeys("ctrl+q");
        if (program.waitUntilEnded(stepTimeoutMs / 2))
            return true;
    }
    return false;
}

bool OrvaneSession::type(const std::string& text)
{
    return xdotool({ "type", "--delay", "40", "--clearmodifiers", text });
}

void OrvaneSession::presetSettings(const std::function<void()>& change) const
{
    // Opens the options in the test process, so they must be closed again before the program
    // starts on the same home. change() has to run between Init() and Save(): earlier there are no
    // options to change, later the change is not stored. If it throws, neither Save() nor Close()
    // runs.
    Options::Init("Orvane for Mac", BuildInfo::version, std::to_string(BuildInfo::buildNumber), "Homepage", 25, "en",
                  exportFolder().string());
    change();
    Options::Save();
    Options::Close();
    LocalisedStrings::setCurrentMappings(nullptr);
}

std::vector<std::string> OrvaneSession::storedSettings() const
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        // In SQL, joining with NULL makes the whole text NULL, so IFNULL turns missing values into
        // empty ones. A key volume with only the integer 50 reads "volume|50||".
        if (sqlite3_prepare_v2(db,
                               "SELECT KeyName || '|' || IFNULL(IntValue, '') || '|' || IFNULL(StringValue, '') || '|' "
                               "|| IFNULL(DoubleValue, '') FROM Property ORDER BY KeyName",
                               -1, &statement, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

std::string OrvaneSession::storedSetting(const std::string& key) const
{
    // The key is put between quotes as it stands, so it must not contain a single quote. A key
    // that is missing and one without a text value both give empty text.
    return queryFirstText(database(), "SELECT StringValue FROM Property WHERE KeyName = '" + key + "'");
}

bool OrvaneSession::eventLogHolds(const std::string& message) const
{
    // Selects the message itself, so any text coming back means that the row exists. The whole
    // message must match, not a part of it, and it must contain no single quote.
    return !queryFirstText(eventLog(), "SELECT Message FROM Log WHERE Message = '" + message + "'").empty();
}

std::string OrvaneSession::startedMessage()
{
    return std::string("Version ") + BuildInfo::version + "." + std::to_string(BuildInfo::buildNumber) + " started";
}

Openbox::Openbox(const std::filesystem::path& log) : process({ "openbox", "--sm-disable" }, log)
{
    // A window manager announces itself with this property on the root window, and xprop prints an
    // id only once it is set. If that takes longer than the step time, running stays false.
    running = waitUntil([] { return commandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("0x")
                                    != std::string::npos; },
                        OrvaneSession::stepTimeoutMs);
}

Openbox::~Openbox()
{
    // Stopped before the properties are removed, so that openbox cannot set them again. A leftover
    // check property would also let the next constructor's wait succeed at once, before its own
    // openbox is ready.
    process.stop();
    // The next test on this display must find no window manager's marks.
    std::system("xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    std::system("xprop -root -remove _NET_CLIENT_LIST_STACKING 2>/dev/null");
    std::system("xprop -root -remove _NET_ACTIVE_WINDOW 2>/dev/null");
}

} // namespace oc::test
