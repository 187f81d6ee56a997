/*
 * Creates the row component for a tree item, or none at all when the item has no entry to show.
 */
#include "oc_juceui/dialogs/oc_FavoritesManagerPanelTreeItem.h"

#include "oc_juceui/dialogs/oc_FavoritesManagerPanelEntry.h"

namespace oc
{

std::unique_ptr<juce::Component> FavoritesManagerPanelTreeItem::createItemComponent()
{
    const IOVListView::Entry* entry = getEntry();
    if (entry == nullptr)
        return nullptr;
    return std::make_unique<FavoritesManagerPanelEntry>(getDetailsOwner(), *entry, getIndexInParentList());
}

} // namespace oc
