/*
 * Exercises a resizable byte buffer: growing, editing, bounded copying, moving and access to
 * ranges of bits. The tests compare whole contents through a string helper after each edit, so
 * every step starts from the bytes the previous one left. Offsets and lengths beyond the block are
 * given on purpose, to pin down how they are clipped.
 */
#include "oc_basics/memory/oc_MemoryBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace oc
{

namespace
{

std::string contents(const MemoryBlock& block)
{
    // The explicit length keeps zero bytes, at which a plain C string would end.
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

MemoryBlock blockOf(const std::string& text)
{
    return MemoryBlock(text.data(), text.size());
}

} // namespace

TEST(MemoryBlock, GrowingWithZeroFillLeavesNewBytesZero)
{
    MemoryBlock block;
    EXPECT_EQ(block.getData(), nullptr);
    block.setSize(10);
    block.fillWith(0xAB);
    block.setSize(100, true);
    ASSERT_EQ(block.getSize(), 100u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<unsigned char>(block[i]), 0xAB);
    for (size_t i = 10; i < 100; ++i)
        ASSERT_EQ(block[i], 0) << i;
    // ensureSize only sets a minimum: asking for 50 leaves the 100 bytes as they are.
    block.ensureSize(50);
    EXPECT_EQ(block.getSize(), 100u);
    block.setSize(0);
    EXPECT_EQ(block.getData(), nullptr);
    EXPECT_TRUE(block.isEmpty());
}

TEST(MemoryBlock, EditsBytes)
{
    MemoryBlock block = blockOf("hello");
    block.append(" world", 6);
    EXPECT_EQ(contents(block), "hello world");
    block.insert("big ", 4, 6);
    EXPECT_EQ(contents(block), "hello big world");
    block.insert("!", 1, 1000); // clamped to the end
    EXPECT_EQ(contents(block), "hello big world!");
    block.removeSection(5, 4);
    EXPECT_EQ(contents(block), "hello world!");
    block.removeSection(5, 1000);
    EXPECT_EQ(contents(block), "hello");
    block.removeSection(99, 1);
    EXPECT_EQ(contents(block), "hello");
    block.replaceWith("abc", 3);
    EXPECT_EQ(contents(block), "abc");
    // Replacing with zero bytes is a no-op and does not empty the block; setSize(0) does that.
    block.replaceWith("", 0);
    EXPECT_EQ(contents(block), "abc");
    EXPECT_TRUE(block.matches("abc", 3));
    EXPECT_FALSE(block.matches("abd", 3));
    EXPECT_TRUE(MemoryBlock().matches(nullptr, 0));
}

TEST(MemoryBlock, CopiesInAndOutWithinBounds)
{
    MemoryBlock block = blockOf("abcdef");
    // Only two bytes remain from offset 4 of 6, so Z is dropped and the block does not grow.
    block.copyFrom("XYZ", 4, 3);
    EXPECT_EQ(contents(block), "abcdXY");
    // With a negative offset the source bytes before the start are skipped: 1 would land at -1, so
    // 2 and 3 go to offsets 0 and 1.
    block.copyFrom("123", -1, 3);
    EXPECT_EQ(contents(block), "23cdXY");
    block.copyFrom("123", 10, 3);
    EXPECT_EQ(contents(block), "23cdXY");

    char out[8];
    std::memset(out, '?', sizeof(out));
    block.copyTo(out, -2, 8);
    // The literal is split because "\023" would be read as a single octal escape. The first two
    // bytes stand for offsets -2 and -1, which copyTo fills with zeros instead of leaving the '?'
    // there.
    EXPECT_EQ(std::string(out, 8), std::string("\0\0"
                                               "23cdXY",
                                               8));
    block.copyTo(out, 4, 5);
    EXPECT_EQ(std::string(out, 5), std::string("XY\0\0\0", 5));
    block.copyTo(out, 100, 2);
    EXPECT_EQ(std::string(out, 2), std::string("\0\0", 2));
}

TEST(MemoryBlock, CopyMoveSwapAndCompare)
{
    MemoryBlock a = blockOf("first");
    MemoryBlock b(a);
    EXPECT_EQ(a, b);
    b[0] = 'F';
    EXPECT_NE(a, b);

    MemoryBlock c = std::move(b);
    EXPECT_EQ(contents(c), "First");
    MemoryBlock d = blockOf("0123456789");
    d = std::move(c);
    EXPECT_EQ(contents(d), "First");
    EXPECT_EQ(c.getSize(), 0u); // the moved-from block claims none of the storage it now holds

    a.swapWith(d);
    EXPECT_EQ(contents(a), "First");
    EXPECT_EQ(contents(d), "first");
    a = d;
    EXPECT_EQ(contents(a), "first");
}

TEST(MemoryBlock, BitRanges)
{
    MemoryBlock block(2, true);
    // Bits count from the lowest bit of byte 0. The low half of 0xAB, 0xB, fills bits 4 to 7 and
    // gives 0xB0; the high half, 0xA, goes to the bottom of byte 1 and gives 0x0A.
    block.setBitRange(4, 8, 0xAB);
    EXPECT_EQ(static_cast<unsigned char>(block[0]), 0xB0);
    EXPECT_EQ(static_cast<unsigned char>(block[1]), 0x0A);
    EXPECT_EQ(block.getBitRange(4, 8), 0xAB);
    EXPECT_EQ(block.getBitRange(12, 10), 0); // beyond the block reads as 0
    // Just bits 14 and 15 exist, so 0xC0 is added to the 0x0A in byte 1.
    block.setBitRange(14, 8, 0xFF);          // stops at the end of the block
    EXPECT_EQ(static_cast<unsigned char>(block[1]), 0xCA);
    EXPECT_EQ(block.getBitRange(0, 16), 0xCAB0);
}

} // namespace oc
