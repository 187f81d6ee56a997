#include "oc_data/general/oc_MediaFilePresence.h"

#include "oc_basics/files/oc_File.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace oc
{

namespace
{
// Below this a folder is not worth reading: it may hold far more files than the load asks for.
constexpr int kMediaPresenceOneByOne = 64;

// Entries that exist as they are named; links (which may point nowhere) and unknown kinds are asked alone.
bool mediaPresenceIsPlainEntry(unsigned char type)
{
    return type != DT_LNK && type != DT_UNKNOWN;
}

// Only these say that the name is not there; any other failure says nothing about it.
bool namesNothing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
} // namespace

MediaFilePresence::Reach MediaFilePresence::reachOfFile(const std::string& path)
{
    if (path.empty())
        return Reach::absent;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return Reach::there;
    return namesNothing(errno) ? Reach::absent : Reach::unreadable;
}

MediaFilePresence::Reach MediaFilePresence::reachOfFolder(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return namesNothing(errno) ? Reach::absent : Reach::unreadable;
    if (!S_ISDIR(info.st_mode))
        return Reach::absent;
    // A folder that can be read but not searched gives names whose files cannot be reached.
    return ::access(path.c_str(), X_OK) == 0 ? Reach::there : Reach::unreadable;
}

MediaFilePresence::Reach MediaFilePresence::reach(const File& file)
{
    const std::string& path = file.getFullPathName();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return reachOfFile(path);
    Folder& folder = m_folders[path.substr(0, slash)];
    if (!folder.read)
    {
        if (++folder.askedOneByOne <= kMediaPresenceOneByOne)
            return reachOfFile(path);
        readFolder(path.substr(0, slash), folder);
    }
    if (folder.names.count(path.substr(slash + 1)) != 0)
        return Reach::there;
    return reachOfFile(path);
}

void MediaFilePresence::readFolder(const std::string& path, Folder& folder)
{
    folder.read = true;
    if (::access(path.c_str(), X_OK) != 0)
        return;
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = ::readdir(directory))
        if (mediaPresenceIsPlainEntry(entry->d_type))
            folder.names.insert(entry->d_name);
    ::closedir(directory);
}

} // namespace oc
