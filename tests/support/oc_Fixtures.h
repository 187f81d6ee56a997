#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// Runs a program (looked up on PATH) with the given arguments, without a shell.
// Returns its exit status; the output goes to the test's log.
int runProgram(const std::vector<std::string>& argv);

// Runs the ffmpeg tool quietly with the given arguments (after "-y -loglevel error");
// throws std::runtime_error when it fails.
void ffmpeg(const std::vector<std::string>& args);

// Runs sox with the given arguments; throws std::runtime_error when it fails.
void sox(const std::vector<std::string>& args);

// Reads a whole file as bytes.
std::string readFileBytes(const std::filesystem::path& path);

// Writes bytes to a file, replacing it.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace oc::test
