#pragma once

// Making benchmark recordings with the ffmpeg tool.

#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace oc::bench
{

// Runs the ffmpeg tool without a shell; throws when it fails.
inline void runFfmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), { "ffmpeg", "-nostdin", "-y", "-loglevel", "error" });
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg failed");
}

} // namespace oc::bench
