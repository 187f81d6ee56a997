#include "launchservices/oc_InstanceLock.h"

#include "launchservices/oc_SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace oc::platform
{

InstanceLock::InstanceLock(const std::string& name)
{
    // The socket's folder, checked to be the user's alone.
    const std::string socket = SingleInstance::socketPath(name);
    if (socket.empty())
        return;
    const std::string file = socket.substr(0, socket.size() - std::string(".socket").size()) + ".lock";
    const int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0)
        return;
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0)
    {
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
