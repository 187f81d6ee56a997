/*
 * Creates stations from JSON, from a database row or empty, writes them back as JSON and folds a
 * fresh directory copy into a stored station. The private constructors are reached through the New
 * functions; the JSON path reads the plain fields first and then admits the recorder script by its
 * hash. Split recording, logo location and column texts are not stored but worked out from the
 * fields on each call. The stream accessors and the merge share one recursive lock; the other
 * fields are read and written here without it, except during the merge.
 */
#include "oc_data/general/oc_Radio.h"

#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/database/oc_Database.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_FeedFormatNumber.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace oc
{

namespace
{
using Allocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;

// Elements that are not objects are dropped, so the list can be shorter than the array: [{...}, 5,
// {...}] gives two items. A missing key or a value of another type gives an empty list.
template <typename T> std::vector<T> listFromJson(const rapidjson::Value& json, const char* key)
{
    std::vector<T> list;
    // Must come first, because FindMember asserts that the value is an object.
    if (!json.IsObject())
        return list;
    const auto member = json.FindMember(key);
    if (member == json.MemberEnd() || !member->value.IsArray())
        return list;
    for (const rapidjson::Value& element : member->value.GetArray())
    {
        if (!element.IsObject())
            continue;
        T item;
        item.FromJson(element);
        list.push_back(item);
    }
    return list;
}

// The key is stored as a bare pointer, so it has to outlive the JSON; the callers pass literals.
// An empty list is still written, as an empty array.
template <typename T>
void addList(rapidjson::Value& json, const char* key, const std::vector<T>& list, Allocator& allocator)
{
    rapidjson::Value array(rapidjson::kArrayType);
    for (const T& item : list)
    {
        rapidjson::Value element(rapidjson::kObjectType);
        item.ToJson(element, allocator);
        // PushBack moves the element and leaves it null, which is why each round builds a new one.
        array.PushBack(element, allocator);
    }
    json.AddMember(rapidjson::StringRef(key), array, allocator);
}

// The text is copied into the allocator, so the caller's string may go away before the JSON is
// written. The explicit size keeps any zero byte inside the text.
void addString(rapidjson::Value& json, const char* key, const std::string& text, Allocator& allocator)
{
    json.AddMember(rapidjson::StringRef(key),
                   rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator), allocator);
}

// An unset time leaves the member out instead of writing 0. Fractions of a second are cut off:
// 1999 ms is written as 1.
void addSecondsIfSet(rapidjson::Value& json, const char* key, const Time& time, Allocator& allocator)
{
    if (time > Time())
        json.AddMember(rapidjson::StringRef(key), rapidjson::Value(static_cast<int64_t>(time.toMilliseconds() / 1000)),
                       allocator);
}

// The image cache writes the logo below "stations", so only a plain file name may reach a path.
bool isPlainFileName(const std::string& name)
{
    // The dot names contain no separator and would pass the character test below, yet they stand
    // for a folder and its parent.
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c)
                        {
                            // Plain char may be signed; without the cast the bytes of a UTF-8
                            // umlaut would be negative, count as below 0x20 and rule out the name.
                            const auto byte = static_cast<unsigned char>(c);
                            return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
                        });
}

// Returns whether it copied, so that a caller can collect the results with |=, which evaluates its
// right side even when the flag is already true.
template <typename T> bool takeIfDifferent(T& mine, const T& theirs)
{
    if (mine == theirs)
        return false;
    mine = theirs;
    return true;
}
} // namespace

Radio::Radio() : OVTrackSource(TrackSourceKind::radioStation, std::string(), std::string(), std::string()) {}

Radio::Radio(const rapidjson::Value& json) : OVTrackSource(TrackSourceKind::radioStation, json)
{
    readJsonFields(json);
    takeVerifiedRecorderScript(json);
}

// Columns are read by position, so the select must deliver these 27 in exactly this order.
// Keywords, review state, review notes and offline count are not among them and keep their
// defaults.
Radio::Radio(Database& database, sqlite3_stmt* statement)
    : OVTrackSource(TrackSourceKind::radioStation, std::string(), std::string(), std::string())
{
    setID(sqlite3_column_int64(statement, 0));
    setServerID(sqlite3_column_int64(statement, 1));
    setServerLastChanged(Database::ColumnTime(statement, 2));
    logo = Database::ColumnText(statement, 3);
    logoRendered = Database::ColumnText(statement, 4);
    logoInfo = Database::ColumnText(statement, 5);
    setName(Database::ColumnText(statement, 6));
    setGenres(Database::ColumnText(statement, 7));
    description = Database::ColumnText(statement, 8);
    active = Database::ColumnBool(statement, 9);
    disabled = Database::ColumnBool(statement, 10);
    providesMetadata = Database::ColumnBool(statement, 11);
    artistTitleMetadataInverted = Database::ColumnBool(statement, 12);
    preferedRecordingMode = sqlite3_column_int(statement, 13);
    homepage = Database::ColumnText(statement, 14);
    city = Database::ColumnText(statement, 15);
    countryID = sqlite3_column_int64(statement, 16);
    format = feedFormatFromNumber(sqlite3_column_int(statement, 17));
    bitrate = sqlite3_column_int(statement, 18);
    setUserStarted(Database::ColumnBool(statement, 19));
    setUserRecorded(Database::ColumnBool(statement, 20));
    setFavorite(Database::ColumnBool(statement, 21));
    setFavoriteSortOrder(sqlite3_column_int(statement, 22));
    setLastFeedActivity(Database::ColumnTime(statement, 23));
    setTrackSourceScriptingPlugin(Database::ColumnText(statement, 24));
    recorderScriptingPlugin = Database::ColumnText(statement, 25);
    recorderScriptingPluginDefault = Database::ColumnText(statement, 26);
}

ReferenceCountedObjectPtr<Radio> Radio::New()
{
    return ReferenceCountedObjectPtr<Radio>(new Radio());
}

ReferenceCountedObjectPtr<Radio> Radio::New(const std::string& jsonText)
{
    rapidjson::Document document;
    std::string parseError;
    if (!JsonUtils::ParseReply(document, jsonText, parseError))
        return {};
    return New(static_cast<const rapidjson::Value&>(document));
}

ReferenceCountedObjectPtr<Radio> Radio::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<Radio>(new Radio(json));
}

// The database pointer is dereferenced and must not be null, and the statement must already stand
// on a row.
ReferenceCountedObjectPtr<Radio> Radio::New(const ReferenceCountedObjectPtr<Database>& database,
                                            sqlite3_stmt* statement)
{
    return ReferenceCountedObjectPtr<Radio>(new Radio(*database, statement));
}

// Uses the same short keys as ToJson, but expects them directly in the given object, not below
// "radio". Name and genres are not read here; the base class constructor has been given the same
// JSON before.
void Radio::readJsonFields(const rapidjson::Value& json)
{
    // The one flag whose default is true: a station sent without "ac" counts as active.
    active = JsonUtils::GetBoolMemberFromJson(json, "ac", true);
    disabled = JsonUtils::GetBoolMemberFromJson(json, "di", false);
    inReview = JsonUtils::GetBoolMemberFromJson(json, "ir", false);
    reviewed = JsonUtils::GetBoolMemberFromJson(json, "re", false);
    providesMetadata = JsonUtils::GetBoolMemberFromJson(json, "pm", false);
    artistTitleMetadataInverted = JsonUtils::GetBoolMemberFromJson(json, "mi", false);
    format = feedFormatFromNumber(JsonUtils::GetIntMemberFromJson(json, "fo", 0));
    bitrate = JsonUtils::GetIntMemberFromJson(json, "br", 0);
    offlineCount = JsonUtils::GetIntMemberFromJson(json, "oc", 0);
    logo = JsonUtils::GetStringMemberFromJson(json, "l", std::string());
    logoRendered = JsonUtils::GetStringMemberFromJson(json, "lr", std::string());
    logoInfo = JsonUtils::GetStringMemberFromJson(json, "li", std::string());
    city = JsonUtils::GetStringMemberFromJson(json, "ci", std::string());
    countryID = JsonUtils::GetInt64MemberFromJson(json, "cid", 0);
    description = JsonUtils::GetStringMemberFromJson(json, "de", std::string());
    keywords = JsonUtils::GetStringMemberFromJson(json, "kw", std::string());
    reviewNotes = JsonUtils::GetStringMemberFromJson(json, "rn", std::string());
    homepage = JsonUtils::GetStringMemberFromJson(json, "ho", std::string());
    genreList = listFromJson<RadioGenre>(json, "gl");
    playlists = listFromJson<RadioPlaylist>(json, "pl");
    // Set without the lock, which is enough because this runs only from the constructor, before
    // another thread can know the station.
    streams = listFromJson<RadioStream>(json, "sl");
    languages = listFromJson<RadioLanguage>(json, "ll");
}

// The hash is taken over the decoded script, not over the Base64 text. On a mismatch the default
// script stays empty, the rejection is traced and the station is still created.
void Radio::takeVerifiedRecorderScript(const rapidjson::Value& json)
{
    const std::string encoded = JsonUtils::GetStringMemberFromJson(json, "rp", std::string());
    // A station without a script is normal and is not traced.
    if (encoded.empty())
        return;
    const Crypto::Bytes bytes = Crypto::Base64Decode(encoded);
    const std::string script(bytes.begin(), bytes.end());
    const std::string received = JsonUtils::GetStringMemberFromJson(json, "rph", std::string());
    if (Crypto::RecorderScriptingPluginHash(script) == received)
        recorderScriptingPluginDefault = script;
    else
        CTracer::Instance()->Write(CTracer::ERROR, "Radio::Radio Recorder plugin validation failed for %s",
                                   received.c_str());
}

void Radio::getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const
{
    tracksOnly = false;
    live = true;
    splitStream = recordsSplit();
}

// The copy is complete before the guard releases the lock, so the caller can walk it freely.
// Editing it does not change the station.
std::vector<RadioStream> Radio::Streams() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return streams;
}

void Radio::Streams(const std::vector<RadioStream>& list)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    streams = list;
}

// The callback runs with the lock held, so it should be short and must not keep the reference. As
// the mutex is recursive it may call back into this station, but replacing the list from inside
// would invalidate its iterators.
void Radio::updateStreams(const std::function<void(std::vector<RadioStream>&)>& change)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    change(streams);
}

bool Radio::mergeServerState(Radio& server)
{
    // These two values travel the other way, from the stored station into the fresh copy, and do
    // so even when the merge below is skipped.
    server.setFavorite(getFavorite());
    server.setLastFeedActivity(getLastFeedActivity());
    // A station the user defined, or one that has playlists, keeps its own data and reports no
    // change.
    if (isUserDefined() || !playlists.empty())
        return false;

    std::lock_guard<RecursiveMutex> guard(lock);
    bool changed = false;
    // Any difference counts, not just a later stamp. With equal stamps the streams stay, while the
    // fields below are still compared one by one.
    if (server.getServerLastChanged() != getServerLastChanged())
    {
        setServerLastChanged(server.getServerLastChanged());
        streams.clear();
        changed = true;
    }
    if (server.getName() != getName())
    {
        setName(server.getName());
        changed = true;
    }
    changed |= takeIfDifferent(logo, server.logo);
    changed |= takeIfDifferent(logoRendered, server.logoRendered);
    changed |= takeIfDifferent(logoInfo, server.logoInfo);
    // Name and genres are reached through accessors, so takeIfDifferent cannot assign them
    // directly.
    if (server.getGenres() != getGenres())
    {
        setGenres(server.getGenres());
        changed = true;
    }
    changed |= takeIfDifferent(description, server.description);
    changed |= takeIfDifferent(homepage, server.homepage);
    changed |= takeIfDifferent(city, server.city);
    changed |= takeIfDifferent(countryID, server.countryID);
    changed |= takeIfDifferent(active, server.active);
    changed |= takeIfDifferent(providesMetadata, server.providesMetadata);
    changed |= takeIfDifferent(artistTitleMetadataInverted, server.artistTitleMetadataInverted);
    changed |= takeIfDifferent(format, server.format);
    changed |= takeIfDifferent(bitrate, server.bitrate);
    // Only the directory's script is merged; the user's own script and recording mode are left
    // alone. An empty script in the fresh copy replaces a stored one as well.
    changed |= takeIfDifferent(recorderScriptingPluginDefault, server.recorderScriptingPluginDefault);
    return changed;
}

// Modes 2 and 3 decide by themselves; any other number, not just 0, follows providesMetadata.
bool Radio::recordsSplit() const
{
    if (preferedRecordingMode == 2)
        return true;
    if (preferedRecordingMode == 3)
        return false;
    return providesMetadata;
}

void Radio::getPreferedRecordingMode(bool& record) const
{
    record = recordsSplit();
}

// With providesMetadata true, choosing true stores 0 and choosing false stores 3; with it false,
// choosing true stores 2. A stored 0 follows the station when a merge later changes its default,
// while 2 and 3 hold.
void Radio::updatePreferedRecordingMode(bool record)
{
    if (record == providesMetadata)
        preferedRecordingMode = 0;
    else
        preferedRecordingMode = record ? 2 : 3;
}

std::string Radio::getLogoUrl() const
{
    const std::string images = HttpUtils::StationImagesUrl(SystemInfo::getLanguage());
    // Checked at each use, because the setter, the JSON and the database row store the name as it
    // comes.
    if (!isPlainFileName(logoRendered) || images.empty())
        return {};
    return images + "/" + logoRendered;
}

// Only composes the path; whether the file exists is not looked at. A default File stands for no
// logo.
File Radio::getLogoPath() const
{
    const File storage = SystemInfo::getStorageDirectory();
    if (!isPlainFileName(logoRendered) || storage.getFullPathName().empty())
        return File();
    return storage.getChildFile("stations").getChildFile(logoRendered);
}

std::string Radio::getColumnString(RadioColumn::Id column) const
{
    switch (column)
    {
    case RadioColumn::name:
        return getName();
    case RadioColumn::genres:
        return getGenres();
    case RadioColumn::bitRate:
        // A station whose rate is not known shows no figure rather than "0 kbps".
        return bitrate > 0 ? std::to_string(bitrate) + " kbps" : std::string();
    case RadioColumn::format:
        return format == FeedFormat::MP3 ? "MP3" : format == FeedFormat::AAC ? "AAC" : std::string();
    case RadioColumn::formatAndBitRate:
    {
        const std::string formatText = getColumnString(RadioColumn::format);
        const std::string rateText = getColumnString(RadioColumn::bitRate);
        // With one part missing the other stands alone, without a blank: MP3 at 128 gives "MP3 128
        // kbps", MP3 at 0 gives "MP3", and an unknown format at 128 gives "128 kbps".
        if (formatText.empty() || rateText.empty())
            return formatText.empty() ? rateText : formatText;
        return formatText + " " + rateText;
    }
    case RadioColumn::description:
        return description;
    default:
        return {};
    }
}

void Radio::ToJson(rapidjson::Value& json, Allocator& allocator) const
{
    rapidjson::Value radio(rapidjson::kObjectType);
    // This is the server id, so a station added by hand is written with 0.
    radio.AddMember("id", rapidjson::Value(static_cast<int64_t>(getServerID())), allocator);
    addString(radio, "l", logo, allocator);
    addString(radio, "lr", logoRendered, allocator);
    addString(radio, "li", logoInfo, allocator);
    addString(radio, "tx", getName(), allocator);
    addString(radio, "st", getGenres(), allocator);
    addString(radio, "de", description, allocator);
    addString(radio, "kw", keywords, allocator);
    radio.AddMember("oc", offlineCount, allocator);
    radio.AddMember("ac", active, allocator);
    radio.AddMember("di", disabled, allocator);
    radio.AddMember("ir", inReview, allocator);
    radio.AddMember("re", reviewed, allocator);
    addString(radio, "rn", reviewNotes, allocator);
    radio.AddMember("pm", providesMetadata, allocator);
    radio.AddMember("mi", artistTitleMetadataInverted, allocator);
    addString(radio, "ho", homepage, allocator);
    addString(radio, "ci", city, allocator);
    radio.AddMember("cid", rapidjson::Value(static_cast<int64_t>(countryID)), allocator);
    radio.AddMember("fo", static_cast<int>(format), allocator);
    radio.AddMember("br", bitrate, allocator);
    addSecondsIfSet(radio, "cr", getServerCreated(), allocator);
    addSecondsIfSet(radio, "lc", getServerLastChanged(), allocator);
    addList(radio, "gl", genreList, allocator);
    addList(radio, "pl", playlists, allocator);
    // Goes through the locked copy, so a feed thread replacing the streams cannot disturb the
    // loop; the temporary lives until addList returns.
    addList(radio, "sl", Streams(), allocator);
    addList(radio, "ll", languages, allocator);
    // A value of another type is overwritten by an empty object; an existing object keeps its
    // members. AddMember does not look for duplicates, so a second call on the same object would
    // add a second "radio".
    if (!json.IsObject())
        json.SetObject();
    json.AddMember("radio", radio, allocator);
}

} // namespace oc
