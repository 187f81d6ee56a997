#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_AppCommands.h"

namespace oc
{

BrowsePlaylistsNavigationPanel::BrowsePlaylistsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<PlaylistsLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::playlistsNavigation),
      params(lookup)
{
    attach(std::move(listView));
}

BrowsePlaylistsNavigationPanel::~BrowsePlaylistsNavigationPanel()
{
    deleteRootItem();
}

std::unique_ptr<juce::Component> BrowsePlaylistsNavigationPanel::createRow(const IOVListView::Entry& entry,
                                                                           int32_t navigationKind)
{
    switch (navigationKind)
    {
    case 0:
        return makeBrowseNavigationRow<BrowsePlaylistsYourEntry>(*this, entry);
    case 1:
        return makeBrowseNavigationRow<BrowsePlaylistsNewEntry>(*this, entry);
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
    params.setStartIndex(0);
    params.paramsChanged();
}

void BrowsePlaylistsNewEntry::activate()
{
    invokeCommand(AppCommands::newPlaylist);
}

} // namespace oc
