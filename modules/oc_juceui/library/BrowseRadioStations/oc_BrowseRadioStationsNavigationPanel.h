#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

// The query column of the radio-stations screen: search, the user's own stations, a new station, and the
// sort, quality and genre rows of the station directory.
class BrowseRadioStationsNavigationPanel
    : public BrowseLookupNavigationPanel<RadioStationsLookup, OVBrowseRadioStationsNavigation>
{
public:
    BrowseRadioStationsNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                       ReferenceCountedObjectPtr<IOVListView> listView,
                                       ReferenceCountedObjectPtr<RadioStationsLookup> lookup);

protected:
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;
};

} // namespace oc
