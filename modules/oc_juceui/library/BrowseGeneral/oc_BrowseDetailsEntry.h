#pragma once

#include "oc_juceui/library/oc_NavigationTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class BrowseDetailsPanel;

// The base of the rows of a result list: a drag source while the list allows reordering, and the row's
// share of the loading indication when its own node is being prepared.
class BrowseDetailsEntry : public juce::Component, public NavigationTree::Listener
{
public:
    using NodePtr = NavigationTree::NodePtr;

    BrowseDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);
    ~BrowseDetailsEntry() override;

    void mouseDrag(const juce::MouseEvent& event) override;

    void onNavigationTreeSelectNode(NodePtr node) override;
    void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void onNavigationTreePrepareInterrupted(NodePtr node) override;

    BrowseDetailsPanel& getOwner() const { return owner; }
    const IOVListView::Entry& getEntry() const { return entry; }
    int getIndex() const { return index; }
    bool hasOpenRequest() const { return requestOpen; }

protected:
    bool isOwnNode(const NodePtr& node) const;
    void startRequest();
    void finishRequest();

private:
    BrowseDetailsPanel& owner;
    const IOVListView::Entry& entry;
    int index;
    bool requestOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDetailsEntry)
};

} // namespace oc
