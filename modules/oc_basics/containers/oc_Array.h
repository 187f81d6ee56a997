/*
 * Keeps numUsed live elements at the front of a raw block of numAllocated slots, constructing them
 * with placement new and destroying them explicitly. Insertions grow the block through
 * ensureAllocatedSize, and removals close the gap through removeRangeUnlocked, which may also
 * shrink the block, so both can leave pointers, references and iterators dangling. Operations that
 * call one another lock the same mutex again on the same thread. size(), getReference(), data()
 * and the iterators take no lock, so users of a shared array hold getLock() around them.
 */
#pragma once

#include "oc_basics/memory/oc_HeapBlock.h"
#include "oc_basics/threads/oc_DummyMutex.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace oc
{

// Growable contiguous array with value semantics. Every operation holds the array's lock, so an Array with a
// real (recursive: operations nest) mutex may be shared between threads; DummyMutex, the default, costs nothing.
template <typename T, typename Mutex = DummyMutex, int minimumAllocatedSize = 0> class Array
{
public:
    using ScopedLockType = std::lock_guard<Mutex>;

    Array() = default;
    Array(std::initializer_list<T> items) { addArray(items.begin(), static_cast<int>(items.size())); }
    Array(const Array& other)
    {
        ScopedLockType otherLock(other.mutex);
        addArray(other.begin(), other.numUsed);
    }
    // This array starts empty, so the swap leaves the source empty as well.
    Array(Array&& other) noexcept
    {
        ScopedLockType otherLock(other.mutex);
        swapStorage(other);
    }
    ~Array() { clear(); }

    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            // The copy is made before this array is touched, so a throwing element copy leaves it
            // unchanged. The old elements go away with the copy, after the lock has been released.
            Array copy(other);
            ScopedLockType lock(mutex);
            swapStorage(copy);
        }
        return *this;
    }

    // The storage is exchanged, not discarded: the source ends up holding this array's former
    // elements.
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            ScopedLockType lock(mutex);
            ScopedLockType otherLock(other.mutex);
            swapStorage(other);
        }
        return *this;
    }

    bool operator==(const Array& other) const
    {
        ScopedLockType lock(mutex);
        ScopedLockType otherLock(other.mutex);
        return numUsed == other.numUsed && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const Array& other) const { return !(*this == other); }

    int size() const noexcept { return numUsed; }
    bool isEmpty() const noexcept { return numUsed == 0; }
    int getNumAllocated() const noexcept { return numAllocated; }

    // A copy of the element, or a default value when the index is outside the array.
    T operator[](int index) const
    {
        ScopedLockType lock(mutex);
        return isPositiveAndBelow(index) ? elements[static_cast<size_t>(index)] : T();
    }
    T getUnchecked(int index) const
    {
        ScopedLockType lock(mutex);
        return elements[static_cast<size_t>(index)];
    }
    // No range check and no lock. The reference is good only until the next operation that
    // reallocates, shifts or destroys elements, and a removal can do that as well as an addition.
    T& getReference(int index) noexcept { return elements[static_cast<size_t>(index)]; }
    const T& getReference(int index) const noexcept { return elements[static_cast<size_t>(index)]; }
    T getFirst() const { return (*this)[0]; }
    // On an empty array the index is -1, which operator[] answers with a default value.
    T getLast() const { return (*this)[numUsed - 1]; }

    T* data() const noexcept { return elements.get(); }
    T* begin() const noexcept { return elements.get(); }
    T* end() const noexcept { return elements.get() + numUsed; }

    int indexOf(const T& value) const
    {
        ScopedLockType lock(mutex);
        for (int i = 0; i < numUsed; ++i)
            if (elements[static_cast<size_t>(i)] == value)
                return i;
        return -1;
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    // Gives the block back, whereas clearQuick keeps it for refilling without a new allocation.
    void clear()
    {
        ScopedLockType lock(mutex);
        destroyRange(0, numUsed);
        numUsed = 0;
        elements.free();
        numAllocated = 0;
    }

    void clearQuick()
    {
        ScopedLockType lock(mutex);
        destroyRange(0, numUsed);
        numUsed = 0;
    }

    void add(const T& value)
    {
        ScopedLockType lock(mutex);
        T copy(value); // value may live inside this array
        // Growing may move the block and would leave a reference into the old one dangling, so it
        // has to follow the copy.
        ensureAllocatedSize(numUsed + 1);
        new (elements.get() + numUsed) T(std::move(copy));
        ++numUsed;
    }

    void add(T&& value)
    {
        ScopedLockType lock(mutex);
        // Taken out before growing, since the source may be an element of this array.
        T moved(std::move(value));
        ensureAllocatedSize(numUsed + 1);
        new (elements.get() + numUsed) T(std::move(moved));
        ++numUsed;
    }

    // True when the value was added.
    bool addIfNotAlreadyThere(const T& value)
    {
        // Held across both the search and the addition, so that no other thread can add an equal
        // value in between.
        ScopedLockType lock(mutex);
        if (contains(value))
            return false;
        add(value);
        return true;
    }

    void addArray(const T* values, int count)
    {
        ScopedLockType lock(mutex);
        for (int i = 0; i < count; ++i)
            add(values[i]);
    }

    // A negative index is ignored. An index at or past the end appends one element and leaves no
    // gap: set(10, x) on 3 elements stores x at index 3.
    void set(int index, const T& value)
    {
        ScopedLockType lock(mutex);
        if (index < 0)
            return;
        if (index < numUsed)
            elements[static_cast<size_t>(index)] = value;
        else
            add(value);
    }

    // An index outside the array appends.
    void insert(int index, const T& value) { insertMultiple(index, value, 1); }

    // With 5 elements, index 2 and count 3, elements 2 to 4 move to 5 to 7, slots 2 to 4 receive
    // copies and the size becomes 8. A count of zero or less changes nothing.
    void insertMultiple(int index, const T& value, int count)
    {
        if (count <= 0)
            return;
        ScopedLockType lock(mutex);
        T copy(value);
        if (!isPositiveAndBelow(index))
            index = numUsed;
        ensureAllocatedSize(numUsed + count);
        moveTailUp(index, count);
        for (int i = 0; i < count; ++i)
            new (elements.get() + index + i) T(copy);
        numUsed += count;
    }

    // Removes the element at the index (nothing when outside) and returns it.
    T remove(int index)
    {
        ScopedLockType lock(mutex);
        if (!isPositiveAndBelow(index))
            return T();
        // The moved-from slot is then overwritten by its successor or destroyed as the last
        // element.
        T removed(std::move(elements[static_cast<size_t>(index)]));
        removeRangeUnlocked(index, 1);
        return removed;
    }

    // The index the value had, or -1 when it was not there.
    int removeFirstMatchingValue(const T& value)
    {
        ScopedLockType lock(mutex);
        const int index = indexOf(value);
        if (index >= 0)
            removeRangeUnlocked(index, 1);
        return index;
    }

    // Start and end are clipped to the array.
    void removeRange(int start, int count)
    {
        ScopedLockType lock(mutex);
        // The end is computed from the unclipped start, so a start of -2 with count 5 removes
        // elements 0 to 2, not five elements.
        const int end = std::clamp(start + count, 0, numUsed);
        start = std::clamp(start, 0, numUsed);
        if (end > start)
            removeRangeUnlocked(start, end - start);
    }

    // A count above the size gives a negative start, which removeRange clips, so the whole array
    // is emptied.
    void removeLast(int count = 1) { removeRange(numUsed - count, count); }

    // Gives back memory when more than twice the used count is allocated.
    void minimiseStorageAfterRemoval()
    {
        ScopedLockType lock(mutex);
        if (numAllocated <= 2 * numUsed)
            return;
        // Small blocks are not trimmed below 64 bytes' worth of elements. With 4-byte elements, 40
        // allocated and 10 used, the target is 16.
        const int target = std::max(numUsed, static_cast<int>(64 / sizeof(T)));
        if (target < numAllocated)
            setAllocatedSize(target);
    }

    // The growth rule applies here too, so asking for 100 elements of an empty array allocates
    // 152, or minimumAllocatedSize if that is larger.
    void ensureStorageAllocated(int minNumElements)
    {
        ScopedLockType lock(mutex);
        ensureAllocatedSize(minNumElements);
    }

    // Hold this to make several calls, or a loop over begin() and end(), one atomic step.
    Mutex& getLock() const noexcept { return mutex; }

private:
    bool isPositiveAndBelow(int index) const noexcept { return index >= 0 && index < numUsed; }

    // Adds half as much again plus 8, rounded down to a multiple of 8, so repeated additions
    // rarely reallocate: 1 needed gives 8, and 9 needed gives 16. The rounding takes off at most
    // 7, so the result never falls below the need.
    void ensureAllocatedSize(int needed)
    {
        if (needed <= numAllocated)
            return;
        const int grown = (needed + needed / 2 + 8) & ~7;
        setAllocatedSize(std::max(grown, minimumAllocatedSize));
    }

    // The count must be at least numUsed, as the live elements are carried over. Trivially
    // copyable types can be moved as bytes by a reallocation; others are move-constructed into a
    // fresh block and destroyed in the old one.
    void setAllocatedSize(int count)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            elements.reallocate(static_cast<size_t>(count));
        }
        else
        {
            HeapBlock<T> fresh;
            fresh.allocate(static_cast<size_t>(count));
            for (int i = 0; i < numUsed; ++i)
            {
                new (fresh.get() + i) T(std::move(elements[static_cast<size_t>(i)]));
                elements[static_cast<size_t>(i)].~T();
            }
            elements = std::move(fresh);
        }
        numAllocated = count;
    }

    // Opens a gap of count elements at index; the gap holds no live objects afterwards.
    void moveTailUp(int index, int count)
    {
        T* base = elements.get();
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memmove(static_cast<void*>(base + index + count), base + index,
                         static_cast<size_t>(numUsed - index) * sizeof(T));
        }
        else
        {
            // Runs from the last element down, so that each target slot is either unused or
            // already vacated.
            for (int i = numUsed - 1; i >= index; --i)
            {
                new (base + i + count) T(std::move(base[i]));
                base[i].~T();
            }
        }
    }

    // The caller holds the lock and passes a range inside the array. With 6 elements, start 1 and
    // count 2, elements 3 to 5 move to 1 to 3, the leftovers at 4 and 5 are destroyed and the size
    // becomes 4.
    void removeRangeUnlocked(int start, int count)
    {
        T* base = elements.get();
        std::move(base + start + count, base + numUsed, base + start);
        destroyRange(numUsed - count, numUsed);
        // Must precede the shrinking step, which sizes and moves the block by numUsed.
        numUsed -= count;
        minimiseStorageAfterRemoval();
    }

    void destroyRange(int start, int end)
    {
        for (int i = start; i < end; ++i)
            elements[static_cast<size_t>(i)].~T();
    }

    // The mutexes stay with their arrays; callers hold whatever locks are needed.
    void swapStorage(Array& other) noexcept
    {
        std::swap(elements, other.elements);
        std::swap(numAllocated, other.numAllocated);
        std::swap(numUsed, other.numUsed);
    }

    // Slots from numUsed up to numAllocated are raw memory, to be constructed into and never
    // assigned to.
    HeapBlock<T> elements;
    int numAllocated = 0;
    int numUsed = 0;
    mutable Mutex mutex;
};

} // namespace oc
