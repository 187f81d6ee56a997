#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupDetails.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The playlists result as a list.
class BrowsePlaylistsDetailsPanel : public BrowseLookupDetailsPanel<PlaylistsLookup>
{
public:
    using BrowseLookupDetailsPanel::BrowseLookupDetailsPanel;
};

// The same result as a grid of cells.
class BrowsePlaylistsDetailsGrid : public BrowseLookupDetailsGrid<PlaylistsLookup>
{
public:
    using BrowseLookupDetailsGrid::BrowseLookupDetailsGrid;
};

} // namespace oc
