#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The browse screen of the recently played sources.
class BrowseRecentlyPlayedPanel : public BrowseTitledCategoryPanel
{
public:
    BrowseRecentlyPlayedPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                   ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);
    ~BrowseRecentlyPlayedPanel() override;

protected:
    std::unique_ptr<juce::Component> createListBinding() override;
    std::unique_ptr<juce::Component> createGridBinding() override;

private:
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> params;
};

} // namespace oc
