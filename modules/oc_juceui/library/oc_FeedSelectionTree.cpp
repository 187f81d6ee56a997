/*
 * Answers the list view's prepared nodes by changing what the picker shows. The first page pushes
 * a second page over the new node, while a deeper page swaps its own list and retitles itself.
 * Both pages hold the same personal radio, which their rows ask for membership.
 */
#include "oc_juceui/library/oc_FeedSelectionTree.h"

#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_FeedSelectionTreeItem.h"
#include "oc_juceui/library/oc_PickerStack.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

namespace oc
{

FeedSelectionTree::FeedSelectionTree(CoreView& view, ReferenceCountedObjectPtr<OVPersonalRadio> radio)
    : NavigationTree(view), personalRadio(std::move(radio))
{
}

juce::TreeViewItem* FeedSelectionTree::createEntry(int index)
{
    return new FeedSelectionTreeItem(*this, index);
}

bool FeedSelectionTree::isFeed(const ReferenceCountedObjectPtr<Radio>& station) const
{
    return personalRadio != nullptr && personalRadio->containsFeed(station);
}

void FeedSelectionTree::addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> station)
{
    if (auto view = getListView())
        view->addOrRemoveFeed(std::move(station), personalRadio);
}

void FeedSelectionTree::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    // Rows are told before any early return, because they must drop their busy wheel and close
    // their request even when nothing was prepared.
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, preparedNode); });
    if (preparedNode == nullptr || !isFocusedStackPage())
        return;
    StackComponent* stack = StackComponent::findForContent(this);
    auto view = getListView();
    if (view == nullptr)
        return;
    if (stack->indexOfContentComponent(this) != 0)
    {
        view->setNode(preparedNode);
        TrackActionHeader::setStackContentTitle(this, PickerStack::titleOf(view->getIOVNode()));
        // The focus index has not moved, so the stack is told explicitly, after the new title is
        // in place.
        stack->stackFocusChanged();
        return;
    }
    const NodePtr shown = view->getIOVNode();
    // The data objects are compared, not the nodes: a new node over the same data refreshes this
    // page instead of pushing a second copy of it.
    if (shown != nullptr && shown->getData().get() == preparedNode->getData().get())
    {
        view->setNode(preparedNode);
        return;
    }
    pushPage(preparedNode);
}

void FeedSelectionTree::pushPage(const NodePtr& preparedNode)
{
    const auto library = getLibrary();
    if (library == nullptr)
        return;
    auto view = library->createIListView(coreView, preparedNode, false);
    auto* page = new FeedSelectionTree(coreView, personalRadio);
    // Library and list view are set before the rows are built, and the title before the push
    // brings the page into focus.
    page->setLibrary(library);
    page->setListView(view);
    page->refreshEntries();
    TrackActionHeader::setStackContentTitle(page, PickerStack::titleOf(preparedNode));
    StackComponent::findForContent(this)->push(page, true, true, true);
}

} // namespace oc
