/*
 * Runs a program through fork and execve and follows it with waitpid. The constructor finds the
 * program, opens the log and builds the argument array before forking, so the child has little
 * left to do. Afterwards running() polls without blocking, and both waitForExit() and stop() build
 * on it. The reaped flag keeps a collected pid from being signalled, since the kernel may give
 * that number to another process.
 */
#include "support/oc_ChildProcess.h"

#include "support/oc_Fixtures.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace oc::test
{

namespace
{
constexpr int gracePeriodMs = 10000;
constexpr int exitPollMs = 10;

// Runs in the forked child, so only async-signal-safe calls: the arrays are built before the fork.
[[noreturn]] void execChild(const char* program, char* const* argv, int logDescriptor, pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127); // the parent went before the guard was set
    int nullInput = open("/dev/null", O_RDONLY);
    if (nullInput < 0 || dup2(nullInput, STDIN_FILENO) < 0 || dup2(logDescriptor, STDOUT_FILENO) < 0 ||
        dup2(logDescriptor, STDERR_FILENO) < 0)
        _exit(127);
    // The child starts a process group of its own, so a terminal's signals reach the test alone.
    setpgid(0, 0);
    execve(program, argv, environ);
    // A failed execve reaches the parent as exit status 127, not as an exception. _exit also
    // avoids flushing stream buffers copied from the parent.
    _exit(127);
}
} // namespace

std::string findProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Empty entries are skipped: "/a::/b" gives the pieces 0 to 2, 3 to 3 and 4 to 6, and the
    // middle one fails end > start. The next start, 7, passes the size 6 and ends the loop.
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile)
    : logPath(logFile)
{
    if (argv.empty())
        throw std::invalid_argument("ChildProcess needs a program");
    const std::string program = findProgram(argv[0]);
    if (program.empty())
        throw std::runtime_error("program not found on PATH: " + argv[0]);
    std::vector<char*> args;
    // These pointers borrow from argv's strings, and execve needs the null entry added after them.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Close-on-exec drops this descriptor in the new program, while the dup2 copies on stdout and
    // stderr stay open.
    int logDescriptor = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logDescriptor < 0)
        throw std::runtime_error("cannot create the log file " + logFile.string());

    const pid_t parent = getpid();
    childPid = fork();
    if (childPid == 0)
        execChild(program.c_str(), args.data(), logDescriptor, parent);
    close(logDescriptor);
    if (childPid < 0)
        throw std::runtime_error("fork failed for " + argv[0]);
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    if (reaped)
        return false;
    int status = 0;
    pid_t result = waitpid(childPid, &status, WNOHANG);
    if (result == childPid && WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    // ECHILD means there is no such child left to wait for, so it counts as ended; otherwise
    // waiting would go on until the timeout.
    if (result == childPid || (result < 0 && errno == ECHILD))
        reaped = true;
    return !reaped;
}

void ChildProcess::stop()
{
    if (!running())
        return;
    kill(childPid, SIGTERM);
    if (waitForExit(gracePeriodMs))
        return;
    kill(childPid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this wait blocks without a deadline and is repeated only when a
    // signal interrupts it.
    while (waitpid(childPid, &status, 0) < 0 && errno == EINTR)
    {
    }
    reaped = true;
}

bool ChildProcess::waitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running())
    {
        // The time is checked after running(), so even a timeout of 0 looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(exitPollMs));
    }
    return true;
}

std::string ChildProcess::log() const
{
    return readFileBytes(logPath);
}

} // namespace oc::test
