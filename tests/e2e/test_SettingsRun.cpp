#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

// The preferences window worked as a new user works it: opened with its keys in the main window, its pages
// changed with the mouse and the keyboard, closed with OK or Escape; what the program stored is read from its
// settings after the close and after a restart.

namespace oc::test
{
namespace
{

constexpr const char* settingsTitle = "Settings";

// The window's page buttons are 70 wide in one row at its top, the page below them from y 78.
constexpr int settingsPageButtonY = 35;
int settingsPageButtonX(int page)
{
    return 35 + 70 * page;
}
enum SettingsPage
{
    settingsGeneralPage = 0,
    settingsRecordingPage = 1,
    settingsExportPage = 2,
    settingsControlsPage = 3
};

// Places on the pages, in the window's coordinates.
// "Display classic list views instead of grid views" on General and its tick box left of the text.
const juce::Rectangle<int> settingsListViewsToggle { 113, 201, 300, 20 };
const juce::Rectangle<int> settingsListViewsTickBox { 116, 203, 14, 14 };
// "Free Storage To Keep" on Recording, and the text of its choice.
const juce::Rectangle<int> settingsFreeStorageBox { 82, 285, 300, 30 };
const juce::Rectangle<int> settingsFreeStorageText { 86, 290, 150, 20 };
// The first of the three jump lengths on Controls.
const juce::Rectangle<int> settingsShortJumpEditor { 110, 130, 400, 30 };

std::string settingsStoredNumber(const OrvaneSession& session, const std::string& key)
{
    return queryFirstText(session.database(), "SELECT IntValue FROM Property WHERE KeyName = '" + key + "'");
}

// The settings a start and a quit change by themselves: the visit counters and timestamps.
std::vector<std::string> settingsKeptRows(const OrvaneSession& session)
{
    auto rows = session.storedSettings();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("Track", 0) == 0; }),
               rows.end());
    return rows;
}

// The two areas (of the same size) look alike: a focus ring or the pointer's hover may tint a few pixels.
bool settingsAlike(const juce::Image& a, juce::Rectangle<int> areaOfA, const juce::Image& b, juce::Rectangle<int> areaOfB)
{
    if (!a.isValid() || !b.isValid())
        return false;
    int differing = 0;
    for (int y = 0; y < areaOfA.getHeight(); ++y)
        for (int x = 0; x < areaOfA.getWidth(); ++x)
            if (std::abs(a.getPixelAt(areaOfA.getX() + x, areaOfA.getY() + y).getBrightness()
                         - b.getPixelAt(areaOfB.getX() + x, areaOfB.getY() + y).getBrightness())
                > 0.25f)
                ++differing;
    return differing <= 4;
}

// The tick is drawn inside the box: an empty box is light inside its outline.
bool settingsTicked(const juce::Image& picture, juce::Rectangle<int> box)
{
    if (!picture.isValid())
        return false;
    const auto inside = box.reduced(2);
    int ink = 0;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            if (picture.getPixelAt(x, y).getBrightness() < 0.8f)
                ++ink;
    return ink >= 8;
}

bool settingsSameArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return settingsAlike(a, area, b, area);
}

class SettingsRun : public ::testing::Test
{
protected:
    // Not a first start: the welcome dialog is the new-user run's own case.
    void presetNotFirstStart(const std::function<void()>& more = [] {})
    {
        session.presetSettings(
            [&]
            {
                Options::DidRunOnce(true);
                more();
            });
    }

    std::optional<unsigned long> startAndWaitForMainWindow(std::unique_ptr<ChildProcess>& program, const std::string& name)
    {
        program = session.launch(name);
        auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
        if (!window || !session.waitUntilPainted(*window, name))
            return std::nullopt;
        return window;
    }

    // Ctrl+, in the main window, the top bar's settings command; pressed again while a loaded machine has not
    // yet shown the window.
    std::optional<unsigned long> openSettings(unsigned long mainWindow, const std::string& step)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // A click on the page title gives the window the keyboard focus without starting anything.
            if (!OrvaneSession::click(mainWindow, 60, 117))
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!OrvaneSession::pressKeys("ctrl+comma"))
                return std::nullopt;
            if (auto dialog = session.waitForWindow(settingsTitle, OrvaneSession::stepTimeoutMs / 3))
                if (session.waitUntilPainted(*dialog, step))
                    return dialog;
        }
        return std::nullopt;
    }

    // A click on the page's button; the picture once the page on show has changed.
    juce::Image showPage(unsigned long dialog, SettingsPage page, const std::string& step)
    {
        const juce::Image before = session.screenshot(dialog, step);
        const juce::Rectangle<int> content { 0, 90, 600, 500 };
        juce::Image shown;
        for (int attempt = 0; attempt < 3 && !shown.isValid(); ++attempt)
        {
            if (!OrvaneSession::click(dialog, settingsPageButtonX(page), settingsPageButtonY))
                return {};
            waitUntil(
                [&]
                {
                    const juce::Image now = session.screenshot(dialog, step);
                    if (now.isValid() && !settingsSameArea(before, now, content))
                        shown = now;
                    return shown.isValid();
                },
                OrvaneSession::stepTimeoutMs / 3);
        }
        return shown;
    }

    // Waits until the area's picture is no longer the one before.
    juce::Image waitForChange(unsigned long window, const juce::Image& before, juce::Rectangle<int> area,
                              const std::string& step)
    {
        juce::Image changed;
        waitUntil(
            [&]
            {
                const juce::Image now = session.screenshot(window, step);
                if (now.isValid() && !settingsSameArea(before, now, area))
                    changed = now;
                return changed.isValid();
            },
            OrvaneSession::stepTimeoutMs);
        return changed;
    }

    void quitWithCtrlQ(ChildProcess& program, unsigned long window)
    {
        ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(program, window)) << program.log();
        EXPECT_EQ(program.exitStatus(), std::optional<int>(0)) << program.log();
    }

    OrvaneSession session;
};

TEST_F(SettingsRun, ValuesChangedAndClosedWithOkAreStoredAndShownAfterARestart)
{
    presetNotFirstStart();
    std::unique_ptr<ChildProcess> program;
    const auto window = startAndWaitForMainWindow(program, "settings-first");
    ASSERT_TRUE(window.has_value()) << program->log();
    const auto dialog = openSettings(*window, "settings-general");
    ASSERT_TRUE(dialog.has_value()) << program->log();
    const juce::Image unticked = session.screenshot(*dialog, "settings-general");

    // General: the list-view box ticked with a click.
    ASSERT_TRUE(OrvaneSession::click(*dialog, settingsListViewsToggle.getX() + 40, settingsListViewsToggle.getCentreY()));
    const juce::Image ticked = waitForChange(*dialog, unticked, settingsListViewsTickBox, "settings-general-ticked");
    ASSERT_TRUE(ticked.isValid()) << program->log();
    EXPECT_FALSE(settingsTicked(unticked, settingsListViewsTickBox));
    EXPECT_TRUE(settingsTicked(ticked, settingsListViewsTickBox));

    // Recording: the free-storage list opens on the stored choice, "750 MB"; one down is "1 GB".
    const juce::Image recording = showPage(*dialog, settingsRecordingPage, "settings-recording");
    ASSERT_TRUE(recording.isValid()) << program->log();
    ASSERT_TRUE(OrvaneSession::click(*dialog, settingsFreeStorageBox.getCentreX(), settingsFreeStorageBox.getCentreY()));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(OrvaneSession::pressKeys("Down"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(OrvaneSession::pressKeys("Return"));
    const juce::Image chosen = waitForChange(*dialog, recording, settingsFreeStorageText, "settings-recording-chosen");
    ASSERT_TRUE(chosen.isValid()) << program->log();
    ASSERT_TRUE(XWindows::find(settingsTitle).has_value());

    // Controls: a typed jump length.
    const juce::Image controls = showPage(*dialog, settingsControlsPage, "settings-controls");
    ASSERT_TRUE(controls.isValid()) << program->log();
    ASSERT_TRUE(OrvaneSession::click(*dialog, settingsShortJumpEditor.getCentreX(), settingsShortJumpEditor.getCentreY()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(OrvaneSession::pressKeys("ctrl+a"));
    ASSERT_TRUE(OrvaneSession::type("7"));
    ASSERT_TRUE(waitForChange(*dialog, controls, settingsShortJumpEditor, "settings-controls-typed").isValid());

    // OK sits 15 pixels from the window's right and bottom edges.
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size.has_value());
    ASSERT_TRUE(OrvaneSession::click(*dialog, size->first - 65, size->second - 30));
    ASSERT_TRUE(session.windowGone(settingsTitle)) << program->log();

    // The close stores the settings.
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return settingsStoredNumber(session, "ShowListViewsInsteadOfGridViews") == "1"
                   && settingsStoredNumber(session, "MinimumRemainingStorage") == "1073741824"
                   && settingsStoredNumber(session, "ShortTrackJumpLength") == "7";
        },
        OrvaneSession::stepTimeoutMs))
        << program->log();
    EXPECT_EQ(settingsStoredNumber(session, "ShowListViewsInsteadOfGridViews"), "1");
    EXPECT_EQ(settingsStoredNumber(session, "MinimumRemainingStorage"), "1073741824");
    EXPECT_EQ(settingsStoredNumber(session, "ShortTrackJumpLength"), "7");
    quitWithCtrlQ(*program, *window);

    // After a restart the window shows them again.
    std::unique_ptr<ChildProcess> again;
    const auto restarted = startAndWaitForMainWindow(again, "settings-restart");
    ASSERT_TRUE(restarted.has_value()) << again->log();
    const auto reopened = openSettings(*restarted, "settings-general-restart");
    ASSERT_TRUE(reopened.has_value()) << again->log();
    const juce::Image general = session.screenshot(*reopened, "settings-general-restart");
    EXPECT_TRUE(settingsTicked(general, settingsListViewsTickBox));
    const juce::Image recordingAgain = showPage(*reopened, settingsRecordingPage, "settings-recording-restart");
    EXPECT_TRUE(settingsSameArea(recordingAgain, chosen, settingsFreeStorageText));
    EXPECT_FALSE(settingsSameArea(recordingAgain, recording, settingsFreeStorageText));
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone(settingsTitle)) << again->log();
    quitWithCtrlQ(*again, *restarted);
    EXPECT_EQ(settingsStoredNumber(session, "ShowListViewsInsteadOfGridViews"), "1");
    EXPECT_EQ(settingsStoredNumber(session, "MinimumRemainingStorage"), "1073741824");
    EXPECT_EQ(settingsStoredNumber(session, "ShortTrackJumpLength"), "7");
}

// Looking at every page and leaving with Escape stores what was there: also a playlist size and a minimum
// length that are none of the window's choices, which the window shows as their nearest choices.
TEST_F(SettingsRun, LookingAtEveryPageAndLeavingWithEscapeChangesNoSetting)
{
    presetNotFirstStart(
        []
        {
            Options::MaximumNowPlayingCount(600);
            Options::MinimumMediaLength(20);
        });
    // A start and a quit alone, for what they store by themselves.
    std::unique_ptr<ChildProcess> program;
    auto window = startAndWaitForMainWindow(program, "settings-look-baseline");
    ASSERT_TRUE(window.has_value()) << program->log();
    quitWithCtrlQ(*program, *window);
    const auto before = settingsKeptRows(session);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(settingsStoredNumber(session, "MaximumNowPlayingCount"), "600");

    window = startAndWaitForMainWindow(program, "settings-look");
    ASSERT_TRUE(window.has_value()) << program->log();
    const auto dialog = openSettings(*window, "settings-look-general");
    ASSERT_TRUE(dialog.has_value()) << program->log();
    for (const auto& [page, step] : { std::pair { settingsRecordingPage, "settings-look-recording" },
                                      std::pair { settingsExportPage, "settings-look-export" },
                                      std::pair { settingsControlsPage, "settings-look-controls" },
                                      std::pair { settingsGeneralPage, "settings-look-general-again" } })
        ASSERT_TRUE(showPage(*dialog, page, step).isValid()) << step << program->log();
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone(settingsTitle)) << program->log();
    quitWithCtrlQ(*program, *window);

    EXPECT_EQ(settingsKeptRows(session), before);
    EXPECT_EQ(settingsStoredNumber(session, "MaximumNowPlayingCount"), "600");
    EXPECT_EQ(settingsStoredNumber(session, "MinimumMediaLength"), "20");
}

// The other edition's data beside this one's, as a user who had it installed before has it: its library with a
// station of the user's own and two recordings of it, its sync database, the recordings and an album picture.
class SettingsMigrationRun : public SettingsRun
{
protected:
    static constexpr const char* questionTitle = "App Store installation detected";
    static constexpr const char* migrationTitle = "Move recordings and settings";
    static constexpr const char* stationName = "Migrated Jazz Station";

    std::filesystem::path otherData() const { return session.home().dataHome() / "Orvane App Store"; }
    std::filesystem::path ownData() const { return session.home().dataHome() / "Orvane"; }

    void makeOtherEdition()
    {
        std::filesystem::create_directories(otherData() / "medias");
        std::filesystem::create_directories(otherData() / "albums");
        OrvaneDatabase::Init((otherData() / "Orvane.db").string());
        for (const char* name : { "one.mp3", "two.mp3" })
            ffmpeg({ "-f", "lavfi", "-i",
                     std::string("sine=frequency=") + (name[0] == 'o' ? "440" : "660") + ":sample_rate=44100:duration=2",
                     "-c:a", "libmp3lame", "-b:a", "128k", (otherData() / "medias" / name).string() });
        writeFileBytes(otherData() / "albums" / "cover.jpg", std::string(3000, 'j'));
        writeFileBytes(otherData() / "Sync.db", "the other edition's sync state");
        settingsExecute(otherData() / "Orvane.db",
                        "INSERT OR REPLACE INTO Property (KeyName, IntValue) VALUES ('DidRunOnce', 1), ('HomeScreen', 2);"
                        "INSERT INTO Radio (RadioID, ServerID, Name, Active, Disabled, UserStarted, UserRecorded, Favorite) "
                        "VALUES (1, 0, '" + std::string(stationName) + "', 1, 0, 1, 1, 1);"
                        "INSERT INTO RadioPlaylist (RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled) "
                        "VALUES (1, 1, 'http://127.0.0.1:9/jazz', 128, 1, 0);"
                        "INSERT INTO Artist (ArtistID, Name) VALUES (1, 'Tone Artist');"
                        "INSERT INTO Album (AlbumID, Name, ArtistID) VALUES (1, 'Tone Album', 1);"
                        "INSERT INTO Track (TrackID, Title, ArtistID, AlbumID) VALUES (1, 'First Tone', 1, 1), "
                        "(2, 'Second Tone', 1, 1);"
                        "INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, SourceFeedID, "
                        "SourceFeedKind, Created) VALUES (1, 1, 'medias/one.mp3', 'audio/mpeg', 1, 1, 0), "
                        "(2, 2, 'medias/two.mp3', 'audio/mpeg', 1, 1, 0);"
                        // The station's own list of its recordings.
                        "INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, "
                        "CurrentFrame) VALUES (1, 1, 1, 0, 0);"
                        "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) VALUES (1, 1, 1, 0), (1, 2, 2, 1);");
    }

    static void settingsExecute(const std::filesystem::path& database, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Every file below the folder with its contents, by its path inside the folder.
    static std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder)
    {
        std::map<std::string, std::string> files;
        if (!std::filesystem::exists(folder))
            return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), folder).string()] = readFileBytes(entry.path());
        return files;
    }

    // Clicks the point of the window until the window is gone; false when it stays.
    bool clickUntilGone(unsigned long window, const std::string& title, int x, int y)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (!OrvaneSession::click(window, x, y))
                return false;
            if (session.windowGone(title, OrvaneSession::stepTimeoutMs / 3))
                return true;
        }
        return false;
    }

    std::optional<unsigned long> waitForQuestion(ChildProcess& program, const std::string& step)
    {
        auto question = session.waitForWindow(questionTitle);
        if (!question || !session.waitUntilPainted(*question, step))
            return std::nullopt;
        return question;
    }

    enum QuestionAnswer
    {
        moveAnswer = 0,
        notNowAnswer = 1,
        dontAskAgainAnswer = 2
    };
    // The question's three buttons in one row, centred 23 pixels above its bottom.
    bool answerQuestion(unsigned long question, QuestionAnswer answer)
    {
        const int offsetFromCentre[] = { -117, 43, 160 };
        const auto size = XWindows::size(question);
        return size && clickUntilGone(question, questionTitle, size->first / 2 + offsetFromCentre[answer], size->second - 23);
    }

    // The dialog's two buttons at its bottom right; "Move recordings and settings" is enabled once the size of
    // what is to be moved is known.
    bool pressMigrate(unsigned long dialog)
    {
        const auto size = XWindows::size(dialog);
        return size && clickUntilGone(dialog, migrationTitle, size->first - 117, size->second - 31);
    }
    bool pressCancel(unsigned long dialog)
    {
        const auto size = XWindows::size(dialog);
        return size && clickUntilGone(dialog, migrationTitle, size->first - 269, size->second - 31);
    }

    std::optional<unsigned long> waitForMigrationDialog(const std::string& step)
    {
        auto dialog = session.waitForWindow(migrationTitle, OrvaneSession::stepTimeoutMs);
        if (!dialog || !session.waitUntilPainted(*dialog, step))
            return std::nullopt;
        return dialog;
    }
};

TEST_F(SettingsMigrationRun, MovingTheOtherEditionsDataOpensTheLibraryWithItsStationAndRecordings)
{
    makeOtherEdition();
    const auto original = filesBelow(otherData());
    auto program = session.launch("migration-move");
    const auto question = waitForQuestion(*program, "migration-question");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, moveAnswer)) << program->log();
    const auto dialog = waitForMigrationDialog("migration-dialog");
    ASSERT_TRUE(dialog.has_value()) << program->log();
    ASSERT_TRUE(pressMigrate(*dialog)) << program->log();

    // The program goes on with the moved library: no welcome, its start screen of the user's own stations.
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "migration-moved"));
    EXPECT_FALSE(XWindows::find(OrvaneSession::welcomeTitle).has_value());
    EXPECT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "migration-moved"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));
    // Its two recordings are the rows of the tracks page (30 high from y 178), and nothing more.
    ASSERT_TRUE(OrvaneSession::click(*window, 807, 56));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const juce::Image tracks = session.screenshot(*window, "migration-moved-tracks");
            return areaHasInk(tracks, { 230, 183, 200, 20 }) && areaHasInk(tracks, { 230, 213, 200, 20 })
                   && !areaHasInk(tracks, { 230, 243, 200, 20 });
        },
        OrvaneSession::stepTimeoutMs))
        << program->log();

    // Every file arrived with its contents; the other edition's folder holds none of them any more.
    // (The library file itself is written by the program once it has opened it.)
    for (const auto& [path, bytes] : original)
    {
        const auto moved = ownData() / path;
        EXPECT_TRUE(std::filesystem::exists(moved)) << path;
        if (path != "Orvane.db")
        {
            EXPECT_EQ(readFileBytes(moved), bytes) << path;
        }
        EXPECT_FALSE(std::filesystem::exists(otherData() / path)) << path;
    }
    EXPECT_EQ(queryFirstText(session.database(), "SELECT Name FROM Radio WHERE RadioID = 1"), stationName);
    EXPECT_EQ(queryFirstText(session.database(), "SELECT group_concat(Filename) FROM TrackMedia"),
              "medias/one.mp3,medias/two.mp3");
    // The target is this edition's data folder, the default, which is stored as no row.
    const std::string storage = session.storedSetting("StorageDirectory");
    EXPECT_TRUE(storage.empty() || storage == ownData().string()) << storage;
    quitWithCtrlQ(*program, *window);
    EXPECT_EQ(queryFirstText(session.database(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM TrackMedia"), "2");
    for (const char* name : { "medias/one.mp3", "medias/two.mp3" })
        EXPECT_EQ(readFileBytes(ownData() / name), original.at(name)) << name;
}

// Cancel in the dialog brings the question back; "Not now" starts this edition's own library and asks again at the
// next start, where "Don't ask again" ends the asking. The other edition's data stays as it was throughout.
TEST_F(SettingsMigrationRun, RefusingTheMoveLeavesTheOtherEditionsDataAsItWas)
{
    makeOtherEdition();
    const auto original = filesBelow(otherData());
    auto program = session.launch("migration-refuse");
    auto question = waitForQuestion(*program, "migration-refuse-question");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, moveAnswer)) << program->log();
    const auto dialog = waitForMigrationDialog("migration-refuse-dialog");
    ASSERT_TRUE(dialog.has_value()) << program->log();
    ASSERT_TRUE(pressCancel(*dialog)) << program->log();
    question = waitForQuestion(*program, "migration-refuse-question-again");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, notNowAnswer)) << program->log();

    // This edition's first start goes on as on an empty home, with its own empty library.
    auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    EXPECT_EQ(filesBelow(otherData()), original);
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Radio WHERE Name = '" + std::string(stationName) + "'"),
              "0");
    EXPECT_FALSE(std::filesystem::exists(ownData() / "medias" / "one.mp3"));
    quitWithCtrlQ(*program, *window);

    program = session.launch("migration-refuse-again");
    question = waitForQuestion(*program, "migration-refuse-asked-again");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, dontAskAgainAnswer)) << program->log();
    window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "migration-refused"));
    quitWithCtrlQ(*program, *window);
    EXPECT_EQ(settingsStoredNumber(session, "DontShowAppStoreDataMigrationDialogAgain"), "1");
    EXPECT_EQ(filesBelow(otherData()), original);
}

// The other edition's settings name this edition's own folder as their media folder: moving its "medias" would
// delete this edition's recordings. The move is refused with its message, and nothing of either edition changes.
TEST_F(SettingsMigrationRun, AMoveThatWouldDeleteThisEditionsRecordingsIsRefusedWithItsMessage)
{
    presetNotFirstStart();
    writeFileBytes(ownData() / "medias" / "mine.mp3", std::string(5000, 'm'));
    makeOtherEdition();
    settingsExecute(otherData() / "Orvane.db", "INSERT OR REPLACE INTO Property (KeyName, StringValue) VALUES "
                                               "('StorageDirectory', '" + ownData().string() + "')");
    const auto otherBefore = filesBelow(otherData());
    const auto ownMediaBefore = filesBelow(ownData() / "medias");
    const auto settingsBefore = settingsKeptRows(session);

    auto program = session.launch("migration-unsafe");
    auto question = waitForQuestion(*program, "migration-unsafe-question");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, moveAnswer)) << program->log();
    const auto dialog = waitForMigrationDialog("migration-unsafe-dialog");
    ASSERT_TRUE(dialog.has_value()) << program->log();
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size.has_value());
    std::optional<unsigned long> failure;
    for (int attempt = 0; attempt < 4 && !failure; ++attempt)
    {
        ASSERT_TRUE(OrvaneSession::click(*dialog, size->first - 117, size->second - 31));
        failure = session.waitForWindow("File copying failed", OrvaneSession::stepTimeoutMs / 3);
    }
    ASSERT_TRUE(failure.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*failure, "migration-unsafe-failed"));
    const auto failureSize = XWindows::size(*failure);
    ASSERT_TRUE(failureSize.has_value());
    ASSERT_TRUE(clickUntilGone(*failure, "File copying failed", failureSize->first / 2, failureSize->second - 23));
    // The dialog stays open for another choice.
    EXPECT_TRUE(XWindows::find(migrationTitle).has_value());
    ASSERT_TRUE(pressCancel(*dialog)) << program->log();
    question = waitForQuestion(*program, "migration-unsafe-question-again");
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(answerQuestion(*question, notNowAnswer)) << program->log();
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "migration-unsafe-own"));
    quitWithCtrlQ(*program, *window);

    EXPECT_EQ(filesBelow(otherData()), otherBefore);
    EXPECT_EQ(filesBelow(ownData() / "medias"), ownMediaBefore);
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Radio WHERE Name = '" + std::string(stationName) + "'"),
              "0");
    // This edition's settings were reloaded from its own untouched database: the same rows, and its storage
    // folder is still the default.
    EXPECT_EQ(settingsKeptRows(session).size(), settingsBefore.size());
    EXPECT_EQ(session.storedSetting("StorageDirectory"), "");
}

} // namespace
} // namespace oc::test
