/*
 * Turns a folder path into bookmark data and back again. The data is the path text itself, so the
 * work lies in the checks. Creating asks for an absolute path to an existing folder; resolving
 * repeats that and also asks for read, write and search permission. The data or path argument is
 * written on success, the error on failure.
 */
#include "foundation/oc_Bookmark.h"

#include <sys/stat.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{

bool isFolder(const std::string& path)
{
    struct stat facts
    {
    };
    return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

bool isUsableFolder(const std::string& path)
{
    return isFolder(path) && ::access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

Error fileError(int code, const std::string& text)
{
    return Error { code, cocoaErrorDomain, text };
}

} // namespace

bool Bookmark::createBookmarkData(const std::string& folderPath, std::string& data, Error& error)
{
    if (folderPath.empty() || folderPath[0] != '/')
    {
        error = fileError(fileReadInvalidFileNameError, "The folder \"" + folderPath + "\" is not an absolute path.");
        return false;
    }
    if (!isFolder(folderPath))
    {
        error = fileError(fileNoSuchFileError, "The folder \"" + folderPath + "\" doesn't exist.");
        return false;
    }
    data = folderPath;
    return true;
}

bool Bookmark::resolveBookmarkData(const std::string& data, std::string& folderPath, Error& error)
{
    // System calls end a path at its first NUL, so "/a\0b" would be checked as "/a"; such data is
    // refused as corrupt.
    if (data.empty() || data[0] != '/' || data.find('\0') != std::string::npos)
    {
        error = fileError(fileReadCorruptFileError, "The bookmark data isn't in the correct format.");
        return false;
    }
    if (!isFolder(data))
    {
        error = fileError(fileNoSuchFileError, "The folder \"" + data + "\" doesn't exist.");
        return false;
    }
    // Tested after the existence check, so a missing folder and a forbidden one give different
    // errors.
    if (!isUsableFolder(data))
    {
        error = fileError(fileReadNoPermissionError,
                          "You don't have permission to use the folder \"" + data + "\".");
        return false;
    }
    folderPath = data;
    return true;
}

bool Bookmark::startAccessingSecurityScopedResource(const std::string& folderPath)
{
    return isUsableFolder(folderPath);
}

} // namespace oc::platform
