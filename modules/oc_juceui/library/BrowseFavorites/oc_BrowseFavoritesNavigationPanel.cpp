#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

namespace oc
{

BrowseFavoritesNavigationPanel::BrowseFavoritesNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<FavoritesLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::favoritesNavigation),
      params(lookup)
{
    attach(std::move(listView));
}

BrowseFavoritesNavigationPanel::~BrowseFavoritesNavigationPanel()
{
    deleteRootItem();
}

void BrowseFavoritesNavigationPanel::beforeQuery()
{
    Options::FavoritesSortBy(params->getSortBy());
}

std::unique_ptr<juce::Component> BrowseFavoritesNavigationPanel::createRow(const IOVListView::Entry& entry,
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
        return makeBrowseNavigationRow<BrowseFavoritesManagerEntry>(*this, entry);
    case 2:
        return makeBrowseNavigationRow<BrowseFavoritesAllEntry>(*this, entry);
    case 3:
        return makeBrowseNavigationRow<BrowseFavoritesRadioStationsEntry>(*this, entry);
    case 4:
        return makeBrowseNavigationRow<BrowseFavoritesStationListsEntry>(*this, entry);
    case 5:
        return makeBrowseNavigationRow<BrowseFavoritesPlaylistsEntry>(*this, entry);
    case 6:
        return makeBrowseNavigationRow<BrowseFavoritesSortByEntry>(*this, entry);
    default:
        return nullptr;
    }
}

bool BrowseFavoritesAllEntry::isOn() const
{
    return getParams().getAllIsSelected();
}

void BrowseFavoritesAllEntry::activate()
{
    selectBrowseSourceType(getParams(), [](FavoritesLookup& p) { p.setAllIsSelected(true); });
}

bool BrowseFavoritesRadioStationsEntry::isOn() const
{
    return getParams().getRadioStationsIsSelected();
}

void BrowseFavoritesRadioStationsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](FavoritesLookup& p) { p.setRadioStationsIsSelected(true); });
}

bool BrowseFavoritesStationListsEntry::isOn() const
{
    return getParams().getStationListsIsSelected();
}

void BrowseFavoritesStationListsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](FavoritesLookup& p) { p.setStationListsIsSelected(true); });
}

bool BrowseFavoritesPlaylistsEntry::isOn() const
{
    return getParams().getPlaylistsIsSelected();
}

void BrowseFavoritesPlaylistsEntry::activate()
{
    selectBrowseSourceType(getParams(), [](FavoritesLookup& p) { p.setPlaylistsIsSelected(true); });
}

bool BrowseFavoritesSortByEntry::isOn() const
{
    return getValue() == getParams().getSortBy();
}

void BrowseFavoritesSortByEntry::activate()
{
    FavoritesLookup& params = getParams();
    params.setSortBy(getValue());
    params.paramsChanged();
}

void BrowseFavoritesManagerEntry::activate()
{
    invokeCommand(AppCommands::favoritesManager);
}

} // namespace oc
