/*
 * Brings a row class with two fixed answers into a navigation tree: the tree's createEntry makes
 * the item, and the item makes the row from its entry in the list view.
 */
#pragma once

#include "oc_juceui/library/oc_NavigationListEntry.h"
#include "oc_juceui/library/oc_NavigationTree.h"
#include "oc_juceui/library/oc_NavigationTreeItem.h"

#include <memory>

namespace oc::test
{

// The rows of the pickers show the play and favourite buttons; these do the same.
class PlayableRow : public NavigationListEntry
{
public:
    using NavigationListEntry::NavigationListEntry;
    bool getShowPlayButton() override { return true; }
    bool getShowFavoriteButton() override { return true; }
};

class PlayableItem : public NavigationTreeItem
{
public:
    using NavigationTreeItem::NavigationTreeItem;
    std::unique_ptr<juce::Component> createItemComponent() override
    {
        // The item's position under its parent serves as the entry index, so the items must stand
        // in the list view's order and the view must still hold an entry there.
        const auto* entry = getOwner().getListView()->getEntry(static_cast<int>(getIndexInParentList()));
        auto row = std::make_unique<PlayableRow>(getOwner(), *entry);
        row->update(*entry);
        return row;
    }
};

class PlayableTree : public NavigationTree
{
public:
    using NavigationTree::NavigationTree;
    juce::TreeViewItem* createEntry(int index) override { return new PlayableItem(*this, index); }
};

} // namespace oc::test
