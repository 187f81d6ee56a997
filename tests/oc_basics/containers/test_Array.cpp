/*
 * Covers a value array and an owning pointer array, both with and without a mutex as the locking
 * parameter. For the value array the tests pin the growth and shrink steps, the clipping of
 * indexes that lie outside it, and the independence of copies. For the owning array they count
 * destructor runs to show at which call an object is deleted and when ownership passes to the
 * caller.
 */
#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/containers/oc_OwnedArray.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
template <typename T, typename M, int N> std::vector<T> toVector(const Array<T, M, N>& array)
{
    return std::vector<T>(array.begin(), array.end());
}
} // namespace

TEST(Array, GrowsToMultiplesOfEight)
{
    struct Case
    {
        int count;
        int expectedAllocation;
    };
    // Room for n elements becomes (n + n/2 + 8) rounded down to a multiple of 8.
    for (const Case& c : { Case { 1, 8 }, Case { 9, 16 }, Case { 17, 32 }, Case { 33, 56 } })
    {
        // Apart from 1, these counts are the first to overflow the previous allocation. For 9 the
        // sum is 9 + 4 + 8 = 21, rounded down to 16; for 33 it is 33 + 16 + 8 = 57, giving 56.
        Array<int> array;
        for (int i = 0; i < c.count; ++i)
            array.add(i);
        EXPECT_EQ(array.getNumAllocated(), c.expectedAllocation) << c.count << " elements";
    }
}

TEST(Array, RemovalsGiveBackStorage)
{
    Array<int> array;
    for (int i = 0; i < 100; ++i)
        array.add(i);
    ASSERT_GT(array.getNumAllocated(), 100);
    array.removeRange(10, 1000); // end clipped to the array
    EXPECT_EQ(array.size(), 10);
    EXPECT_EQ(array.getNumAllocated(), 16); // 64 bytes' worth of ints
    array.removeRange(-5, 7);               // start clipped: removes elements 0 and 1
    EXPECT_EQ(toVector(array), (std::vector<int> { 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST(Array, InsertRemoveAndFind)
{
    Array<std::string, RecursiveMutex> array { "b", "d" };
    array.insert(0, "a");
    array.insert(2, "c");
    // An index beyond the end appends instead of failing.
    array.insert(99, "e");
    array.insertMultiple(1, "x", 2);
    EXPECT_EQ(toVector(array), (std::vector<std::string> { "a", "x", "x", "b", "c", "d", "e" }));
    EXPECT_EQ(array.removeFirstMatchingValue("x"), 1);
    EXPECT_EQ(array.removeFirstMatchingValue("zz"), -1);
    EXPECT_EQ(array.remove(1), "x");
    EXPECT_FALSE(array.addIfNotAlreadyThere("a"));
    EXPECT_TRUE(array.addIfNotAlreadyThere("f"));
    EXPECT_EQ(toVector(array), (std::vector<std::string> { "a", "b", "c", "d", "e", "f" }));
    // Reading out of range yields a default-constructed element, here an empty string.
    EXPECT_EQ(array[100], "");
    EXPECT_EQ(array.indexOf("d"), 3);
}

TEST(Array, CopiesAreIndependent)
{
    Array<std::string> original { "one", "two" };
    Array<std::string> copy = original;
    copy.add("three");
    Array<std::string> assigned;
    assigned = copy;
    assigned.remove(0);
    EXPECT_EQ(original.size(), 2);
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(toVector(assigned), (std::vector<std::string> { "two", "three" }));
    Array<std::string> moved = std::move(assigned);
    EXPECT_EQ(moved.size(), 2);
    EXPECT_TRUE(assigned.isEmpty());
}

TEST(Array, AddingAnElementOfItselfSurvivesGrowth)
{
    Array<std::string> array;
    // Eight elements exactly fill the first allocation, so the next add has to grow.
    for (int i = 0; i < 8; ++i)
        array.add(std::string(40, static_cast<char>('a' + i)));
    array.add(array.getReference(0)); // forces reallocation while the argument lives in the old storage
    EXPECT_EQ(array.getLast(), std::string(40, 'a'));
}

namespace
{
// Counts destructor runs in an int owned by the test, which must outlive the objects.
struct Tracked
{
    explicit Tracked(int& deletions) : deletions(deletions) {}
    ~Tracked() { ++deletions; }
    int& deletions;
};
} // namespace

TEST(OwnedArray, DeletesOnRemovalAndDestruction)
{
    int deletions = 0;
    Tracked* kept = nullptr;
    {
        OwnedArray<Tracked> array;
        for (int i = 0; i < 4; ++i)
            array.add(new Tracked(deletions));
        array.remove(0);
        EXPECT_EQ(deletions, 1);
        // Ownership moves to the caller here: the count stays at 1 and the test has to delete the
        // object itself.
        kept = array.removeAndReturn(0);
        array.removeObject(array[0]);
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(array.size(), 1);
        EXPECT_EQ(array[5], nullptr);
    }
    // Leaving the scope destroyed the array and its one remaining object, the third deletion; the
    // one handed out is still alive.
    EXPECT_EQ(deletions, 3);
    delete kept;
    EXPECT_EQ(deletions, 4);
}

TEST(OwnedArray, DeleteAllObjectsEmptiesTheArray)
{
    int deletions = 0;
    OwnedArray<Tracked, RecursiveMutex> array;
    for (int i = 0; i < 3; ++i)
        array.add(new Tracked(deletions));
    array.deleteAllObjects();
    EXPECT_EQ(deletions, 3);
    EXPECT_TRUE(array.isEmpty());
}

} // namespace oc
