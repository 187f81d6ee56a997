/*
 * Takes a non-blocking exclusive lock on a file to claim being the running instance. The
 * constructor picks the file: beside the socket if SingleInstance finds a runtime folder, else in
 * the fallback folder once ownFolder accepts it. The open descriptor is the claim, so the
 * destructor releases it by closing.
 */
#include "launchservices/oc_InstanceLock.h"

#include "launchservices/oc_SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{

// The user's own folder, made (for the user alone) when missing; nobody else may write in it.
bool ownFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is ignored because these facts decide: mode 0755 passes, 0775 fails on
    // group write.
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & 022) == 0;
}

} // namespace

InstanceLock::InstanceLock(const std::string& name, const std::string& fallbackFolder)
{
    // The socket's folder, checked to be the user's alone.
    const std::string socket = SingleInstance::socketPath(name);
    if (!socket.empty())
    {
        // "x.socket" loses its last seven characters and becomes "x.lock".
        lock(socket.substr(0, socket.size() - std::string(".socket").size()) + ".lock");
        return;
    }
    if (!ownFolder(fallbackFolder))
        return;
    fallback = true;
    lock(fallbackFolder + "/" + name + ".lock");
}

void InstanceLock::lock(const std::string& file)
{
    const int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0)
        return;
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0)
    {
        // Read before close, which may change errno.
        heldElsewhere = errno == EWOULDBLOCK;
        ::close(opened);
        return;
    }
    fd = opened;
}

InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace oc::platform
