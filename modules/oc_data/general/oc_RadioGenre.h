#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

// The link of a station to one genre, with the display name that the web service sends along.
class RadioGenre
{
public:
    RadioGenre() = default;

    // The station: its server id in JSON, its local id once it is stored.
    int64_t RadioID() const { return radioID; }
    void RadioID(int64_t id) { radioID = id; }
    int64_t GenreID() const { return genreID; }
    void GenreID(int64_t id) { genreID = id; }
    const std::string& Name() const { return name; }
    void Name(const std::string& text) { name = text; }

    // Each starts from an empty link; "rid" and "gid" are 64-bit. The table holds no name.
    void FromJson(const rapidjson::Value& json);
    void ToJson(rapidjson::Value& json, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const;
    // Columns RadioID, GenreID.
    void FromDB(sqlite3_stmt* statement);

private:
    int64_t radioID = 0;
    int64_t genreID = 0;
    std::string name;
};

} // namespace oc
