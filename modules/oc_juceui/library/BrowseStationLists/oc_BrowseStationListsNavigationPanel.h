#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The query column of the personal-radios screen: search, the user's own personal radios, a new one, and
// the sort rows of the directory's station lists.
class BrowseStationListsNavigationPanel : public BrowseNavigationPanel
{
public:
    BrowseStationListsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                      ReferenceCountedObjectPtr<IOVListView> listView,
                                      ReferenceCountedObjectPtr<StationListsLookup> lookup);
    ~BrowseStationListsNavigationPanel() override;

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) override;

    StationListsLookup& getParams() const { return *params; }

private:
    ReferenceCountedObjectPtr<StationListsLookup> params;
};

} // namespace oc
