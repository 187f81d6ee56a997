/*
 * Builds the query column of the recently-played screen: the constructor passes the lookup to the
 * base before attaching the list view, and rows come from a shared helper.
 */
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedNavigationPanel.h"

namespace oc
{

BrowseRecentlyPlayedNavigationPanel::BrowseRecentlyPlayedNavigationPanel(
    CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVListView> listView,
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    attach(std::move(listView));
}

std::unique_ptr<juce::Component> BrowseRecentlyPlayedNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                      Kind kind)
{
    // The row types are told apart by position, so swapping two would give a kind the wrong row.
    return makeBrowseSourceTypeRow<BrowseRecentlyPlayedAllEntry, BrowseRecentlyPlayedRadioStationsEntry,
                                   BrowseRecentlyPlayedStationListsEntry, BrowseRecentlyPlayedPlaylistsEntry>(
        *this, entry, kind);
}

} // namespace oc
