/*
 * Builds five browse pages of the library: radio stations, station lists, playlists, favourites
 * and recently played. Each creator passes the core view, library, list view and lookup to the
 * matching panel and hands the panel to the caller as a ListeningComponent. Nothing is kept here,
 * so the calls are independent of each other and may come in any order.
 */
#include "oc_juceui/general/oc_ShellScreens.h"

#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsPanel.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsPanel.h"
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedPanel.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsPanel.h"

namespace oc
{

std::unique_ptr<ListeningComponent>
ShellScreens::createBrowseRadioStationsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                             ReferenceCountedObjectPtr<IOVListView> listView,
                                             ReferenceCountedObjectPtr<RadioStationsLookup> lookup)
{
    // The pointers are passed as they came, without a null check, so the panel's constructor has
    // to deal with a missing lookup or list view itself. The same holds for the other creators in
    // this file.
    return std::make_unique<BrowseRadioStationsPanel>(coreView, library, listView, lookup);
}

std::unique_ptr<ListeningComponent>
ShellScreens::createBrowseStationListsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                            ReferenceCountedObjectPtr<IOVListView> listView,
                                            ReferenceCountedObjectPtr<StationListsLookup> lookup)
{
    // The lookup's type is the only difference in the parameters of these creators, so a call with
    // the wrong kind of lookup does not compile.
    return std::make_unique<BrowseStationListsPanel>(coreView, library, listView, lookup);
}

std::unique_ptr<ListeningComponent>
ShellScreens::createBrowsePlaylistsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                         ReferenceCountedObjectPtr<IOVListView> listView,
                                         ReferenceCountedObjectPtr<PlaylistsLookup> lookup)
{
    return std::make_unique<BrowsePlaylistsPanel>(coreView, library, listView, lookup);
}

std::unique_ptr<ListeningComponent>
ShellScreens::createBrowseFavoritesPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                         ReferenceCountedObjectPtr<IOVListView> listView,
                                         ReferenceCountedObjectPtr<FavoritesLookup> lookup)
{
    // Once the caller drops the returned pointer the page is deleted, through the base class's
    // virtual destructor.
    return std::make_unique<BrowseFavoritesPanel>(coreView, library, listView, lookup);
}

std::unique_ptr<ListeningComponent>
ShellScreens::createBrowseRecentlyPlayedPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                              ReferenceCountedObjectPtr<IOVListView> listView,
                                              ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup)
{
    return std::make_unique<BrowseRecentlyPlayedPanel>(coreView, library, listView, lookup);
}

} // namespace oc
