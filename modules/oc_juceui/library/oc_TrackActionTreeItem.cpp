#include "oc_juceui/library/oc_TrackActionTreeItem.h"

#include "oc_data/general/oc_IOVNodeData.h"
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
    const auto view = tree.getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(static_cast<int>(getIndexInParentList())) : nullptr;
    const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    if (data != nullptr && data->getKind() == NodeKind::separator)
        return separatorHeight;
    return NavigationTreeItem::getItemHeight();
}

std::unique_ptr<juce::Component> TrackActionTreeItem::createItemComponent()
{
    const auto view = tree.getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(static_cast<int>(getIndexInParentList())) : nullptr;
    if (entry == nullptr)
        return nullptr;
    auto row = std::make_unique<TrackActionListEntry>(tree, *entry);
    row->update(*entry);
    return row;
}

} // namespace oc
