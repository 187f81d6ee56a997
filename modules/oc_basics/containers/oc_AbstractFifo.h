#pragma once

#include <atomic>

namespace oc
{

// Index arithmetic of a ring buffer whose storage the user owns, for exactly one writer and one reader thread.
// One slot always stays free, so at most capacity - 1 items are stored.
class AbstractFifo
{
public:
    explicit AbstractFifo(int capacity) noexcept;

    int getTotalSize() const noexcept { return bufferSize; }
    int getFreeSpace() const noexcept;
    int getNumReady() const noexcept;

    // Not thread-safe: only while neither side is working.
    void reset() noexcept;
    void setTotalSize(int newSize) noexcept;

    // The regions to fill: size1 items from start1, then size2 items from start2 (the wrap-around).
    void prepareToWrite(int numToWrite, int& startIndex1, int& blockSize1, int& startIndex2,
                        int& blockSize2) const noexcept;
    void finishedWrite(int numWritten) noexcept;

    void prepareToRead(int numWanted, int& startIndex1, int& blockSize1, int& startIndex2,
                       int& blockSize2) const noexcept;
    void finishedRead(int numRead) noexcept;

private:
    int bufferSize;
    std::atomic<int> validStart { 0 };
    std::atomic<int> validEnd { 0 };
};

} // namespace oc
