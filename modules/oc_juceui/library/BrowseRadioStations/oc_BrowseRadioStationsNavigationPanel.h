#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

// The query column of the radio-stations screen: search, the user's own stations, a new station, and the
// sort, quality and genre rows of the station directory.
class BrowseRadioStationsNavigationPanel : public BrowseNavigationPanel
{
public:
    BrowseRadioStationsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                       ReferenceCountedObjectPtr<IOVListView> listView,
                                       ReferenceCountedObjectPtr<RadioStationsLookup> lookup);
    ~BrowseRadioStationsNavigationPanel() override;

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) override;

    RadioStationsLookup& getParams() const { return *params; }

private:
    ReferenceCountedObjectPtr<RadioStationsLookup> params;
};

} // namespace oc
