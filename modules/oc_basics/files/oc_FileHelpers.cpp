/*
 * Locates the user's standard folders and answers questions about a path that need the system: its
 * volume label, its creation time, the running program. The folder lookups form a chain:
 * userFolderPath consults a file below xdgBaseFolderPath, which itself falls back on
 * homeFolderPath. Each step accepts only absolute paths from the environment or that file.
 * Failures give an empty text, 0 or a fallback folder instead of an exception.
 */
#include "oc_basics/files/oc_FileHelpers.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace oc::FileHelpers
{

namespace
{
std::string environmentPath(const char* variable)
{
    const char* value = getenv(variable);
    // An empty variable is rejected as well: its first character is the terminating zero, not a
    // slash.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Reads one entry of user-dirs.dirs: KEY="$HOME/Music" or KEY="/abs/path".
std::string userDirsEntry(const std::string& file, const std::string& key, const std::string& home)
{
    std::ifstream in(file);
    std::string line;
    const std::string start = key + "=\"";
    while (std::getline(in, line))
    {
        // The line needs at least one character beyond the opening quote; otherwise a line ending
        // in KEY=" would take that same quote for the closing one and the length below would wrap
        // around.
        if (line.compare(0, start.size(), start) != 0 || line.size() < start.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(start.size(), line.size() - start.size() - 1);
        // "$HOME" is five characters long, so with home "/home/u" the value "$HOME/Music" becomes
        // "/home/u/Music". An entry that is still not absolute is passed over and the search goes
        // on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return {};
}

// Labels in /dev/disk/by-label escape some bytes as \xHH.
std::string unescapeLabel(const std::string& name)
{
    std::string result;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Both hex digits must be present, else the backslash is kept as it is. In "My\x20Disk"
        // the four characters \x20 become one space: i moves on by 3 here and by 1 in the loop.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x')
        {
            result += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        }
        else
        {
            result += name[i];
        }
    }
    return result;
}
} // namespace

std::string homeFolderPath()
{
    std::string home = environmentPath("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, hence the test of found. pw_dir points
    // into buffer, so it is copied into the returned string before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_dir;
    return "/";
}

std::string xdgBaseFolderPath(const char* variable, const char* fallbackBelowHome)
{
    const std::string value = environmentPath(variable);
    return value.empty() ? homeFolderPath() + "/" + fallbackBelowHome : value;
}

std::string userFolderPath(const char* key, const char* fallbackBelowHome)
{
    const std::string home = homeFolderPath();
    const std::string fromFile =
        userDirsEntry(xdgBaseFolderPath("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", key, home);
    return fromFile.empty() ? home + "/" + fallbackBelowHome : fromFile;
}

std::string executablePath()
{
    // The static is initialised by the first call, even with several threads, and later calls
    // return that same text, including an empty one after a failure.
    static const std::string path = []
    {
        char buffer[PATH_MAX + 1];
        const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
        // readlink writes no terminating zero, so the string is built from the returned length.
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}

bool isHiddenFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only the last name counts: "/a/.b" is hidden, "/a/.b/c" is not. A path ending in a slash has
    // an empty last name and is not hidden.
    return nameStart < path.size() && path[nameStart] == '.';
}

std::string volumeLabelOf(const std::string& path)
{
    struct stat target;
    if (stat(path.c_str(), &target) != 0)
        return {};
    const std::string folder = "/dev/disk/by-label";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return {};
    std::string label;
    while (const dirent* entry = readdir(dir))
    {
        struct stat device;
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || stat((folder + "/" + name).c_str(), &device) != 0)
            continue;
        // stat followed the label's link to the device node, whose st_rdev is the number of the
        // device itself. It equals st_dev of a file that lies on that device.
        if (S_ISBLK(device.st_mode) && device.st_rdev == target.st_dev)
        {
            label = unescapeLabel(name);
            break;
        }
    }
    closedir(dir);
    return label;
}

int64_t creationTimeSeconds(const std::string& path)
{
    struct statx info;
    // Both times are requested at once, so falling back on the modification time needs no second
    // call.
    if (path.empty() || statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return 0;
    return creationTimeSeconds(info);
}

int64_t creationTimeSeconds(const struct statx& info)
{
    // Some file systems claim a birth time but leave it 0.
    if ((info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec != 0)
        return info.stx_btime.tv_sec;
    return info.stx_mtime.tv_sec;
}

} // namespace oc::FileHelpers
