/*
 * Builds the rows of the favourites column and carries out what a click on the sort and manager
 * rows does. A sort row writes its value into the lookup it shares with the panel and announces
 * the change, while the manager row sends an application command and leaves the lookup alone.
 */
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_AppCommands.h"

namespace oc
{

BrowseFavoritesNavigationPanel::BrowseFavoritesNavigationPanel(CoreView& view,
                                                               ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<FavoritesLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    // Called from this body, not from the base constructor: virtual calls reach this class's
    // createRowOfKind and beforeQuery once the base is complete.
    attach(std::move(listView));
}

void BrowseFavoritesNavigationPanel::beforeQuery()
{
    Options::FavoritesSortBy(params->getSortBy());
}

std::unique_ptr<juce::Component> BrowseFavoritesNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                 Kind kind)
{
    switch (kind)
    {
    case Kind::favoritesManager:
        return makeBrowseNavigationRow<BrowseFavoritesManagerEntry>(*this, entry);
    case Kind::sortBy:
        return makeBrowseNavigationRow<BrowseFavoritesSortByEntry>(*this, entry);
    default:
        // Kinds without a case of their own go to the source type helper, which gets the four type
        // row classes to choose from.
        return makeBrowseSourceTypeRow<BrowseFavoritesAllEntry, BrowseFavoritesRadioStationsEntry,
                                       BrowseFavoritesStationListsEntry, BrowseFavoritesPlaylistsEntry>(*this, entry,
                                                                                                        kind);
    }
}

bool BrowseFavoritesSortByEntry::isOn() const
{
    return getValue() == getParams().getSortBy();
}

void BrowseFavoritesSortByEntry::activate()
{
    FavoritesLookup& params = getParams();
    // The value must be in the lookup before paramsChanged, since beforeQuery reads the sort to
    // save from there.
    params.setSortBy(getValue());
    params.paramsChanged();
}

void BrowseFavoritesManagerEntry::activate()
{
    invokeCommand(AppCommands::favoritesManager);
}

} // namespace oc
