#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

// The link of a station to one language, with the display name that the web service sends along.
class RadioLanguage
{
public:
    RadioLanguage() = default;

    int64_t getRadioID() const { return radioID; }
    void setRadioID(int64_t id) { radioID = id; }
    int64_t getLanguageID() const { return languageID; }
    void setLanguageID(int64_t id) { languageID = id; }
    const std::string& getName() const { return name; }
    void setName(const std::string& text) { name = text; }

    // Each starts from an empty link; "rid" and "lid" are 64-bit. The table holds no name.
    void FromJson(const rapidjson::Value& json);
    void ToJson(rapidjson::Value& json, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const;
    // Columns RadioID, LanguageID.
    void FromDB(sqlite3_stmt* statement);

private:
    int64_t radioID = 0;
    int64_t languageID = 0;
    std::string name;
};

} // namespace oc
