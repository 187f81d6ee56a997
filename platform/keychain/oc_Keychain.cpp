/*
 * Keeps credentials in a JSON string map file, without caching: update reads the store, applies
 * the changes to that copy and writes it back once if something differed. readAll first narrows
 * the file's permissions to its user.
 */
#include "keychain/oc_Keychain.h"

#include "foundation/oc_StringMapFile.h"

#include <sys/stat.h>

namespace oc
{

Keychain::Keychain(std::string folderPath) : folder(std::move(folderPath)) {}

std::string Keychain::storePath() const
{
    return folder + "/Credentials";
}

std::map<std::string, std::string> Keychain::readAll() const
{
    // A store an earlier version left readable by others is the user's alone from now on.
    struct stat info {};
    // Mode 0644 differs from 0600 and is narrowed; a failing chmod does not stop the read.
    if (::stat(storePath().c_str(), &info) == 0 && (info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
        ::chmod(storePath().c_str(), S_IRUSR | S_IWUSR);
    return platform::readStringMapFile(storePath());
}

void Keychain::update(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> entries = readAll();
    bool changed = false;
    for (const auto& [key, value] : changes)
    {
        const auto found = entries.find(key);
        // An empty value for a missing key matches neither branch, so it causes no write.
        if (value.empty() && found != entries.end())
        {
            entries.erase(found);
            changed = true;
        }
        else if (!value.empty() && (found == entries.end() || found->second != value))
        {
            entries[key] = value;
            changed = true;
        }
    }
    if (changed)
        writeAll(entries);
}

void Keychain::writeAll(const std::map<std::string, std::string>& entries)
{
    platform::writeStringMapFile(storePath(), entries, "the credential store");
}

} // namespace oc
