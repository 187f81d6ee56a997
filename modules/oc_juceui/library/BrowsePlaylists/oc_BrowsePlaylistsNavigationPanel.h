/*
 * Declares the playlists query column and its two clickable rows. The panel creates rows by entry
 * kind, and the rows reach the lookup through the panel that owns them.
 */
#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The query column of the playlists screen: the user's playlists (always on) and a new playlist.
class BrowsePlaylistsNavigationPanel : public BrowseLookupNavigationPanel<PlaylistsLookup, OVBrowsePlaylistsNavigation>
{
public:
    BrowsePlaylistsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<PlaylistsLookup> lookup);

protected:
    // Ownership of the new row passes to the caller, which has to accept null for kinds that have
    // no row.
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;
};

// Common base that ties the rows to this panel type, giving them typed access to its
// PlaylistsLookup.
class BrowsePlaylistsEntry : public BrowseLookupNavigationEntry<BrowsePlaylistsNavigationPanel>
{
public:
    using BrowseLookupNavigationEntry::BrowseLookupNavigationEntry;
};

class BrowsePlaylistsYourEntry : public BrowsePlaylistsEntry
{
public:
    using BrowsePlaylistsEntry::BrowsePlaylistsEntry;

protected:
    // Reads the lookup on each call, so the row keeps no selection state that could go stale.
    bool isOn() const override;
    void activate() override;
};

// Leaves isOn() to its base, because it starts a command and does not stand for a query setting.
class BrowsePlaylistsNewEntry : public BrowsePlaylistsEntry
{
public:
    using BrowsePlaylistsEntry::BrowsePlaylistsEntry;

protected:
    void activate() override;
};

} // namespace oc
