#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace oc
{

class File;

// A search for the cut between two songs of a recorded file, in bytes of that file.
struct SongBoundaryRequest
{
    // The window searched, [start, end).
    int64_t start = 0;
    int64_t end = 0;
    // Where the title changed (shifted by the station's offset): the cut when the audio shows no clear
    // boundary, and the point near which the boundary is looked for.
    int64_t titlePoint = 0;
    // The previous cut of the same recording (the old media's in point): no cut lies before it.
    int64_t earliest = 0;
    int frameWindowMs = 1000;
    int analyzeWindowMs = 20;
};

// Where the next song begins, as the offset in the file of the compressed frame in which it begins (a frame
// start the frame headers confirm; the window is decoded from its first whole frame): the join of the
// items near the title (findSongJoin), else the title point's frame; never before the previous cut. One
// decode of the window. None when the window cannot be read or nothing in it decodes; `failure` then says
// why.
std::optional<int64_t> findSongBoundary(const File& file, const std::string& contentType,
                                        const SongBoundaryRequest& request, std::string& failure);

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
