#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The browse screen of the personal radios.
class BrowseStationListsPanel : public BrowseTitledCategoryPanel
{
public:
    BrowseStationListsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                   ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<StationListsLookup> lookup);
    ~BrowseStationListsPanel() override;

protected:
    std::unique_ptr<juce::Component> createListBinding() override;
    std::unique_ptr<juce::Component> createGridBinding() override;

private:
    ReferenceCountedObjectPtr<StationListsLookup> params;
};

} // namespace oc
