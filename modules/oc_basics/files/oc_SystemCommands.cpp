/*
 * Starts other programs directly from an argument list and collects their exit status or output.
 * Both public functions go through spawn and then waitForExit, which also lets the system discard
 * the finished child. Capturing output adds a pipe between the two steps, and there the order of
 * closing, reading and waiting matters.
 */
#include "oc_basics/files/oc_SystemCommands.h"

#include "oc_basics/files/oc_FileHelpers.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace oc
{

namespace
{
// Starts the command with its standard output on the given descriptor (-1: inherited).
pid_t spawn(const std::vector<std::string>& command, int outputDescriptor)
{
    if (command.empty() || command[0].empty())
        return -1;
    std::vector<char*> argv;
    // The pointers refer to the strings in command, which must stay unchanged until the spawn call
    // returns.
    for (const auto& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec, but the duplicate made here is not, so the child keeps
    // just its standard output.
    if (outputDescriptor >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputDescriptor, STDOUT_FILENO);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

int oc_runSystemCommand(const std::vector<std::string>& command)
{
    const pid_t pid = spawn(command, -1);
    return pid < 0 ? -1 : waitForExit(pid);
}

std::string oc_getOutputFromCommand(const std::vector<std::string>& command)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = spawn(command, pipeEnds[1]);
    // The parent must give up its write end before reading; while it stayed open, read would never
    // report the end of the data.
    close(pipeEnds[1]);
    std::string output;
    if (pid >= 0)
    {
        char buffer[4096];
        for (;;)
        {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            output.append(buffer, static_cast<size_t>(got));
        }
        // Waiting comes after reading: a child that fills the pipe blocks until someone empties
        // it, and would never exit if waited for first.
        waitForExit(pid);
    }
    close(pipeEnds[0]);
    return StringUtils::FromData(output.data(), output.size(), "utf-8");
}

File oc_getExecutableFile()
{
    return File(FileHelpers::executablePath());
}

} // namespace oc
