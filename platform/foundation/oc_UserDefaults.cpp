/*
 * Keeps named values in memory, loaded from a JSON file at construction. Lookups and setters work
 * on the map alone; changes reach the disk when synchronize writes the whole map.
 */
#include "foundation/oc_UserDefaults.h"

#include "foundation/oc_StringMapFile.h"

#include <stdexcept>

namespace oc::platform
{

UserDefaults::UserDefaults(std::string folderPath) : folder(std::move(folderPath))
{
    load();
}

std::string UserDefaults::storePath() const
{
    return folder + "/UserDefaults.json";
}

void UserDefaults::load()
{
    values = readStringMapFile(storePath());
}

std::optional<std::string> UserDefaults::dataForKey(const std::string& key) const
{
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void UserDefaults::setData(const std::string& key, const std::string& data)
{
    values[key] = data;
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    values.erase(key);
}

bool UserDefaults::synchronize()
{
    try
    {
        writeStringMapFile(storePath(), values, "the settings store");
        return true;
    }
    catch (const std::runtime_error&)
    {
        // The map keeps its changes, so a later call can try again.
        return false;
    }
}

} // namespace oc::platform
