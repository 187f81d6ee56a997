#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsEntries.h"

namespace oc
{

namespace
{

template <typename Row>
std::unique_ptr<juce::Component> makeRadioStationsRow(BrowseRadioStationsNavigationPanel& column,
                                                      const IOVListView::Entry& entry)
{
    auto row = std::make_unique<Row>(column, entry);
    row->update(entry);
    return row;
}

} // namespace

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
        return makeRadioStationsRow<BrowseRadioStationsSortByEntry>(*this, entry);
    case 2:
        return makeRadioStationsRow<BrowseRadioStationsBitrateFilterEntry>(*this, entry);
    case 3:
        return makeRadioStationsRow<BrowseRadioStationsGenreFilterEntry>(*this, entry);
    case 4:
        return makeRadioStationsRow<BrowseRadioStationsYoursEntry>(*this, entry);
    case 5:
        return makeRadioStationsRow<BrowseRadioStationsNewEntry>(*this, entry);
    default:
        return nullptr;
    }
}

} // namespace oc
