/*
 * Makes the picker's tree build its own row type: the item keeps the tree under its exact type and
 * passes it to the row when a component is wanted.
 */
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
    return makeRow<PersonalRadioSelectionListEntry>(tree);
}

} // namespace oc
