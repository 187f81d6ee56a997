#pragma once

#include <cstdint>

namespace oc
{

// The columns of a track (ITrack::getColumnString); the all-tracks sections sort by them. Not the
// numbering of a reference's columns (TrackRefColumn).
namespace TrackColumn
{
enum Id : int32_t
{
    // As a sort column of the sections it also means the list's own order.
    album = 0,
    artist = 1,
    title = 2,
    // "title - artist", the separator only when both are there.
    titleAndArtist = 3,
};
} // namespace TrackColumn

} // namespace oc
