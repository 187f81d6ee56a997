/*
 * Carries a stream and its recording parameters between JSON, a database row and the object. Both
 * readers first assign a default object, which also resets the address, format and bitrate kept in
 * the base class, and then fill in what their form contains. JSON lacks the local RadioID, a row
 * lacks the server id and the offline count; RadioRepository sets the server id after reading a
 * row.
 */
#include "oc_data/general/oc_RadioStream.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_FeedFormatNumber.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

void RadioStream::FromJson(const rapidjson::Value& json)
{
    *this = RadioStream();
    radioStreamID = JsonUtils::GetInt64MemberFromJson(json, "id", 0);
    radioServerID = JsonUtils::GetInt64MemberFromJson(json, "rid", 0);
    Url(JsonUtils::GetStringMemberFromJson(json, "url", std::string()));
    // From here on the fallback is the field's current value, which is the default because of the
    // reset above: without "swl" the search window stays 30000.
    offlineCount = JsonUtils::GetIntMemberFromJson(json, "oc", offlineCount);
    active = JsonUtils::GetBoolMemberFromJson(json, "ac", active);
    disabled = JsonUtils::GetBoolMemberFromJson(json, "di", disabled);
    Format(feedFormatFromNumber(JsonUtils::GetIntMemberFromJson(json, "fmt", Format())));
    Bitrate(JsonUtils::GetIntMemberFromJson(json, "br", Bitrate()));
    // The enum has a fixed underlying type, so the cast is defined for every int; a number without
    // a named enumerator is kept as it is.
    splitpointCorrectionMethod = static_cast<ESplitpointCorrectionMethod>(
        JsonUtils::GetIntMemberFromJson(json, "scm", splitpointCorrectionMethod));
    searchWindowLength = JsonUtils::GetIntMemberFromJson(json, "swl", searchWindowLength);
    searchWindowOffset = JsonUtils::GetIntMemberFromJson(json, "swo", searchWindowOffset);
    prePadding = JsonUtils::GetIntMemberFromJson(json, "prep", prePadding);
    postPadding = JsonUtils::GetIntMemberFromJson(json, "posp", postPadding);
    loudnessAnalyzeWindowSize = JsonUtils::GetIntMemberFromJson(json, "laws", loudnessAnalyzeWindowSize);
    loudnessFrameWindowSize = JsonUtils::GetIntMemberFromJson(json, "lfws", loudnessFrameWindowSize);
}

void RadioStream::ToJson(rapidjson::Value& json,
                         rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const
{
    // AddMember appends without looking for an existing key, so json must be an object that does
    // not hold these keys yet.
    json.AddMember("id", rapidjson::Value(static_cast<int64_t>(radioStreamID)), allocator);
    json.AddMember("rid", rapidjson::Value(static_cast<int64_t>(radioServerID)), allocator);
    // The text is copied into the allocator, so the JSON does not depend on this stream's
    // lifetime.
    json.AddMember("url", rapidjson::Value(Url().c_str(), static_cast<rapidjson::SizeType>(Url().size()), allocator),
                   allocator);
    json.AddMember("oc", offlineCount, allocator);
    json.AddMember("ac", active, allocator);
    json.AddMember("di", disabled, allocator);
    json.AddMember("fmt", static_cast<int>(Format()), allocator);
    json.AddMember("br", Bitrate(), allocator);
    json.AddMember("scm", static_cast<int>(splitpointCorrectionMethod), allocator);
    json.AddMember("swl", searchWindowLength, allocator);
    json.AddMember("swo", searchWindowOffset, allocator);
    json.AddMember("prep", prePadding, allocator);
    json.AddMember("posp", postPadding, allocator);
    json.AddMember("laws", loudnessAnalyzeWindowSize, allocator);
    json.AddMember("lfws", loudnessFrameWindowSize, allocator);
}

void RadioStream::FromDB(Database& database, sqlite3_stmt* statement)
{
    *this = RadioStream();
    // Positions follow the select in RadioRepository::FillStreams. SQLite reads a NULL number as
    // 0, so unlike a missing JSON member, a NULL column replaces the default: SearchWindowLength
    // becomes 0, not 30000.
    radioStreamID = sqlite3_column_int64(statement, 0);
    radioID = sqlite3_column_int64(statement, 1);
    Url(Database::ColumnText(statement, 2));
    active = Database::ColumnBool(statement, 3);
    disabled = Database::ColumnBool(statement, 4);
    Format(feedFormatFromNumber(sqlite3_column_int(statement, 5)));
    Bitrate(sqlite3_column_int(statement, 6));
    splitpointCorrectionMethod = static_cast<ESplitpointCorrectionMethod>(sqlite3_column_int(statement, 7));
    searchWindowLength = sqlite3_column_int(statement, 8);
    searchWindowOffset = sqlite3_column_int(statement, 9);
    prePadding = sqlite3_column_int(statement, 10);
    postPadding = sqlite3_column_int(statement, 11);
    loudnessAnalyzeWindowSize = sqlite3_column_int(statement, 12);
    loudnessFrameWindowSize = sqlite3_column_int(statement, 13);
}

} // namespace oc
