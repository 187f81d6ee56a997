#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledLookupPanel.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetails.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsNavigationPanel.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The browse screen of the personal radios.
class BrowseStationListsPanel
    : public BrowseTitledLookupPanel<StationListsLookup, BrowseStationListsNavigationPanel,
                                     BrowseStationListsDetailsPanel, BrowseStationListsDetailsGrid>
{
public:
    using BrowseTitledLookupPanel::BrowseTitledLookupPanel;
};

} // namespace oc
