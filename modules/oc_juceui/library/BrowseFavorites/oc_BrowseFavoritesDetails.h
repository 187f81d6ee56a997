#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The favourites as a list; rows reorder by drag and drop while the manual order of all favourites shows.
class BrowseFavoritesDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowseFavoritesDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<FavoritesLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;
    bool getAllowDragAndDrop() override;

private:
    ReferenceCountedObjectPtr<FavoritesLookup> lookup;
};

// The same result as a grid of cells.
class BrowseFavoritesDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowseFavoritesDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<FavoritesLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<FavoritesLookup> lookup;
};

} // namespace oc
