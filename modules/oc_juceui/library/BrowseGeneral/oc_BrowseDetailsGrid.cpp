/*
 * Shows a result list as a scrolling grid of cells with an optional pager below. setListView
 * attaches the list; its refresh event makes refreshEntries rebuild the cells, and resized lays
 * them out and sizes the scrolled container. Other list events are passed on to the cells
 * registered as grid listeners. Adding a station to a personal radio takes two steps: the dialog
 * request stores the station and its anchor, and the library's answer opens the picker.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsGridItem.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsGridItem.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerGridItem.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include <algorithm>

namespace oc
{

namespace
{

// Taken off the layout width whether or not a scroll bar shows, so cells keep their width when it
// appears.
constexpr int gridScrollBarWidth = 20;

} // namespace

BrowseDetailsGrid::GridItemContainer::GridItemContainer() = default;

BrowseDetailsGrid::GridItemContainer::~GridItemContainer()
{
    clear();
}

void BrowseDetailsGrid::GridItemContainer::clear()
{
    // Destroying a JUCE component also removes it from its parent, so the cells need no separate
    // removal.
    items.clear();
    if (pager != nullptr)
        removeChildComponent(pager.get());
    pager.reset();
}

void BrowseDetailsGrid::GridItemContainer::add(std::unique_ptr<BrowseDetailsGridItem> item)
{
    addAndMakeVisible(*item);
    items.push_back(std::move(item));
}

void BrowseDetailsGrid::GridItemContainer::setPager(std::unique_ptr<BrowseDetailsPagerGridItem> newPager)
{
    if (pager != nullptr)
        removeChildComponent(pager.get());
    pager = std::move(newPager);
    if (pager != nullptr)
        addAndMakeVisible(*pager);
}

// Each limit belongs to the wider step: 639 gives two columns, 640 gives three, and from 1600 on
// it stays at six.
int BrowseDetailsGrid::GridItemContainer::columnsForWidth(int width)
{
    if (width < 400)
        return 1;
    if (width < 640)
        return 2;
    if (width < 900)
        return 3;
    if (width < 1200)
        return 4;
    if (width < 1600)
        return 5;
    return 6;
}

void BrowseDetailsGrid::GridItemContainer::layout(juce::Rectangle<int> bounds, int& width, int& height)
{
    const int w = bounds.getWidth();
    // The pixel taken off keeps rounding from pushing the last cell of a row onto the next. At a
    // width of 880 there are three columns of about 292.3, which fill 877; spaceBetween spreads
    // the remaining 3 over the two gaps.
    const float cellWidth = static_cast<float>(w) / static_cast<float>(columnsForWidth(w)) - 1.0f;
    height = 0;
    if (!items.empty())
    {
        juce::FlexBox flex;
        flex.flexDirection = juce::FlexBox::Direction::row;
        flex.flexWrap = juce::FlexBox::Wrap::wrap;
        flex.alignContent = juce::FlexBox::AlignContent::flexStart;
        flex.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
        // Zero grow and shrink fix the cell at its basis width, so a last row with fewer cells
        // does not stretch them. The minimum height comes from the cell itself, as it can depend
        // on the width.
        for (const auto& item : items)
            flex.items.add(juce::FlexItem(*item)
                               .withMinHeight(static_cast<float>(item->getItemHeight(cellWidth)))
                               .withFlex(0.0f, 0.0f, cellWidth));
        // The height is practically unlimited so that rows wrap downwards freely; flexStart packs
        // them at the top instead of spreading them over it.
        flex.performLayout(juce::Rectangle<float>(static_cast<float>(bounds.getX()), static_cast<float>(bounds.getY()),
                                                  static_cast<float>(w), 99999.0f));
        // The last cell lies in the lowest row, and FlexBox by default stretches the cells of a
        // row to equal height, so its bottom is the bottom of the grid.
        height = items.back()->getBottom();
    }
    width = w;
    if (pager != nullptr)
    {
        // Spans the full width under the cells, or sits at the top when there are none, as height
        // is still 0 then.
        pager->setBounds(0, height, width, pager->getItemHeight(static_cast<float>(w)));
        height = pager->getBottom();
    }
}

BrowseDetailsGrid::BrowseDetailsGrid(CoreView& coreView) : view(coreView)
{
    OC_ASSERT_MESSAGE_THREAD();
    library = view.core != nullptr ? view.core->getLibrary() : nullptr;
    // False leaves ownership with the grid: the container is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent(&container, false);
    addAndMakeVisible(viewport);
    if (library != nullptr)
    {
        // Needed for the answer to getPersonalRadioSelection, which arrives in
        // onLibraryNodePrepared.
        library->addListener(this, view);
        listeningToLibrary = true;
    }
}

BrowseDetailsGrid::~BrowseDetailsGrid()
{
    if (listeningToLibrary && library != nullptr)
        library->removeListener(this);
    if (listView != nullptr && listening)
        listView->removeListener(this);
    // The cells and the pager were built with a reference to this grid, so they go while its
    // members still exist.
    container.clear();
}

void BrowseDetailsGrid::aboutToClose()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (listeningToLibrary && library != nullptr)
        library->removeListener(this);
    listeningToLibrary = false;
    if (listView != nullptr)
    {
        // Stops listening before closing the list view, so that its closing cannot call back into
        // this grid.
        listView->removeListener(this);
        listView->aboutToClose();
    }
    view.flush();
    listening = false;
}

void BrowseDetailsGrid::setListView(ReferenceCountedObjectPtr<IOVListView> newView)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The list view already attached is kept open and just has its cells rebuilt; going on would
    // close it and attach it again.
    if (newView != nullptr && newView == listView && listening)
    {
        refreshEntries();
        return;
    }
    if (listView != nullptr)
    {
        listView->removeListener(this);
        listView->aboutToClose();
        listening = false;
    }
    listView = std::move(newView);
    if (listView != nullptr)
    {
        listening = true;
        // No cells are built here; they come with the list view's refresh event.
        listView->addListener(this);
    }
}

std::unique_ptr<BrowseDetailsGridItem> BrowseDetailsGrid::createCell(const IOVListView::Entry& entry, int index,
                                                                     int32_t kind)
{
    // Three kinds have a cell class. For others the null result makes refreshEntries leave the
    // entry out.
    switch (kind)
    {
    case NodeKind::radioStation:
        return std::make_unique<BrowseRadioStationsDetailsGridItem>(*this, entry, index);
    case NodeKind::personalRadio:
        return std::make_unique<BrowseStationListsDetailsGridItem>(*this, entry, index);
    case NodeKind::playlist:
        return std::make_unique<BrowsePlaylistsDetailsGridItem>(*this, entry, index);
    default:
        return nullptr;
    }
}

void BrowseDetailsGrid::refreshEntries()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The old cells go before the list is read again, since they were built on references to its
    // entries.
    container.clear();
    const size_t count = listView != nullptr ? listView->getEntryCount() : 0;
    for (size_t i = 0; i < count; ++i)
    {
        const IOVListView::Entry* entry = listView->getEntry(i);
        const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
        const auto data = node != nullptr ? node->getData() : nullptr;
        if (data == nullptr)
            continue;
        // The position in the list, not among the cells: with a station, an unsupported entry and
        // a playlist, the two cells get 0 and 2.
        const int index = static_cast<int>(i);
        if (data->getKind() == NodeKind::pager)
            container.setPager(std::make_unique<BrowseDetailsPagerGridItem>(*this, *entry, index));
        else if (auto cell = createCell(*entry, index, data->getKind()))
            container.add(std::move(cell));
    }
    // The container's size depends on the new cells, so the layout must run even though the grid's
    // own size is unchanged.
    resized();
    viewport.setViewPosition(0, 0);
}

void BrowseDetailsGrid::resized()
{
    juce::Rectangle<int> bounds = getLocalBounds();
    // Clamped, because before its first layout the grid is narrower than the scroll bar allowance.
    bounds.setWidth(std::max(0, bounds.getWidth() - gridScrollBarWidth));
    int width = 0;
    int height = 0;
    container.layout(bounds, width, height);
    container.setSize(width, height);
    viewport.setBounds(getLocalBounds());
}

void BrowseDetailsGrid::lookAndFeelChanged()
{
    // refreshEntries scrolls to the top, which suits a new result but not a mere change of look,
    // so the position is saved and put back.
    const juce::Point<int> position = viewport.getViewPosition();
    refreshEntries();
    viewport.setViewPosition(position);
}

void BrowseDetailsGrid::addListener(Listener* listener)
{
    // Null and repeated registrations are ignored, so a listener is held once and a single removal
    // is enough.
    if (listener != nullptr && std::find(gridListeners.begin(), gridListeners.end(), listener) == gridListeners.end())
        gridListeners.push_back(listener);
}

void BrowseDetailsGrid::removeListener(Listener* listener)
{
    gridListeners.erase(std::remove(gridListeners.begin(), gridListeners.end(), listener), gridListeners.end());
}

void BrowseDetailsGrid::onOVListViewUpdateRow(int index)
{
    OC_ASSERT_MESSAGE_THREAD();
    const IOVListView::Entry* entry = listView != nullptr ? listView->getEntry(index) : nullptr;
    if (entry != nullptr)
        tellCells([&](Listener& cell) { cell.onBrowseDetailsGridNodeChanged(*entry); });
}

void BrowseDetailsGrid::onOVListViewRefresh()
{
    OC_ASSERT_MESSAGE_THREAD();
    refreshEntries();
}

void BrowseDetailsGrid::onOVListViewSelectNode(NodePtr node)
{
    OC_ASSERT_MESSAGE_THREAD();
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridSelectNode(node); });
}

void BrowseDetailsGrid::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The cells hear of the end first: setting the node can bring a refresh, which deletes them
    // and with them the chance to end their loading state.
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridSelectNodeFinished(node, preparedNode); });
    // Without a prepared node the grid keeps its current content.
    if (listView != nullptr && preparedNode != nullptr)
        listView->setNode(preparedNode);
}

void BrowseDetailsGrid::onOVListViewTrackSourcePrepared(void*, NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>,
                                                        ReferenceCountedObjectPtr<TrackList>)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The null node tells the cells that the request ended without a new page to show, and the
    // list keeps its node.
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridSelectNodeFinished(node, nullptr); });
}

void BrowseDetailsGrid::onOVListViewPrepareInterrupted(NodePtr node)
{
    OC_ASSERT_MESSAGE_THREAD();
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridPrepareInterrupted(node); });
}

void BrowseDetailsGrid::onOVListViewPrepareError(NodePtr node, std::string)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Reported to the cells as a finish without a node, so an error ends their waiting too; the
    // message is not used here.
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridSelectNodeFinished(node, nullptr); });
}

void BrowseDetailsGrid::onOVListViewTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_MESSAGE_THREAD();
    tellCells([&](Listener& cell) { cell.onBrowseDetailsGridTrackSourceActivated(node, source); });
}

void BrowseDetailsGrid::showAddToStationListDialog(juce::Component* anchor, ReferenceCountedObjectPtr<IOVNodeData> station)
{
    if (library == nullptr)
        return;
    // One request can be pending at a time: a later call replaces the anchor and station of an
    // earlier one.
    pendingAnchor = anchor;
    pendingStation = std::move(station);
    auto node = OVNode::New(OVNodeData::New(NodeKind::addToPersonalRadio, "", "", "", ""));
    // Passing this as the context lets onLibraryNodePrepared tell its own answer from those meant
    // for others.
    library->getPersonalRadioSelection(this, NodePtr(node.get()), true);
}

void BrowseDetailsGrid::onLibraryNodePrepared(void* context, NodePtr, NodePtr preparedNode)
{
    // Answers to other requests leave the pending station in place; one that comes with nothing
    // pending is ignored.
    if (!TrackSourcePickers::isPersonalRadioSelectionFor(this, context, preparedNode) || pendingStation == nullptr)
        return;
    juce::Component* anchor = pendingAnchor.getComponent();
    auto station = pendingStation;
    // Cleared before the picker opens and also when the anchor has gone, so a further answer
    // cannot open it again for the same station.
    pendingStation = nullptr;
    pendingAnchor = nullptr;
    // A refresh may have deleted the cell whose logo the call-out was to point at.
    if (anchor == nullptr)
        return;
    // Hands over screen bounds rather than the component, so the picker gets no pointer to a cell
    // that a refresh may delete.
    TrackSourcePickers::showAddToPersonalRadio(view, station, preparedNode, anchor->getScreenBounds());
}

} // namespace oc
