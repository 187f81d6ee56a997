#include "oc_data/general/oc_MediaFilePresence.h"

#include "oc_basics/files/oc_File.h"

#include <dirent.h>
#include <unistd.h>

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
} // namespace

bool MediaFilePresence::exists(const File& file)
{
    const std::string& path = file.getFullPathName();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return file.exists();
    Folder& folder = m_folders[path.substr(0, slash)];
    if (!folder.read)
    {
        if (++folder.askedOneByOne <= kMediaPresenceOneByOne)
            return file.exists();
        readFolder(path.substr(0, slash), folder);
    }
    if (folder.names.count(path.substr(slash + 1)) != 0)
        return true;
    return file.exists();
}

void MediaFilePresence::readFolder(const std::string& path, Folder& folder)
{
    folder.read = true;
    // A folder that can be read but not searched gives names whose files cannot be reached.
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
