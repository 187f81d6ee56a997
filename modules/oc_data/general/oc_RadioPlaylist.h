#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class Database;

// One playlist address of a station, and the reading of playlist replies into stream addresses.
// A plain, copyable value.
class RadioPlaylist
{
public:
    RadioPlaylist() = default;

    int64_t RadioPlaylistID() const { return radioPlaylistID; }
    void RadioPlaylistID(int64_t id) { radioPlaylistID = id; }
    int64_t getRadioID() const { return radioID; }
    void setRadioID(int64_t id) { radioID = id; }
    int64_t getRadioServerID() const { return radioServerID; }
    void setRadioServerID(int64_t id) { radioServerID = id; }
    const std::string& Url() const { return url; }
    void Url(const std::string& address) { url = address; }
    // kbit/s.
    int32_t Bitrate() const { return bitrate; }
    void Bitrate(int32_t kbits) { bitrate = kbits; }
    int32_t OfflineCount() const { return offlineCount; }
    void OfflineCount(int32_t count) { offlineCount = count; }
    bool Active() const { return active; }
    void Active(bool flag) { active = flag; }
    bool Disabled() const { return disabled; }
    void Disabled(bool flag) { disabled = flag; }

    // Every field back to its default first; "id" and "rid" are 64-bit.
    void FromJson(const rapidjson::Value& json);
    void ToJson(rapidjson::Value& json, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const;
    // Every field back to its default first, then RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled.
    void FromDB(Database& database, sqlite3_stmt* statement);

    // The stream addresses of a playlist reply, in order of first appearance and without repeats, at most
    // limit of them (0: all). The format comes from the address, the content type and the body; a reply of
    // no known format is traced and gives none.
    static std::vector<std::string> AnalyzePlaylistStream(const std::string& url, const std::string& contentType,
                                                          const std::string& content, size_t limit);

private:
    int64_t radioPlaylistID = 0;
    int64_t radioID = 0;
    int64_t radioServerID = 0;
    std::string url;
    int32_t bitrate = 0;
    int32_t offlineCount = 0;
    bool active = true;
    bool disabled = false;
};

} // namespace oc
