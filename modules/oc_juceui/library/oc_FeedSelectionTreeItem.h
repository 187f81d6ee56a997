#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class FeedSelectionTree;

// A row of the station picker; its separators stand taller than in the navigation lists.
class FeedSelectionTreeItem : public NavigationTreeItem
{
public:
    static constexpr int separatorHeight = 30;

    FeedSelectionTreeItem(FeedSelectionTree& owner, int32_t index);

    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    FeedSelectionTree& tree;
};

} // namespace oc
