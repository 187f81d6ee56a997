/*
 * Creates the rows of the all-tracks column and applies its choices to the track view. When the
 * lookup's parameters change, the registered rows are told first, and then filter text, pinned
 * flag, sort column and direction go to the track view in one call.
 */
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksNavigationPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksEntries.h"

#include <algorithm>

namespace oc
{

BrowseAllTracksNavigationPanel::BrowseAllTracksNavigationPanel(CoreView& view,
                                                               ReferenceCountedObjectPtr<ILibrary> library,
                                                               ReferenceCountedObjectPtr<IOVListView> listView,
                                                               ReferenceCountedObjectPtr<ITrackView> tracks,
                                                               ReferenceCountedObjectPtr<AllTracksLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup)), trackView(std::move(tracks))
{
    OC_ASSERT_MESSAGE_THREAD();
    attach(std::move(listView));
}

// The rows must go here and not in the base class destructor: unregistering uses the listeners
// vector, a member of this class that no longer exists by then.
BrowseAllTracksNavigationPanel::~BrowseAllTracksNavigationPanel()
{
    // The rows unregister from the column as they go.
    deleteRootItem();
}

void BrowseAllTracksNavigationPanel::addBrowseAllTracksListener(BrowseAllTracksListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void BrowseAllTracksNavigationPanel::removeBrowseAllTracksListener(BrowseAllTracksListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Removing a listener that was never added does nothing.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::unique_ptr<juce::Component> BrowseAllTracksNavigationPanel::createRowOfKind(const IOVListView::Entry& entry,
                                                                                 Kind kind)
{
    switch (kind)
    {
    case Kind::search:
        return makeBrowseSearchRow<BrowseAllTracksSearchEntry>(*this, params, entry);
    case Kind::sortBy:
        return makeBrowseNavigationRow<BrowseAllTracksSortByEntry>(*this, entry);
    default:
        // Other kinds get no row from this class.
        return nullptr;
    }
}

int BrowseAllTracksNavigationPanel::columnOfSortChoice(int sortBy)
{
    // Sort choices are numbered differently from table columns, so a choice must pass through here
    // before it reaches the track view.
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

// The loop clamps its index after each call because a callback may remove listeners. With three
// registered it calls index 2; if only one is left after that, i becomes min(2, 1) = 1 and index 0
// is next. Rows are told even when there is no track view to filter.
void BrowseAllTracksNavigationPanel::onBrowseDetailsLookupParamsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The last registered first; a row may go meanwhile.
    for (size_t i = listeners.size(); i > 0; i = std::min(i - 1, listeners.size()))
        listeners[i - 1]->onBrowseAllTracksParamsChanged();
    if (trackView == nullptr || params == nullptr)
        return;
    // A sort order of 0 is passed as true, any other value as false.
    trackView->filterAndSort(params->getFilterText(), params->getPinnedOnly(), columnOfSortChoice(params->getSortBy()),
                             params->getSortOrder() == 0);
}

} // namespace oc
