#pragma once

#include "oc_basics/containers/oc_IntrusiveList.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_OVNodeData.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <string>

namespace oc
{

struct OVNode_nodes_tag
{
};

// A tree node: one node data and the children in display order. The parent holds one reference on each
// child while it is in the list; a child holds none on its parent, so the root's last reference ends the tree.
// Changed on one thread only. Operations that would break the tree links throw OrvaException and change nothing.
class OVNode : public IOVNode, public ListNode<OVNode_nodes_tag>
{
public:
    using Children = List<OVNode, OVNode_nodes_tag>;

    explicit OVNode(const ReferenceCountedObjectPtr<OVNodeData>& nodeData);
    // Removes the children first, so none is left with a parent pointer to freed memory.
    ~OVNode() override;

    static ReferenceCountedObjectPtr<OVNode> New(const ReferenceCountedObjectPtr<OVNodeData>& nodeData);
    // The node of a server entry (OVNodeData::New(json)); its exceptions pass through.
    static ReferenceCountedObjectPtr<OVNode> New(const rapidjson::Value& json);

    std::string getName() const override { return name; }
    void setName(const std::string& text) { name = text; }
    ReferenceCountedObjectPtr<IOVNodeData> getData() const override { return nodeData; }
    ReferenceCountedObjectPtr<OVNodeData> getOVNodeData() const { return nodeData; }
    void setOVNodeData(const ReferenceCountedObjectPtr<OVNodeData>& data) { nodeData = data; }
    bool isRemoved() const override;
    void setRemoved(bool flag) { removed = flag; }

    ReferenceCountedObjectPtr<OVNode> getParent() const { return parent; }
    const Children& getChildren() const { return children; }

    // Appends a root that is not this node nor one of its ancestors.
    void addChild(const ReferenceCountedObjectPtr<OVNode>& child);
    // Detaches the child and marks it removed; a node that is not a child here is left alone.
    void removeChild(const ReferenceCountedObjectPtr<OVNode>& child);
    void removeAllChildren();
    // Moves a child of any node to the end of this one; its removed flag stays as it is.
    void moveNode(const ReferenceCountedObjectPtr<OVNode>& node);
    // Takes the child at from out and inserts it before the child then at to, or at the end when to is the
    // remaining count; indices out of range change nothing.
    void moveNode(size_t from, size_t to);

    // Whether this node is an ancestor of node; false for null and for this node itself.
    bool isParentOf(const OVNode* node) const;
    bool isChildOf(const OVNode* node) const;

private:
    void unlinkFromParent();
    void throwIfAncestorOrSelf(const OVNode* node, const char* operation) const;

    ReferenceCountedObjectPtr<OVNodeData> nodeData;
    OVNode* parent = nullptr;
    Children children;
    std::string name;
    bool removed = false;
};

} // namespace oc
