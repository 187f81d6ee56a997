#pragma once

#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledLookupPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The browse screen of the favourites.
class BrowseFavoritesPanel : public BrowseTitledLookupPanel<FavoritesLookup, BrowseFavoritesNavigationPanel,
                                                            BrowseFavoritesDetailsPanel, BrowseFavoritesDetailsGrid>,
                             public ShellScreens::RefreshablePage
{
public:
    using BrowseTitledLookupPanel::BrowseTitledLookupPanel;

    // Runs the query again with unchanged parameters, as after the favourites manager closed.
    void refresh() override;
};

} // namespace oc
