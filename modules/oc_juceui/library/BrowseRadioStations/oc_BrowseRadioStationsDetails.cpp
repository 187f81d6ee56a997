/*
 * Gives the list and the grid of radio-station results their query. Each keeps a counted reference
 * to its RadioStationsLookup, so the lookup lives at least as long as the view, and getParams()
 * exposes it under the base type that the shared browse code works with.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetails.h"

namespace oc
{

BrowseRadioStationsDetailsPanel::BrowseRadioStationsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<RadioStationsLookup> params)
    : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseRadioStationsDetailsPanel::getParams()
{
    // Points at the same lookup, so changes made through the base type reach the station query
    // itself.
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

BrowseRadioStationsDetailsGrid::BrowseRadioStationsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<RadioStationsLookup> params)
    : BrowseDetailsGrid(view), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseRadioStationsDetailsGrid::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

} // namespace oc
