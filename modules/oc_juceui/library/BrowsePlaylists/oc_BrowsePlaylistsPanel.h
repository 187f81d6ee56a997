#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledLookupPanel.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetails.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsNavigationPanel.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The browse screen of the playlists.
class BrowsePlaylistsPanel : public BrowseTitledLookupPanel<PlaylistsLookup, BrowsePlaylistsNavigationPanel,
                                                            BrowsePlaylistsDetailsPanel, BrowsePlaylistsDetailsGrid>
{
public:
    using BrowseTitledLookupPanel::BrowseTitledLookupPanel;
};

} // namespace oc
