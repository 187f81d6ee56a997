#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace oc::test
{

// A program run as a child process, without a shell, its output going to a log file. The child is
// ended (SIGTERM, then SIGKILL after a grace period) and reaped when the object goes, so a test never
// leaves it behind. It also gets SIGKILL when the thread that started it ends, so create it on the
// test's own thread; a program that changes its user id (Icecast as root) loses that second guard.
class ChildProcess
{
public:
    // argv[0] is looked up on PATH; throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return childPid; }
    // False once the child has ended (it is then reaped).
    bool running();
    // Ends the child and waits for it; does nothing when it has ended already.
    void stop();
    // The child's output so far.
    std::string log() const;
    // Waits until the child has ended by itself; false when it still runs after the time.
    bool waitUntilEnded(int timeoutMs) { return waitForExit(timeoutMs); }
    // The status the child passed to exit; empty while it runs or when a signal ended it.
    std::optional<int> exitStatus() const { return exitCode; }

private:
    pid_t childPid = -1;
    bool reaped = false;
    std::optional<int> exitCode;
    std::filesystem::path logPath;

    bool waitForExit(int timeoutMs);
};

// The full path of a program found on PATH; empty when there is none.
std::string findProgram(const std::string& name);

} // namespace oc::test
