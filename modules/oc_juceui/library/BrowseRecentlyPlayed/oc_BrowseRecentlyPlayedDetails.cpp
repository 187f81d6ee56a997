/*
 * Ties the recently-played lookup to the list and grid views of the result; each holds a counted
 * reference and hands it out as the base lookup type.
 */
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedDetails.h"

namespace oc
{

BrowseRecentlyPlayedDetailsPanel::BrowseRecentlyPlayedDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<RecentlyPlayedLookup> params)
    : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseRecentlyPlayedDetailsPanel::getParams()
{
    // JUCE keeps the count inside the object, so a new pointer made from the raw one shares
    // ownership.
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

BrowseRecentlyPlayedDetailsGrid::BrowseRecentlyPlayedDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<RecentlyPlayedLookup> params)
    : BrowseDetailsGrid(view), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseRecentlyPlayedDetailsGrid::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

} // namespace oc
