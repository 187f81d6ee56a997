/*
 * Assembles the playlists screen: the constructor starts it with a navigation column, and the two
 * factory methods build the result as a list or as a grid. Column, list and grid share one
 * PlaylistsLookup, so a choice made in the column applies to whichever result view is in use.
 */
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsPanel.h"

#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetails.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsNavigationPanel.h"

namespace oc
{

// The pointers are copied to the base, not moved, because the body passes them on again.
BrowsePlaylistsPanel::BrowsePlaylistsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
        ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<PlaylistsLookup> lookup)
    : BrowseTitledCategoryPanel(coreView, lib, pageView, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())),
      params(lookup)
{
    start(getTitle(), std::make_unique<BrowsePlaylistsNavigationPanel>(coreView, lib, pageView, lookup));
}

BrowsePlaylistsPanel::~BrowsePlaylistsPanel() = default;

std::unique_ptr<juce::Component> BrowsePlaylistsPanel::createListBinding()
{
    return std::make_unique<BrowsePlaylistsDetailsPanel>(view, library, params);
}

std::unique_ptr<juce::Component> BrowsePlaylistsPanel::createGridBinding()
{
    return std::make_unique<BrowsePlaylistsDetailsGrid>(view, params);
}

} // namespace oc
