/*
 * Repeats the favourites query on request, provided a lookup exists.
 */
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"

namespace oc
{

void BrowseFavoritesPanel::refresh()
{
    if (params != nullptr)
        params->paramsChanged();
}

} // namespace oc
