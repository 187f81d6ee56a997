/*
 * Keeps a tree of counted nodes consistent: the parent pointer, the child list and the parent's
 * reference on the child change together. addChild takes that reference, the remove functions give
 * it back and moving between parents carries it over, while unlinkFromParent undoes just the
 * links. Checks that can throw come before the first change.
 */
#include "oc_data/general/oc_OVNode.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <vector>

namespace oc
{

OVNode::OVNode(const ReferenceCountedObjectPtr<OVNodeData>& nodeData) : nodeData(nodeData) {}

OVNode::~OVNode()
{
    removeAllChildren();
}

ReferenceCountedObjectPtr<OVNode> OVNode::New(const ReferenceCountedObjectPtr<OVNodeData>& nodeData)
{
    return ReferenceCountedObjectPtr<OVNode>(new OVNode(nodeData));
}

bool OVNode::isRemoved() const
{
    // removeChild marks just the top node of what it detaches, so the walk upwards is what makes
    // the nodes below it count as removed.
    for (const OVNode* node = this; node != nullptr; node = node->parent)
        if (node->removed)
            return true;
    return false;
}

void OVNode::addChild(const ReferenceCountedObjectPtr<OVNode>& child)
{
    if (child == nullptr)
        OC_THROW("OVNode::addChild without a node");
    if (child->parent != nullptr)
        OC_THROW("OVNode::addChild of a node that already has a parent");
    // With D somewhere below root R, D.addChild(R) passes the parent test, since R has none, and
    // is stopped here. Otherwise the parents would form a ring and isRemoved could walk it
    // forever.
    throwIfAncestorOrSelf(child, "addChild");
    child->incReferenceCount();
    child->parent = this;
    children.push_back(child);
}

void OVNode::removeChild(const ReferenceCountedObjectPtr<OVNode>& child)
{
    if (child == nullptr || child->parent != this)
        return;
    child->unlinkFromParent();
    child->removed = true;
    // May destroy the child and its subtree.
    child->decReferenceCount();
}

void OVNode::removeAllChildren()
{
    // Works on plain pointers: during destruction no counted pointer to this node may be made.
    while (!children.empty())
    {
        OVNode* child = children.front();
        // Unlinking has to come before the reference is given up, which may free the child; its
        // destructor then clears its own children in the same way.
        child->unlinkFromParent();
        child->removed = true;
        child->decReferenceCount();
    }
}

void OVNode::moveNode(const ReferenceCountedObjectPtr<OVNode>& node)
{
    if (node == nullptr || node->parent == nullptr)
        OC_THROW("OVNode::moveNode of a node that has no parent");
    throwIfAncestorOrSelf(node, "moveNode");
    // The old parent's reference moves with the node.
    node->unlinkFromParent();
    node->parent = this;
    children.push_back(node);
}

void OVNode::moveNode(size_t from, size_t to)
{
    const size_t count = children.size();
    // With no children the first test already returns, so count - 1 cannot wrap around.
    if (from >= count || to > count - 1)
        return;
    std::vector<OVNode*> order;
    order.reserve(count);
    for (OVNode& child : children)
        order.push_back(&child);
    OVNode* moved = order[from];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    // For A B C D with from 0 and to 2, the erase leaves B C D and the insert gives B C A D.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moved);
    // Relinks the same elements; parents and references stay.
    children.clear();
    for (OVNode* child : order)
        children.push_back(child);
}

bool OVNode::isParentOf(const OVNode* node) const
{
    if (node == nullptr)
        return false;
    for (const OVNode* ancestor = node->parent; ancestor != nullptr; ancestor = ancestor->parent)
        if (ancestor == this)
            return true;
    return false;
}

bool OVNode::isChildOf(const OVNode* node) const
{
    return node != nullptr && node->isParentOf(this);
}

void OVNode::unlinkFromParent()
{
    // Needs a parent. The reference count is untouched, so the caller must either release the
    // parent's reference or hand it to a new parent.
    parent->children.remove(this);
    parent = nullptr;
}

void OVNode::throwIfAncestorOrSelf(const OVNode* node, const char* operation) const
{
    if (node == this || node->isParentOf(this))
        OC_THROW("OVNode::%s would make a node its own descendant", operation);
}

} // namespace oc
