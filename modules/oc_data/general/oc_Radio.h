#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_RadioColumn.h"
#include "oc_data/general/oc_RadioGenre.h"
#include "oc_data/general/oc_RadioLanguage.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "oc_data/general/oc_RadioStream.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class Database;

// One internet radio station: an entry of the maker's directory (it has a server id) or one the user added
// by hand (server id 0). It owns its stream and playlist addresses, its genre and language links, its logo
// names, the user's recording preference and up to two recorder scripts.
//
// The stream list is shared with the station's feed thread, which replaces it when it renews the streams:
// it is only ever copied out, replaced whole or changed in one call, all under the station's lock.
class Radio : public OVTrackSource
{
public:
    // An empty station: active, server id 0.
    static ReferenceCountedObjectPtr<Radio> New();
    // Null when the text is no JSON.
    static ReferenceCountedObjectPtr<Radio> New(const std::string& jsonText);
    // A station of the web service. A directory recorder script ("rp") is kept only when its "rph" matches.
    static ReferenceCountedObjectPtr<Radio> New(const rapidjson::Value& json);
    // The current row of the station repository's select, without the child lists.
    static ReferenceCountedObjectPtr<Radio> New(const ReferenceCountedObjectPtr<Database>& database,
                                                sqlite3_stmt* statement);

    int32_t getFeedCount() const override { return 1; }
    // Live, and split into tracks when the station is recorded.
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override;

    bool Active() const { return active; }
    void Active(bool flag) { active = flag; }
    bool Disabled() const { return disabled; }
    void Disabled(bool flag) { disabled = flag; }
    // The stream sends artist and title; also the station's default for recording with song splitting.
    bool ProvidesMetadata() const { return providesMetadata; }
    void ProvidesMetadata(bool flag) { providesMetadata = flag; }
    bool ArtistTitleMetadataInverted() const { return artistTitleMetadataInverted; }
    void ArtistTitleMetadataInverted(bool flag) { artistTitleMetadataInverted = flag; }
    // 0 follow the station default, 2 record although the default says no, 3 do not record although it says yes.
    int32_t getPreferedRecordingMode() const { return preferedRecordingMode; }
    void setPreferedRecordingMode(int32_t mode) { preferedRecordingMode = mode; }
    bool InReview() const { return inReview; }
    void InReview(bool flag) { inReview = flag; }
    bool Reviewed() const { return reviewed; }
    void Reviewed(bool flag) { reviewed = flag; }
    const std::string& ReviewNotes() const { return reviewNotes; }
    void ReviewNotes(const std::string& text) { reviewNotes = text; }
    FeedFormat::FeedFormatType Format() const { return format; }
    void Format(FeedFormat::FeedFormatType type) { format = type; }
    // kbit/s.
    int32_t Bitrate() const { return bitrate; }
    void Bitrate(int32_t kbits) { bitrate = kbits; }
    int32_t OfflineCount() const { return offlineCount; }
    void OfflineCount(int32_t count) { offlineCount = count; }
    const std::string& Description() const { return description; }
    void Description(const std::string& text) { description = text; }
    const std::string& Keywords() const { return keywords; }
    void Keywords(const std::string& text) { keywords = text; }
    const std::string& Homepage() const { return homepage; }
    void Homepage(const std::string& address) { homepage = address; }
    const std::string& getCity() const { return city; }
    void setCity(const std::string& text) { city = text; }
    int64_t getCountryID() const { return countryID; }
    void setCountryID(int64_t id) { countryID = id; }
    const std::string& getLogo() const { return logo; }
    void setLogo(const std::string& text) { logo = text; }
    const std::string& getLogoRendered() const { return logoRendered; }
    void setLogoRendered(const std::string& name) { logoRendered = name; }
    const std::string& getLogoInfo() const { return logoInfo; }
    void setLogoInfo(const std::string& text) { logoInfo = text; }
    // The user's own script, and the one the directory supplied (kept only once verified).
    const std::string& getRecorderScriptingPlugin() const { return recorderScriptingPlugin; }
    void setRecorderScriptingPlugin(const std::string& script) { recorderScriptingPlugin = script; }
    const std::string& getRecorderScriptingPluginDefault() const { return recorderScriptingPluginDefault; }
    void setRecorderScriptingPluginDefault(const std::string& script) { recorderScriptingPluginDefault = script; }
    // The built-in script that a recording runs when the station has none of its own.
    static const std::string& getRecorderScriptingPluginFallback() { return m_recorderScriptingPluginFallback; }

    std::vector<RadioGenre>& GenreList() { return genreList; }
    const std::vector<RadioGenre>& GenreList() const { return genreList; }
    void GenreList(const std::vector<RadioGenre>& list) { genreList = list; }
    std::vector<RadioPlaylist>& Playlists() { return playlists; }
    const std::vector<RadioPlaylist>& Playlists() const { return playlists; }
    void Playlists(const std::vector<RadioPlaylist>& list) { playlists = list; }
    std::vector<RadioLanguage>& getLanguages() { return languages; }
    const std::vector<RadioLanguage>& getLanguages() const { return languages; }
    void setLanguages(const std::vector<RadioLanguage>& list) { languages = list; }

    // A copy of the stream list, taken under the lock.
    std::vector<RadioStream> Streams() const;
    // Replaces the whole list under the lock.
    void Streams(const std::vector<RadioStream>& list);
    // Changes the list in place in one locked call.
    void updateStreams(const std::function<void(std::vector<RadioStream>&)>& change);
    // Held while server state is merged and while the stream list is read or replaced.
    RecursiveMutex& getLock() const { return lock; }

    // Takes the directory's fresh copy into this stored station; true when something changed. A new
    // server time stamp empties the stream list, so that the feed thread fetches the streams anew.
    bool mergeServerState(Radio& server);

    // Whether a recording of the station splits it into tracks: the user's deviation, else ProvidesMetadata.
    void getPreferedRecordingMode(bool& record) const;
    // Stores only a deviation of the user's choice from the station default.
    void updatePreferedRecordingMode(bool record);

    // The rendered logo below the web service's station images, and the file the image cache keeps it in
    // ("stations/" in the storage folder). Empty unless LogoRendered is a plain file name.
    std::string getLogoUrl() const;
    File getLogoPath() const;

    std::string getColumnString(RadioColumn::Id column) const;

    // Adds the upload form of the station to the object under "radio"; the recorder scripts are left out.
    void ToJson(rapidjson::Value& json, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const;

    static const std::string m_recorderScriptingPluginFallback;

private:
    Radio();
    explicit Radio(const rapidjson::Value& json);
    Radio(Database& database, sqlite3_stmt* statement);

    void readJsonFields(const rapidjson::Value& json);
    void takeVerifiedRecorderScript(const rapidjson::Value& json);
    bool recordsSplit() const;

    bool active = true;
    bool disabled = false;
    bool providesMetadata = false;
    bool artistTitleMetadataInverted = false;
    int32_t preferedRecordingMode = 0;
    bool inReview = false;
    bool reviewed = false;
    std::string reviewNotes;
    FeedFormat::FeedFormatType format = FeedFormat::Unknown;
    int32_t bitrate = 0;
    int32_t offlineCount = 0;
    std::vector<RadioGenre> genreList;
    std::vector<RadioPlaylist> playlists;
    std::vector<RadioStream> streams;
    std::vector<RadioLanguage> languages;
    std::string description;
    std::string keywords;
    std::string homepage;
    std::string city;
    int64_t countryID = 0;
    std::string logo;
    std::string logoRendered;
    std::string logoInfo;
    std::string recorderScriptingPlugin;
    std::string recorderScriptingPluginDefault;
    mutable RecursiveMutex lock;
};

} // namespace oc
