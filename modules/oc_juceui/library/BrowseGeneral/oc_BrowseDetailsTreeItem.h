#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class BrowseDetailsPanel;

// The item of one result row. As the root item it takes the drops of the list, which reorder favourites.
class BrowseDetailsTreeItem : public NavigationTreeItem
{
public:
    BrowseDetailsTreeItem(BrowseDetailsPanel& owner, int index);

    // Rows are never drop targets themselves: the list works out the gap and hands the drop to the root.
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails&) override { return false; }
    void itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;
    std::unique_ptr<juce::Component> createItemComponent() override;

    BrowseDetailsPanel& getDetailsOwner() const { return detailsOwner; }

private:
    BrowseDetailsPanel& detailsOwner;
};

} // namespace oc
