/*
 * Carries a station's playlist address between JSON, a database row and the object, and turns the
 * body of a playlist reply into stream addresses. Both readers start from a default object, so
 * nothing of an earlier value survives. The two stored forms differ: JSON has the station's server
 * id and the offline count, a row has the local RadioID instead, and the fields a form lacks stay
 * at their defaults until the caller sets them.
 */
#include "oc_data/general/oc_RadioPlaylist.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_core/io/oc_PlaylistFormat.h"
#include "oc_data/general/oc_PlaylistParsers.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

void RadioPlaylist::FromJson(const rapidjson::Value& json)
{
    *this = RadioPlaylist();
    radioPlaylistID = JsonUtils::GetInt64MemberFromJson(json, "id", 0);
    radioServerID = JsonUtils::GetInt64MemberFromJson(json, "rid", 0);
    url = JsonUtils::GetStringMemberFromJson(json, "url", std::string());
    bitrate = JsonUtils::GetIntMemberFromJson(json, "br", 0);
    offlineCount = JsonUtils::GetIntMemberFromJson(json, "oc", 0);
    // Without "ac" an entry counts as active, and without "di" as not disabled, the same defaults
    // as in a new object.
    active = JsonUtils::GetBoolMemberFromJson(json, "ac", true);
    disabled = JsonUtils::GetBoolMemberFromJson(json, "di", false);
}

void RadioPlaylist::ToJson(rapidjson::Value& json,
                           rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const
{
    json.AddMember("id", rapidjson::Value(static_cast<int64_t>(radioPlaylistID)), allocator);
    json.AddMember("rid", rapidjson::Value(static_cast<int64_t>(radioServerID)), allocator);
    json.AddMember("br", bitrate, allocator);
    // Given the allocator, rapidjson copies the text, so the JSON may outlive this object; the
    // keys are literals and are only referenced.
    json.AddMember("url", rapidjson::Value(url.c_str(), static_cast<rapidjson::SizeType>(url.size()), allocator),
                   allocator);
    json.AddMember("oc", offlineCount, allocator);
    json.AddMember("ac", active, allocator);
    json.AddMember("di", disabled, allocator);
}

void RadioPlaylist::FromDB(Database& database, sqlite3_stmt* statement)
{
    *this = RadioPlaylist();
    // Columns are read by position and follow the select list in RadioRepository::FillPlaylists; a
    // change there has to be repeated here.
    radioPlaylistID = sqlite3_column_int64(statement, 0);
    radioID = sqlite3_column_int64(statement, 1);
    url = Database::ColumnText(statement, 2);
    bitrate = sqlite3_column_int(statement, 3);
    active = Database::ColumnBool(statement, 4);
    disabled = Database::ColumnBool(statement, 5);
}

std::vector<std::string> RadioPlaylist::AnalyzePlaylistStream(const std::string& url, const std::string& contentType,
                                                              const std::string& content, size_t limit)
{
    std::vector<std::string> addresses;
    // The first matching test decides, so the order matters for a reply that fits more than one
    // format.
    if (PlaylistFormat::IsM3u(url, contentType, content) || PlaylistFormat::IsPls(url, contentType, content))
        PlaylistParsers::ParseM3uPls(content, limit, addresses);
    else if (PlaylistFormat::IsXspf(url, contentType, content))
        PlaylistParsers::ParseXspf(content, limit, addresses);
    else if (PlaylistFormat::IsAsf(url, contentType, content))
        PlaylistParsers::ParseAsx(content, addresses);
    else if (PlaylistFormat::IsRamPls(url, contentType, content))
        PlaylistParsers::ParseRam(content, addresses);
    else
        CTracer::Instance()->Write(CTracer::ERROR, "Unknown content type %s for stream %s", contentType.c_str(),
                                   url.c_str());
    return addresses;
}

} // namespace oc
