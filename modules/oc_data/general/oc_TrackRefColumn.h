#pragma once

#include <cstdint>

namespace oc
{

// The columns of a track reference's row (ITrackRef::getColumnString). The track tables use them as
// their column ids and the track views as their sort column ids.
namespace TrackRefColumn
{
enum Id : int32_t
{
    // As a sort column: the track list's own order. Its text is empty, as any number not listed here.
    listOrder = 0,
    title = 1,
    // The media's length once it is written, else empty.
    duration = 2,
    artist = 3,
    album = 4,
    // The name of the station the media was recorded from.
    station = 5,
    // "title - artist", the separator only when both are there.
    titleAndArtist = 6,
    stationHomepage = 7,
    // The media's creation date and time.
    created = 8,
};
} // namespace TrackRefColumn

} // namespace oc
