/*
 * Connects the station-lists lookup with the list and grid views of its result, which keep it
 * alive and return it under the base type the shared view code works with.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetails.h"

namespace oc
{

BrowseStationListsDetailsPanel::BrowseStationListsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<StationListsLookup> params)
    : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseStationListsDetailsPanel::getParams()
{
    // Both pointers count on the same object, so the lookup lives until the last of them is
    // released.
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

BrowseStationListsDetailsGrid::BrowseStationListsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<StationListsLookup> params)
    : BrowseDetailsGrid(view), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseStationListsDetailsGrid::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

} // namespace oc
