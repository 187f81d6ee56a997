/*
 * Shows deeper levels of a list inside the same page. Selecting a node may put up a busy wheel,
 * and the prepare callbacks take it down again. On success the rows are told first and showInPlace
 * then swaps the list's node and renames the page.
 */
#include "oc_juceui/library/oc_BrowseTree.h"

#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"

namespace oc
{

BrowseTree::BrowseTree(CoreView& view) : NavigationTree(view) {}

BrowseTree::~BrowseTree() = default;

void BrowseTree::onOVListViewSelectNode(NodePtr node)
{
    auto view = getListView();
    if (view != nullptr && view->getEntryCount() == 0)
    {
        // Replaces any wheel left from an earlier selection. The size is set before centring,
        // which uses it: in a 300 by 200 tree the wheel lands at 135, 85. Index 0 places it behind
        // the other children.
        busyWheel = std::make_unique<ProgressWheel>();
        addAndMakeVisible(*busyWheel, 0);
        busyWheel->setSize(30, 30);
        busyWheel->setCentreRelative(0.5f, 0.5f);
    }
    NavigationTree::onOVListViewSelectNode(node);
}

void BrowseTree::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    busyWheel.reset();
    tellRows([&](NavigationTree::Listener& listener)
             { listener.onNavigationTreeSelectNodeFinished(node, preparedNode); });
    // A null result still clears the wheel and reaches the rows, but the shown level stays.
    if (preparedNode != nullptr)
        showInPlace(preparedNode);
}

void BrowseTree::onOVListViewPrepareError(NodePtr node, std::string message)
{
    busyWheel.reset();
    NavigationTree::onOVListViewPrepareError(node, std::move(message));
}

void BrowseTree::showInPlace(NodePtr preparedNode)
{
    auto view = getListView();
    if (view == nullptr)
        return;
    StackComponent* stack = StackComponent::findForContent(this);
    if (stack == nullptr)
    {
        view->setNode(preparedNode);
        return;
    }
    // If another page has the stack's focus by now, the late result is dropped, leaving this
    // page's list and title as they were.
    if (stack->indexOfContentComponent(this) != stack->getStackFocusIndex())
        return;
    view->setNode(preparedNode);
    const auto data = preparedNode->getData();
    NavigationHeader::setTitle(this, data != nullptr ? juce::String(data->getName()) : juce::String());
    // Comes after the title is set, so whatever reacts to the focus change finds the new name.
    stack->stackFocusChanged();
}

} // namespace oc
