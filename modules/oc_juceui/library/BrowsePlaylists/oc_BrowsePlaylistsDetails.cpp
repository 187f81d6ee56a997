/*
 * Gives the list and the grid of playlist results their query: both hold a counted pointer to the
 * PlaylistsLookup they were built with, and getParams() hands it to the shared browse code as a
 * BrowseDetailsLookup.
 */
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetails.h"

namespace oc
{

BrowsePlaylistsDetailsPanel::BrowsePlaylistsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<PlaylistsLookup> params)
    : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowsePlaylistsDetailsPanel::getParams()
{
    // Wraps the same object in another counted pointer, so no parameters are copied.
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

BrowsePlaylistsDetailsGrid::BrowsePlaylistsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<PlaylistsLookup> params)
    : BrowseDetailsGrid(view), lookup(std::move(params))
{
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> BrowsePlaylistsDetailsGrid::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

} // namespace oc
