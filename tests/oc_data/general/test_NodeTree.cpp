/*
 * Exercises a tree of reference-counted nodes: linking, removing, reordering, moving between
 * parents, ancestor queries, refused operations and destruction. The fixture builds small trees
 * whose nodes write their names into one shared list when they are destroyed, and shape() turns a
 * tree into text, so structure, order and parent links are compared in one step. Ownership runs
 * downwards: the parent holds a reference on its child, the child none on its parent. A test that
 * looks at a node after its removal therefore has to take its own counted pointer first.
 */
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
// Records its name when destroyed, so tests see which nodes went and in what order.
class CountedNode : public OVNode
{
public:
    CountedNode(const std::string& name, std::vector<std::string>& destroyed)
        : OVNode(OVNodeData::New(NodeKind::plain, name, "", "", "")), destroyed(destroyed)
    {
        // The node's own name is separate from the name in its data and starts empty, so it is set
        // here too; shape() and the destructor read the node's name.
        setName(name);
    }
    // Runs before the base class destructor, so a parent records its name before it lets go of its
    // children. The name can still be read at this point because the base part is intact.
    ~CountedNode() override { destroyed.push_back(getName()); }

private:
    // Refers to the fixture's list, so nodes must be gone before the fixture is. Pointers local to
    // a test body meet this, since they end with the body.
    std::vector<std::string>& destroyed;
};

// GoogleTest creates a new fixture object for each test, so the list of destroyed names starts
// empty every time.
class NodeTree : public ::testing::Test
{
protected:
    ReferenceCountedObjectPtr<OVNode> node(const std::string& name)
    {
        return ReferenceCountedObjectPtr<OVNode>(new CountedNode(name, destroyed));
    }

    ReferenceCountedObjectPtr<OVNode> withChildren(const std::string& name, const std::vector<std::string>& names)
    {
        auto parent = node(name);
        // The pointer returned by node() is a temporary, so after the call the parent's reference
        // is the one that keeps the child alive. Children end up in the order of the names.
        for (const auto& childName : names)
            parent->addChild(node(childName));
        return parent;
    }

    // "R(A(x),B)": names with their children, and a check that every child points back at its parent.
    static std::string shape(const OVNode& root)
    {
        std::string text = root.getName();
        // A leaf is written without brackets: "R", not "R()".
        if (root.getChildren().empty())
            return text;
        text += "(";
        bool first = true;
        for (const OVNode& child : root.getChildren())
        {
            // A wrong parent link puts a "!" into the text, which then matches no expected shape.
            // For a second child the mark lands before the comma: "R(A!,B)".
            if (child.getParent().get() != &root)
                text += "!";
            text += (first ? "" : ",") + shape(child);
            first = false;
        }
        return text + ")";
    }

    // Returns a plain pointer that adds no reference, so it is valid only while the tree or
    // another holder keeps the node. The index must be below the number of children, because the
    // walk does not check for the end.
    static OVNode* childAt(const OVNode& parent, size_t index)
    {
        auto it = parent.getChildren().begin();
        while (index-- > 0)
            ++it;
        return &*it;
    }

    std::vector<std::string> destroyed;
};
} // namespace

TEST_F(NodeTree, NewNodeIsAnEmptyRootHoldingItsData)
{
    auto data = OVNodeData::New(NodeKind::settings, "Settings", "Settings", "", "");
    auto root = OVNode::New(data);
    EXPECT_EQ(root->getOVNodeData().get(), data.get());
    // Both getters hand out the same data object, not a copy of it.
    EXPECT_EQ(root->getData().get(), data.get());
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_TRUE(root->getChildren().empty());
    // The data is named "Settings", yet the node's own name stays empty until setName() is called.
    EXPECT_EQ(root->getName(), "");
    EXPECT_FALSE(root->isRemoved());

    // A node may be created without data and receive it later.
    auto empty = OVNode::New(nullptr);
    EXPECT_EQ(empty->getData(), nullptr);
    empty->setOVNodeData(data);
    EXPECT_EQ(empty->getData().get(), data.get());
}

TEST_F(NodeTree, AddChildAppendsAndTakesOneReference)
{
    auto root = withChildren("R", { "A", "B" });
    auto c = node("C");
    root->addChild(c);
    EXPECT_EQ(shape(*root), "R(A,B,C)");
    EXPECT_EQ(root->getChildren().size(), 3u);
    // One reference belongs to the local pointer, the other to the parent's child list.
    EXPECT_EQ(c->getReferenceCount(), 2);
    EXPECT_EQ(c->getParent().get(), root.get());
    // The child holds no reference on its parent.
    EXPECT_EQ(root->getReferenceCount(), 1);
}

TEST_F(NodeTree, RemovedChildAndItsSubtreeReportRemoved)
{
    auto root = withChildren("R", { "A", "C" });
    // Without this counted pointer removeChild() would destroy the node, and the checks below
    // would read freed memory.
    auto c = ReferenceCountedObjectPtr<OVNode>(childAt(*root, 1));
    auto grandchild = node("g");
    c->addChild(grandchild);

    root->removeChild(c);
    EXPECT_TRUE(c->isRemoved());
    // The grandchild's own flag is still clear here. It reads as removed because its parent is,
    // which the lines after setRemoved(false) bring out.
    EXPECT_TRUE(grandchild->isRemoved());
    EXPECT_EQ(c->getParent(), nullptr);
    // Removal cuts the one link between root and child; the subtree below the removed child stays
    // attached.
    EXPECT_EQ(grandchild->getParent().get(), c.get());
    EXPECT_FALSE(root->isRemoved());
    EXPECT_FALSE(childAt(*root, 0)->isRemoved());
    EXPECT_EQ(shape(*root), "R(A)");
    EXPECT_EQ(c->getReferenceCount(), 1);
    EXPECT_TRUE(destroyed.empty());

    // The removed flag is the node's own; a clear flag below a removed ancestor still reads removed.
    c->setRemoved(false);
    EXPECT_FALSE(grandchild->isRemoved());
    // The flag works downwards only: setting it on the grandchild leaves its parent unaffected.
    grandchild->setRemoved(true);
    EXPECT_TRUE(grandchild->isRemoved());
    EXPECT_FALSE(c->isRemoved());
}

TEST_F(NodeTree, RemovingTheLastReferenceDestroysTheSubtree)
{
    auto root = withChildren("R", { "A", "B" });
    childAt(*root, 0)->addChild(node("a1"));
    root->removeChild(childAt(*root, 0));
    // "A" comes before "a1" because the name is recorded before the base destructor releases the
    // children.
    EXPECT_EQ(destroyed, (std::vector<std::string> { "A", "a1" }));
    EXPECT_EQ(shape(*root), "R(B)");
}

TEST_F(NodeTree, RemoveChildOfANodeThatIsNoChildHereChangesNothing)
{
    auto root = withChildren("R", { "A" });
    auto other = withChildren("O", { "X" });
    auto x = ReferenceCountedObjectPtr<OVNode>(childAt(*other, 0));
    // x is a child, but of another parent. The call has to compare the parent first, or it would
    // unlink the node from a list that is not its own.
    root->removeChild(x);
    root->removeChild(root);
    // Null is ignored here, whereas addChild() and moveNode() throw for it.
    root->removeChild(nullptr);
    EXPECT_EQ(shape(*root), "R(A)");
    EXPECT_EQ(shape(*other), "O(X)");
    EXPECT_FALSE(x->isRemoved());
    EXPECT_FALSE(root->isRemoved());
}

TEST_F(NodeTree, RemoveAllChildrenGoesFirstToLast)
{
    auto root = withChildren("R", { "A", "B", "C" });
    // The extra reference keeps B alive, so B is missing from the destroyed names but still has to
    // be unlinked and flagged as removed.
    auto kept = ReferenceCountedObjectPtr<OVNode>(childAt(*root, 1));
    root->removeAllChildren();
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_EQ(destroyed, (std::vector<std::string> { "A", "C" }));
    EXPECT_TRUE(kept->isRemoved());
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST_F(NodeTree, MoveByIndex)
{
    struct Case
    {
        size_t from, to;
        const char* result;
    };
    // The target is the index that the node has after the move. For 0 to 2, A is taken out, which
    // leaves B and C, and is put in at index 2: B, C, A. SIZE_MAX would get past a range check
    // that adds one to the index, because the sum wraps to 0.
    const Case cases[] = {
        { 0, 2, "R(B,C,A)" },
        { 2, 0, "R(C,A,B)" },
        { 1, 0, "R(B,A,C)" },
        { 0, 1, "R(B,A,C)" },
        { 1, 2, "R(A,C,B)" },
        { 1, 1, "R(A,B,C)" },
        { 2, 2, "R(A,B,C)" },
        { 0, 0, "R(A,B,C)" },
        // Out of range: nothing moves.
        { 3, 0, "R(A,B,C)" },
        { 0, 3, "R(A,B,C)" },
        { 7, 9, "R(A,B,C)" },
        { SIZE_MAX, 0, "R(A,B,C)" },
    };
    for (const Case& c : cases)
    {
        auto root = withChildren("R", { "A", "B", "C" });
        root->moveNode(c.from, c.to);
        EXPECT_EQ(shape(*root), c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(root->getChildren().size(), 3u);
        // The move has to carry the list's reference along: a count of 2 would leak the node, and
        // a lost one would destroy it early.
        for (const OVNode& child : root->getChildren())
            EXPECT_EQ(child.getReferenceCount(), 1) << child.getName();
    }
    // Each round builds and releases R, A, B and C, so the twelve cases give 48 names.
    EXPECT_EQ(destroyed.size(), 4u * std::size(cases));

    auto empty = node("E");
    // In an empty list even index 0 is out of range, so nothing may be touched.
    empty->moveNode(0, 0);
    EXPECT_TRUE(empty->getChildren().empty());
}

TEST_F(NodeTree, MoveNodeTakesAChildOverFromAnotherParent)
{
    // Runs with the removed flag clear and set. Leaving the old parent must not set the flag, and
    // joining the new one must not clear it.
    for (bool removedBefore : { false, true })
    {
        auto from = withChildren("F", { "A", "B" });
        auto to = withChildren("T", { "X" });
        auto a = ReferenceCountedObjectPtr<OVNode>(childAt(*from, 0));
        a->addChild(node("a1"));
        a->setRemoved(removedBefore);

        to->moveNode(a);
        EXPECT_EQ(shape(*from), "F(B)");
        EXPECT_EQ(shape(*to), "T(X,A(a1))");
        EXPECT_EQ(from->getChildren().size(), 1u);
        EXPECT_EQ(to->getChildren().size(), 2u);
        EXPECT_EQ(a->isRemoved(), removedBefore);
        // The local pointer and the new parent hold one reference each; the old parent's has been
        // given back.
        EXPECT_EQ(a->getReferenceCount(), 2);
    }
}

TEST_F(NodeTree, MoveNodeOfOwnChildPutsItLast)
{
    auto root = withChildren("R", { "A", "B", "C" });
    // The child list holds the only lasting reference to A, so moveNode() must not let the count
    // drop to zero between unlinking and appending.
    root->moveNode(childAt(*root, 0));
    EXPECT_EQ(shape(*root), "R(B,C,A)");
    EXPECT_EQ(childAt(*root, 2)->getReferenceCount(), 1);
}

TEST_F(NodeTree, AncestorsAreParents)
{
    auto root = withChildren("R", { "A", "B" });
    OVNode* a = childAt(*root, 0);
    OVNode* b = childAt(*root, 1);
    auto a1 = node("a1");
    a->addChild(a1);

    EXPECT_TRUE(root->isParentOf(a));
    // The relation covers more than one level: a1 is found below root by way of A.
    EXPECT_TRUE(root->isParentOf(a1));
    EXPECT_TRUE(a->isParentOf(a1));
    EXPECT_FALSE(b->isParentOf(a1));
    EXPECT_FALSE(a1->isParentOf(a));
    // A node does not count as its own ancestor, and null is neither an ancestor nor a descendant.
    EXPECT_FALSE(root->isParentOf(root));
    EXPECT_FALSE(root->isParentOf(nullptr));

    EXPECT_TRUE(a1->isChildOf(root));
    EXPECT_TRUE(a1->isChildOf(a));
    EXPECT_FALSE(a1->isChildOf(b));
    EXPECT_FALSE(root->isChildOf(a1));
    EXPECT_FALSE(a1->isChildOf(a1));
    EXPECT_FALSE(a1->isChildOf(nullptr));
}

TEST_F(NodeTree, OperationsThatWouldBreakTheLinksThrowAndChangeNothing)
{
    auto first = withChildren("R", { "A", "B" });
    auto second = withChildren("S", { "X" });
    auto a = ReferenceCountedObjectPtr<OVNode>(childAt(*first, 0));
    auto a1 = node("a1");
    a->addChild(a1);
    auto x = ReferenceCountedObjectPtr<OVNode>(childAt(*second, 0));
    // Taken before the refused calls, so that the comparison afterwards shows a partly executed
    // change in either tree.
    const std::string firstShape = shape(*first), secondShape = shape(*second);

    // A node with a parent, the node itself, a root that is an ancestor (a cycle), no node.
    EXPECT_THROW(second->addChild(a), OrvaException);
    EXPECT_THROW(a->addChild(a), OrvaException);
    // The root has no parent, so a check for an existing parent lets it pass. The cycle is found
    // only by walking up from a1 over A to R.
    EXPECT_THROW(a1->addChild(first), OrvaException);
    EXPECT_THROW(a->addChild(nullptr), OrvaException);
    // A root, this node, an ancestor of this node, no node.
    EXPECT_THROW(second->moveNode(first), OrvaException);
    EXPECT_THROW(a->moveNode(a), OrvaException);
    // Placing A below its own child would cut both loose from the tree as a ring in which each
    // keeps the other alive.
    EXPECT_THROW(a1->moveNode(a), OrvaException);
    EXPECT_THROW(x->moveNode(nullptr), OrvaException);

    EXPECT_EQ(shape(*first), firstShape);
    EXPECT_EQ(shape(*second), secondShape);
    EXPECT_EQ(first->getParent(), nullptr);
    // A refused call must not leave a reference behind: one is held by the local pointer, one by
    // the parent.
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(a1->getReferenceCount(), 2);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_FALSE(a->isRemoved());
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(NodeTree, LastReferenceToTheRootDestroysEveryNode)
{
    {
        // The inner block ends the life of the only pointer to the root, so the destruction is
        // finished before the names are compared.
        auto root = withChildren("R", { "A", "B" });
        childAt(*root, 0)->addChild(withChildren("a1", { "a11", "a12" }));
        childAt(*root, 1)->addChild(node("b1"));
    }
    // Each node goes before its children (the counter is the outer destructor), children first to last.
    EXPECT_EQ(destroyed, (std::vector<std::string> { "R", "A", "a1", "a11", "a12", "B", "b1" }));
}

TEST_F(NodeTree, ChildKeptAliveByItsHolderOutlivesTheTree)
{
    ReferenceCountedObjectPtr<OVNode> survivor;
    {
        auto root = withChildren("R", { "A" });
        // Assigning the plain pointer takes a reference, which keeps A and the subtree below it
        // alive past the block.
        survivor = childAt(*root, 0);
        survivor->addChild(node("s1"));
    }
    EXPECT_EQ(destroyed, (std::vector<std::string> { "R" }));
    // The child does not own its parent, so the dying root has to clear this link; it would point
    // to freed memory otherwise.
    EXPECT_EQ(survivor->getParent(), nullptr);
    EXPECT_TRUE(survivor->isRemoved());
    EXPECT_EQ(shape(*survivor), "A(s1)");
    survivor.reset();
    // The names are now R from the block, then A and s1 from the reset.
    EXPECT_EQ(destroyed.size(), 3u);
}

} // namespace oc
