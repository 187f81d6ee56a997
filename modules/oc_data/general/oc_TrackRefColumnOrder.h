#pragma once

#include "oc_data/general/oc_TrackRefColumn.h"

#include <cstdint>
#include <vector>

namespace oc
{

class TrackRef;

// The references in order of one column's text (ITrackRef::getColumnString), compared byte by byte as
// unsigned values; equal texts keep their order among the given references.
std::vector<TrackRef*> orderTrackRefsByColumnText(const std::vector<TrackRef*>& refs, TrackRefColumn::Id column);

// The columns whose texts come from the track, its artist and album, or the media's station: only
// ColumnTextRevision and the list's own changes move them, so an order of them can be kept.
bool isKeptColumn(TrackRefColumn::Id column);

} // namespace oc
