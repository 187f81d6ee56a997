/*
 * Comparison functions that order track sources by name, favourite position or feed activity. Both
 * arguments are dereferenced, so a range to be sorted must hold no null pointers.
 */
#include "oc_engine/library/oc_TrackSourceOrder.h"

#include <string>

namespace oc
{

bool TrackSourceByName(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                       const ReferenceCountedObjectPtr<OVTrackSource>& b)
{
    // std::string compares as unsigned bytes, so non-ASCII sorts after all ASCII.
    return a->getName().compare(b->getName()) < 0;
}

bool TrackSourceByFavoriteSortOrder(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                                    const ReferenceCountedObjectPtr<OVTrackSource>& b)
{
    if (a->getFavoriteSortOrder() != b->getFavoriteSortOrder())
        return a->getFavoriteSortOrder() < b->getFavoriteSortOrder();
    return TrackSourceByName(a, b);
}

// Swapping the operands gives the descending order. Equal activities compare false both ways, so
// only a stable sort keeps their order.
bool TrackSourceByLastFeedActivity(const ReferenceCountedObjectPtr<OVTrackSource>& a,
                                   const ReferenceCountedObjectPtr<OVTrackSource>& b)
{
    return b->getLastFeedActivity() < a->getLastFeedActivity();
}

} // namespace oc
