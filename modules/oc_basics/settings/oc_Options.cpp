/*
 * Keeps the application's settings in one State object in memory, backed by rows of the main
 * database and, for secrets, by the credential store. Init has to run first: it fixes the folders
 * and paths, installs the language strings and opens the database, and opening it loads the stored
 * values. From then on the accessors work on memory under the State's lock, and Save writes back,
 * secrets first and then the rows in one transaction. A few setters write their own rows at once.
 * Macros run over shared lists of settings to make members, loading, storing and accessors, so a
 * setting's name is also its row key.
 */
#include "oc_basics/settings/oc_Options.h"

#include "keychain/oc_Keychain.h"
#include "oc_EmbeddedResources_strings.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_Uuid.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_SpinLock.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace oc
{

namespace
{
// The folder holds the databases, the trace and the credential store: the user's alone, also when an
// earlier version made it readable by others.
void restrictFolderToOwner(const File& folder)
{
    // The const reference keeps the name alive for both uses below, even if the call returns a
    // temporary.
    const std::string& path = folder.getFullPathName();
    // S_IRWXU is mode 0700: the owner may read, write and enter, while the bits of group and
    // others are cleared. A failure is only traced, so the start goes on with the folder as it is.
    if (::chmod(path.c_str(), S_IRWXU) != 0)
        CTracer::Instance()->Write(CTracer::WARNING, "Making %s the user's alone failed: %s", path.c_str(),
                                   std::strerror(errno));
}


using Lock = std::lock_guard<RecursiveMutex>;

// Identifier of a sibling application that watches streaming; this application never passes it.
const char* const monitoringAppID = "OVMonitor";

// applyLoadingRules drops a stored count above this limit and counts from zero again: 1500000001
// becomes 1 for this start, while 1500000000 still passes and becomes 1500000001.
constexpr long long maximumPlausibleVisits = 1500000000LL;
// Init raises a smaller stored maximum to this. It equals the smallest maximum in
// getPlaylistSizeSettings, so no offered choice is altered.
constexpr int lowestMaximumNowPlayingCount = 100;

// Counterpart of the ToEpoch call in storeValue: time rows hold a plain number of seconds.
Time timeFromSeconds(long long seconds)
{
    return Database::FromEpochTime(static_cast<long>(seconds));
}

// Reading a Property row into a member of the matching kind; a missing row leaves the member.
void loadValue(Database& db, const std::string& key, bool& value)
{
    // The overloads let OC_LOAD_OPTION use one call for every kind of setting. The reference
    // parameter accepts no conversion, so a setting of another arithmetic type, such as float,
    // does not compile until it gets its own overload here.
    db.GetProperty(key, value);
}

void loadValue(Database& db, const std::string& key, int& value)
{
    db.GetProperty(key, value);
}

void loadValue(Database& db, const std::string& key, long long& value)
{
    db.GetProperty(key, value);
}

void loadValue(Database& db, const std::string& key, double& value)
{
    db.GetProperty(key, value);
}

void loadValue(Database& db, const std::string& key, std::string& value)
{
    db.GetProperty(key, value);
}

void loadValue(Database& db, const std::string& key, Time& value)
{
    // Read into a local first, so that a missing row keeps the member's default time instead of
    // turning it into second 0.
    long long seconds = 0;
    if (db.GetProperty(key, seconds))
        value = timeFromSeconds(seconds);
}

// The storeValue overloads mirror loadValue: whatever form one writes, the other has to read back.
void storeValue(Database& db, const std::string& key, bool value)
{
    db.Store(key, value);
}

void storeValue(Database& db, const std::string& key, int value)
{
    // Widened to the type that the long long overload passes, so whole numbers of both sizes go
    // through the same Store call.
    db.Store(key, static_cast<long long>(value));
}

void storeValue(Database& db, const std::string& key, long long value)
{
    db.Store(key, value);
}

void storeValue(Database& db, const std::string& key, double value)
{
    db.Store(key, value);
}

void storeValue(Database& db, const std::string& key, const std::string& value)
{
    db.Store(key, value);
}

void storeValue(Database& db, const std::string& key, const Time& value)
{
    // The row holds an integer, so fractions of a second are gone after the next load.
    db.Store(key, static_cast<long long>(Database::ToEpoch(value)));
}

// Takes the first 16 characters of a fresh UUID's text. A shorter text is filled with zeros from
// the left, so 14 characters would get "00" in front and the result has 16 in either case.
std::string newVisitorID()
{
    std::string id = Uuid().toString().substr(0, 16);
    while (id.size() < 16)
        id = "0" + id;
    return id;
}

// Takes the list by value and translates it in place. Count and order stay, so a position means
// the same choice in every language: in getAppearanceNames, position 1 is the light mode whatever
// its text.
std::vector<std::string> translated(std::vector<std::string> keys)
{
    for (auto& key : keys)
        key = Resources::Translate(key);
    return keys;
}

// JUCE's translation format: two header lines, then pairs of original and translated text. The
// left side has to match the text JUCE looks up, apart from case; a text without a match is shown
// untranslated.
const char* const juceMenuStringsGerman = "language: German\n"
                                          "countries: de\n"
                                          "\"Hide Orvane\" = \"Orvane ausblenden\"\n"
                                          "\"Hide Others\" = \"Andere ausblenden\"\n"
                                          "\"Show All\" = \"Alle einblenden\"\n"
                                          "\"Services\" = \"Dienste\"\n"
                                          "\"Quits the application\" = \"Beendet die Anwendung\"\n"
                                          "\"Quit Orvane\" = \"Orvane beenden\"\n";

// Not a mere identity table: it turns "Hide Others" into "Hide others" and "Show All" into "Show
// all", so English needs its table installed too.
const char* const juceMenuStringsEnglish = "language: English\n"
                                           "countries: en\n"
                                           "\"Hide Orvane\" = \"Hide Orvane\"\n"
                                           "\"Hide Others\" = \"Hide others\"\n"
                                           "\"Show All\" = \"Show all\"\n"
                                           "\"Services\" = \"Services\"\n"
                                           "\"Quits the application\" = \"Quits the application\"\n"
                                           "\"Quit Orvane\" = \"Quit Orvane\"\n";

// The sleep-timer dialog has no OK: its option is kept as soon as it is ticked.
bool isStoredAtOnce(const char* name)
{
    // OC_DEFINE_OPTION passes the setting's identifier as text. If the setting is renamed, this
    // literal must follow; the compiler would not notice, and the option would then wait for Save.
    return std::strcmp(name, "SleepTimerStopsRecording") == 0;
}

} // namespace

// All data behind the static accessors. It is defined here and only declared in the header, so
// members can change without touching the users of Options.
struct Options::State
{
    RecursiveMutex lock;
    // Set when the instance is created and const from then on, which is why getStartupTimestamp
    // reads it without the lock.
    const Time startupTime = Time::getCurrentTime();

    // One member per entry of the plain settings list, starting with the entry's default. The
    // default of DynamicReplayGainAdjustment depends on the device, so the constructor sets it
    // after the list's defaults; a stored row replaces it in load.
    struct Plain
    {
#define OC_OPTION_MEMBER(Type, Name, Default) Type Name = Default;
        OC_OPTIONS_PLAIN_SETTINGS(OC_OPTION_MEMBER)
#undef OC_OPTION_MEMBER
        Plain() { DynamicReplayGainAdjustment = SystemInfo::getIsDesktopDevice(); }
    } plain;

    // Keyed by setting name. Reading a name that is not there yet adds it with an empty text, so
    // an unset secret reads as empty.
    std::map<std::string, std::string> secrets;

    // These five belong together: setCurrentTrackSource changes them and writes their rows.
    // storeAll leaves them out.
    long long currentTrackSourceID = 0;
    int currentTrackSourceKind = 0;
    bool currentTrackSourceTracksOnly = false;
    bool currentTrackSourceLive = false;
    bool currentTrackSourceSplitStream = false;
    double volume = 0.75;
    std::string audioDeviceState;
    std::string airplayState;
    bool lastFMNowPlaying = false;
    int recordingMode = SystemInfo::getIsDesktopDevice() ? 1 : 0;
    // An AppearanceMode kept as int, the kind loadValue and storeValue handle; 0 is
    // AppearanceSystem.
    int appearanceMode = 0;
    int minimumMediaLength = 90;
    bool dontShowAppStoreDataMigrationDialogAgain = false;
    std::string trackVisitorID;
    Time trackFirstVisitTimestamp;
    Time trackLastVisitTimestamp;
    // Includes the current start. Since load does the counting, each further OpenDB adds one as
    // well.
    long long trackTotalNumberOfVisits = 0;
    // The two Facebook tokens live in memory only: neither load nor storeAll touches them, so they
    // are empty again after a restart.
    std::string facebookAccessToken;
    std::string facebookAppAccessToken;
    bool tracingEnabled = false;

    std::string appID;
    std::string appVersion;
    std::string appBuild;
    std::string appDistribution;
    std::string lang = "en";
    int databaseVersion = 0;
    // Null before OpenDB and after CloseDB. Save and the setters that write at once check for
    // that; load and the store helpers do not.
    ReferenceCountedObjectPtr<OrvaneDatabase> database;

    // Init sets the folders and files from here on, except exportDirectory and storageDirectory,
    // which applyLoadingRules derives from rows or defaults.
    File appDataDirectory;
    File exportDirectory;
    File defaultExportDirectory;
    File logFile;
    File databaseFile;
    File storageDirectory;

    Listeners<Options::Listener> listeners;

    // The copy to return is made before the guard lets go, so the caller gets a value of its own
    // that no later setter changes.
    template <typename T> T get(const T& member)
    {
        Lock guard(lock);
        return member;
    }

    // T is deduced from both arguments, so the value must have exactly the member's type. That is
    // why Volume casts to double and Appearance to int before calling.
    template <typename T> void set(T& member, const T& value)
    {
        Lock guard(lock);
        member = value;
    }

    // Writes the row now, for a setting whose change must survive an end without Save.
    template <typename T> void storeAtOnce(const char* key, const T& value)
    {
        // Without an open database the row is skipped and the new value is in memory only.
        Lock guard(lock);
        if (database)
            storeValue(*database, key, value);
    }

    // Built anew for each use from the current data folder, so Init must have set that folder
    // before secrets are loaded or saved.
    Keychain keychain() const
    {
        return Keychain(appDataDirectory.getFullPathName());
    }

    // None of these take the lock: OpenDB and Save hold it around the whole run, so other threads
    // do not see half-loaded settings. Apart from saveSecrets, they also need an open database.
    void load();
    void applyLoadingRules();
    void loadSecrets();
    void save();
    void storeAll();
    void storeFolder(const std::string& key, const File& folder, const File& defaultFolder);
    void saveSecrets();
};

namespace
{

// Guards only the pointer below, while it is created, fetched or taken away. The settings
// themselves have State::lock.
SpinLock instanceLock;
std::unique_ptr<Options> instance;

} // namespace

Options::Options() : state(std::make_unique<State>()) {}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
Options::~Options() = default;

// Creates the instance on first use. The lock is released on return, so the reference is valid
// only until Close: other threads must be done with Options by then. A call after Close makes a
// fresh instance with defaults and no database.
Options& Options::Instance()
{
    std::lock_guard<SpinLock> guard(instanceLock);
    if (!instance)
        instance.reset(new Options());
    return *instance;
}

void Options::Close()
{
    // Declared outside the block so that the instance is destroyed after the spin lock is
    // released. Destroying it inside would keep other threads spinning, and an Instance call made
    // during destruction would wait for itself. A second Close finds a null pointer and does
    // nothing.
    std::unique_ptr<Options> closing;
    {
        std::lock_guard<SpinLock> guard(instanceLock);
        closing = std::move(instance);
    }
}

void Options::Init(const std::string& appID, const std::string& appVersion, const std::string& appBuild,
                   const std::string& appDistribution, int databaseVersion, const std::string& lang,
                   const std::string& defaultExportDirectory)
{
    // The lock is taken in pieces, so that Init does not hold it while the strings are installed
    // and while OpenDB takes it itself.
    State& s = *Instance().state;
    {
        Lock guard(s.lock);
        // Must be known before OpenDB, because loading falls back to it when there is no
        // ExportFolder row.
        s.defaultExportDirectory = File(defaultExportDirectory);
        File::getSpecialLocation(File::tempDirectory); // makes sure the caches folder exists
        s.appDataDirectory = File::getSpecialLocation(File::userApplicationDataDirectory);
        // The folder has to exist before its mode can be changed, and the mode is set before the
        // database is opened in it.
        if (!s.appDataDirectory.isDirectory())
            s.appDataDirectory.createDirectory();
        restrictFolderToOwner(s.appDataDirectory);
        s.logFile = s.appDataDirectory.getChildFile("Orvane.log");
        s.appID = appID;
        s.appVersion = appVersion;
        s.appBuild = appBuild;
        s.appDistribution = appDistribution;
        s.lang = lang;
        s.databaseVersion = databaseVersion;
    }
    setLanguageStrings(lang);
    {
        Lock guard(s.lock);
        // Replaces any path set earlier through DatabaseFile. To use another file, set it after
        // Init and call OpenDB again.
        s.databaseFile = s.appDataDirectory.getChildFile("Orvane.db");
    }
    OpenDB();
    Lock guard(s.lock);
    // Has to follow OpenDB, as loading would overwrite it. A stored 50 becomes 100 and a stored
    // 200 stays; the row itself changes only with the next Save.
    if (s.plain.MaximumNowPlayingCount < lowestMaximumNowPlayingCount)
        s.plain.MaximumNowPlayingCount = lowestMaximumNowPlayingCount;
}

void Options::OpenDB()
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    // If opening throws, the assignment does not happen and the previous database stays in place.
    // When a database is reopened, plain settings without a row keep their current values rather
    // than going back to the defaults.
    s.database = OrvaneDatabase::Open(s.databaseFile.getFullPathName(), s.databaseVersion);
    s.load();
}

// Gives up this reference only; the database object lives on while others hold one. Nothing is
// saved here, and Save does nothing afterwards, so call Save first if the changes are to be kept.
void Options::CloseDB()
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    s.database = nullptr;
}

long long Options::DBVersion()
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    return s.database ? s.database->DBVersion() : 0;
}

// applyLoadingRules has to stay last, since it works on values read here, such as the minimum
// media length and the tray and dock switches.
void Options::State::load()
{
    Database& db = *database;
    loadValue(db, "CurrentTrackSourceID", currentTrackSourceID);
    loadValue(db, "CurrentTrackSourceKind", currentTrackSourceKind);
    loadValue(db, "CurrentTrackSourceTracksOnly", currentTrackSourceTracksOnly);
    loadValue(db, "CurrentTrackSourceLive", currentTrackSourceLive);
    loadValue(db, "CurrentTrackSourceSplitStream", currentTrackSourceSplitStream);
    loadValue(db, "Volume", volume);
    loadValue(db, "AudioDeviceState", audioDeviceState);
    loadValue(db, "AirplayState", airplayState);
    // "EnableTracing" is saved but deliberately not applied: tracing is off at every start.
    loadValue(db, "LastFMNowPlaying", lastFMNowPlaying);
// For ShowTrayIcon this becomes loadValue(db, "ShowTrayIcon", plain.ShowTrayIcon). Renaming a
// setting therefore also changes its row key, and the value stored under the old name is no longer
// found.
#define OC_LOAD_OPTION(Type, Name, Default) loadValue(db, #Name, plain.Name);
    OC_OPTIONS_PLAIN_SETTINGS(OC_LOAD_OPTION)
#undef OC_LOAD_OPTION
    loadValue(db, "RecordingModeWithDefault", recordingMode);
    loadValue(db, "AppearanceMode", appearanceMode);
    loadValue(db, "MinimumMediaLength", minimumMediaLength);
    loadValue(db, "DontShowAppStoreDataMigrationDialogAgain", dontShowAppStoreDataMigrationDialogAgain);
    loadSecrets();
    applyLoadingRules();
}

// Derives what the rows do not hold directly: folders with their defaults, the values SystemInfo
// needs, and the visit data, part of which it writes back straight away.
void Options::State::applyLoadingRules()
{
    Database& db = *database;
    std::string folder;
    // storeFolder removes the row while the default folder is in use, so an empty result stands
    // for the default as it is at this start.
    db.GetProperty("ExportFolder", folder);
    exportDirectory = folder.empty() ? defaultExportDirectory : File(folder);
    // GetProperty leaves the variable alone when the row is missing. Without this clearing, a
    // custom export folder would become the storage folder too.
    folder.clear();
    db.GetProperty("StorageDirectory", folder);
    storageDirectory = folder.empty() ? appDataDirectory : File(folder);
    // The setters of the media length and the storage folder repeat these calls, so SystemInfo
    // hears of later changes as well.
    SystemInfo::setMinimumMediaLength(minimumMediaLength);
    SystemInfo::setStorageDirectory(storageDirectory);
    SystemInfo::setRadioListsLength(Options::RadioListsLength());

    // An empty playlist name does not outlast a load; the next Save then writes the replacement.
    if (plain.ExportToiTunesPlaylist.empty())
        plain.ExportToiTunesPlaylist = "Orvane";

    // The visit counters are written at once, outside any transaction.
    trackVisitorID.clear();
    // The member was cleared first, so that opening another database does not carry over the ID of
    // the previous one.
    db.GetProperty("TrackVisitorID", trackVisitorID);
    if (trackVisitorID.empty())
    {
        // Made once per database and stored immediately, so later starts find the same ID even if
        // this run ends without Save.
        trackVisitorID = newVisitorID();
        db.Store("TrackVisitorID", trackVisitorID);
    }

    // One reading of the clock for both stamps: on the very first start the rows of the first and
    // the last visit are equal.
    const Time now = Time::getCurrentTime();
    long long firstVisit = 0;
    db.GetProperty("TrackFirstVisitTimestamp", firstVisit);
    // A missing row leaves 0, so missing, zero and negative values all count as a first visit.
    if (firstVisit <= 0)
    {
        trackFirstVisitTimestamp = now;
        db.Store("TrackFirstVisitTimestamp", static_cast<long long>(Database::ToEpoch(now)));
    }
    else
    {
        trackFirstVisitTimestamp = timeFromSeconds(firstVisit);
    }

    // The old row is read before it is overwritten. With 1000 in the row and a start at 5000, the
    // member becomes 1000, the previous visit, and the row becomes 5000. Missing or negative
    // values give second 0.
    long long lastVisit = 0;
    db.GetProperty("TrackLastVisitTimestamp", lastVisit);
    trackLastVisitTimestamp = timeFromSeconds(lastVisit < 0 ? 0 : lastVisit);
    db.Store("TrackLastVisitTimestamp", static_cast<long long>(Database::ToEpoch(now)));

    long long visits = 0;
    db.GetProperty("TrackTotalNumberOfVisits", visits);
    if (visits > maximumPlausibleVisits)
        visits = 0;
    // A missing row gives 1 and a stored 41 gives 42. The new count is written now, so a run that
    // ends without Save is still counted.
    trackTotalNumberOfVisits = visits + 1;
    db.Store("TrackTotalNumberOfVisits", trackTotalNumberOfVisits);

    // With both icons off the application would show neither, so the dock icon is switched back
    // on.
    if (!plain.ShowTrayIcon && !plain.ShowIconInDock)
        plain.ShowIconInDock = true;
}

// The credential store wins: a database row is read only for a name the store does not have, and
// just those names are collected for moving.
void Options::State::loadSecrets()
{
    Database& db = *database;
    Keychain store = keychain();
    const auto stored = store.readAll();
    std::map<std::string, std::string> leftInRows;
    // Forgets the secrets of a database opened before; otherwise names found in neither place
    // would keep their old values.
    secrets.clear();
#define OC_LOAD_SECRET(Name)                                                                                           \
    {                                                                                                                  \
        const auto found = stored.find(#Name);                                                                         \
        std::string rowValue;                                                                                          \
        if (found != stored.end())                                                                                     \
            secrets[#Name] = found->second;                                                                            \
        else if (db.GetProperty(#Name, rowValue))                                                                      \
            secrets[#Name] = leftInRows[#Name] = rowValue;                                                             \
    }
    // A row whose name is also in the credential store is neither read nor deleted here; the next
    // storeAll removes it.
    OC_OPTIONS_SECRET_SETTINGS(OC_LOAD_SECRET)
#undef OC_LOAD_SECRET
    if (leftInRows.empty())
        return;
    // Rows of an earlier version hold secrets in the clear: move them into the credential store.
    try
    {
        // Rows are deleted only after the credential store has taken all of them. If the update
        // throws, the rows stay and the next load tries again; this run already has the values in
        // memory.
        store.update(leftInRows);
        for (const auto& entry : leftInRows)
            db.Delete(entry.first);
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "Moving secret settings into the credential store failed: %s",
                                   e.what());
    }
}

void Options::Save()
{
    State& s = *Instance().state;
    // Held for the whole write, so setters on other threads wait and the rows show one consistent
    // state.
    Lock guard(s.lock);
    if (!s.database)
        return;
    s.save();
}

void Options::State::save()
{
    Database& db = *database;
    // Secrets first: when the credential store cannot be written, nothing is changed, so no secret is lost.
    saveSecrets();
    // The transaction covers the rows only. If a row fails below, the secrets written just before
    // stay in the credential store.
    db.BeginTransaction();
    try
    {
        storeAll();
        // The member moves on too: after a Save, TrackLastVisitTimestamp returns the time of that
        // Save.
        trackLastVisitTimestamp = Time::getCurrentTime();
        storeValue(db, "TrackLastVisitTimestamp", trackLastVisitTimestamp);
        db.CommitTransaction();
    }
    catch (...)
    {
        // End the transaction, so that the connection takes the next one.
        try
        {
            db.RollbackTransaction();
        }
        catch (const std::exception& e)
        {
            // Caught here so that a failing rollback does not replace the error that led to it.
            CTracer::Instance()->Write(CTracer::ERROR, "Rolling back the settings failed: %s", e.what());
        }
        // The inner handler is finished by now, so this passes on the original exception, not the
        // one from the rollback.
        throw;
    }
}

// Runs inside save's transaction. The track source, visitor ID, first visit and visit count are
// absent because they are written where they change.
void Options::State::storeAll()
{
    Database& db = *database;
    storeValue(db, "Volume", volume);
    storeValue(db, "AudioDeviceState", audioDeviceState);
    storeValue(db, "AirplayState", airplayState);
    storeValue(db, "EnableTracing", tracingEnabled);
    storeValue(db, "LastFMNowPlaying", lastFMNowPlaying);
// The mirror of OC_LOAD_OPTION: same list and same keys, so an entry added to the list is both
// stored and loaded.
#define OC_STORE_OPTION(Type, Name, Default) storeValue(db, #Name, plain.Name);
    OC_OPTIONS_PLAIN_SETTINGS(OC_STORE_OPTION)
#undef OC_STORE_OPTION
    storeValue(db, "RecordingModeWithDefault", recordingMode);
    storeValue(db, "AppearanceMode", appearanceMode);
    storeValue(db, "MinimumMediaLength", minimumMediaLength);
    storeValue(db, "DontShowAppStoreDataMigrationDialogAgain", dontShowAppStoreDataMigrationDialogAgain);
    storeFolder("ExportFolder", exportDirectory, defaultExportDirectory);
    storeFolder("StorageDirectory", storageDirectory, appDataDirectory);
    // Secrets never go into rows; a row left by an earlier version goes.
#define OC_DELETE_SECRET_ROW(Name) db.Delete(#Name);
    // Deleting is harmless to the values only because save has already written the secrets to the
    // credential store; the order in save must stay.
    OC_OPTIONS_SECRET_SETTINGS(OC_DELETE_SECRET_ROW)
#undef OC_DELETE_SECRET_ROW
}

// A folder equal to its default is stored as no row at all. If the default differs at a later
// start, the setting follows it instead of being pinned to the old path.
void Options::State::storeFolder(const std::string& key, const File& folder, const File& defaultFolder)
{
    if (folder == defaultFolder)
        database->Delete(key);
    else
        database->Store(key, folder.getFullPathName());
}

void Options::State::saveSecrets()
{
    // Each name in the list gets an entry, empty for a secret that was never set or was cleared,
    // so clearing a secret is passed on too. One update call takes them all.
    std::map<std::string, std::string> entries;
#define OC_COLLECT_SECRET(Name) entries[#Name] = secrets[#Name];
    OC_OPTIONS_SECRET_SETTINGS(OC_COLLECT_SECRET)
#undef OC_COLLECT_SECRET
    keychain().update(entries);
}

void Options::addListener(Listener* listener, CallQueue* queue)
{
    // The queue is dereferenced here, so it must not be null although it comes as a pointer.
    Instance().state->listeners.add(listener, *queue);
}

void Options::removeListener(Listener* listener)
{
    Instance().state->listeners.remove(listener);
}

void Options::raiseOptionsChanged()
{
    Instance().state->listeners.queue(&Listener::onOptionsChanged);
}

// Accessors that only read or write one member under the store's lock.
#define OC_DEFINE_GETTER(Type, Name, member)                                                                           \
    Type Options::Name()                                                                                               \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        return s.get(s.member);                                                                                        \
    }
// Only for settings where the assignment is the whole effect. StorageDirectory and
// MinimumMediaLength have hand-written setters because they also inform SystemInfo.
#define OC_DEFINE_SETTER(ParameterType, Name, member)                                                                  \
    void Options::Name(ParameterType value)                                                                            \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        s.set(s.member, value);                                                                                        \
    }

// Set by Init and empty before it; there are no setters.
OC_DEFINE_GETTER(std::string, AppID, appID)
OC_DEFINE_GETTER(std::string, AppVersion, appVersion)
OC_DEFINE_GETTER(std::string, AppBuild, appBuild)
OC_DEFINE_GETTER(std::string, AppDistribution, appDistribution)

bool Options::MonitorStreaming()
{
    return AppID() == monitoringAppID;
}

// This setter changes the member alone. The log and database paths keep their old folder, and the
// new one is neither created nor restricted, but the credential store is looked up in it from then
// on and storeFolder takes it as the storage default.
OC_DEFINE_GETTER(File, AppDataDirectory, appDataDirectory)
OC_DEFINE_SETTER(const File&, AppDataDirectory, appDataDirectory)
OC_DEFINE_GETTER(File, StorageDirectory, storageDirectory)

void Options::StorageDirectory(const File& folder)
{
    State& s = *Instance().state;
    // Held over both steps, so that two threads setting different folders cannot leave Options and
    // SystemInfo with different ones.
    Lock guard(s.lock);
    s.storageDirectory = folder;
    SystemInfo::setStorageDirectory(folder);
}

// Setting DatabaseFile does not touch the open database; the path counts from the next OpenDB.
OC_DEFINE_GETTER(File, ExportDirectory, exportDirectory)
OC_DEFINE_SETTER(const File&, ExportDirectory, exportDirectory)
OC_DEFINE_GETTER(File, LogFile, logFile)
OC_DEFINE_GETTER(File, DatabaseFile, databaseFile)
OC_DEFINE_SETTER(const File&, DatabaseFile, databaseFile)
OC_DEFINE_GETTER(std::string, Lang, lang)

void Options::setLanguageStrings(const std::string& lang)
{
    // Only the exact text "de" selects German; anything else, "de-AT" or an empty text included,
    // gets English. Lang() is not changed here and keeps returning what Init was given.
    const auto& table = lang == "de" ? StringTables::stringsde_txt : StringTables::stringsen_txt;
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(table.text()), false));
    setJuceLanguageStrings(lang);
}

void Options::setJuceLanguageStrings(const std::string& lang)
{
    const char* text = lang == "de" ? juceMenuStringsGerman : juceMenuStringsEnglish;
    // JUCE takes ownership of the new object and deletes the one before. The second argument makes
    // the lookup ignore case. The juce:: prefix is needed because this namespace has its own
    // LocalisedStrings.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(juce::String::fromUTF8(text), true));
}

Time Options::getStartupTimestamp()
{
    return Instance().state->startupTime;
}

bool Options::EnableTracing()
{
    return false;
}

void Options::EnableTracing(bool enable)
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    // An unchanged value leaves the tracer alone. As the member starts as false, switching tracing
    // off right after the start does nothing.
    if (enable == s.tracingEnabled)
        return;
    s.tracingEnabled = enable;
    if (enable)
    {
        try
        {
            CTracer::Instance()->SetTraceFile(s.logFile.getFullPathName());
            CTracer::Instance()->SetTraceLevel(CTracer::DEBUG_LEVEL);
        }
        catch (const std::exception& e)
        {
            // The level is set all the same and lines still reach standard error; a setter never fails.
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    else
    {
        CTracer::Instance()->SetTraceLevel(CTracer::NONE);
    }
}

// Makes a getter and a setter for each plain setting. ShowTrayIcon(false) changes only memory
// until Save, while SleepTimerStopsRecording(true) also writes its row before returning.
#define OC_DEFINE_OPTION(Type, Name, Default)                                                                          \
    Type Options::Name()                                                                                               \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        return s.get(s.plain.Name);                                                                                    \
    }                                                                                                                  \
    void Options::Name(const Type& value)                                                                              \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        s.set(s.plain.Name, value);                                                                                    \
        if (isStoredAtOnce(#Name))                                                                                     \
            s.storeAtOnce(#Name, value);                                                                               \
    }
OC_OPTIONS_PLAIN_SETTINGS(OC_DEFINE_OPTION)
#undef OC_DEFINE_OPTION

#define OC_DEFINE_SECRET(Name)                                                                                         \
    std::string Options::Name()                                                                                        \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        Lock guard(s.lock);                                                                                            \
        return s.secrets[#Name];                                                                                       \
    }                                                                                                                  \
    void Options::Name(const std::string& value)                                                                       \
    {                                                                                                                  \
        State& s = *Instance().state;                                                                                  \
        Lock guard(s.lock);                                                                                            \
        s.secrets[#Name] = value;                                                                                      \
    }
OC_OPTIONS_SECRET_SETTINGS(OC_DEFINE_SECRET)
#undef OC_DEFINE_SECRET

float Options::Volume()
{
    State& s = *Instance().state;
    // The member is a double because there is no loadValue for float. Each float fits a double
    // exactly, so a volume comes back here as it was set.
    return static_cast<float>(s.get(s.volume));
}

void Options::Volume(float volume)
{
    State& s = *Instance().state;
    s.set(s.volume, static_cast<double>(volume));
}

OC_DEFINE_GETTER(std::string, getAudioDeviceState, audioDeviceState)
OC_DEFINE_SETTER(const std::string&, setAudioDeviceState, audioDeviceState)
OC_DEFINE_GETTER(std::string, getAirplayState, airplayState)
OC_DEFINE_SETTER(const std::string&, setAirplayState, airplayState)

bool Options::LastFMNowPlaying()
{
    State& s = *Instance().state;
    // One lock for all three parts, so they belong to the same moment.
    Lock guard(s.lock);
    // The flag itself stays as set and is saved that way. Once the missing user name or password
    // is entered, this turns true without the flag being set again.
    return s.lastFMNowPlaying && !s.plain.LastFMUsername.empty() && !s.secrets["LastFMPassword"].empty();
}

OC_DEFINE_SETTER(bool, LastFMNowPlaying, lastFMNowPlaying)
OC_DEFINE_GETTER(int, RecordingMode, recordingMode)
OC_DEFINE_SETTER(int, RecordingMode, recordingMode)

Options::AppearanceMode Options::Appearance()
{
    State& s = *Instance().state;
    return static_cast<AppearanceMode>(s.get(s.appearanceMode));
}

void Options::Appearance(AppearanceMode mode)
{
    State& s = *Instance().state;
    s.set(s.appearanceMode, static_cast<int>(mode));
}

OC_DEFINE_GETTER(int, MinimumMediaLength, minimumMediaLength)

void Options::MinimumMediaLength(int seconds)
{
    State& s = *Instance().state;
    // Keeps the member and SystemInfo in step when several threads set the length.
    Lock guard(s.lock);
    s.minimumMediaLength = seconds;
    SystemInfo::setMinimumMediaLength(seconds);
}

OC_DEFINE_GETTER(bool, DontShowAppStoreDataMigrationDialogAgain, dontShowAppStoreDataMigrationDialogAgain)

void Options::DontShowAppStoreDataMigrationDialogAgain(bool dontShow)
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    s.dontShowAppStoreDataMigrationDialogAgain = dontShow;
    // Without an open database only memory changes; a later Save writes this setting along with
    // the rest.
    if (s.database)
        s.database->Store("DontShowAppStoreDataMigrationDialogAgain", dontShow);
}

// Memory is changed first, then the rows, each by a Store of its own without a transaction. With
// no database open the rows are not written, and a later Save does not make up for it because
// storeAll skips these five.
void Options::setCurrentTrackSource(long long id, int kind, bool tracksOnly, bool live, bool splitStream)
{
    State& s = *Instance().state;
    Lock guard(s.lock);
    s.currentTrackSourceID = id;
    s.currentTrackSourceKind = kind;
    s.currentTrackSourceTracksOnly = tracksOnly;
    s.currentTrackSourceLive = live;
    s.currentTrackSourceSplitStream = splitStream;
    if (!s.database)
        return;
    Database& db = *s.database;
    storeValue(db, "CurrentTrackSourceID", id);
    storeValue(db, "CurrentTrackSourceKind", kind);
    storeValue(db, "CurrentTrackSourceTracksOnly", tracksOnly);
    storeValue(db, "CurrentTrackSourceLive", live);
    storeValue(db, "CurrentTrackSourceSplitStream", splitStream);
}

// From here to the visit count there are getters only: the track source changes through
// setCurrentTrackSource, the visitor data through loading and Save.
OC_DEFINE_GETTER(long long, CurrentTrackSourceID, currentTrackSourceID)
OC_DEFINE_GETTER(int, CurrentTrackSourceKind, currentTrackSourceKind)
OC_DEFINE_GETTER(bool, CurrentTrackSourceTracksOnly, currentTrackSourceTracksOnly)
OC_DEFINE_GETTER(bool, CurrentTrackSourceLive, currentTrackSourceLive)
OC_DEFINE_GETTER(bool, CurrentTrackSourceSplitStream, currentTrackSourceSplitStream)
OC_DEFINE_GETTER(std::string, TrackVisitorID, trackVisitorID)
OC_DEFINE_GETTER(Time, TrackFirstVisitTimestamp, trackFirstVisitTimestamp)
OC_DEFINE_GETTER(Time, TrackLastVisitTimestamp, trackLastVisitTimestamp)

OC_DEFINE_GETTER(long long, TrackTotalNumberOfVisits, trackTotalNumberOfVisits)
OC_DEFINE_GETTER(std::string, FacebookAccessToken, facebookAccessToken)
OC_DEFINE_SETTER(const std::string&, FacebookAccessToken, facebookAccessToken)
OC_DEFINE_GETTER(std::string, FacebookAppAccessToken, facebookAppAccessToken)
OC_DEFINE_SETTER(const std::string&, FacebookAppAccessToken, facebookAppAccessToken)

std::vector<std::string> Options::getExportFilenameTemplates()
{
    return translated({ "Artist - Title", "Artist - Album - Title", "Track Number - Artist - Title",
                        "Track Number - Artist - Album - Title", "Artist/Title", "Artist/Artist - Title",
                        "Artist/Album - Title", "Artist/Artist - Album - Title", "Artist/Album/Title",
                        "Artist/Album/Artist - Title", "Artist/Album/Artist - Album - Title" });
}

std::vector<Options::PlaylistSizeSetting> Options::getPlaylistSizeSettings()
{
    // Each entry holds the maximum, the minimum and the minimum history, in the order of the
    // struct's members: { 500, 250, 10 } is at most 500, at least 250, and a history of 10.
    return { { 100, 50, 10 },  { 200, 50, 10 },  { 300, 50, 10 },   { 400, 50, 10 },
             { 500, 250, 10 }, { 750, 375, 10 }, { 1000, 500, 10 }, { 2000, 500, 10 } };
}

std::vector<long long> Options::getMinimumRemainingStorageValues()
{
    // Bytes, in steps of 1024: 25 MB is 25 * 1024 * 1024 = 26214400. The 5 GB entry does not fit
    // 32 bits, hence long long.
    return { 26214400LL, 262144000LL, 524288000LL, 786432000LL, 1073741824LL, 5368709120LL };
}

std::vector<std::string> Options::getMinimumRemainingStorageStrings()
{
    // Matches getMinimumRemainingStorageValues position by position: 786432000 and "750 MB" are
    // both at position 3. Change the two lists together.
    return { "25 MB", "250 MB", "500 MB", "750 MB", "1 GB", "5 GB" };
}

std::vector<int> Options::getMinimumMediaLengths()
{
    // In seconds, and it includes 90, the default of minimumMediaLength.
    return { 15, 30, 45, 60, 90, 120, 150, 180 };
}

std::vector<std::string> Options::getRecordingModes()
{
    return translated({ "Auto", "Always On", "Off" });
}

std::vector<int> Options::getRadioListsLengths()
{
    // Includes 25, the fixed value RadioListsLength returns.
    return { 10, 25, 50 };
}

std::vector<std::string> Options::getHomeScreenNames()
{
    return translated({ "Favorites", "Recently Played", "Your Radio Stations", "Popular Radios", "Recommended Radios",
                        "New Radios", "Your Personal Radios", "Your Playlists" });
}

std::vector<std::string> Options::getAppearanceNames()
{
    // In the order of the AppearanceMode values, 0 to 2, so a name's position is its mode. A new
    // mode has to go to the same place in both.
    return translated({ "System", "Light", "Dark" });
}

} // namespace oc
