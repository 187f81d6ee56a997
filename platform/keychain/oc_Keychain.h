#pragma once

#include <map>
#include <string>

namespace oc
{

// Secret texts by name, kept apart from the databases and never written to the trace.
class Keychain
{
public:
    // The store lives in the given folder, which must exist when something is written.
    explicit Keychain(std::string folderPath);

    // Every entry; an unreadable or missing store gives none.
    std::map<std::string, std::string> readAll() const;
    // Sets each given entry; an empty text removes its entry. Entries not named stay as they are.
    // Throws std::runtime_error when the store cannot be written; it is then unchanged.
    void update(const std::map<std::string, std::string>& entries);

    std::string storePath() const;

private:
    std::string folder;

    void writeAll(const std::map<std::string, std::string>& entries);
};

} // namespace oc
