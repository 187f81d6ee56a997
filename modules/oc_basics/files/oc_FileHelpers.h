#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace oc::FileHelpers
{

// $HOME, else the home folder of the user's account.
std::string homeFolderPath();

// An XDG base folder ($XDG_DATA_HOME ...): the variable when it holds an absolute path, else home + fallback.
std::string xdgBaseFolderPath(const char* variable, const char* fallbackBelowHome);

// A folder of ~/.config/user-dirs.dirs (XDG_MUSIC_DIR ...), else home + fallback.
std::string userFolderPath(const char* key, const char* fallbackBelowHome);

// The running executable, looked up once.
std::string executablePath();

// Hidden files are those whose name begins with a dot.
bool isHiddenFile(const std::string& path);

// The label of the volume that holds an existing path; empty when it has none.
std::string volumeLabelOf(const std::string& path);

// When the file was created, in seconds since 1970: its birth time where the file system keeps one,
// else its modification time; 0 when it cannot be examined.
int64_t creationTimeSeconds(const std::string& path);
// The same from facts already read with statx (asked for STATX_BTIME and STATX_MTIME).
int64_t creationTimeSeconds(const struct statx& info);

} // namespace oc::FileHelpers
