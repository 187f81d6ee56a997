#pragma once

#include <cstdint>

namespace oc
{

// One candidate cut point of the song-boundary search: its frame, counted from the first decoded frame
// of the pass, and the change of loudness across it (or that change divided by the largest of the pass).
struct EndpointStatistics
{
    int64_t FrameOffset = 0;
    double Distance = 0.0;

    bool operator==(const EndpointStatistics& other) const { return FrameOffset == other.FrameOffset; }
    bool operator<(const EndpointStatistics& other) const { return FrameOffset < other.FrameOffset; }

    // Sorting with this puts the largest distance first; false when either is NaN.
    static bool GreaterThenByDistance(const EndpointStatistics& a, const EndpointStatistics& b)
    {
        return a.Distance > b.Distance;
    }
};

} // namespace oc
