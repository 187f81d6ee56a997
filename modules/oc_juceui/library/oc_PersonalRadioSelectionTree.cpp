/*
 * Runs the picker's list page, from the news of its list view to the user's choice. News of a
 * selected or prepared node is passed on to the rows, and a prepared node then replaces the one
 * shown, without a new page. The rows call back with the two choices: add the station to an
 * existing personal radio, or slide in the creation panel on the same stack.
 */
#include "oc_juceui/library/oc_PersonalRadioSelectionTree.h"

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_CreatePersonalRadioPanel.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionTreeItem.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

PersonalRadioSelectionTree::PersonalRadioSelectionTree(CoreView& view, ReferenceCountedObjectPtr<Radio> radio)
    : NavigationTree(view), station(std::move(radio))
{
}

juce::TreeViewItem* PersonalRadioSelectionTree::createEntry(int index)
{
    return new PersonalRadioSelectionTreeItem(*this, index);
}

void PersonalRadioSelectionTree::onOVListViewSelectNode(NodePtr node)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNode(node); });
}

void PersonalRadioSelectionTree::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, preparedNode); });
    // The rows have been told by now in either case; only the list itself stays as it is.
    if (preparedNode == nullptr || !isFocusedStackPage())
        return;
    if (auto view = getListView())
        view->setNode(preparedNode);
    StackComponent::findForContent(this)->stackFocusChanged();
}

void PersonalRadioSelectionTree::addRadioToPersonalRadio(NodePtr node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    // Null for a node whose data is of another type; nothing is added then, but the call-out still
    // closes.
    const ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio(dynamic_cast<OVPersonalRadio*>(data.get()));
    if (auto view = getListView(); view != nullptr && personalRadio != nullptr)
        view->addFeedIfNeeded(station, personalRadio);
    TrackActionTree::closeCallOut(*this);
}

void PersonalRadioSelectionTree::showAddToPersonalRadio()
{
    StackComponent* stack = StackComponent::findForContent(this);
    if (stack == nullptr)
        return;
    auto* panel = new CreatePersonalRadioPanel(coreView, getLibrary(), getListView(), true, station);
    // The panel takes over this page's title, set before the push so that the header can read it
    // once the panel is in focus.
    TrackActionHeader::setStackContentTitle(panel, TrackActionHeader::getStackContentTitle(this));
    stack->push(panel, true, true, true);
}

} // namespace oc
