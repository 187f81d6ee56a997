/*
 * Supplies the picker's tree with its own row component and gives separators a fixed height,
 * leaving the other heights to the base class.
 */
#include "oc_juceui/library/oc_FeedSelectionTreeItem.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/oc_FeedSelectionListEntry.h"
#include "oc_juceui/library/oc_FeedSelectionTree.h"

namespace oc
{

FeedSelectionTreeItem::FeedSelectionTreeItem(FeedSelectionTree& owner, int32_t index)
    : NavigationTreeItem(owner, index), tree(owner)
{
}

int FeedSelectionTreeItem::getItemHeight() const
{
    return getEntryKind() == NodeKind::separator ? separatorHeight : NavigationTreeItem::getItemHeight();
}

std::unique_ptr<juce::Component> FeedSelectionTreeItem::createItemComponent()
{
    // The row gets the picker's tree rather than the base type, since it needs the membership
    // calls.
    return makeRow<FeedSelectionListEntry>(tree);
}

} // namespace oc
