/*
 * Builds the rows of the playlists query column and carries out their clicks. The panel turns each
 * entry kind into a row component; the row for the user's playlists writes to the shared
 * PlaylistsLookup and announces the change, while the row for a new playlist issues an application
 * command and leaves the lookup alone.
 */
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsNavigationPanel.h"

#include "oc_juceui/general/oc_AppCommands.h"

namespace oc
{

BrowsePlaylistsNavigationPanel::BrowsePlaylistsNavigationPanel(CoreView& view,
                                                               ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<PlaylistsLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    attach(std::move(listView));
}

std::unique_ptr<juce::Component> BrowsePlaylistsNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                 Kind kind)
{
    switch (kind)
    {
    case Kind::yours:
        return makeBrowseNavigationRow<BrowsePlaylistsYourEntry>(*this, entry);
    case Kind::newPlaylist:
        return makeBrowseNavigationRow<BrowsePlaylistsNewEntry>(*this, entry);
    // A kind without a row here yields null instead of a component.
    default:
        return nullptr;
    }
}

bool BrowsePlaylistsYourEntry::isOn() const
{
    return getParams().getYourPlaylistsIsSelected();
}

void BrowsePlaylistsYourEntry::activate()
{
    PlaylistsLookup& params = getParams();
    params.setYourPlaylistsIsSelected(true);
    // Back to the first result, since an offset from an earlier query need not fit the new one.
    params.setStartIndex(0);
    // Announced after both setters, so whoever reacts reads the finished parameters.
    params.paramsChanged();
}

void BrowsePlaylistsNewEntry::activate()
{
    invokeCommand(AppCommands::newPlaylist);
}

} // namespace oc
