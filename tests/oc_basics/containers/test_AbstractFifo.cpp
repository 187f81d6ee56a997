/*
 * Exercises a fifo that does no storage itself: it hands out index ranges, and the caller copies
 * data in or out of its own buffer. A transfer has two steps, prepare to get up to two regions and
 * finish to move the position by the amount really handled. The second region is used when a block
 * runs past the end of the buffer and goes on at index 0. The last test runs this protocol between
 * two threads.
 */
#include "oc_basics/containers/oc_AbstractFifo.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace oc
{

namespace
{

struct Regions
{
    int start1, size1, start2, size2;
    bool operator==(const Regions&) const = default;
};

Regions toWrite(const AbstractFifo& fifo, int n)
{
    Regions r {};
    fifo.prepareToWrite(n, r.start1, r.size1, r.start2, r.size2);
    return r;
}

Regions toRead(const AbstractFifo& fifo, int n)
{
    Regions r {};
    fifo.prepareToRead(n, r.start1, r.size1, r.start2, r.size2);
    return r;
}

} // namespace

TEST(AbstractFifo, StoresOneLessThanItsCapacity)
{
    AbstractFifo fifo(8);
    EXPECT_EQ(fifo.getTotalSize(), 8);
    // One slot stays unused, so a capacity of 8 holds 7 items, and a request for 10 is cut to 7.
    EXPECT_EQ(fifo.getFreeSpace(), 7);
    EXPECT_EQ(fifo.getNumReady(), 0);
    EXPECT_EQ(toWrite(fifo, 10), (Regions { 0, 7, 0, 0 }));
    fifo.finishedWrite(7);
    EXPECT_EQ(fifo.getFreeSpace(), 0);
    EXPECT_EQ(fifo.getNumReady(), 7);
    EXPECT_EQ(toWrite(fifo, 1), (Regions { 0, 0, 0, 0 }));
    EXPECT_EQ(toRead(fifo, 0), (Regions { 0, 0, 0, 0 }));
}

TEST(AbstractFifo, WrapsAroundTheEnd)
{
    AbstractFifo fifo(8);
    fifo.finishedWrite(6);
    fifo.finishedRead(6);
    fifo.finishedWrite(4); // start 6, end 2
    EXPECT_EQ(fifo.getNumReady(), 4);
    EXPECT_EQ(fifo.getFreeSpace(), 3);
    // The four items sit in slots 6, 7, 0 and 1, hence two regions of two. The three free slots
    // are 2 to 4, since slot 5 has to stay empty.
    EXPECT_EQ(toRead(fifo, 5), (Regions { 6, 2, 0, 2 }));
    EXPECT_EQ(toWrite(fifo, 5), (Regions { 2, 3, 0, 0 }));
    fifo.finishedRead(3);
    EXPECT_EQ(toRead(fifo, 5), (Regions { 1, 1, 0, 0 }));

    // Resizing discards what was queued: the one unread item is gone and writing starts at index 0
    // again.
    fifo.setTotalSize(16);
    EXPECT_EQ(fifo.getTotalSize(), 16);
    EXPECT_EQ(fifo.getNumReady(), 0);
    EXPECT_EQ(toWrite(fifo, 20), (Regions { 0, 15, 0, 0 }));
}

TEST(AbstractFifo, OneWriterAndOneReaderPassEveryItemInOrder)
{
    constexpr int count = 20000;
    AbstractFifo fifo(32);
    std::array<int, 32> storage {};
    std::thread writer(
        [&]
        {
            for (int next = 0; next < count;)
            {
                Regions r = toWrite(fifo, count - next);
                for (int i = 0; i < r.size1; ++i)
                    storage[static_cast<size_t>(r.start1 + i)] = next++;
                for (int i = 0; i < r.size2; ++i)
                    storage[static_cast<size_t>(r.start2 + i)] = next++;
                // Finish after the copy, because this call is what lets the reader see the new
                // items.
                fifo.finishedWrite(r.size1 + r.size2);
                if (r.size1 + r.size2 == 0)
                    std::this_thread::yield();
            }
        });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < count)
    {
        // Blocks of up to 7 don't divide the 32 slots evenly, so reads also get split at the end
        // of the buffer.
        Regions r = toRead(fifo, 7);
        for (int i = 0; i < r.size1; ++i)
            received.push_back(storage[static_cast<size_t>(r.start1 + i)]);
        for (int i = 0; i < r.size2; ++i)
            received.push_back(storage[static_cast<size_t>(r.start2 + i)]);
        fifo.finishedRead(r.size1 + r.size2);
        if (r.size1 + r.size2 == 0)
            std::this_thread::yield();
    }
    writer.join();
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(received[static_cast<size_t>(i)], i);
}

} // namespace oc
