#pragma once

#include "oc_basics/memory/oc_HeapBlock.h"

#include <cstddef>
#include <cstdint>

namespace oc
{

// A resizable block of bytes on the C heap; null storage when empty.
class MemoryBlock
{
public:
    MemoryBlock() noexcept = default;
    MemoryBlock(size_t initialSize, bool initialiseToZero = false);
    MemoryBlock(const void* data, size_t numBytes);
    MemoryBlock(const MemoryBlock& other);
    MemoryBlock(MemoryBlock&& other) noexcept;
    ~MemoryBlock() = default;

    MemoryBlock& operator=(const MemoryBlock& other);
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;

    bool operator==(const MemoryBlock& other) const noexcept;
    bool operator!=(const MemoryBlock& other) const noexcept { return !(*this == other); }
    bool matches(const void* data, size_t numBytes) const noexcept;

    void* getData() const noexcept { return block.get(); }
    char& operator[](size_t offset) const noexcept { return block[offset]; }
    size_t getSize() const noexcept { return size; }
    bool isEmpty() const noexcept { return size == 0; }

    void setSize(size_t newSize, bool initialiseToZero = false);
    void ensureSize(size_t minimumSize, bool initialiseToZero = false);
    void reset();
    void fillWith(uint8_t value) noexcept;

    void append(const void* data, size_t numBytes);
    void replaceWith(const void* data, size_t numBytes);
    void insert(const void* data, size_t numBytes, size_t insertPosition);
    void removeSection(size_t startByte, size_t numBytesToRemove);

    // Copies into the block at destinationOffset (may be negative), cut at both ends of the block.
    void copyFrom(const void* source, int destinationOffset, size_t numBytes) noexcept;
    // Copies out of the block; bytes before its start (negative offset) or beyond its end are zero-filled.
    void copyTo(void* destination, int sourceOffset, size_t numBytes) const noexcept;

    void swapWith(MemoryBlock& other) noexcept;

    // Bit 0 is the lowest bit of byte 0; bits beyond the block read as 0 and are not written.
    int getBitRange(size_t bitRangeStart, size_t numBits) const noexcept;
    void setBitRange(size_t bitRangeStart, size_t numBits, int binaryNumberToApply) noexcept;

private:
    HeapBlock<char> block;
    size_t size = 0;
};

} // namespace oc
