#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The base of the grid's cells: registered with the grid for its life, and the cell's share of the loading
// indication when its own node is being prepared.
class BrowseDetailsGridItem : public juce::Component, public BrowseDetailsGrid::Listener
{
public:
    using NodePtr = BrowseDetailsGrid::NodePtr;

    BrowseDetailsGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);
    ~BrowseDetailsGridItem() override;

    // The height the cell needs at that width.
    virtual int getItemHeight(float width) const = 0;

    void onBrowseDetailsGridSelectNode(NodePtr node) override;
    void onBrowseDetailsGridSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void onBrowseDetailsGridPrepareInterrupted(NodePtr node) override;
    void onBrowseDetailsGridTrackSourceActivated(NodePtr, ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void onBrowseDetailsGridNodeChanged(const IOVListView::Entry&) override {}

    BrowseDetailsGrid& getOwner() const { return owner; }
    const IOVListView::Entry& getEntry() const { return entry; }
    int getIndexInParentList() const { return index; }
    bool hasOpenRequest() const { return requestOpen; }

protected:
    bool isOwnNode(const NodePtr& node) const;
    void startRequest();
    void finishRequest();
    // Reports a finish whether or not the cell's own request is open.
    void finishRequestUnconditionally();

private:
    BrowseDetailsGrid& owner;
    const IOVListView::Entry& entry;
    int index;
    bool requestOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDetailsGridItem)
};

} // namespace oc
