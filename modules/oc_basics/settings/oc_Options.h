#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/settings/oc_OptionsKeys.h"
#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oc
{

class CallQueue;

// The settings store: one process-wide instance reached through static operations, one getter and one
// setter of the same name per setting. Values live in memory; they are read once from the Property table
// of the main database and written back as a whole by Save. Setters change memory only, unless they say
// otherwise, and never notify: the settings screens call raiseOptionsChanged.
class Options
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onOptionsChanged() = 0;
    };

    enum AppearanceMode : int
    {
        AppearanceSystem = 0,
        AppearanceLight = 1,
        AppearanceDark = 2,
    };

    struct PlaylistSizeSetting
    {
        int maximumNowPlayingCount;
        int minimumNowPlayingCount;
        int minimumNowPlayingHistory;
    };

    static Options& Instance();

    // Remembers the identity, installs the string table of the language, opens (creating or upgrading)
    // the main database and loads every setting. Throws what opening or upgrading throws.
    static void Init(const std::string& appID, const std::string& appVersion, const std::string& appBuild,
                     const std::string& appDistribution, int databaseVersion, const std::string& lang,
                     const std::string& defaultExportDirectory);
    // Destroys the instance without saving.
    static void Close();
    // Writes every setting in one transaction; nothing without an open database. A failing write rolls the
    // transaction back and passes the exception on; the values in memory stay.
    static void Save();
    static void OpenDB();
    static void CloseDB();
    static long long DBVersion();

    static void addListener(Listener* listener, CallQueue* queue);
    static void removeListener(Listener* listener);
    // Queues onOptionsChanged to every listener on its own queue and returns at once.
    static void raiseOptionsChanged();

    static std::string AppID();
    static std::string AppVersion();
    static std::string AppBuild();
    static std::string AppDistribution();
    static bool MonitorStreaming();
    static int MaximumFeedsInPersonalRadio() { return 10; }
    static int RadioListsLength() { return 25; }
    static float ReplayGainPreamp() { return 6.5f; }

    static File AppDataDirectory();
    static void AppDataDirectory(const File& folder);
    static File StorageDirectory();
    static void StorageDirectory(const File& folder);
    static File ExportDirectory();
    static void ExportDirectory(const File& folder);
    static File LogFile();
    static File DatabaseFile();
    static void DatabaseFile(const File& file);
    static std::string Lang();

    static void setLanguageStrings(const std::string& lang);
    static void setJuceLanguageStrings(const std::string& lang);
    static Time getStartupTimestamp();

    // Always false: tracing is off at every start.
    static bool EnableTracing();
    static void EnableTracing(bool enable);

#define OC_DECLARE_OPTION(Type, Name, Default)                                                                         \
    static Type Name();                                                                                                \
    static void Name(const Type& value);
    OC_OPTIONS_PLAIN_SETTINGS(OC_DECLARE_OPTION)
#undef OC_DECLARE_OPTION

#define OC_DECLARE_SECRET(Name)                                                                                        \
    static std::string Name();                                                                                         \
    static void Name(const std::string& value);
    OC_OPTIONS_SECRET_SETTINGS(OC_DECLARE_SECRET)
#undef OC_DECLARE_SECRET

    static float Volume();
    static void Volume(float volume);
    static std::string getAudioDeviceState();
    static void setAudioDeviceState(const std::string& state);
    static std::string getAirplayState();
    static void setAirplayState(const std::string& state);
    // True only when set and both the Last.fm user name and password are known.
    static bool LastFMNowPlaying();
    static void LastFMNowPlaying(bool enable);
    static int RecordingMode();
    static void RecordingMode(int mode);
    static AppearanceMode Appearance();
    static void Appearance(AppearanceMode mode);
    static int MinimumMediaLength();
    static void MinimumMediaLength(int seconds);
    // Writes its row at once.
    static bool DontShowAppStoreDataMigrationDialogAgain();
    static void DontShowAppStoreDataMigrationDialogAgain(bool dontShow);

    // The track source that played last; the setter writes its five rows at once.
    static void setCurrentTrackSource(long long id, int kind, bool tracksOnly, bool live, bool splitStream);
    static long long CurrentTrackSourceID();
    static int CurrentTrackSourceKind();
    static bool CurrentTrackSourceTracksOnly();
    static bool CurrentTrackSourceLive();
    static bool CurrentTrackSourceSplitStream();

    static std::string TrackVisitorID();
    static Time TrackFirstVisitTimestamp();
    // The previous start's time.
    static Time TrackLastVisitTimestamp();
    static long long TrackTotalNumberOfVisits();

    static std::string FacebookAccessToken();
    static void FacebookAccessToken(const std::string& token);
    static std::string FacebookAppAccessToken();
    static void FacebookAppAccessToken(const std::string& token);

    static std::vector<std::string> getExportFilenameTemplates();
    static std::vector<PlaylistSizeSetting> getPlaylistSizeSettings();
    static std::vector<long long> getMinimumRemainingStorageValues();
    static std::vector<std::string> getMinimumRemainingStorageStrings();
    static std::vector<int> getMinimumMediaLengths();
    static std::vector<std::string> getRecordingModes();
    static std::vector<int> getRadioListsLengths();
    static std::vector<std::string> getHomeScreenNames();
    static std::vector<std::string> getAppearanceNames();

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options();

private:
    Options();

    struct State;
    std::unique_ptr<State> state;
};

} // namespace oc
