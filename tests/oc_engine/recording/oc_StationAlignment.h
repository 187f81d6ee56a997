#pragma once

// Where each item of a playlist lies in a recording of the station that played it. Real recordings carry
// no marker tone, so each item is found by its own sound: the loudness envelope of the item (10 ms hops, in
// dB) is cross-correlated with that of the recording, on 50 ms hops around where the item before it ended,
// then on 10 ms hops around the best of those. Items are looked for in the order played, so an item that
// plays again (a station ID, a song of the next loop) is found where it plays this time.

#include "oc_TestStation.h"

#include <vector>

namespace oc::test
{

struct ItemPosition
{
    // The start of the item's file in the recording, in seconds (negative when the recording began after it).
    double start = 0.0;
    // The normalised correlation at that start.
    double score = 0.0;
};

// The recording is mono at the station's rate; crossfades let an item begin up to overlapSeconds before the
// item before it ends.
std::vector<ItemPosition> alignPlaylist(const std::vector<float>& recording, const std::vector<StationItem>& playlist,
                                        double overlapSeconds);

} // namespace oc::test
