/*
 * Hands web addresses and folders to xdg-open and moves items into a trash made of a files folder
 * and an info folder. The trash is chosen by file system, because rename cannot move an item from
 * one to another. The info record is created first to claim a name, then the item is renamed to
 * that name, and the record is removed again if this fails. Nothing is kept between calls, and
 * failures come back only as false.
 */
#include "workspace/oc_Workspace.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace oc::platform::Workspace
{

namespace
{
// Starts xdg-open with one argument; a detached thread reaps it so the caller never waits.
bool launchOpener(const std::string& argument)
{
    const char* argv[] = { "xdg-open", argument.c_str(), nullptr };
    pid_t pid = 0;
    // Success means that the process was started, not that anything was opened. The argument goes
    // straight into argv without a shell, so spaces and quotes in it need no escaping.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool startsWithCi(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

std::string percentEncodedPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string result;
    // The unsigned type keeps isalnum within its valid range and both indexes within 0 to 15. A
    // space, 0x20, takes hex[2] and hex[0] and becomes %20.
    for (unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            result += static_cast<char>(c);
        else
            result += { '%', hex[c >> 4], hex[c & 15] };
    }
    return result;
}

std::string deletionDateNow()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char buffer[32];
    strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

std::string homeTrashFolder()
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the folder under HOME used instead.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    const char* home = getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/Trash";
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/a/b" gives "/a", while "/a" and a text without a slash give "/", so repeated calls end at
    // the root.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

dev_t deviceOf(const std::string& path)
{
    struct stat info;
    // lstat looks at a symbolic link itself, since the link is what gets moved, not its target.
    return lstat(path.c_str(), &info) == 0 ? info.st_dev : static_cast<dev_t>(-1);
}

// The top folder of the file system that holds the path.
std::string mountTopOf(const std::string& path)
{
    const dev_t device = deviceOf(path);
    std::string top = path;
    // With a file system mounted at /media/usb, /media/usb/a/b climbs to /media/usb and stops,
    // because /media is on another device.
    while (top != "/" && deviceOf(parentOf(top)) == device)
        top = parentOf(top);
    return top;
}

bool makeFolders(const std::string& path)
{
    if (path.empty() || path == "/")
        return true;
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Recurses up to the nearest existing folder and creates the missing ones on the way back.
    // EEXIST is accepted because another process may have made the folder in between.
    return makeFolders(parentOf(path)) && (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
}

// Reserves a name in the trash by creating its .trashinfo record exclusively.
bool reserveTrashName(const std::string& trash, const std::string& originalPath, const std::string& infoPath,
                      std::string& name)
{
    const std::string base = originalPath.substr(originalPath.rfind('/') + 1);
    for (int attempt = 1; attempt < 100000; ++attempt)
    {
        // Names for an item called notes run notes, notes.2, notes.3 and so on. O_EXCL makes check
        // and creation one step, so two processes cannot claim the same record.
        name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const std::string info = trash + "/info/" + name + ".trashinfo";
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const std::string text =
            "[Trash Info]\nPath=" + percentEncodedPath(infoPath) + "\nDeletionDate=" + deletionDateNow() + "\n";
        // A short write counts as failure, and the incomplete record is removed.
        const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (written)
            return true;
        unlink(info.c_str());
        return false;
    }
    return false;
}

bool moveIntoTrash(const std::string& trash, const std::string& path, const std::string& infoPath)
{
    if (!makeFolders(trash + "/files") || !makeFolders(trash + "/info"))
        return false;
    std::string name;
    if (!reserveTrashName(trash, path, infoPath, name))
        return false;
    if (rename(path.c_str(), (trash + "/files/" + name).c_str()) == 0)
        return true;
    unlink((trash + "/info/" + name + ".trashinfo").c_str());
    return false;
}
} // namespace

bool openWebAddress(const std::string& url)
{
    if (!startsWithCi(url, "http://") && !startsWithCi(url, "https://"))
        return false;
    return launchOpener(url);
}

bool openFolder(const std::string& path)
{
    struct stat info;
    // The leading slash also keeps xdg-open from reading the path as an option. stat follows
    // links, so a link to a folder is accepted.
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return launchOpener(path);
}

bool moveToTrash(const std::string& path)
{
    struct stat item;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &item) != 0)
        return false;
    const std::string homeTrash = homeTrashFolder();
    // Created first so that its device can be read. If that fails, deviceOf gives -1 and the
    // item's own file system is tried.
    makeFolders(homeTrash);
    if (deviceOf(path) == deviceOf(homeTrash))
        return moveIntoTrash(homeTrash, path, path);

    // Another file system: its own trash at its top, with paths recorded relative to that top.
    const std::string top = mountTopOf(path);
    // The item is itself the top of a file system and cannot be moved into a folder inside itself.
    if (top == path)
        return false;
    const std::string trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(getuid());
    // For /media/usb/a/b and top /media/usb, 10 characters long, the first 11 are dropped and a/b
    // remains; for the root only the leading slash goes.
    const std::string relative = path.substr(top == "/" ? 1 : top.size() + 1);
    return moveIntoTrash(trash, path, relative);
}

} // namespace oc::platform::Workspace
