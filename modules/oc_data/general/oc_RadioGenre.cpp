/*
 * Fills a station's genre link from JSON or from a table row and writes it as JSON; Radio runs the
 * JSON pair for the elements of its "gl" list.
 */
#include "oc_data/general/oc_RadioGenre.h"

#include "oc_basics/string/oc_JsonUtils.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

void RadioGenre::FromJson(const rapidjson::Value& json)
{
    *this = RadioGenre();
    radioID = JsonUtils::GetInt64MemberFromJson(json, "rid", 0);
    genreID = JsonUtils::GetInt64MemberFromJson(json, "gid", 0);
    name = JsonUtils::GetStringMemberFromJson(json, "tx", std::string());
}

void RadioGenre::ToJson(rapidjson::Value& json,
                        rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const
{
    json.AddMember("rid", rapidjson::Value(static_cast<int64_t>(radioID)), allocator);
    json.AddMember("gid", rapidjson::Value(static_cast<int64_t>(genreID)), allocator);
    // Copied with its size, so the JSON does not depend on this link staying alive.
    json.AddMember("tx", rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), allocator),
                   allocator);
}

// The caller must have stepped the statement to a row; an SQL NULL reads as 0.
void RadioGenre::FromDB(sqlite3_stmt* statement)
{
    *this = RadioGenre();
    radioID = sqlite3_column_int64(statement, 0);
    genreID = sqlite3_column_int64(statement, 1);
}

} // namespace oc
