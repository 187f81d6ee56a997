#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace oc
{

class File;

// Where the next song begins in bytes [start, end) of a recorded file, as an offset in the file: the
// endpoint detection's silence, else its strongest change of loudness. None when the window holds no
// endpoint or cannot be read or decoded; `failure` then says why.
std::optional<int64_t> findSongBoundary(const File& file, const std::string& contentType, int64_t start, int64_t end,
                                        int frameWindowMs, int analyzeWindowMs, std::string& failure);

} // namespace oc
