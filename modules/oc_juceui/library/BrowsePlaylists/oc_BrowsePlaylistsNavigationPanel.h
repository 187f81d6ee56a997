#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The query column of the playlists screen: the user's playlists (always on) and a new playlist.
class BrowsePlaylistsNavigationPanel : public BrowseNavigationPanel
{
public:
    BrowsePlaylistsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<PlaylistsLookup> lookup);
    ~BrowsePlaylistsNavigationPanel() override;

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) override;

    PlaylistsLookup& getParams() const { return *params; }

private:
    ReferenceCountedObjectPtr<PlaylistsLookup> params;
};

class BrowsePlaylistsEntry : public BrowseNavigationEntry
{
public:
    BrowsePlaylistsEntry(BrowsePlaylistsNavigationPanel& column, const IOVListView::Entry& entry)
        : BrowseNavigationEntry(column, entry)
    {
    }

    PlaylistsLookup& getParams() const { return static_cast<BrowsePlaylistsNavigationPanel&>(getOwner()).getParams(); }
};

class BrowsePlaylistsYourEntry : public BrowsePlaylistsEntry
{
public:
    using BrowsePlaylistsEntry::BrowsePlaylistsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowsePlaylistsNewEntry : public BrowsePlaylistsEntry
{
public:
    using BrowsePlaylistsEntry::BrowsePlaylistsEntry;

protected:
    void activate() override;
};

} // namespace oc
