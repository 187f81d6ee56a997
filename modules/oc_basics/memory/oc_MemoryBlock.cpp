/*
 * Keeps a byte buffer and its length in step while bytes are added, removed, copied or addressed
 * as bits. Growing and shrinking go through setSize, which may move the storage, so pointers from
 * getData() do not outlast a change of size. The editing methods first settle the range and then
 * move bytes. The copy and bit methods clip to the block instead of resizing it.
 */
#include "oc_basics/memory/oc_MemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace oc
{

MemoryBlock::MemoryBlock(size_t initialSize, bool initialiseToZero)
{
    setSize(initialSize, initialiseToZero);
}

MemoryBlock::MemoryBlock(const void* data, size_t numBytes)
{
    replaceWith(data, numBytes);
}

MemoryBlock::MemoryBlock(const MemoryBlock& other)
{
    replaceWith(other.getData(), other.size);
}

// Moving the storage leaves the other block with a null pointer, so its size has to become 0 as
// well.
MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept : block(std::move(other.block)), size(other.size)
{
    other.size = 0;
}

MemoryBlock& MemoryBlock::operator=(const MemoryBlock& other)
{
    if (this != &other)
    {
        setSize(other.size, false);
        // An empty block has null storage, which must not be handed to memcpy even for 0 bytes.
        if (size > 0)
            std::memcpy(block.get(), other.block.get(), size);
    }
    return *this;
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept
{
    if (this == &other)
        return *this;
    block = std::move(other.block); // exchanges the storage; the other block frees ours
    size = other.size;
    other.size = 0; // its storage is now ours, whose size it must not claim
    return *this;
}

bool MemoryBlock::operator==(const MemoryBlock& other) const noexcept
{
    return matches(other.getData(), other.size);
}

bool MemoryBlock::matches(const void* data, size_t numBytes) const noexcept
{
    // Two empty blocks match without memcmp being reached, so data may be null when numBytes is 0.
    return size == numBytes && (size == 0 || std::memcmp(data, block.get(), size) == 0);
}

void MemoryBlock::setSize(size_t newSize, bool initialiseToZero)
{
    if (newSize == size)
        return;
    if (newSize == 0)
    {
        reset();
        return;
    }
    // Keeps the old bytes up to the smaller of the two sizes. It throws when memory runs out, and
    // since size is only set afterwards, the block then still has its old storage and length.
    block.reallocate(newSize);
    // Only the added tail is cleared: growing from 4 to 10 zeroes the 6 bytes from offset 4.
    // Without the flag those bytes are undefined until written.
    if (initialiseToZero && newSize > size)
        std::memset(block.get() + size, 0, newSize - size);
    size = newSize;
}

void MemoryBlock::ensureSize(size_t minimumSize, bool initialiseToZero)
{
    if (size < minimumSize)
        setSize(minimumSize, initialiseToZero);
}

void MemoryBlock::reset()
{
    block.free();
    size = 0;
}

void MemoryBlock::fillWith(uint8_t value) noexcept
{
    if (size > 0)
        std::memset(block.get(), value, size);
}

void MemoryBlock::append(const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return;
    // Taken before setSize changes the member, since this is where the new bytes begin.
    const size_t oldSize = size;
    setSize(size + numBytes);
    std::memcpy(block.get() + oldSize, data, numBytes);
}

void MemoryBlock::replaceWith(const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return;
    setSize(numBytes);
    std::memcpy(block.get(), data, numBytes);
}

void MemoryBlock::insert(const void* data, size_t numBytes, size_t insertPosition)
{
    if (numBytes == 0)
        return;
    const size_t oldSize = size;
    // A position beyond the end becomes an append.
    insertPosition = std::min(insertPosition, oldSize);
    setSize(size + numBytes);
    // The tail must move before the new bytes overwrite it, and memmove is needed because the
    // ranges can overlap. Inserting 2 bytes at 1 into 4 bytes moves 3 bytes from offset 1 to 3.
    std::memmove(block.get() + insertPosition + numBytes, block.get() + insertPosition, oldSize - insertPosition);
    std::memcpy(block.get() + insertPosition, data, numBytes);
}

void MemoryBlock::removeSection(size_t startByte, size_t numBytesToRemove)
{
    if (startByte >= size)
        return;
    // Comparing with the remaining length avoids the overflow that startByte + numBytesToRemove
    // could have with a huge count.
    if (numBytesToRemove >= size - startByte)
    {
        setSize(startByte);
        return;
    }
    // Close the gap before shrinking, or the tail would be cut off. Removing 3 bytes at 2 from a
    // block of 10 moves 5 bytes from offset 5 to 2 and leaves 7.
    std::memmove(block.get() + startByte, block.get() + startByte + numBytesToRemove,
                 size - (startByte + numBytesToRemove));
    setSize(size - numBytesToRemove);
}

void MemoryBlock::copyFrom(const void* source, int destinationOffset, size_t numBytes) noexcept
{
    const char* src = static_cast<const char*>(source);
    size_t offset = 0;
    if (destinationOffset < 0)
    {
        // Widened before the negation, because the lowest int has no positive counterpart in int.
        // For offset -3 and 10 bytes, the first 3 source bytes are skipped and 7 go to the block's
        // start.
        const size_t skipped = static_cast<size_t>(-static_cast<int64_t>(destinationOffset));
        if (skipped >= numBytes)
            return;
        src += skipped;
        numBytes -= skipped;
    }
    else
    {
        offset = static_cast<size_t>(destinationOffset);
    }
    if (offset >= size)
        return;
    numBytes = std::min(numBytes, size - offset);
    if (numBytes > 0)
        std::memcpy(block.get() + offset, src, numBytes);
}

void MemoryBlock::copyTo(void* destination, int sourceOffset, size_t numBytes) const noexcept
{
    char* dest = static_cast<char*>(destination);
    size_t offset = 0;
    if (sourceOffset < 0)
    {
        // The destination is filled completely in up to three steps. For offset -2 and 6 bytes
        // from a block of 3, it gets 2 zeros, the 3 bytes and 1 more zero.
        const size_t zeros = std::min(numBytes, static_cast<size_t>(-static_cast<int64_t>(sourceOffset)));
        std::memset(dest, 0, zeros);
        dest += zeros;
        numBytes -= zeros;
    }
    else
    {
        offset = static_cast<size_t>(sourceOffset);
    }
    const size_t available = offset < size ? std::min(numBytes, size - offset) : 0;
    if (available > 0)
        std::memcpy(dest, block.get() + offset, available);
    if (numBytes > available)
        std::memset(dest + available, 0, numBytes - available);
}

void MemoryBlock::swapWith(MemoryBlock& other) noexcept
{
    // Only pointers and sizes change hands, so a pointer from getData() now belongs to the other
    // block.
    std::swap(block, other.block);
    std::swap(size, other.size);
}

int MemoryBlock::getBitRange(size_t bitRangeStart, size_t numBits) const noexcept
{
    unsigned int result = 0;
    // The result is an int, so at most 32 bits are read. With start 6 and 4 bits, the result's
    // bits 0 and 1 come from bits 6 and 7 of byte 0, bits 2 and 3 from bits 0 and 1 of byte 1.
    for (size_t i = 0; i < numBits && i < 32; ++i)
    {
        const size_t bit = bitRangeStart + i;
        const size_t byte = bit >> 3;
        if (byte >= size)
            break;
        if ((static_cast<unsigned char>(block[byte]) >> (bit & 7)) & 1)
            result |= 1u << i;
    }
    return static_cast<int>(result);
}

void MemoryBlock::setBitRange(size_t bitRangeStart, size_t numBits, int binaryNumberToApply) noexcept
{
    const auto value = static_cast<unsigned int>(binaryNumberToApply);
    for (size_t i = 0; i < numBits && i < 32; ++i)
    {
        const size_t bit = bitRangeStart + i;
        const size_t byte = bit >> 3;
        if (byte >= size)
            return;
        // The mask picks one bit, so neighbouring bits of the byte outside the range keep their
        // value.
        const auto mask = static_cast<unsigned char>(1u << (bit & 7));
        if ((value >> i) & 1)
            block[byte] = static_cast<char>(static_cast<unsigned char>(block[byte]) | mask);
        else
            block[byte] = static_cast<char>(static_cast<unsigned char>(block[byte]) & ~mask);
    }
}

} // namespace oc
