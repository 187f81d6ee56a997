#pragma once

#include "oc_core/audio/oc_BoundaryFeatures.h"

#include <cstdint>

namespace oc
{

// Where two items meet in the measured window of a recording, near the point at which the station's title
// changed. The title is the prior: the cut moves from it only on clear evidence of a boundary between two
// different items, and the further from the title, the clearer that evidence must be. First a gap: digital
// silence, the one nearest the title; or a quiet gap (a noise floor, a pause) across which the sound
// differs; the cut lies 0.1 s before the next item's sound begins. Else the join: the point whose sound
// before and after differ most clearly beyond the usual changes of the music around it (at two scales, a
// join's and a crossfade's), weighed by its distance from the title and beating the title's own seconds;
// cut where the loudness dips below the quietest moments of both sides, else on the change's crest (of a
// crossfade, its middle). Where the audio shows no clear boundary the cut stays at the title. No cut lies
// before `earliestFrame` (the previous cut).
struct SongJoinQuery
{
    // Sample frames from the window's first decoded frame.
    int64_t titleFrame = 0;
    int64_t earliestFrame = 0;
    // The station's coarse window: the scale of the loudness that ignores the beat (half of it) and, at
    // most, of the seconds compared on each side (one and a half of it).
    int frameWindowMs = 1000;
};

struct SongJoin
{
    enum class Evidence
    {
        Silence,
        Join,
        None
    };
    int64_t frame = 0;
    Evidence evidence = Evidence::None;
};

SongJoin findSongJoin(const BoundaryFeatures& features, const SongJoinQuery& query);

} // namespace oc
