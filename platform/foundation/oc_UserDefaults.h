#pragma once

#include <map>
#include <optional>
#include <string>

namespace oc::platform
{

// The user's defaults: named data values kept in one JSON file ("UserDefaults.json") of the given folder,
// read when the object is made. Setters change memory; synchronize writes the whole file atomically.
class UserDefaults
{
public:
    explicit UserDefaults(std::string folderPath);

    std::optional<std::string> dataForKey(const std::string& key) const;
    void setData(const std::string& key, const std::string& data);
    void removeObjectForKey(const std::string& key);
    // Writes a temporary file beside the store, syncs it and renames it over the store; false (and the
    // store unchanged) when that fails.
    bool synchronize();

    std::string storePath() const;

private:
    std::string folder;
    std::map<std::string, std::string> values;

    void load();
};

} // namespace oc::platform
