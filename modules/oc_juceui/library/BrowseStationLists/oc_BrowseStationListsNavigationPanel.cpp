/*
 * Builds the query column by turning each list entry's kind into a matching row component. The
 * base class owns the lookup and the list handling, and this class supplies the rows.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsNavigationPanel.h"

#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsEntries.h"

namespace oc
{

BrowseStationListsNavigationPanel::BrowseStationListsNavigationPanel(
    CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVListView> listView,
    ReferenceCountedObjectPtr<StationListsLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    // Runs once the base is constructed; a virtual call made from the base constructor could not
    // reach createRowOfKind below.
    attach(std::move(listView));
}

std::unique_ptr<juce::Component> BrowseStationListsNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                    Kind kind)
{
    switch (kind)
    {
    case Kind::search:
        return makeBrowseSearchRow<BrowseStationListsSearchEntry>(*this, params, entry);
    case Kind::sortBy:
        return makeBrowseNavigationRow<BrowseStationListsSortByEntry>(*this, entry);
    case Kind::yours:
        return makeBrowseNavigationRow<BrowseStationListsYoursEntry>(*this, entry);
    case Kind::newStationList:
        return makeBrowseNavigationRow<BrowseStationListsNewEntry>(*this, entry);
    // A kind without a row type here yields no component, so callers must accept null.
    default:
        return nullptr;
    }
}

} // namespace oc
