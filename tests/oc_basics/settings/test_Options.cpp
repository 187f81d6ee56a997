/*
 * Runs the Options store against a throwaway home folder and checks its defaults, its corrections
 * on load, what reaches disk and when, and who is told of changes. Options is used through static
 * calls, so the tests share process-wide state: the fixture starts it with init() and closes it
 * again in TearDown(). Most persistence tests set values, optionally call Save(), then use
 * restart() to reload from the same files. A second database handle looks at rows directly or
 * prepares them before the start. Trace, credential file, SystemInfo and translation tables are
 * checked as side effects of the same calls.
 */
#include "oc_basics/settings/oc_Options.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <cctype>
#include <thread>

namespace oc
{
namespace
{

class OptionsTest : public ::testing::Test
{
protected:
    // Must stay above defaultExport, whose initialiser calls home.home(): members are initialised
    // in the order they are declared.
    test::TempHome home;
    std::string defaultExport = (home.home() / "Music" / "Orvane").string();

    // Resets the process-wide state a test may have changed, so the next one starts from nothing.
    // It also runs after a test that has already called Close(), so a second Close() has to be
    // harmless.
    void TearDown() override
    {
        Options::EnableTracing(false);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // 25 is the database version that DBVersion() reports afterwards. It has no link to the
    // default radio list length, which happens to be 25 too.
    void init(const std::string& lang = "en")
    {
        Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, lang, defaultExport);
    }

    // Ends the session without Save(), so only what is already on disk by the time Close() returns
    // comes back. The new session is always English, whatever language the first one used.
    void restart()
    {
        Options::Close();
        init();
    }

    std::string databasePath() const { return (home.dataHome() / "Orvane" / "Orvane.db").string(); }

    // A main database prepared before the store opens it, as an earlier run would have left it.
    ReferenceCountedObjectPtr<OrvaneDatabase> prepareDatabase()
    {
        std::filesystem::create_directories(home.dataHome() / "Orvane");
        // Brings the file to the same version that init() asks for, so the rows a test stores here
        // are found in a current schema.
        auto db = OrvaneDatabase::Init(databasePath());
        db->Upgrade(25);
        return db;
    }

    // A separate handle on the file Options may have open at the same moment. It therefore sees
    // what was really written, not values that Options only holds in memory.
    ReferenceCountedObjectPtr<OrvaneDatabase> openDatabase() { return OrvaneDatabase::Create(databasePath()); }
};

TEST_F(OptionsTest, FreshDatabaseGivesTheDefaults)
{
    // Rounded down to a whole second, because the first visit is stored that way. A visit at
    // 1700000000.9 s kept as 1700000000 would otherwise lie before an unrounded lower bound and
    // fail the check below.
    const Time before = Database::FromEpochTime(static_cast<long>(Database::ToEpoch(Time::getCurrentTime())));
    init();
    const Time after = Time::getCurrentTime();

    EXPECT_EQ(Options::AppDataDirectory().getFullPathName(), (home.dataHome() / "Orvane").string());
    EXPECT_TRUE(Options::AppDataDirectory().isDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(home.cacheHome() / "Orvane"));
    EXPECT_EQ(Options::DatabaseFile().getFullPathName(), databasePath());
    EXPECT_EQ(Options::LogFile().getFullPathName(), (home.dataHome() / "Orvane" / "Orvane.log").string());
    EXPECT_EQ(Options::StorageDirectory(), Options::AppDataDirectory());
    EXPECT_EQ(Options::ExportDirectory().getFullPathName(), defaultExport);
    EXPECT_EQ(Options::DBVersion(), 25);
    EXPECT_EQ(Options::AppID(), "Orvane for Mac");
    EXPECT_EQ(Options::AppVersion(), "1.0");
    EXPECT_EQ(Options::AppBuild(), "7");
    EXPECT_EQ(Options::AppDistribution(), "Homepage");
    EXPECT_EQ(Options::Lang(), "en");
    EXPECT_FALSE(Options::MonitorStreaming());

    const std::string visitor = Options::TrackVisitorID();
    // The visitor ID is 16 upper-case hexadecimal digits. The cast in the loop is needed because
    // isdigit() is undefined for negative char values.
    ASSERT_EQ(visitor.size(), 16u);
    for (char c : visitor)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << visitor;
    EXPECT_GE(Options::TrackFirstVisitTimestamp(), before);
    EXPECT_LE(Options::TrackFirstVisitTimestamp(), after);
    // Zero means there was no earlier visit, while the current one already counts as number 1.
    EXPECT_EQ(Options::TrackLastVisitTimestamp(), Time(0));
    EXPECT_EQ(Options::TrackTotalNumberOfVisits(), 1);
    EXPECT_EQ(Options::LastUpdateCheckTime(), Time(0));

    EXPECT_EQ(Options::CurrentTrackSourceID(), 0);
    EXPECT_EQ(Options::CurrentTrackSourceKind(), 0);
    EXPECT_FLOAT_EQ(Options::Volume(), 0.75f);
    EXPECT_EQ(Options::getAudioDeviceState(), "");
    EXPECT_FALSE(Options::EnableTracing());
    EXPECT_EQ(Options::MaximumNowPlayingCount(), 500);
    EXPECT_EQ(Options::MinimumNowPlayingCount(), 250);
    EXPECT_EQ(Options::MinimumNowPlayingHistory(), 10);
    EXPECT_TRUE(Options::RemoveShortMedias());
    EXPECT_TRUE(Options::RemovePartialMedias());
    EXPECT_TRUE(Options::WifiRecordingOnly());
    EXPECT_EQ(Options::RecordingMode(), 1);
    EXPECT_EQ(Options::MinimumMediaLength(), 90);
    // 750 MB in bytes: 750 * 1024 * 1024 = 786432000.
    EXPECT_EQ(Options::MinimumRemainingStorage(), 786432000LL);
    // The tray icon is off and the dock icon on by default, which keeps one of the two visible.
    EXPECT_FALSE(Options::ShowTrayIcon());
    EXPECT_TRUE(Options::ShowIconInDock());
    EXPECT_DOUBLE_EQ(Options::TrimZoomFactor(), 0.5);
    EXPECT_EQ(Options::HomeScreen(), 3);
    EXPECT_EQ(Options::Appearance(), Options::AppearanceSystem);
    EXPECT_EQ(Options::ShortTrackJumpLength(), 10);
    EXPECT_EQ(Options::MediumTrackJumpLength(), 30);
    EXPECT_EQ(Options::BigTrackJumpLength(), 120);
    EXPECT_EQ(Options::ExportToiTunesPlaylist(), "Orvane");
    EXPECT_TRUE(Options::ExportToFolder());
    EXPECT_TRUE(Options::AddID3Tag());
    EXPECT_TRUE(Options::DynamicReplayGainAdjustment());
    EXPECT_EQ(Options::Password(), "");
    EXPECT_EQ(Options::RadioListsLength(), 25);
    // SystemInfo holds its own copies of some settings. Loading must fill them, even when they are
    // only defaults.
    EXPECT_EQ(SystemInfo::getRadioListsLength(), 25);
    EXPECT_EQ(SystemInfo::getMinimumMediaLength(), 90);
    EXPECT_EQ(SystemInfo::getStorageDirectory(), Options::AppDataDirectory());
    EXPECT_EQ(Options::MaximumFeedsInPersonalRadio(), 10);
    EXPECT_FLOAT_EQ(Options::ReplayGainPreamp(), 6.5f);
}

TEST_F(OptionsTest, EveryStartCountsAVisitAndRemembersThePreviousOne)
{
    init();
    const std::string visitor = Options::TrackVisitorID();
    const Time firstVisit = Options::TrackFirstVisitTimestamp();
    // No Save() comes before this, so the visit count and the visitor ID must reach the disk
    // without one.
    restart();
    EXPECT_EQ(Options::TrackTotalNumberOfVisits(), 2);
    EXPECT_EQ(Options::TrackVisitorID(), visitor);
    // Kept in whole seconds.
    EXPECT_EQ(Database::ToEpoch(Options::TrackFirstVisitTimestamp()), Database::ToEpoch(firstVisit));
    // On a first start this is zero, so a positive time shows that the earlier session was
    // remembered.
    EXPECT_GT(Options::TrackLastVisitTimestamp(), Time(0));
}

// Stores rows that are out of range or contradict each other, then checks what loading makes of
// them. Valid rows such as the volume of 0.25 are mixed in and must pass unchanged.
TEST_F(OptionsTest, LoadingCorrectsStoredValues)
{
    {
        // The inner block drops this handle before init() opens the same file.
        auto db = prepareDatabase();
        // Below the smallest accepted count, so loading raises 50 to 100.
        db->Store("MaximumNowPlayingCount", 50LL);
        // With both icons stored as off the application would have no visible icon, so loading
        // turns the dock icon back on.
        db->Store("ShowTrayIcon", false);
        db->Store("ShowIconInDock", false);
        db->Store("ExportToiTunesPlaylist", std::string());
        // Far too large for a number of visits. Loading discards it and this start counts as the
        // first, giving 1 and not 1600000001.
        db->Store("TrackTotalNumberOfVisits", 1600000000LL);
        // A negative time is replaced by a positive one, so later code can rely on a first visit
        // after the epoch.
        db->Store("TrackFirstVisitTimestamp", -5LL);
        db->Store("AppearanceMode", 2LL);
        // Not limited on load: 9 comes back as 9, although getHomeScreenNames() has indexes 0 to 7
        // only.
        db->Store("HomeScreen", 9LL);
        db->Store("Volume", 0.25);
        // A stored true does not start tracing. After init() the option is false and the tracer
        // has no file.
        db->Store("EnableTracing", true);
    }
    init();
    EXPECT_EQ(Options::MaximumNowPlayingCount(), 100);
    EXPECT_TRUE(Options::ShowIconInDock());
    EXPECT_EQ(Options::ExportToiTunesPlaylist(), "Orvane");
    EXPECT_EQ(Options::TrackTotalNumberOfVisits(), 1);
    EXPECT_GT(Options::TrackFirstVisitTimestamp(), Time(0));
    EXPECT_EQ(Options::Appearance(), Options::AppearanceDark);
    EXPECT_EQ(Options::HomeScreen(), 9);
    EXPECT_FLOAT_EQ(Options::Volume(), 0.25f);
    EXPECT_FALSE(Options::EnableTracing());
    EXPECT_EQ(CTracer::Instance()->GetTraceFile(), "");
}

TEST_F(OptionsTest, SavedValuesComeBackAfterARestart)
{
    init();
    // 5 * 1024 * 1024 * 1024, which does not fit in 32 bits, so the value must stay 64 bits wide
    // on its way to the row and back.
    Options::MinimumRemainingStorage(5368709120LL);
    Options::Volume(0.5f);
    Options::TrimZoomFactor(1.25);
    // Times are stored in seconds, so the 123 milliseconds are lost and 1700000000000 comes back.
    Options::LastUpdateCheckTime(Time(1700000000123LL));
    Options::WindowState("10 20 300 400");
    Options::RecordingMode(2);
    Options::Appearance(Options::AppearanceLight);
    // The tray icon has to be on for the dock icon to stay off after a restart. With both off,
    // loading would show the dock icon again.
    Options::ShowTrayIcon(true);
    Options::ShowIconInDock(false);
    Options::MinimumMediaLength(45);
    Options::Save();
    restart();
    EXPECT_EQ(Options::MinimumRemainingStorage(), 5368709120LL);
    EXPECT_FLOAT_EQ(Options::Volume(), 0.5f);
    EXPECT_DOUBLE_EQ(Options::TrimZoomFactor(), 1.25);
    EXPECT_EQ(Options::LastUpdateCheckTime(), Time(1700000000000LL));
    EXPECT_EQ(Options::WindowState(), "10 20 300 400");
    EXPECT_EQ(Options::RecordingMode(), 2);
    EXPECT_EQ(Options::Appearance(), Options::AppearanceLight);
    EXPECT_TRUE(Options::ShowTrayIcon());
    EXPECT_FALSE(Options::ShowIconInDock());
    EXPECT_EQ(Options::MinimumMediaLength(), 45);
    // The copy in SystemInfo must follow the loaded value, not the default of 90.
    EXPECT_EQ(SystemInfo::getMinimumMediaLength(), 45);
}

// Some setters write their row at once, others only change memory until Save(). This test mixes
// both kinds and restarts without saving.
TEST_F(OptionsTest, ImmediateWritesSurviveAnEndWithoutSave)
{
    init();
    // The ID is above the 32-bit range on purpose. The three flags are tracks only, live and split
    // stream, with the middle one different so that swapping it with a neighbour shows.
    Options::setCurrentTrackSource(5000000000LL, 4, true, false, true);
    Options::DontShowAppStoreDataMigrationDialogAgain(true);
    Options::SleepTimerStopsRecording(true);
    Options::HomeScreen(0); // not written: no save
    restart();
    EXPECT_TRUE(Options::SleepTimerStopsRecording());
    EXPECT_EQ(Options::CurrentTrackSourceID(), 5000000000LL);
    EXPECT_EQ(Options::CurrentTrackSourceKind(), 4);
    EXPECT_TRUE(Options::CurrentTrackSourceTracksOnly());
    EXPECT_FALSE(Options::CurrentTrackSourceLive());
    EXPECT_TRUE(Options::CurrentTrackSourceSplitStream());
    EXPECT_TRUE(Options::DontShowAppStoreDataMigrationDialogAgain());
    // Back at the default, because the 0 set above never reached a row.
    EXPECT_EQ(Options::HomeScreen(), 3);
}

// A folder equal to its default is represented by having no row at all. Saving must therefore both
// skip default folders and delete a row that has become unnecessary.
TEST_F(OptionsTest, DefaultFoldersWriteNoRows)
{
    init();
    Options::Save();
    EXPECT_FALSE(openDatabase()->Exists("ExportFolder"));
    EXPECT_FALSE(openDatabase()->Exists("StorageDirectory"));

    const File otherExport((home.home() / "Exports").string());
    const File otherStorage((home.home() / "Media").string());
    Options::ExportDirectory(otherExport);
    Options::StorageDirectory(otherStorage);
    Options::Save();
    std::string stored;
    EXPECT_TRUE(openDatabase()->GetProperty("ExportFolder", stored));
    EXPECT_EQ(stored, otherExport.getFullPathName());
    // SystemInfo knows the new folder in the running session already, not just after a restart.
    EXPECT_EQ(SystemInfo::getStorageDirectory(), otherStorage);
    restart();
    EXPECT_EQ(Options::ExportDirectory(), otherExport);
    EXPECT_EQ(Options::StorageDirectory(), otherStorage);
    EXPECT_EQ(SystemInfo::getStorageDirectory(), otherStorage);

    // Going back to the defaults must remove the rows written above. Left in place, they would
    // bring the other folders back on the next start.
    Options::ExportDirectory(File(defaultExport));
    Options::StorageDirectory(Options::AppDataDirectory());
    Options::Save();
    EXPECT_FALSE(openDatabase()->Exists("ExportFolder"));
    EXPECT_FALSE(openDatabase()->Exists("StorageDirectory"));
}

// Passwords and tokens must not appear in the Property rows or in the trace, yet must be there
// again on the next start.
TEST_F(OptionsTest, SecretsStayOutOfRowsAndTraceButSurviveARestart)
{
    init();
    // Tracing runs while the secrets are set and saved, so anything those calls write to the trace
    // ends up in the file searched below.
    Options::EnableTracing(true);
    Options::Password("hunter2-secret");
    Options::DropboxAccessToken("dropbox-token-secret");
    Options::Save();
    // A marker that proves the trace was recording. Without it, the searches for the secrets would
    // also succeed on an empty file.
    CTracer::Instance()->Write(CTracer::INFO, "settings saved");
    Options::EnableTracing(false);

    EXPECT_FALSE(openDatabase()->Exists("Password"));
    EXPECT_FALSE(openDatabase()->Exists("DropboxAccessToken"));
    const std::string trace = test::readFileBytes(Options::LogFile().getFullPathName());
    EXPECT_NE(trace.find("settings saved"), std::string::npos);
    EXPECT_EQ(trace.find("hunter2"), std::string::npos);
    EXPECT_EQ(trace.find("dropbox-token"), std::string::npos);

    restart();
    EXPECT_EQ(Options::Password(), "hunter2-secret");
    EXPECT_EQ(Options::DropboxAccessToken(), "dropbox-token-secret");

    // Saving an empty password clears that secret only. The token beside it must survive, so the
    // store cannot simply be emptied.
    Options::Password("");
    Options::Save();
    restart();
    EXPECT_EQ(Options::Password(), "");
    EXPECT_EQ(Options::DropboxAccessToken(), "dropbox-token-secret");
}

TEST_F(OptionsTest, SecretsLeftInOldRowsMoveToTheCredentialStore)
{
    // The temporary handle is released at the end of this statement, before init() opens the
    // database.
    prepareDatabase()->Store("LastFMPassword", std::string("old-row-secret"));
    init();
    EXPECT_EQ(Options::LastFMPassword(), "old-row-secret");
    // The row is gone right after loading, with no Save() needed. The restart below then shows
    // that the secret was moved and not just read once.
    EXPECT_FALSE(openDatabase()->Exists("LastFMPassword"));
    restart();
    EXPECT_EQ(Options::LastFMPassword(), "old-row-secret");
}

// Returns the permission bits including set-user-ID, set-group-ID and sticky, without the file
// type. If stat() fails, the test records a failure and gets 0, since info is zeroed.
mode_t modeOf(const std::filesystem::path& file)
{
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// The data folder, the main database, the trace and the credential store: new, and as an earlier version
// left them readable by others, under the usual umask.
TEST_F(OptionsTest, TheDataFolderAndItsFilesAreTheUsersAlone)
{
    // Under 022 a plainly created file gets mode 0644 and a folder 0755, so the strict modes below
    // can only come from the code under test. The mask belongs to the whole process and is
    // restored at the end.
    const mode_t previousUmask = ::umask(022);
    const std::filesystem::path folder = home.dataHome() / "Orvane";
    for (const bool earlier : { false, true })
    {
        SCOPED_TRACE(earlier ? "files of an earlier version" : "new files");
        // Each round starts without the folder, so the second cannot inherit modes set by the
        // first.
        std::filesystem::remove_all(folder);
        if (earlier)
        {
            // Must come first because it creates the folder, and an ofstream does not create
            // missing directories.
            prepareDatabase();
            // The stream is a temporary, so the file is written and closed before its mode is
            // changed below.
            std::ofstream(folder / "Credentials") << R"({"Password":"earlier-secret"})";
            std::ofstream(folder / "Orvane.log") << "earlier trace\r\n";
            for (const char* name : { "Orvane.db", "Credentials", "Orvane.log" })
                ::chmod((folder / name).c_str(), 0644);
            ::chmod(folder.c_str(), 0755);
        }
        init();
        Options::EnableTracing(true);
        // Makes sure the log file exists and has been written to before its mode is checked.
        CTracer::Instance()->Write(CTracer::INFO, "traced");
        Options::EnableTracing(false);
        if (!earlier)
        {
            // In a fresh folder a secret has to be saved for the Credentials file to exist. In the
            // other round the file is already there, and reading its password shows that
            // tightening the mode kept the content.
            Options::Password("new-secret");
            Options::Save();
        }
        else
            EXPECT_EQ(Options::Password(), "earlier-secret");

        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder / "Orvane.db"), 0600u);
        EXPECT_EQ(modeOf(folder / "Orvane.log"), 0600u);
        EXPECT_EQ(modeOf(folder / "Credentials"), 0600u);
        // Closes the files before the next round deletes the folder under them.
        Options::Close();
    }
    ::umask(previousUmask);
}

TEST_F(OptionsTest, LastFMNowPlayingNeedsNameAndPassword)
{
    init();
    // The wish is remembered although the getter still says false: it becomes true further down
    // once name and password are set, without setting the flag again.
    Options::LastFMNowPlaying(true);
    EXPECT_FALSE(Options::LastFMNowPlaying());
    Options::LastFMUsername("listener");
    EXPECT_FALSE(Options::LastFMNowPlaying());
    Options::LastFMPassword("pw");
    EXPECT_TRUE(Options::LastFMNowPlaying());
}

TEST_F(OptionsTest, FailedSaveEndsItsTransactionAndReportsTheFailure)
{
    init();
    // Renaming the table through the other handle makes the next write fail while the connection
    // held by Options stays open.
    openDatabase()->ExecNonQuery("ALTER TABLE Property RENAME TO PropertyAside");
    Options::HomeScreen(5);
    EXPECT_ANY_THROW(Options::Save());
    // A failed save leaves the value in memory, so a later Save() can still write it.
    EXPECT_EQ(Options::HomeScreen(), 5);

    // This also needs the failed transaction to have ended. One left open could block the rename
    // or the next Save().
    openDatabase()->ExecNonQuery("ALTER TABLE PropertyAside RENAME TO Property");
    EXPECT_NO_THROW(Options::Save());
    long long stored = 0;
    EXPECT_TRUE(openDatabase()->GetProperty("HomeScreen", stored));
    EXPECT_EQ(stored, 5);
}

TEST_F(OptionsTest, SaveWithoutDatabaseDoesNothing)
{
    init();
    // Only the connection goes away. The settings in memory can still be read and changed.
    Options::CloseDB();
    Options::HomeScreen(6);
    EXPECT_NO_THROW(Options::Save());
    EXPECT_FALSE(openDatabase()->Exists("HomeScreen"));
    // Reopens the same file, and the version can be read from it again.
    Options::OpenDB();
    EXPECT_EQ(Options::DBVersion(), 25);
}

TEST_F(OptionsTest, TracingSwitchesOnceAndOff)
{
    init();
    Options::EnableTracing(true);
    // Switching on twice must not start a second trace file. The count at the end checks this.
    Options::EnableTracing(true);
    // The getter stays false while tracing runs, so the tracer's file name is what shows that it
    // is active.
    EXPECT_FALSE(Options::EnableTracing());
    EXPECT_EQ(CTracer::Instance()->GetTraceFile(), Options::LogFile().getFullPathName());
    CTracer::Instance()->Write(CTracer::DEBUG_LEVEL, "first line");
    Options::EnableTracing(false);
    CTracer::Instance()->Write(CTracer::ERROR, "after switching off");

    const std::string trace = test::readFileBytes(Options::LogFile().getFullPathName());
    EXPECT_NE(trace.find("first line"), std::string::npos);
    EXPECT_EQ(trace.find("after switching off"), std::string::npos);
    // Counts every name containing "Orvane.log", so a renamed or numbered copy would be noticed as
    // well.
    size_t traceFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.dataHome() / "Orvane"))
        if (entry.path().filename().string().find("Orvane.log") != std::string::npos)
            ++traceFiles;
    EXPECT_EQ(traceFiles, 1u);
}

// Counts notices and records the thread they arrive on. The members are atomic because the
// callback runs on another thread than the checks.
struct ChangeCounter : Options::Listener
{
    std::atomic<int> calls { 0 };
    std::atomic<std::thread::id> thread;
    void onOptionsChanged() override
    {
        // Stored before the count goes up, so whoever sees the new count also sees the matching
        // thread.
        thread = std::this_thread::get_id();
        ++calls;
    }
};

TEST_F(OptionsTest, ChangeNoticesReachListenersOnTheirOwnQueue)
{
    init();
    // This queue runs its calls only inside synchronize(), on the thread that calls it, which lets
    // the test decide when and where the notice is delivered.
    ManualCallQueue queue("Options listener");
    ChangeCounter listener;
    Options::addListener(&listener, &queue);
    Options::HomeScreen(1);
    // A setter alone sends no notice. It takes raiseOptionsChanged(), and even that only places a
    // call in the queue.
    EXPECT_EQ(listener.calls, 0);
    Options::raiseOptionsChanged();
    EXPECT_EQ(listener.calls, 0);

    std::thread drainer([&] { queue.synchronize(); });
    // Has to be read before join(), because a joined std::thread reports the empty ID.
    const auto drainerId = drainer.get_id();
    drainer.join();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.thread.load(), drainerId);

    // The listener is a local variable, so it must be removed before it goes out of scope. The
    // notice raised afterwards no longer reaches it and the count stays at 1.
    Options::removeListener(&listener);
    Options::raiseOptionsChanged();
    queue.synchronize();
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(OptionsTest, LanguageCodeChoosesTheTables)
{
    init("de");
    EXPECT_EQ(Options::Lang(), "de");
    // One language code switches two lookups, the Resources table and the JUCE mappings, and both
    // must agree.
    EXPECT_EQ(Resources::Translate("Yes"), "Ja");
    EXPECT_EQ(juce::translate("Hide Others"), juce::String("Andere ausblenden"));
    EXPECT_EQ(Options::getHomeScreenNames()[3], "Beliebte Sender");

    // Only the exact code "de" selects German. Upper case, a region suffix and an empty code all
    // give English.
    for (const char* code : { "DE", "de-AT", "en", "" })
    {
        Options::setLanguageStrings(code);
        EXPECT_EQ(Resources::Translate("Cancel"), "Cancel") << code;
        // English has a table too: the key "Popular Radios" reads "Popular Stations". This tells a
        // loaded English table from a lookup that merely returns its key.
        EXPECT_EQ(Resources::Translate("Popular Radios"), "Popular Stations") << code;
        EXPECT_EQ(juce::translate("Hide Others"), juce::String("Hide others")) << code;
    }
    juce::LocalisedStrings::setCurrentMappings(nullptr);
}

TEST_F(OptionsTest, ChoiceTablesComeInTheirOrder)
{
    init();
    const auto templates = Options::getExportFilenameTemplates();
    // A fatal check, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(templates.size(), 11u);
    EXPECT_EQ(templates.front(), "Artist - Title");
    EXPECT_EQ(templates.back(), "Artist/Album/Artist - Album - Title");
    EXPECT_EQ(Options::getRecordingModes(), (std::vector<std::string> { "Auto", "Always On", "Off" }));
    EXPECT_EQ(Options::getAppearanceNames(), (std::vector<std::string> { "System", "Light", "Dark" }));
    // The stored home screen number is an index into this list, so the order must not change: the
    // default 3 is "Popular Stations".
    EXPECT_EQ(
        Options::getHomeScreenNames(),
        (std::vector<std::string> { "Favorites", "Recently Played", "My Radio Stations", "Popular Stations",
                                    "Recommended Stations", "New Stations", "My Station Lists", "My Playlists" }));
    const auto sizes = Options::getPlaylistSizeSettings();
    ASSERT_EQ(sizes.size(), 8u);
    // Entry 4 is the pair used as the defaults, 500 and 250.
    EXPECT_EQ(sizes[4].maximumNowPlayingCount, 500);
    EXPECT_EQ(sizes[4].minimumNowPlayingCount, 250);
    EXPECT_EQ(sizes[7].maximumNowPlayingCount, 2000);
    // Values and labels are parallel lists, so the last of each must belong together: 5368709120
    // bytes is 5 GB.
    EXPECT_EQ(Options::getMinimumRemainingStorageValues().back(), 5368709120LL);
    EXPECT_EQ(Options::getMinimumRemainingStorageStrings().back(), "5 GB");
    EXPECT_EQ(Options::getMinimumMediaLengths(), (std::vector<int> { 15, 30, 45, 60, 90, 120, 150, 180 }));
    EXPECT_EQ(Options::getRadioListsLengths(), (std::vector<int> { 10, 25, 50 }));
}

} // namespace
} // namespace oc
