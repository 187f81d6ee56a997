#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class TrackActionTree;

// The tree item of one action: separators are 15 high, the rows are track-action entries.
class TrackActionTreeItem : public NavigationTreeItem
{
public:
    TrackActionTreeItem(TrackActionTree& tree, int32_t index);

    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;

    static constexpr int separatorHeight = 15;

private:
    TrackActionTree& tree;
};

} // namespace oc
