/*
 * Keeps a tree of rows in step with one list view and passes the view's callbacks on to the row
 * listeners. setListView attaches the tree but builds rows only for a view it already holds, so a
 * new view needs refreshEntries afterwards, called directly or through onOVListViewRefresh. When a
 * preparation yields a node list, drillDown either moves the current view to it or pushes a new
 * page. The registered flag tells the destructor whether the tree still has to detach itself.
 */
#include "oc_juceui/library/oc_NavigationTree.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_BrowseTree.h"
#include "oc_juceui/library/oc_NavigationHeader.h"
#include "oc_juceui/library/oc_NavigationTreeItem.h"

#include <algorithm>

namespace oc
{

namespace
{

// The selected kinds whose prepared list is a plain list rather than a browse page.
bool drillsIntoPlainList(int32_t kind)
{
    return kind == NodeKind::yourPersonalRadios || kind == NodeKind::yourPlaylists ||
           kind == NodeKind::addToPersonalRadio;
}

// Gives -1 for a missing node or a node without data, which matches none of the plain-list kinds,
// so drillDown then builds a browse page.
int32_t kindOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? data->getKind() : -1;
}

} // namespace

NavigationTree::NavigationTree(CoreView& view) : juce::TreeView(juce::String()), coreView(view)
{
    setRootItemVisible(false);
    setDefaultOpenness(true);
    setMultiSelectEnabled(false);
    setOpenCloseButtonsVisible(false);
}

NavigationTree::~NavigationTree()
{
    // Items and rows hold references to this tree, so they go while its members still exist.
    deleteRootItem();
    // Owners close the tree first; a view still attached must not call into a deleted tree.
    if (listView != nullptr && registered)
        listView->removeListener(this);
}

// Needs a non-null listView. The listener goes first, so closing the view cannot call back into
// this tree.
void NavigationTree::detachListView()
{
    listView->removeListener(this);
    listView->aboutToClose();
    registered = false;
}

void NavigationTree::setListView(ReferenceCountedObjectPtr<IOVListView> view)
{
    // The same view again: closing it would detach it from the library for good, so only rebuild.
    if (view != nullptr && view == listView && registered)
    {
        refreshEntries();
        return;
    }
    if (listView != nullptr)
        detachListView();
    listView = std::move(view);
    if (listView != nullptr)
    {
        registered = true;
        listView->addListener(this);
    }
}

void NavigationTree::refreshEntries()
{
    deleteRootItem();
    if (listView == nullptr || listView->getEntryCount() == 0)
        return;
    // Entry 0 serves twice: as the root, which is hidden, and as the first child. Three entries
    // therefore make four items and three visible rows.
    std::unique_ptr<juce::TreeViewItem> root(createEntry(0));
    const int count = static_cast<int>(listView->getEntryCount());
    for (int i = 0; i < count; ++i)
        root->addSubItem(createEntry(i));
    // The TreeView does not own its root, so after this release only deleteRootItem frees the
    // items.
    setRootItem(root.release());
}

void NavigationTree::aboutToClose()
{
    // Rows keep a plain pointer to their list-view entry, so they are deleted before the view is
    // closed.
    deleteRootItem();
    if (listView != nullptr)
    {
        listView->removeListener(this);
        listView->aboutToClose();
    }
    coreView.flush();
    registered = false;
}

juce::TreeViewItem* NavigationTree::createEntry(int index)
{
    return new NavigationTreeItem(*this, index);
}

void NavigationTree::lookAndFeelChanged()
{
    juce::TreeView::lookAndFeelChanged();
    // Row heights come partly from the theme, so the rows are rebuilt. The scroll position is
    // saved first and put back once the new rows exist.
    const juce::Point<int> position = getViewport()->getViewPosition();
    refreshEntries();
    getViewport()->setViewPosition(position);
}

void NavigationTree::addListener(Listener* listener)
{
    // Null and duplicates are ignored, so a row hears each notice once however often it is added.
    if (listener != nullptr && std::find(rowListeners.begin(), rowListeners.end(), listener) == rowListeners.end())
        rowListeners.push_back(listener);
}

void NavigationTree::removeListener(Listener* listener)
{
    rowListeners.erase(std::remove(rowListeners.begin(), rowListeners.end(), listener), rowListeners.end());
}

void NavigationTree::onOVListViewRefresh()
{
    refreshEntries();
}

void NavigationTree::onOVListViewUpdateRow(int row)
{
    if (listView == nullptr)
        return;
    const IOVListView::Entry* entry = listView->getEntry(row);
    if (entry == nullptr)
        return;
    tellRows([&](Listener& listener) { listener.onNavigationTreeNodeChanged(*entry); });
}

void NavigationTree::onOVListViewSelectNode(NodePtr node)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNode(node); });
}

void NavigationTree::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    // Rows hear that the request has ended before drillDown can change the list under them or
    // cover it with a new page.
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, preparedNode); });
    drillDown(node, preparedNode);
}

void NavigationTree::onOVListViewTrackSourcePrepared(void*, NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>,
                                                     ReferenceCountedObjectPtr<TrackList>)
{
    // A track source opens no page here: the rows get an empty prepared node, just as after an
    // error, and drillDown is not called.
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, nullptr); });
}

void NavigationTree::onOVListViewPrepareInterrupted(NodePtr node)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreePrepareInterrupted(node); });
}

void NavigationTree::onOVListViewPrepareError(NodePtr node, std::string)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, nullptr); });
}

void NavigationTree::onOVListViewTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreeTrackSourceActivated(node, source); });
}

bool NavigationTree::isFocusedStackPage()
{
    StackComponent* stack = StackComponent::findForContent(this);
    return stack != nullptr && stack->indexOfContentComponent(this) == stack->getStackFocusIndex();
}

void NavigationTree::drillDown(NodePtr node, NodePtr preparedNode)
{
    if (preparedNode == nullptr || !isFocusedStackPage())
        return;
    // Not null here, because isFocusedStackPage has just found the same stack.
    StackComponent* stack = StackComponent::findForContent(this);
    const NodePtr shown = listView != nullptr ? listView->getIOVNode() : nullptr;
    // Compares the data objects, not the nodes, so a different node wrapping the same data
    // refreshes this list in place instead of pushing a second page for it.
    if (shown != nullptr && preparedNode->getData().get() == shown->getData().get())
    {
        listView->setNode(preparedNode);
        return;
    }
    if (library == nullptr)
        return;
    auto view = library->createIListView(coreView, preparedNode, false);
    // The selected node's kind decides the page type, not the prepared node's: selecting
    // yourPlaylists gives a plain NavigationTree, a kind outside the three gives a BrowseTree.
    NavigationTree* page = drillsIntoPlainList(kindOf(node)) ? new NavigationTree(coreView) : new BrowseTree(coreView);
    // Without a library the new page's own drillDown would stop early, so it is handed on at each
    // level.
    page->setLibrary(library);
    page->setListView(view);
    page->refreshEntries();
    const auto data = preparedNode->getData();
    NavigationHeader::setTitle(page, data != nullptr ? juce::String(data->getName()) : juce::String());
    stack->push(page, true, true, true);
}

} // namespace oc
