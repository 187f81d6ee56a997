/*
 * Puts together the recently-played browse screen: the constructor starts the panel with a title
 * and the query column, and the two factory methods supply the list and the grid. Column and views
 * work on the same lookup.
 */
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedPanel.h"

#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedDetails.h"
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedNavigationPanel.h"

namespace oc
{

// The lookup is copied, not moved, since the base, the params member and the column each need it.
BrowseRecentlyPlayedPanel::BrowseRecentlyPlayedPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
        ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup)
    : BrowseTitledCategoryPanel(coreView, lib, pageView, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())),
      params(lookup)
{
    start(getTitle(), std::make_unique<BrowseRecentlyPlayedNavigationPanel>(coreView, lib, pageView, lookup));
}

BrowseRecentlyPlayedPanel::~BrowseRecentlyPlayedPanel() = default;

std::unique_ptr<juce::Component> BrowseRecentlyPlayedPanel::createListBinding()
{
    // Uses the kept params, as the constructor's argument is gone by the time a view is created.
    return std::make_unique<BrowseRecentlyPlayedDetailsPanel>(view, library, params);
}

std::unique_ptr<juce::Component> BrowseRecentlyPlayedPanel::createGridBinding()
{
    return std::make_unique<BrowseRecentlyPlayedDetailsGrid>(view, params);
}

} // namespace oc
