#include "oc_juceui/library/oc_PersonalRadioSelectionTreeItem.h"

#include "oc_juceui/library/oc_PersonalRadioSelectionListEntry.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionTree.h"

namespace oc
{

PersonalRadioSelectionTreeItem::PersonalRadioSelectionTreeItem(PersonalRadioSelectionTree& owner, int32_t index)
    : NavigationTreeItem(owner, index), tree(owner)
{
}

std::unique_ptr<juce::Component> PersonalRadioSelectionTreeItem::createItemComponent()
{
    const auto view = tree.getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(static_cast<int>(getIndexInParentList())) : nullptr;
    if (entry == nullptr)
        return nullptr;
    auto row = std::make_unique<PersonalRadioSelectionListEntry>(tree, *entry);
    row->update(*entry);
    return row;
}

} // namespace oc
