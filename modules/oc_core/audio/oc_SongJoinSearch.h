#pragma once

#include "oc_core/audio/oc_BoundaryFeatures.h"

#include <cstdint>

namespace oc
{

// Where two songs meet in the measured window of a recording, near the point at which the station's title
// changed. First a gap: a silence of at least 0.8 s, digital or far below the music of the window (a noise
// floor), the one nearest the title; the cut lies 0.1 s before its end. Else the join: the point with the
// strongest evidence of a boundary close to the title (a change of the sound's colour or loudness between
// the seconds before and after it, more than the window's usual change, the more with a dip of loudness
// there), cut at the middle of that change (of a crossfade, its middle) or, where the loudness dips, at the
// quietest point of the join at a scale that ignores the beat. A shorter silence is such a dip: a pause
// inside speech or a song, with the same sound on both sides, is no boundary. Where the audio shows no clear
// boundary the cut stays at the title. No cut lies before `earliestFrame` (the previous cut).
struct SongJoinQuery
{
    // Sample frames from the window's first decoded frame.
    int64_t titleFrame = 0;
    int64_t earliestFrame = 0;
    // The station's coarse window: the scale of the loudness that ignores the beat (half of it) and of
    // the seconds compared on each side (three of it).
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
