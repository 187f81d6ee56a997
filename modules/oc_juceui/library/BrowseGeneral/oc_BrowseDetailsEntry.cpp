/*
 * Gives result rows their drag start and their part in the loading indication. A row listens to
 * its owner from construction to destruction, filters the selection events down to its own node
 * and keeps at most one request open, however many events arrive.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

namespace oc
{

BrowseDetailsEntry::BrowseDetailsEntry(BrowseDetailsPanel& tree, const IOVListView::Entry& listEntry, int entryIndex)
    : owner(tree), entry(listEntry), index(entryIndex)
{
    owner.addListener(this);
}

BrowseDetailsEntry::~BrowseDetailsEntry()
{
    owner.removeListener(this);
    // Scrolling and every refresh delete rows; a request the row started must not stay open.
    finishRequest();
}

void BrowseDetailsEntry::mouseDrag(const juce::MouseEvent&)
{
    if (!owner.getAllowDragAndDrop())
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Mouse drag events keep coming while the button is held; the check on an active drag keeps
    // one gesture from starting several.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const auto node = entry.getIOVNode();
    // Null when the node's data is no track source; the payload is then added with a null source.
    auto source = ReferenceCountedObjectPtr<OVTrackSource>(
        node != nullptr ? dynamic_cast<OVTrackSource*>(node->getData().get()) : nullptr);
    auto* payload = new juce::DragAndDropData();
    payload->add(source);
    container->startDragging(juce::var(payload), this, juce::ScaledImage(), false);
}

bool BrowseDetailsEntry::isOwnNode(const NodePtr& node) const
{
    // Compares node identity, not content: another node with equal data does not count as this
    // row's.
    return node != nullptr && node.get() == entry.getIOVNode().get();
}

void BrowseDetailsEntry::startRequest()
{
    // A second selection before the first has ended must not count twice, because a single finish
    // follows.
    if (requestOpen)
        return;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        requestOpen = true;
        navigation->requestStarted();
    }
}

void BrowseDetailsEntry::finishRequest()
{
    if (!requestOpen)
        return;
    // Cleared before the navigation is looked up, so the row counts as finished even if the core
    // has gone, and the destructor's call then does nothing.
    requestOpen = false;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void BrowseDetailsEntry::onNavigationTreeSelectNode(NodePtr node)
{
    if (isOwnNode(node))
        startRequest();
}

void BrowseDetailsEntry::onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr)
{
    if (isOwnNode(node))
        finishRequest();
}

void BrowseDetailsEntry::onNavigationTreePrepareInterrupted(NodePtr node)
{
    if (isOwnNode(node))
        finishRequest();
}

} // namespace oc
