/*
 * Sizes one entry of the action page by its node kind, with a fixed height for separators and the
 * base item's height otherwise, and builds its row with the concrete TrackActionTree passed along.
 */
#include "oc_juceui/library/oc_TrackActionTreeItem.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/oc_TrackActionListEntry.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

TrackActionTreeItem::TrackActionTreeItem(TrackActionTree& owner, int32_t index) : NavigationTreeItem(owner, index), tree(owner)
{
}

int TrackActionTreeItem::getItemHeight() const
{
    return getEntryKind() == NodeKind::separator ? separatorHeight : NavigationTreeItem::getItemHeight();
}

std::unique_ptr<juce::Component> TrackActionTreeItem::createItemComponent()
{
    return makeRow<TrackActionListEntry>(tree);
}

} // namespace oc
