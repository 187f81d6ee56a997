#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The playlists result as a list.
class BrowsePlaylistsDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowsePlaylistsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<PlaylistsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<PlaylistsLookup> lookup;
};

// The same result as a grid of cells.
class BrowsePlaylistsDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowsePlaylistsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<PlaylistsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<PlaylistsLookup> lookup;
};

} // namespace oc
