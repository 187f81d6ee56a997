#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledLookupPanel.h"
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedDetails.h"
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedNavigationPanel.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The browse screen of the recently played sources.
class BrowseRecentlyPlayedPanel
    : public BrowseTitledLookupPanel<RecentlyPlayedLookup, BrowseRecentlyPlayedNavigationPanel,
                                     BrowseRecentlyPlayedDetailsPanel, BrowseRecentlyPlayedDetailsGrid>
{
public:
    using BrowseTitledLookupPanel::BrowseTitledLookupPanel;
};

} // namespace oc
