/*
 * Builds the query column of the radio-stations screen. The constructor gives the base the library
 * and the lookup, then attaches the list view; createRowOfKind turns an entry of that view into
 * the row for its kind.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsEntries.h"

namespace oc
{

BrowseRadioStationsNavigationPanel::BrowseRadioStationsNavigationPanel(
    CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVListView> listView,
    ReferenceCountedObjectPtr<RadioStationsLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    // By now the base is complete and virtual calls reach createRowOfKind of this class; during
    // the base constructor they would not.
    attach(std::move(listView));
}

std::unique_ptr<juce::Component> BrowseRadioStationsNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                     Kind kind)
{
    switch (kind)
    {
    case Kind::search:
        // The search row is handed the lookup itself, the other rows just the column and their
        // entry.
        return makeBrowseSearchRow<BrowseRadioStationsSearchEntry>(*this, params, entry);
    case Kind::sortBy:
        return makeBrowseNavigationRow<BrowseRadioStationsSortByEntry>(*this, entry);
    case Kind::bitRateFilter:
        return makeBrowseNavigationRow<BrowseRadioStationsBitrateFilterEntry>(*this, entry);
    case Kind::genreFilter:
        return makeBrowseNavigationRow<BrowseRadioStationsGenreFilterEntry>(*this, entry);
    case Kind::yours:
        return makeBrowseNavigationRow<BrowseRadioStationsYoursEntry>(*this, entry);
    case Kind::newStation:
        return makeBrowseNavigationRow<BrowseRadioStationsNewEntry>(*this, entry);
    // A kind without a row here yields null, so a caller has to expect it.
    default:
        return nullptr;
    }
}

} // namespace oc
