#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksNavigationPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksEntries.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr int allTracksSearchKind = 0;
constexpr int allTracksSortByKind = 1;
} // namespace

BrowseAllTracksNavigationPanel::BrowseAllTracksNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<ITrackView> tracks,
                                                               ReferenceCountedObjectPtr<AllTracksLookup> lookup)
    : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                            NodeKind::allTracksNavigation),
      params(lookup),
      trackView(std::move(tracks))
{
    attach(std::move(listView));
}

BrowseAllTracksNavigationPanel::~BrowseAllTracksNavigationPanel()
{
    // The rows unregister from the column as they go.
    deleteRootItem();
}

void BrowseAllTracksNavigationPanel::addBrowseAllTracksListener(BrowseAllTracksListener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void BrowseAllTracksNavigationPanel::removeBrowseAllTracksListener(BrowseAllTracksListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::unique_ptr<juce::Component> BrowseAllTracksNavigationPanel::createRow(const IOVListView::Entry& entry,
                                                                           int32_t navigationKind)
{
    switch (navigationKind)
    {
    case allTracksSearchKind:
    {
        auto row = std::make_unique<BrowseAllTracksSearchEntry>(*this, params);
        row->setUp(entry);
        return row;
    }
    case allTracksSortByKind:
        return makeBrowseNavigationRow<BrowseAllTracksSortByEntry>(*this, entry);
    default:
        return nullptr;
    }
}

int BrowseAllTracksNavigationPanel::columnOfSortChoice(int sortBy)
{
    switch (sortBy)
    {
    case 0:
        return TrackRefColumn::title;
    case 1:
        return TrackRefColumn::artist;
    case 2:
        return TrackRefColumn::created;
    case 3:
        return TrackRefColumn::station;
    default:
        return TrackRefColumn::listOrder;
    }
}

void BrowseAllTracksNavigationPanel::onBrowseDetailsLookupParamsChanged()
{
    // The last registered first; a row may go meanwhile.
    for (size_t i = listeners.size(); i > 0; i = std::min(i - 1, listeners.size()))
        listeners[i - 1]->onBrowseAllTracksParamsChanged();
    if (trackView == nullptr || params == nullptr)
        return;
    trackView->filterAndSort(params->getFilterText(), params->getPinnedOnly(), columnOfSortChoice(params->getSortBy()),
                             params->getSortOrder() == 0);
}

} // namespace oc
