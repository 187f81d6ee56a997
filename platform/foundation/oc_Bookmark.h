#pragma once

#include "foundation/oc_Error.h"

#include <string>

namespace oc::platform
{

// Folder bookmarks that outlive the process. Here a bookmark is the folder's absolute path; it resolves
// only while that path is a folder the user may read and write.
class Bookmark
{
public:
    // False with the error when the path is not absolute or no folder is there.
    static bool createBookmarkData(const std::string& folderPath, std::string& data, Error& error);
    // The folder's path; false with the error when the data is no absolute path, or the folder is gone
    // or not readable and writable.
    static bool resolveBookmarkData(const std::string& data, std::string& folderPath, Error& error);
    // Access can start while the folder is still there with read and write access.
    static bool startAccessingSecurityScopedResource(const std::string& folderPath);
    // Nothing to give back here.
    static void stopAccessingSecurityScopedResource(const std::string& folderPath) {}
};

} // namespace oc::platform
