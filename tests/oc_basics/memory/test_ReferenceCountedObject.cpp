/*
 * Follows the reference count through copies, moves, conversions and concurrent use of
 * ReferenceCountedObjectPtr. The counted objects increment an int owned by the test when they are
 * destroyed. Each test that creates an object holds its pointers in an inner block, so that the
 * deletion count can be checked once all of them are gone.
 */
#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace oc
{

namespace
{
struct Counted : ReferenceCountedObject
{
    explicit Counted(int& deletions) : deletions(deletions) {}
    ~Counted() override { ++deletions; }
    // A reference, so the counter must outlive the object; the tests declare it before the block
    // that holds the pointers.
    int& deletions;
};

struct Derived : Counted
{
    using Counted::Counted;
};
} // namespace

TEST(ReferenceCountedObjectPtr, CopiesDeleteTheObjectExactlyOnce)
{
    int deletions = 0;
    {
        ReferenceCountedObjectPtr<Counted> first(new Counted(deletions));
        EXPECT_EQ(first->getReferenceCount(), 1);
        ReferenceCountedObjectPtr<Counted> second = first;
        EXPECT_EQ(first->getReferenceCount(), 2);
        EXPECT_EQ(first, second);
        first = nullptr;
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(second->getReferenceCount(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ReferenceCountedObjectPtr, NullCanBeCopiedAndReleased)
{
    ReferenceCountedObjectPtr<Counted> empty;
    ReferenceCountedObjectPtr<Counted> copy = empty;
    copy = empty;
    copy.reset();
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(empty);
}

TEST(ReferenceCountedObjectPtr, MovesAndConversionsKeepTheCountRight)
{
    int deletions = 0;
    {
        ReferenceCountedObjectPtr<Derived> derived(new Derived(deletions));
        // Converting to the base type shares the same object and count: derived and base make 2.
        ReferenceCountedObjectPtr<Counted> base = derived;
        EXPECT_EQ(base->getReferenceCount(), 2);
        ReferenceCountedObjectPtr<Counted> moved = std::move(base);
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(moved->getReferenceCount(), 2);
        moved = std::move(moved);
        EXPECT_EQ(moved->getReferenceCount(), 2);
        // The count lives in the object, so a raw pointer can be assigned back without starting a
        // second count. The reference gained and the one released must balance at 2.
        moved = moved.get(); // self-assignment from the raw pointer
        EXPECT_EQ(moved->getReferenceCount(), 2);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ReferenceCountedObjectPtr, CopiesOnManyThreadsDeleteOnce)
{
    int deletions = 0;
    {
        ReferenceCountedObjectPtr<Counted> shared(new Counted(deletions));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [shared]
                {
                    for (int i = 0; i < 10000; ++i)
                    {
                        // Each thread raises and lowers the count 10000 times while the others do
                        // the same. A lost update would leave a wrong count or delete the object
                        // early.
                        ReferenceCountedObjectPtr<Counted> copy = shared;
                        copy.reset();
                    }
                });
        for (auto& t : threads)
            t.join();
        // Valid only after the joins, because each thread holds the reference captured by its
        // lambda until it ends.
        EXPECT_EQ(shared->getReferenceCount(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

} // namespace oc
