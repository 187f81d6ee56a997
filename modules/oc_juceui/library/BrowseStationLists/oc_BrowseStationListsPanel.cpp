/*
 * Assembles the personal-radios screen from a query column and a results area. The constructor
 * starts the screen with its title and navigation panel; the two binding methods create the
 * results as a list or as a grid. Column and results work on the same lookup object, which is how
 * a query made in one concerns the other.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsPanel.h"

#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetails.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsNavigationPanel.h"

namespace oc
{

BrowseStationListsPanel::BrowseStationListsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
        ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<StationListsLookup> lookup)
    : BrowseTitledCategoryPanel(coreView, lib, pageView, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())),
      params(lookup)
{
    start(getTitle(), std::make_unique<BrowseStationListsNavigationPanel>(coreView, lib, pageView, lookup));
}

BrowseStationListsPanel::~BrowseStationListsPanel() = default;

std::unique_ptr<juce::Component> BrowseStationListsPanel::createListBinding()
{
    return std::make_unique<BrowseStationListsDetailsPanel>(view, library, params);
}

std::unique_ptr<juce::Component> BrowseStationListsPanel::createGridBinding()
{
    return std::make_unique<BrowseStationListsDetailsGrid>(view, params);
}

} // namespace oc
