/*
 * Registers a grid cell as a listener of its grid for as long as the cell lives, and keeps the
 * cell's share of the loading indication. The select notice for the cell's own node opens a
 * request with the core's navigation; the finish or interrupt notice for that node, or the cell's
 * destruction, closes it again. requestOpen links the two ends, so a repeated notice counts once.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGridItem.h"

#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"

namespace oc
{

BrowseDetailsGridItem::BrowseDetailsGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& listEntry, int entryIndex)
    : owner(grid), entry(listEntry), index(entryIndex)
{
    owner.addListener(this);
}

BrowseDetailsGridItem::~BrowseDetailsGridItem()
{
    owner.removeListener(this);
    // Every refresh deletes the cells; a request a cell started must not stay open.
    finishRequest();
}

bool BrowseDetailsGridItem::isOwnNode(const NodePtr& node) const
{
    // Nodes match by object identity: another node object with equal content is not the cell's
    // own, and a null node matches no cell.
    return node != nullptr && node.get() == entry.getIOVNode().get();
}

void BrowseDetailsGridItem::startRequest()
{
    if (requestOpen)
        return;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // Set only when navigation is there to be told, so a start that reached nobody is not
        // answered by a finish.
        requestOpen = true;
        navigation->requestStarted();
    }
}

void BrowseDetailsGridItem::finishRequest()
{
    if (!requestOpen)
        return;
    requestOpen = false;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void BrowseDetailsGridItem::finishRequestUnconditionally()
{
    requestOpen = false;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void BrowseDetailsGridItem::onBrowseDetailsGridSelectNode(NodePtr node)
{
    if (isOwnNode(node))
        startRequest();
}

void BrowseDetailsGridItem::onBrowseDetailsGridSelectNodeFinished(NodePtr node, NodePtr)
{
    if (isOwnNode(node))
        finishRequest();
}

void BrowseDetailsGridItem::onBrowseDetailsGridPrepareInterrupted(NodePtr node)
{
    if (isOwnNode(node))
        finishRequest();
}

} // namespace oc
