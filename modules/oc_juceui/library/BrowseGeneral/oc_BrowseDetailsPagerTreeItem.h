#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class BrowseDetailsPanel;

// The item of the pager row that ends a result page.
class BrowseDetailsPagerTreeItem : public NavigationTreeItem
{
public:
    BrowseDetailsPagerTreeItem(BrowseDetailsPanel& owner, int index);

    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    BrowseDetailsPanel& detailsOwner;
};

} // namespace oc
