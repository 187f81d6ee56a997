/*
 * Tests a list whose links live inside the elements, so inserting stores a pointer and the caller
 * keeps ownership of the items. An element has one node base per tag, and a list uses the node
 * with its own tag, which is how one item can be in two lists at once. The elements are declared
 * before the lists and so outlive them.
 */
#include "oc_basics/containers/oc_IntrusiveList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace oc
{

namespace
{
// An empty type that makes the second node base distinct, as a class can't have the same direct
// base twice.
struct OtherTag
{
};

struct Item : ListNode<>, ListNode<OtherTag>
{
    explicit Item(int v) : value(v) {}
    int value;
};

template <typename Tag> std::vector<int> valuesOf(const List<Item, Tag>& list)
{
    std::vector<int> values;
    for (const Item& item : list)
        values.push_back(item.value);
    return values;
}
} // namespace

TEST(List, PushesAndPopsAtBothEnds)
{
    Item a(1), b(2), c(3);
    List<Item> list;
    list.push_back(&b);
    list.push_front(&a);
    list.push_back(&c);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(valuesOf(list), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(list.front(), &a);
    EXPECT_EQ(list.back(), &c);
    EXPECT_EQ(list.pop_back(), &c);
    EXPECT_EQ(list.pop_front(), &a);
    EXPECT_EQ(list.size(), 1u);
    // The cast picks one of the two node bases, since a plain a.isLinked() would be ambiguous.
    EXPECT_FALSE(static_cast<ListNode<>&>(a).isLinked());
}

TEST(List, InsertsBeforeAnyPosition)
{
    Item a(1), b(2), c(3), d(4);
    List<Item> list;
    list.insert(list.end(), &b);
    list.insert(list.begin(), &a);
    list.insert(list.end(), &d);
    // An iterator is made straight from the element, and the new item goes in front of it.
    list.insert(List<Item>::iteratorTo(&d), &c);
    EXPECT_EQ(valuesOf(list), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(&*++List<Item>::iteratorTo(&b), &c);
}

TEST(List, EmptyAccessThrowsNoMoreData)
{
    List<Item> list;
    const std::vector<std::function<void()>> accesses = { [&] { list.front(); }, [&] { list.back(); },
                                                          [&] { list.pop_front(); }, [&] { list.pop_back(); } };
    for (const auto& access : accesses)
    {
        try
        {
            access();
            // Reached when the access returned normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception";
        }
        catch (const OrvaException& e)
        {
            EXPECT_EQ(e.getErrorMessage(), "No more data");
        }
    }
}

TEST(List, ElementInTwoListsLeavesOnlyOne)
{
    Item a(1), b(2);
    List<Item> main;
    List<Item, OtherTag> other;
    main.push_back(&a);
    main.push_back(&b);
    other.push_back(&b);
    other.push_back(&a);

    main.remove(&a);
    EXPECT_EQ(valuesOf(main), (std::vector<int> { 2 }));
    EXPECT_EQ(valuesOf(other), (std::vector<int> { 2, 1 }));
    EXPECT_EQ(other.size(), 2u);
}

} // namespace oc
