/*
 * Builds the rows of a browse result from the list view's entries, marks and resolves drops
 * between rows, and runs the dialog that adds a station to a personal radio. insertionGapAt
 * decides both where the marker shows during a drag and which gap the root item receives on the
 * drop, so the two agree. The dialog takes two steps: the request parks the station and its
 * anchor, and the library's answer picks them up.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerTreeItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTreeItem.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsEntry.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsEntry.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsEntry.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

namespace oc
{

BrowseDetailsPanel::BrowseDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib) : NavigationTree(view)
{
    OC_ASSERT_MESSAGE_THREAD();
    setLibrary(lib);
    if (lib != nullptr)
    {
        lib->addListener(this, view);
        listeningToLibrary = true;
    }
}

BrowseDetailsPanel::~BrowseDetailsPanel()
{
    if (listeningToLibrary && getLibrary() != nullptr)
        getLibrary()->removeListener(this);
}

juce::TreeViewItem* BrowseDetailsPanel::createEntry(int index)
{
    auto view = getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(index) : nullptr;
    const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    // -1 stands for a missing view, entry, node or data. Like the kinds not named here it gets a
    // playlist row, so the result is never null.
    switch (data != nullptr ? data->getKind() : -1)
    {
    case NodeKind::pager:
        return new BrowseDetailsPagerTreeItem(*this, index);
    case NodeKind::radioStation:
        return new BrowseRadioStationsDetailsTreeItem(*this, index);
    case NodeKind::personalRadio:
        return new BrowseStationListsDetailsTreeItem(*this, index);
    default:
        return new BrowsePlaylistsDetailsTreeItem(*this, index);
    }
}

void BrowseDetailsPanel::aboutToClose()
{
    if (listeningToLibrary && getLibrary() != nullptr)
        getLibrary()->removeListener(this);
    // Cleared so that the destructor, which makes the same test, does not remove the listener a
    // second time.
    listeningToLibrary = false;
    NavigationTree::aboutToClose();
}

int BrowseDetailsPanel::insertionGapAt(juce::Point<int> position) const
{
    OC_ASSERT_MESSAGE_THREAD();
    const juce::TreeViewItem* root = getRootItem();
    if (root == nullptr)
        return 0;
    const int rows = root->getNumSubItems();
    juce::TreeViewItem* item = getItemAt(position.y);
    if (item == nullptr || item == root)
        return rows;
    const int row = item->getIndexInParent();
    const juce::Rectangle<int> bounds = item->getItemPosition(true);
    // With row 2 spanning y 80 to 120, a pointer at 95 gives gap 2, and one at 100 or 110 gives
    // gap 3.
    return position.y < bounds.getCentreY() ? row : row + 1;
}

bool BrowseDetailsPanel::isInterestedInDragSource(const SourceDetails&)
{
    return getAllowDragAndDrop();
}

void BrowseDetailsPanel::itemDragEnter(const SourceDetails& details)
{
    itemDragMove(details);
}

void BrowseDetailsPanel::itemDragMove(const SourceDetails& details)
{
    showInsertionGap(getAllowDragAndDrop() ? insertionGapAt(details.localPosition) : -1);
}

void BrowseDetailsPanel::itemDragExit(const SourceDetails&)
{
    showInsertionGap(-1);
}

void BrowseDetailsPanel::itemDropped(const SourceDetails& details)
{
    showInsertionGap(-1);
    if (!getAllowDragAndDrop())
        return;
    // Worked out afresh from the drop point, as hiding the marker has already reset shownGap to
    // -1.
    const int gap = insertionGapAt(details.localPosition);
    if (juce::TreeViewItem* root = getRootItem())
        root->itemDropped(details, gap);
}

void BrowseDetailsPanel::showInsertionGap(int gap)
{
    // A drag reports many moves within the same gap; only a changed gap needs a repaint.
    if (gap == shownGap)
        return;
    shownGap = gap;
    repaint();
}

void BrowseDetailsPanel::paintOverChildren(juce::Graphics& g)
{
    juce::TreeView::paintOverChildren(g);
    const juce::TreeViewItem* root = getRootItem();
    if (shownGap < 0 || root == nullptr)
        return;
    const int rows = root->getNumSubItems();
    int y = 0;
    if (rows > 0)
    {
        // Gap k is drawn at the top of row k. The gap after the last row has no such row and takes
        // the bottom of the last one: with 3 rows, gap 3 uses the bottom of row 2. An empty list
        // keeps y at 0.
        const bool afterLast = shownGap >= rows;
        const juce::Rectangle<int> bounds = root->getSubItem(afterLast ? rows - 1 : shownGap)->getItemPosition(true);
        y = afterLast ? bounds.getBottom() : bounds.getY();
    }
    g.setColour(OVLookAndFeelBase::of(*this).getHighlightTextColour());
    // Two pixels astride the boundary; the lower limit keeps the line inside the list at y 0.
    g.fillRect(10, std::max(0, y - 1), std::max(0, getWidth() - 20), 2);
}

void BrowseDetailsPanel::showAddToStationListDialog(juce::Component* anchor, ReferenceCountedObjectPtr<IOVNodeData> station)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (getLibrary() == nullptr)
        return;
    // Parked before the request goes out, so that the answer finds them. A second request made
    // meanwhile replaces the first one's station and anchor.
    pendingAnchor = anchor;
    pendingStation = std::move(station);
    auto node = OVNode::New(OVNodeData::New(NodeKind::addToPersonalRadio, "", "", "", ""));
    getLibrary()->getPersonalRadioSelection(this, ReferenceCountedObjectPtr<IOVNode>(node.get()), true);
}

void BrowseDetailsPanel::forgetPendingStation()
{
    pendingStation = nullptr;
    pendingAnchor = nullptr;
}

void BrowseDetailsPanel::onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                                               ReferenceCountedObjectPtr<IOVNode> preparedNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (!TrackSourcePickers::isPersonalRadioSelectionFor(this, context, preparedNode) || pendingStation == nullptr)
        return;
    juce::Component* anchor = pendingAnchor.getComponent();
    // The local reference keeps the station while the members are cleared. Clearing them first
    // means a repeated answer finds nothing pending and opens no second call-out.
    auto station = pendingStation;
    forgetPendingStation();
    if (anchor == nullptr || dynamic_cast<Radio*>(station.get()) == nullptr)
        return;
    TrackSourcePickers::showAddToPersonalRadio(coreView, station, preparedNode, anchor->getScreenBounds());
}

} // namespace oc
