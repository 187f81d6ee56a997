/*
 * Passes one text line from a second launch to the running instance over a Unix stream socket. The
 * sender writes the line with a newline and waits for a one-byte answer; the listener thread
 * accepts one connection at a time, checks the peer's user, reads up to the newline, answers, and
 * then calls onLine. The constructor probes for a live listener before replacing a leftover socket
 * file. The destructor wakes the thread through a pipe and joins it before closing the
 * descriptors.
 */
#include "launchservices/oc_SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{

// Counts the newline: sendToRunningInstance cuts the text to 4095 bytes so that it fits with its
// newline.
constexpr size_t maximumLineLength = 4096;
constexpr int readTimeoutMs = 2000;

bool makeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, so a path as long as sun_path is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!makeAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process.
        const ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

bool peerIsThisUser(int connection)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace

std::string SingleInstance::socketPath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/')
        return {};
    struct stat folder {};
    // Mode 0700 passes; 0750 & 077 leaves 050, so a folder open to the group is refused.
    if (::stat(runtime, &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid()
        || (folder.st_mode & 077) != 0)
        return {};
    return std::string(runtime) + "/" + name + ".socket";
}

bool SingleInstance::sendToRunningInstance(const std::string& name, const std::string& line)
{
    const int fd = connectTo(socketPath(name));
    if (fd < 0)
        return false;
    std::string message = line.substr(0, maximumLineLength - 1);
    // A newline ends the message, so "a\nb" goes out as "a b".
    for (char& c : message)
        if (c == '\n')
            c = ' ';
    const bool sent = writeAll(fd, message + "\n");
    // The listener answers with one byte once the line is taken.
    char answer = 0;
    pollfd wait { fd, POLLIN, 0 };
    // If the listener closes without answering, poll still reports the socket and recv returns 0,
    // which counts as not accepted.
    const bool answered = sent && ::poll(&wait, 1, readTimeoutMs) == 1 && ::recv(fd, &answer, 1, 0) == 1;
    ::close(fd);
    return answered;
}

SingleInstance::SingleInstance(const std::string& name, std::function<void(const std::string&)> onLine)
    : onLine(std::move(onLine)), socketFile(socketPath(name))
{
    sockaddr_un address;
    if (!makeAddress(socketFile, address))
        return;
    // Another instance answers there: leave it alone. A socket nobody answers on was left by one that died.
    const int running = connectTo(socketFile);
    if (running >= 0)
    {
        ::close(running);
        socketFile.clear();
        return;
    }
    ::unlink(socketFile.c_str());

    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return;
    // Mask 0177 lets bind create the socket as 0600 from the start; the mask is process-wide, so
    // it is restored right after.
    const mode_t previousMask = ::umask(0177);
    const bool bound = ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previousMask);
    if (!bound || ::chmod(socketFile.c_str(), 0600) != 0 || ::listen(listenFd, 4) != 0
        || ::pipe2(wakeFds, O_CLOEXEC) != 0)
    {
        if (bound)
            ::unlink(socketFile.c_str());
        ::close(listenFd);
        listenFd = -1;
        socketFile.clear();
        return;
    }
    // Started last, because run uses listenFd and wakeFds without a lock.
    listener = std::thread([this] { run(); });
}

SingleInstance::~SingleInstance()
{
    if (listener.joinable())
    {
        const char stop = 0;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &stop, 1);
        // Joining first keeps run from polling descriptors that are closed below; it also waits
        // for an onLine call in progress.
        listener.join();
    }
    if (listenFd >= 0)
    {
        ::close(listenFd);
        ::unlink(socketFile.c_str());
    }
    for (int fd : wakeFds)
        if (fd >= 0)
            ::close(fd);
}

void SingleInstance::run()
{
    for (;;)
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop is checked first, so connections still waiting are not served.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        ::close(connection);
    }
}

void SingleInstance::serve(int connection)
{
    if (!peerIsThisUser(connection))
        return;
    std::string line;
    char buffer[256];
    while (line.size() < maximumLineLength)
    {
        pollfd wait { connection, POLLIN, 0 };
        // The timeout applies to each read, and while it runs other clients wait.
        if (::poll(&wait, 1, readTimeoutMs) != 1)
            return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
        if (line.find('\n') != std::string::npos)
            break;
    }
    const size_t end = line.find('\n');
    if (end == std::string::npos)
        return;
    line.resize(end);
    // Answered before onLine, so the sender does not wait for the handler.
    writeAll(connection, "1");
    onLine(line);
}

} // namespace oc::platform
