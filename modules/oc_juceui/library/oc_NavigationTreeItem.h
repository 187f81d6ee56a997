#pragma once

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

private:
    NavigationTree& owner;
    int32_t index;
};

} // namespace oc
