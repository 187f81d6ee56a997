#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTreeItem.h"

namespace oc
{

// The item of one favourite in the favourites manager; the root item takes the drops that reorder them.
class FavoritesManagerPanelTreeItem : public BrowseDetailsTreeItem
{
public:
    using BrowseDetailsTreeItem::BrowseDetailsTreeItem;

    int getItemHeight() const override { return 80; }
    std::unique_ptr<juce::Component> createItemComponent() override;
};

} // namespace oc
