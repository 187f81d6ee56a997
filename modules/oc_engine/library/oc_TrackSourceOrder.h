#pragma once

#include "oc_data/general/oc_OVTrackSource.h"

namespace oc
{

// Strict "less than" of the favourites' manual order: the favourite position, then the name byte-wise.
bool TrackSourceByFavoriteSortOrder(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                                    const ReferenceCountedObjectPtr<OVTrackSource>& b);
// Strict "less than" by name, byte-wise on the UTF-8 text: case-sensitive, a prefix first.
bool TrackSourceByName(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                       const ReferenceCountedObjectPtr<OVTrackSource>& b);
// Strict "less than" that puts the later last activity first.
bool TrackSourceByLastFeedActivity(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                                   const ReferenceCountedObjectPtr<OVTrackSource>& b);

} // namespace oc
