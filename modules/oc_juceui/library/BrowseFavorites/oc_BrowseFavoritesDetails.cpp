#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"

namespace oc
{

BrowseFavoritesDetailsPanel::BrowseFavoritesDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<FavoritesLookup> params)
    : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseFavoritesDetailsPanel::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

// The library moves favourites in the manual order of all of them: with one type or a search text the rows
// are a filtered part of that order, and their indices would move other favourites.
bool BrowseFavoritesDetailsPanel::getAllowDragAndDrop()
{
    return lookup != nullptr && lookup->getSortBy() == 1 && lookup->getAllIsSelected() && lookup->getFilterText().empty();
}

BrowseFavoritesDetailsGrid::BrowseFavoritesDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<FavoritesLookup> params)
    : BrowseDetailsGrid(view), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowseFavoritesDetailsGrid::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

} // namespace oc
