#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupDetails.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The personal-radios result as a list.
class BrowseStationListsDetailsPanel : public BrowseLookupDetailsPanel<StationListsLookup>
{
public:
    using BrowseLookupDetailsPanel::BrowseLookupDetailsPanel;
};

// The same result as a grid of cells.
class BrowseStationListsDetailsGrid : public BrowseLookupDetailsGrid<StationListsLookup>
{
public:
    using BrowseLookupDetailsGrid::BrowseLookupDetailsGrid;
};

} // namespace oc
