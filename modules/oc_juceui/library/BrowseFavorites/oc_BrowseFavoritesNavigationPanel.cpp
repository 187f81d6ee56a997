#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

namespace oc
{

namespace
{

template <typename Row>
std::unique_ptr<juce::Component> makeFavoritesRow(BrowseFavoritesNavigationPanel& column, const IOVListView::Entry& entry)
{
    auto row = std::make_unique<Row>(column, entry);
    row->update(entry);
    return row;
}

// A type row's click: the type (which restores the defaults first), from the first page.
template <typename Select> void selectFavoritesType(FavoritesLookup& params, Select select)
{
    select(params);
    params.setStartIndex(0);
    params.paramsChanged();
}

} // namespace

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
        return makeFavoritesRow<BrowseFavoritesManagerEntry>(*this, entry);
    case 2:
        return makeFavoritesRow<BrowseFavoritesAllEntry>(*this, entry);
    case 3:
        return makeFavoritesRow<BrowseFavoritesRadioStationsEntry>(*this, entry);
    case 4:
        return makeFavoritesRow<BrowseFavoritesStationListsEntry>(*this, entry);
    case 5:
        return makeFavoritesRow<BrowseFavoritesPlaylistsEntry>(*this, entry);
    case 6:
        return makeFavoritesRow<BrowseFavoritesSortByEntry>(*this, entry);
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
    selectFavoritesType(getParams(), [](FavoritesLookup& p) { p.setAllIsSelected(true); });
}

bool BrowseFavoritesRadioStationsEntry::isOn() const
{
    return getParams().getRadioStationsIsSelected();
}

void BrowseFavoritesRadioStationsEntry::activate()
{
    selectFavoritesType(getParams(), [](FavoritesLookup& p) { p.setRadioStationsIsSelected(true); });
}

bool BrowseFavoritesStationListsEntry::isOn() const
{
    return getParams().getStationListsIsSelected();
}

void BrowseFavoritesStationListsEntry::activate()
{
    selectFavoritesType(getParams(), [](FavoritesLookup& p) { p.setStationListsIsSelected(true); });
}

bool BrowseFavoritesPlaylistsEntry::isOn() const
{
    return getParams().getPlaylistsIsSelected();
}

void BrowseFavoritesPlaylistsEntry::activate()
{
    selectFavoritesType(getParams(), [](FavoritesLookup& p) { p.setPlaylistsIsSelected(true); });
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
