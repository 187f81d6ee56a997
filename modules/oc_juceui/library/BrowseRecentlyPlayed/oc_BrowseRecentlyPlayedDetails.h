#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupDetails.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The recently-played result as a list.
class BrowseRecentlyPlayedDetailsPanel : public BrowseLookupDetailsPanel<RecentlyPlayedLookup>
{
public:
    using BrowseLookupDetailsPanel::BrowseLookupDetailsPanel;
};

// The same result as a grid of cells.
class BrowseRecentlyPlayedDetailsGrid : public BrowseLookupDetailsGrid<RecentlyPlayedLookup>
{
public:
    using BrowseLookupDetailsGrid::BrowseLookupDetailsGrid;
};

} // namespace oc
