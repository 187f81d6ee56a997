#pragma once

#include "oc_engine/library/oc_IOVListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace oc
{

class NavigationTree;

// The tree item of one list-view entry: it decides the row height by the entry's node kind and creates
// the row component.
class NavigationTreeItem : public juce::TreeViewItem
{
public:
    NavigationTreeItem(NavigationTree& owner, int32_t index);

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return juce::String(index); }
    int getItemHeight() const override;
    bool canBeSelected() const override { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;

    NavigationTree& getOwner() const { return owner; }
    int32_t getIndexInParentList() const { return index; }

protected:
    // This item's entry in its tree's list view; null when the view has none there.
    const IOVListView::Entry* getEntry() const;
    // The node kind of the entry; -1 without one.
    int32_t getEntryKind() const;

    // The row of the entry, filled; null without an entry.
    template <typename Row, typename Tree> std::unique_ptr<juce::Component> makeRow(Tree& tree) const
    {
        const IOVListView::Entry* entry = getEntry();
        if (entry == nullptr)
            return nullptr;
        auto row = std::make_unique<Row>(tree, *entry);
        row->update(*entry);
        return row;
    }

private:
    NavigationTree& owner;
    int32_t index;
};

} // namespace oc
