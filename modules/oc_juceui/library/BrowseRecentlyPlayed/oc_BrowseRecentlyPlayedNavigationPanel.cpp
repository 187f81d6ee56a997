#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

namespace oc
{

BrowseRecentlyPlayedNavigationPanel::BrowseRecentlyPlayedNavigationPanel(
    CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVListView> listView,
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::recentlyPlayedNavigation),
      params(lookup)
{
    attach(std::move(listView));
}

BrowseRecentlyPlayedNavigationPanel::~BrowseRecentlyPlayedNavigationPanel()
{
    deleteRootItem();
}

std::unique_ptr<juce::Component> BrowseRecentlyPlayedNavigationPanel::createRow(const IOVListView::Entry& entry,
                                                                                int32_t navigationKind)
{
    switch (navigationKind)
    {
    case 0:
    {
        auto row = std::make_unique<BrowseSearchEntry>(*this, ReferenceCountedObjectPtr<BrowseDetailsLookup>(params.get()));
        row->setUp(entry);
        return row;
    }
    case 1:
        return makeBrowseNavigationRow<BrowseRecentlyPlayedAllEntry>(*this, entry);
    case 2:
        return makeBrowseNavigationRow<BrowseRecentlyPlayedRadioStationsEntry>(*this, entry);
    case 3:
        return makeBrowseNavigationRow<BrowseRecentlyPlayedStationListsEntry>(*this, entry);
    case 4:
        return makeBrowseNavigationRow<BrowseRecentlyPlayedPlaylistsEntry>(*this, entry);
    default:
        return nullptr;
    }
}

bool BrowseRecentlyPlayedAllEntry::isOn() const
{
    return getParams().getAllIsSelected();
}

void BrowseRecentlyPlayedAllEntry::activate()
{
    selectBrowseSourceType(getParams(), [](RecentlyPlayedLookup& p) { p.setAllIsSelected(true); });
}

bool BrowseRecentlyPlayedRadioStationsEntry::isOn() const
{
    return getParams().getRadioStationsIsSelected();
}

void BrowseRecentlyPlayedRadioStationsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](RecentlyPlayedLookup& p) { p.setRadioStationsIsSelected(true); });
}

bool BrowseRecentlyPlayedStationListsEntry::isOn() const
{
    return getParams().getStationListsIsSelected();
}

void BrowseRecentlyPlayedStationListsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](RecentlyPlayedLookup& p) { p.setStationListsIsSelected(true); });
}

bool BrowseRecentlyPlayedPlaylistsEntry::isOn() const
{
    return getParams().getPlaylistsIsSelected();
}

void BrowseRecentlyPlayedPlaylistsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](RecentlyPlayedLookup& p) { p.setPlaylistsIsSelected(true); });
}

} // namespace oc
