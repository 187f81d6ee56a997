#include "oc_BuildInfo.h"
#include "oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace oc::test
{
namespace
{

constexpr int startTimeoutMs = 90000;
constexpr int endTimeoutMs = 30000;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// One text of a database file, read with a connection of its own; empty when there is none (yet).
std::string queryText(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

std::filesystem::path snapshotFolder()
{
    const char* home = std::getenv("HOME");
    auto folder = std::filesystem::path(home != nullptr ? home : "/tmp").parent_path() / "ui-snapshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// The built program in a home of its own, with a user-only runtime folder for its instance socket.
class EndToEndTest : public ::testing::Test
{
protected:
    EndToEndTest()
        : runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string()),
          leakSuppressions("LSAN_OPTIONS", "suppressions=" + std::string(std::getenv("OC_SOURCE_DIR"))
                                               + "/tests/app/oc_ProgramLeaks.supp")
    {
        ::chmod(runtime.path().c_str(), 0700);
    }

    std::filesystem::path database() const { return home.dataHome() / "Orvane" / "Orvane.db"; }
    std::filesystem::path eventLog() const { return home.dataHome() / "Orvane" / "Log.db"; }

    std::string storedSetting(const std::string& key) const
    {
        return queryText(database(), "SELECT StringValue FROM Property WHERE KeyName = '" + key + "'");
    }

    bool eventLogHolds(const std::string& message) const
    {
        return !queryText(eventLog(), "SELECT Message FROM Log WHERE Message = '" + message + "'").empty();
    }

    // Settings written the way the program keeps them, before it starts.
    void presetSettings(const std::function<void()>& change)
    {
        Options::Init("Orvane for Mac", BuildInfo::version, std::to_string(BuildInfo::buildNumber), "Homepage", 25,
                      "en", (home.home() / "Music" / "Orvane").string());
        change();
        Options::Save();
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    std::unique_ptr<ChildProcess> launch(const std::string& name)
    {
        return std::make_unique<ChildProcess>(std::vector<std::string> { OC_ORVANE_EXECUTABLE },
                                              runtime.path() / (name + ".log"));
    }

    std::optional<unsigned long> waitForWindow()
    {
        std::optional<unsigned long> window;
        waitFor([&] { return (window = XWindows::find("Orvane")).has_value(); }, startTimeoutMs);
        return window;
    }

    std::optional<unsigned long> waitForShownWindow(const std::string& title)
    {
        std::optional<unsigned long> window;
        waitFor([&] { return (window = XWindows::findShown(title)).has_value(); }, startTimeoutMs);
        return window;
    }

    void endWithSigterm(ChildProcess& program)
    {
        ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
        ASSERT_TRUE(program.waitUntilEnded(endTimeoutMs)) << program.log();
        EXPECT_EQ(program.exitStatus(), std::optional<int>(0)) << program.log();
    }

    const std::filesystem::path snapshots = snapshotFolder(); // before the home moves
    TempHome home;
    TempDir runtime;
    ScopedEnvironment runtimeVariable;
    ScopedEnvironment leakSuppressions;
    const std::string startedMessage =
        std::string("Version ") + BuildInfo::version + "." + std::to_string(BuildInfo::buildNumber) + " started";
};

TEST_F(EndToEndTest, StartsWithItsWindowLogsTheStartAndEndsOnSigtermWithTheWindowStateStored)
{
    auto program = launch("orvane");

    const auto window = waitForShownWindow("Orvane");
    ASSERT_TRUE(window.has_value()) << program->log();
    EXPECT_TRUE(XWindows::saveScreenshot(*window, snapshots / "app-main-window.png"));
    EXPECT_TRUE(waitFor([&] { return eventLogHolds(startedMessage); }, startTimeoutMs)) << program->log();
    EXPECT_TRUE(program->running());

    endWithSigterm(*program);
    EXPECT_FALSE(storedSetting("WindowState").empty());
}

TEST_F(EndToEndTest, ASecondLaunchEndsAtOnceAndBringsTheRunningWindowForward)
{
    // A menu-bar-only program starts with its window hidden; only the second launch shows it.
    presetSettings([] {
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(false);
    });
    auto first = launch("first");
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << first->log();
    ASSERT_TRUE(waitFor([&] { return eventLogHolds(startedMessage); }, startTimeoutMs)) << first->log();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(runtime.path() / "Orvane.socket"); }, startTimeoutMs));
    EXPECT_FALSE(XWindows::isViewable(*window));

    auto second = launch("second");
    ASSERT_TRUE(second->waitUntilEnded(endTimeoutMs)) << second->log();
    EXPECT_EQ(second->exitStatus(), std::optional<int>(0)) << second->log();

    EXPECT_TRUE(waitForShownWindow("Orvane").has_value()) << first->log();
    EXPECT_TRUE(first->running());
    endWithSigterm(*first);
}

TEST_F(EndToEndTest, WithoutAReachableDisplayItSaysWhyAndEnds)
{
    // No display set, and one set where no X server listens.
    const struct
    {
        std::optional<std::string> display;
        const char* says;
    } cases[] = { { std::nullopt, "no X display" }, { std::string(":4099"), "no X server answers" } };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.says);
        ScopedEnvironment display("DISPLAY", each.display);
        auto program = launch("nodisplay");

        ASSERT_TRUE(program->waitUntilEnded(endTimeoutMs));
        EXPECT_EQ(program->exitStatus(), std::optional<int>(1));
        EXPECT_NE(program->log().find(each.says), std::string::npos) << program->log();
        EXPECT_FALSE(std::filesystem::exists(database()));
    }
}

TEST(ProgramResources, TheImagesLoadedByNameLieBesideTheExecutable)
{
    const auto folder = std::filesystem::path(OC_ORVANE_EXECUTABLE).parent_path() / "Resources";
    for (const char* name : { "logo-20x20-white.png", "logo-20x20-gray.png", "Shop.png", "RadioStations@2x.png",
                              "Tracks@2x.png", "sleeptimer@2x.png", "Settings@2x.png", "Help@2x.png",
                              "RadioStations-Grey@2x.png", "Tracks-Grey@2x.png" })
    {
        SCOPED_TRACE(name);
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(juce::String((folder / name).string())));
        EXPECT_TRUE(image.isValid());
    }
}

// The welcome dialog on a first start is declined, then a station of the user's own is added from the File
// menu: mouse and keyboard through the X server, the web service on the loopback fake, the stream from icecast.
TEST_F(EndToEndTest, ANewUserDeclinesTheWelcomeAndAddsAnIcecastStationFromTheFileMenu)
{
    FakeWebAPI api;
    api.route("/radios/get", [](const WebAPICall&) {
        return WebAPIReply { 200, "application/json",
                             R"({"s":true,"r":{"t":0,"ti":"Recommended","entries":[)"
                             R"({"t":4,"id":801,"tx":"Evening Jazz","feeds":[{"t":1,"id":802,"tx":"Jazz Loop"}]}]}})" };
    });
    // The radio-stations page behind the dialog asks for the server's stations; an error there would open a
    // message box of its own.
    api.reply("/api/stations/get", R"({"s":true,"r":{"t":11,"to":0,"entities":[]}})");
    const std::filesystem::path tone = home.home() / "tone.mp3";
    ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:a", "libmp3lame", "-b:a", "128k",
             "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcecastServer icecast;
    icecast.startSource("/jazz", tone, { "Icecast Jazz", "Jazz Blues", "https://jazz.example.org" });

    auto program = launch("newuser");
    const auto welcome = waitForShownWindow("Welcome to the Orvane Internet Radio Player");
    ASSERT_TRUE(welcome.has_value()) << program->log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the recommended list arrives
    EXPECT_TRUE(XWindows::saveScreenshot(*welcome, snapshots / "e2e-quick-start.png"));
    const auto welcomeSize = XWindows::size(*welcome);
    ASSERT_TRUE(welcomeSize.has_value());
    // "No thanks" sits centred 24 pixels above the bottom. A loaded machine may show the dialog before it
    // takes clicks: the click is repeated while the dialog is still there.
    bool declined = false;
    for (int attempt = 0; attempt < 3 && !declined; ++attempt)
    {
        ASSERT_TRUE(XWindows::click(*welcome, welcomeSize->first / 2, welcomeSize->second - 36));
        declined = waitFor([&] { return !XWindows::find("Welcome to the Orvane Internet Radio Player").has_value(); },
                           endTimeoutMs / 2);
    }
    ASSERT_TRUE(declined) << program->log();

    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value());
    // File (the second menu of the window's menu bar, after the program's own), New, Radio Station.
    std::optional<unsigned long> addStation;
    for (int attempt = 0; attempt < 3 && !addStation; ++attempt)
    {
        ASSERT_TRUE(XWindows::click(*window, 89, 12));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const char* key : { "Down", "Right", "Return" })
        {
            XWindows::pressKey(key);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        waitFor([&] { return (addStation = XWindows::find("Add station")).has_value(); }, 3000);
    }
    ASSERT_TRUE(addStation.has_value()) << program->log();
    addStation = waitForShownWindow("Add station");
    ASSERT_TRUE(addStation.has_value()) << program->log();
    const auto dialogSize = XWindows::size(*addStation);
    ASSERT_TRUE(dialogSize.has_value());
    const int width = dialogSize->first, height = dialogSize->second;

    // The stream field's row is at y 163 and 30 high; the field starts after the widest label.
    ASSERT_TRUE(XWindows::click(*addStation, width / 2 - 40, 178));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(XWindows::typeText(icecast.url("/jazz")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // "Validate Stream" ends 27 pixels from the right edge, on the same row.
    ASSERT_TRUE(XWindows::click(*addStation, width - 70, 178));
    // The validation fills in the name the stream announces, in the name field's row.
    const auto validated = snapshots / "e2e-add-station-validated.png";
    EXPECT_TRUE(waitFor(
        [&]
        {
            if (!XWindows::saveScreenshot(*addStation, validated))
                return false;
            const juce::Image picture = juce::ImageFileFormat::loadFrom(juce::File(juce::String(validated.string())));
            const auto nameField = juce::Rectangle<int>(165, 124, 200, 18).getIntersection(picture.getBounds());
            for (int y = nameField.getY(); y < nameField.getBottom(); ++y)
                for (int x = nameField.getX(); x < nameField.getRight(); ++x)
                    if (picture.getPixelAt(x, y).getBrightness() < 0.35f)
                        return true;
            return false;
        },
        endTimeoutMs))
        << program->log();
    // "Add station" ends 15 pixels from the right and 30 above the bottom; a loaded machine may miss a click.
    bool added = false;
    for (int attempt = 0; attempt < 3 && !added; ++attempt)
    {
        // The window may close between the look and the click: the click's own result does not count.
        XWindows::click(*addStation, width - 50, height - 44);
        added = waitFor([&] { return !XWindows::find("Add station").has_value(); }, endTimeoutMs / 3);
    }
    ASSERT_TRUE(added) << program->log();

    EXPECT_TRUE(waitFor([&] { return queryText(database(), "SELECT Name FROM Radio WHERE Name = 'Icecast Jazz'") == "Icecast Jazz"; },
                        endTimeoutMs))
        << program->log();
    EXPECT_EQ(queryText(database(), "SELECT COUNT(*) FROM Radio WHERE Name = 'Icecast Jazz'"), "1");
    EXPECT_EQ(queryText(database(), "SELECT P.Url FROM RadioPlaylist P JOIN Radio R ON R.RadioID = P.RadioID WHERE R.Name = "
                                    "'Icecast Jazz'"),
              icecast.url("/jazz"));
    EXPECT_EQ(api.callCount("/api/users/suggeststation3.0"), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(XWindows::saveScreenshot(*window, snapshots / "e2e-station-added.png"));
    endWithSigterm(*program);
}

} // namespace
} // namespace oc::test
