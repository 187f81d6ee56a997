/*
 * Writes down each notice from a navigation tree as a word together with the node it concerned, so
 * that a test can check afterwards what came, how often and in what order.
 */
#pragma once

#include "oc_juceui/library/oc_NavigationTree.h"

#include <string>
#include <vector>

namespace oc::test
{

// What a tree told one row listener, in order.
class RowSpy : public NavigationTree::Listener
{
public:
    using NodePtr = NavigationTree::NodePtr;

    void onNavigationTreeSelectNode(NodePtr node) override { add("select", node); }
    void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr prepared) override
    {
        // A null prepared node gets a word of its own, and count compares whole words: after one
        // "finished" and one "finished empty", count("finished") gives 1.
        add(prepared != nullptr ? "finished" : "finished empty", node);
    }
    void onNavigationTreePrepareInterrupted(NodePtr node) override { add("interrupted", node); }
    void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>) override
    {
        add("activated", node);
    }
    void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) override { add("changed", entry.getIOVNode()); }

    size_t count(const std::string& name) const
    {
        size_t n = 0;
        for (const auto& event : events)
            n += event == name ? 1 : 0;
        return n;
    }

    // Grows in step with nodes, since add appends to both: nodes[i] belongs to events[i].
    std::vector<std::string> events;
    std::vector<NodePtr> nodes;

private:
    void add(const std::string& name, const NodePtr& node)
    {
        events.push_back(name);
        nodes.push_back(node);
    }
};

} // namespace oc::test
