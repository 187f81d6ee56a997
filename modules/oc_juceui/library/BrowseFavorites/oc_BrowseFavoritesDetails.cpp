#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"

namespace oc
{

// The library moves favourites in the manual order of all of them: with one type or a search text the rows
// are a filtered part of that order, and their indices would move other favourites.
bool BrowseFavoritesDetailsPanel::getAllowDragAndDrop()
{
    const auto& lookup = getLookup();
    return lookup != nullptr && lookup->getSortBy() == 1 && lookup->getAllIsSelected() && lookup->getFilterText().empty();
}

} // namespace oc
