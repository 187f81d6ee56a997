#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupDetails.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The favourites as a list; rows reorder by drag and drop while the manual order of all favourites shows.
class BrowseFavoritesDetailsPanel : public BrowseLookupDetailsPanel<FavoritesLookup>
{
public:
    using BrowseLookupDetailsPanel::BrowseLookupDetailsPanel;

    bool getAllowDragAndDrop() override;
};

// The same result as a grid of cells.
class BrowseFavoritesDetailsGrid : public BrowseLookupDetailsGrid<FavoritesLookup>
{
public:
    using BrowseLookupDetailsGrid::BrowseLookupDetailsGrid;
};

} // namespace oc
