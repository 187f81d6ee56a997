/*
 * Moves signal handling onto an ordinary thread: the handler writes the signal number as one byte
 * to a pipe, and run reads it there and calls onSignal. The pipe's write end and the saved actions
 * are file-level state, because a signal handler receives no object.
 */
#include "launchservices/oc_TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{

constexpr int watchedSignals[] = { SIGTERM, SIGINT, SIGHUP };
std::atomic<int> signalPipe { -1 };
struct sigaction previousActions[3];

// Only what is safe in a signal handler: one write to the pipe.
void handleSignal(int number)
{
    const int fd = signalPipe.load();
    if (fd < 0)
        return;
    const unsigned char byte = static_cast<unsigned char>(number);
    // write may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal(std::move(onSignal))
{
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // The pipe must be published before the handlers go in, or an early signal would be lost.
    signalPipe.store(pipeFds[1]);
    watcher = std::thread([this] { run(); });
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!watcher.joinable())
        return;
    // Handlers are put back first, then the thread is stopped; the pipe closes after the join.
    for (size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &previousActions[i], nullptr);
    signalPipe.store(-1);
    const unsigned char stop = 0;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &stop, 1);
    watcher.join();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

void TerminationSignals::run()
{
    for (;;)
    {
        unsigned char byte = 0;
        const ssize_t n = ::read(pipeFds[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // Signal numbers start at 1, so byte 0 can mean stop.
        if (n <= 0 || byte == 0)
            return;
        onSignal(byte);
    }
}

} // namespace oc::platform
