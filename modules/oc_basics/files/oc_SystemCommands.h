#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>
#include <vector>

namespace oc
{

// Commands are a program (looked up on PATH) and its arguments, each passed unchanged: no shell ever
// sees them, so no character of an argument can change what runs.

// Runs the command and waits for it; its exit status, or -1 when it could not be started or was killed.
int oc_runSystemCommand(const std::vector<std::string>& command);

// Runs the command and returns what it wrote to its standard output; its status is not examined.
std::string oc_getOutputFromCommand(const std::vector<std::string>& command);

// The running executable, looked up once.
File oc_getExecutableFile();

} // namespace oc
