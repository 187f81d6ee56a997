#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsEntries.h"

namespace oc
{

BrowseRadioStationsNavigationPanel::BrowseRadioStationsNavigationPanel(CoreView& view,
                                                                       ReferenceCountedObjectPtr<ILibrary> library,
                                                                       ReferenceCountedObjectPtr<IOVListView> listView,
                                                                       ReferenceCountedObjectPtr<RadioStationsLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::radioStationsNavigation),
      params(lookup)
{
    attach(std::move(listView));
}

BrowseRadioStationsNavigationPanel::~BrowseRadioStationsNavigationPanel()
{
    deleteRootItem();
}

std::unique_ptr<juce::Component> BrowseRadioStationsNavigationPanel::createRow(const IOVListView::Entry& entry,
                                                                               int32_t navigationKind)
{
    switch (navigationKind)
    {
    case 0:
    {
        auto row = std::make_unique<BrowseRadioStationsSearchEntry>(*this, params);
        row->setUp(entry);
        return row;
    }
    case 1:
        return makeBrowseNavigationRow<BrowseRadioStationsSortByEntry>(*this, entry);
    case 2:
        return makeBrowseNavigationRow<BrowseRadioStationsBitrateFilterEntry>(*this, entry);
    case 3:
        return makeBrowseNavigationRow<BrowseRadioStationsGenreFilterEntry>(*this, entry);
    case 4:
        return makeBrowseNavigationRow<BrowseRadioStationsYoursEntry>(*this, entry);
    case 5:
        return makeBrowseNavigationRow<BrowseRadioStationsNewEntry>(*this, entry);
    default:
        return nullptr;
    }
}

} // namespace oc
