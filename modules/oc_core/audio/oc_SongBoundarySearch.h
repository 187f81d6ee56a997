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

// The bytes searched for the cut after a title that arrived at `titlePoint` of a recorded file: the search
// window centred on the title point shifted by the offset, as far as the file's `size` reaches. A recording
// that ended before its window was complete is searched in what it holds of it. `fallback` is the cut when
// the window has no boundary: the shifted title point, inside the window.
struct SongCutWindow
{
    int64_t start = 0;
    int64_t end = 0;
    int64_t fallback = 0;
};
SongCutWindow songCutWindow(int64_t titlePoint, int64_t windowBytes, int64_t offsetBytes, int64_t size);

} // namespace oc
