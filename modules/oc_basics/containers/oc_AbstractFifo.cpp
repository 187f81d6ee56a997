/*
 * Works out which slots of a ring buffer may be written or read next, without touching the items
 * themselves. A side asks with prepareToWrite or prepareToRead, copies its items through the two
 * regions returned, then publishes the count with finishedWrite or finishedRead. Writing moves
 * only validEnd and reading moves only validStart, so one thread per side needs no lock.
 */
#include "oc_basics/containers/oc_AbstractFifo.h"

#include <algorithm>

namespace oc
{

namespace
{

// Equal positions count as empty, which is why a full ring must keep one slot free. With capacity
// 8, start 6 and end 3 the result is 8 - 3 = 5.
int readyBetween(int start, int end, int capacity) noexcept
{
    return end >= start ? end - start : capacity - (start - end);
}

// Wraps by a single subtraction, so count must not exceed the capacity.
int advanced(int index, int count, int capacity) noexcept
{
    index += count;
    return index >= capacity ? index - capacity : index;
}

// With capacity 8, first 6, limit 6 and 5 wanted, the regions are 2 items from 6 and 3 items from
// 0. A count of zero or less, as from a full or zero-sized ring, clears all four outputs.
void regionsFrom(int first, int limit, int wanted, int capacity, int& start1, int& size1, int& start2,
                 int& size2) noexcept
{
    if (wanted <= 0)
    {
        start1 = size1 = start2 = size2 = 0;
        return;
    }
    start1 = first;
    size1 = std::min(wanted, capacity - first);
    start2 = 0;
    size2 = wanted > size1 ? std::min(wanted - size1, limit) : 0;
}

} // namespace

AbstractFifo::AbstractFifo(int capacity) noexcept : bufferSize(std::max(capacity, 0)) {}

int AbstractFifo::getFreeSpace() const noexcept
{
    const int s = validStart.load();
    const int e = validEnd.load();
    return (e < s ? s - e : bufferSize - (e - s)) - 1;
}

int AbstractFifo::getNumReady() const noexcept
{
    return readyBetween(validStart.load(), validEnd.load(), bufferSize);
}

void AbstractFifo::reset() noexcept
{
    validEnd = 0;
    validStart = 0;
}

void AbstractFifo::setTotalSize(int newSize) noexcept
{
    // The positions return to 0 first, so neither can lie beyond a smaller new size.
    reset();
    bufferSize = std::max(newSize, 0);
}

void AbstractFifo::prepareToWrite(int numToWrite, int& startIndex1, int& blockSize1, int& startIndex2,
                                  int& blockSize2) const noexcept
{
    const int s = validStart.load();
    const int e = validEnd.load();
    const int freeSpace = (e < s ? s - e : bufferSize - (e - s)) - 1;
    regionsFrom(e, s, std::min(numToWrite, freeSpace), bufferSize, startIndex1, blockSize1, startIndex2, blockSize2);
}

// The count must not exceed what prepareToWrite offered, because it is not checked against the
// free space here.
void AbstractFifo::finishedWrite(int numWritten) noexcept
{
    if (numWritten > 0)
        validEnd = advanced(validEnd.load(), numWritten, bufferSize);
}

void AbstractFifo::prepareToRead(int numWanted, int& startIndex1, int& blockSize1, int& startIndex2,
                                 int& blockSize2) const noexcept
{
    const int s = validStart.load();
    const int e = validEnd.load();
    regionsFrom(s, e, std::min(numWanted, readyBetween(s, e, bufferSize)), bufferSize, startIndex1, blockSize1,
                startIndex2, blockSize2);
}

void AbstractFifo::finishedRead(int numRead) noexcept
{
    if (numRead > 0)
        validStart = advanced(validStart.load(), numRead, bufferSize);
}

} // namespace oc
