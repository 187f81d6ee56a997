#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The query column of the personal-radios screen: search, the user's own personal radios, a new one, and
// the sort rows of the directory's station lists.
class BrowseStationListsNavigationPanel
    : public BrowseLookupNavigationPanel<StationListsLookup, OVBrowseStationListsNavigation>
{
public:
    BrowseStationListsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                      ReferenceCountedObjectPtr<IOVListView> listView,
                                      ReferenceCountedObjectPtr<StationListsLookup> lookup);

protected:
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;
};

} // namespace oc
