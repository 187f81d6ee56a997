/*
 * Runs external tools to make test fixtures and moves whole files in and out of strings. ffmpeg()
 * and sox() go through runTool(), which turns any non-zero result of runProgram() into an
 * exception.
 */
#include "support/oc_Fixtures.h"

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace oc::test
{

// argv must hold at least the program name. The result is -1 when the program cannot be started or
// waited for, or when a signal ended it.
int runProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the list by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace
{
void runTool(const std::string& tool, std::vector<std::string> prefix, const std::vector<std::string>& args)
{
    std::vector<std::string> argv { tool };
    argv.insert(argv.end(), prefix.begin(), prefix.end());
    argv.insert(argv.end(), args.begin(), args.end());
    if (runProgram(argv) != 0)
    {
        std::string line;
        for (const auto& a : argv)
            line += a + " ";
        throw std::runtime_error("fixture tool failed: " + line);
    }
}
} // namespace

void ffmpeg(const std::vector<std::string>& args)
{
    // Without "-nostdin" ffmpeg would read the test's own input; "-y" overwrites an existing
    // output instead of asking.
    runTool("ffmpeg", { "-nostdin", "-y", "-hide_banner", "-loglevel", "error" }, args);
}

void sox(const std::vector<std::string>& args)
{
    runTool("sox", {}, args);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace oc::test
