#pragma once

#include <map>
#include <string>

namespace oc::platform
{

// A string-to-string map kept as one JSON object in a file only its user may read.

// Empty when the file is missing or is not such an object; entries that are not strings are skipped.
std::map<std::string, std::string> readStringMapFile(const std::string& path);

// Replaces the file atomically (temporary file, fsync, rename, fsync of the folder). Throws
// std::runtime_error "<Step> <what> failed: <reason>", e.g. "Creating the credential store failed: ...";
// the old file stays as it was.
void writeStringMapFile(const std::string& path, const std::map<std::string, std::string>& values,
                        const std::string& what);

} // namespace oc::platform
