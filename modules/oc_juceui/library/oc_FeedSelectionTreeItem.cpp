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
    const auto view = tree.getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(static_cast<int>(getIndexInParentList())) : nullptr;
    const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    if (data != nullptr && data->getKind() == NodeKind::separator)
        return separatorHeight;
    return NavigationTreeItem::getItemHeight();
}

std::unique_ptr<juce::Component> FeedSelectionTreeItem::createItemComponent()
{
    const auto view = tree.getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(static_cast<int>(getIndexInParentList())) : nullptr;
    if (entry == nullptr)
        return nullptr;
    auto row = std::make_unique<FeedSelectionListEntry>(tree, *entry);
    row->update(*entry);
    return row;
}

} // namespace oc
