#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsEntries.h"

namespace oc
{

BrowseStationListsNavigationPanel::BrowseStationListsNavigationPanel(CoreView& view,
                                                                     ReferenceCountedObjectPtr<ILibrary> library,
                                                                     ReferenceCountedObjectPtr<IOVListView> listView,
                                                                     ReferenceCountedObjectPtr<StationListsLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::stationListsNavigation),
      params(lookup)
{
    attach(std::move(listView));
}

BrowseStationListsNavigationPanel::~BrowseStationListsNavigationPanel()
{
    deleteRootItem();
}

std::unique_ptr<juce::Component> BrowseStationListsNavigationPanel::createRow(const IOVListView::Entry& entry,
                                                                              int32_t navigationKind)
{
    switch (navigationKind)
    {
    case 0:
    {
        auto row = std::make_unique<BrowseStationListsSearchEntry>(*this, params);
        row->setUp(entry);
        return row;
    }
    case 1:
        return makeBrowseNavigationRow<BrowseStationListsSortByEntry>(*this, entry);
    case 2:
        return makeBrowseNavigationRow<BrowseStationListsYoursEntry>(*this, entry);
    case 3:
        return makeBrowseNavigationRow<BrowseStationListsNewEntry>(*this, entry);
    default:
        return nullptr;
    }
}

} // namespace oc
