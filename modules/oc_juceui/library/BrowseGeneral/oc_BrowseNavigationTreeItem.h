#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class BrowseNavigationPanel;

// One row of a browse column: 30 pixels high for separators, group headers and the category's own rows;
// those get the category's row, the rest the generic one.
class BrowseNavigationTreeItem : public NavigationTreeItem
{
public:
    BrowseNavigationTreeItem(BrowseNavigationPanel& column, int index);

    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;

    static constexpr int rowHeight = 30;

private:
    BrowseNavigationPanel& column;
};

} // namespace oc
