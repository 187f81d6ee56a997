/*
 * Fills a station's language link from JSON or from a table row and writes it as JSON; Radio runs
 * the JSON pair for the elements of its "ll" list.
 */
#include "oc_data/general/oc_RadioLanguage.h"

#include "oc_basics/string/oc_JsonUtils.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

void RadioLanguage::FromJson(const rapidjson::Value& json)
{
    *this = RadioLanguage();
    radioID = JsonUtils::GetInt64MemberFromJson(json, "rid", 0);
    languageID = JsonUtils::GetInt64MemberFromJson(json, "lid", 0);
    name = JsonUtils::GetStringMemberFromJson(json, "tx", std::string());
}

void RadioLanguage::ToJson(rapidjson::Value& json,
                           rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const
{
    json.AddMember("rid", rapidjson::Value(static_cast<int64_t>(radioID)), allocator);
    json.AddMember("lid", rapidjson::Value(static_cast<int64_t>(languageID)), allocator);
    // The allocator gets its own copy of the name, so the link may be destroyed before the JSON is
    // written.
    json.AddMember("tx", rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), allocator),
                   allocator);
}

// Reads the row the statement stands on and does not step it; an SQL NULL becomes 0.
void RadioLanguage::FromDB(sqlite3_stmt* statement)
{
    *this = RadioLanguage();
    radioID = sqlite3_column_int64(statement, 0);
    languageID = sqlite3_column_int64(statement, 1);
}

} // namespace oc
