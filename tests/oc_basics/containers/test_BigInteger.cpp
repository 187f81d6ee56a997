/*
 * Tests arbitrary-size signed integers, kept as a magnitude in 32-bit words plus a sign. Small
 * cases are compared with the built-in int64_t operators, larger ones with identities such as
 * multiplying and dividing back. The bit operations work on the magnitude, and several tests build
 * their operands from single bits for that reason. Storage growth, refused bit indexes, division
 * by zero and reuse after a move are pinned as well, since callers can observe them.
 */
#include "oc_basics/containers/oc_BigInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace oc
{

namespace
{

BigInteger big(int64_t value)
{
    return BigInteger(value);
}

// 2^bits + low, built from bits.
BigInteger powerOfTwoPlus(int bits, int64_t low)
{
    BigInteger n;
    n.setBit(bits);
    return n + BigInteger(low);
}

} // namespace

TEST(BigInteger, SignAndConversions)
{
    EXPECT_EQ(BigInteger(-5).toInteger(), -5);
    EXPECT_EQ(BigInteger(5u).toInteger(), 5);
    EXPECT_EQ(big(-123456789012345LL).toInt64(), -123456789012345LL);
    // The magnitude of the smallest int64_t is 2^63, which doesn't fit a positive int64_t, so its
    // top bit is 63.
    EXPECT_EQ(big(std::numeric_limits<int64_t>::min()).getHighestBit(), 63);
    EXPECT_EQ(BigInteger(0xFFFFFFFFu).toInteger(), 0x7FFFFFFF); // the low 31 bits
    BigInteger zero(0);
    EXPECT_FALSE(zero.isNegative());
    // Zero has no negative form: neither negate nor setNegative may give it a sign.
    zero.negate();
    EXPECT_FALSE(zero.isNegative());
    zero.setNegative(true);
    EXPECT_FALSE(zero.isNegative());
    EXPECT_TRUE((-BigInteger(3)).isNegative());
    EXPECT_TRUE(BigInteger(1).isOne());
    EXPECT_FALSE(BigInteger(-1).isOne());
    EXPECT_TRUE(BigInteger().isZero());
}

TEST(BigInteger, BitsAndStorage)
{
    BigInteger n;
    EXPECT_EQ(n.getNumAllocatedWords(), 4);
    n.setBit(200);
    EXPECT_EQ(n.getHighestBit(), 200);
    EXPECT_EQ(n.countNumberOfSetBits(), 1);
    EXPECT_TRUE(n[200]);
    EXPECT_FALSE(n[199]);
    EXPECT_FALSE(n[5000]);
    EXPECT_FALSE(n[-1]);
    EXPECT_EQ(n.getNumAllocatedWords(), 12); // word 6 needed: (6 + 2) * 3 / 2
    n.clear();
    EXPECT_EQ(n.getNumAllocatedWords(), 12); // small blocks are kept
    n.setBit(1000);
    // Bit 1000 lies in word 31, and (31 + 2) * 3 / 2 rounds down to 49. Unlike the 12-word block,
    // one of this size is given up by clear, which returns to the initial 4 words.
    EXPECT_EQ(n.getNumAllocatedWords(), 49);
    n.clear();
    EXPECT_EQ(n.getNumAllocatedWords(), 4);
    EXPECT_TRUE(n.isZero());

    n.setRange(3, 5, true); // bits 3..7
    EXPECT_EQ(n.getBitRangeAsInt(0, 32), 0xF8u);
    n.clearBit(7);
    EXPECT_EQ(n.getHighestBit(), 6);
    n.setBit(5, false);
    // Bits 3, 4 and 6 are set at this point, so the search from 5 lands on 6 and the search from 7
    // finds nothing.
    EXPECT_EQ(n.findNextSetBit(0), 3);
    EXPECT_EQ(n.findNextSetBit(5), 6);
    EXPECT_EQ(n.findNextSetBit(7), -1);
    EXPECT_EQ(n.findNextClearBit(3), 5);
    EXPECT_EQ(n.findNextClearBit(6), 7); // above the highest bit
    n.insertBit(4, true);                // 3,4,5(old 4),7(old 6)
    EXPECT_EQ(n.getBitRangeAsInt(0, 32), 0xB8u);
}

TEST(BigInteger, BitRangesAndShifts)
{
    BigInteger n;
    n.setBitRangeAsInt(0, 40, 0xFFFFFFFFu);
    n.setBit(36);
    EXPECT_EQ(n.getBitRangeAsInt(0, 40), 0xFFFFFFFFu); // only 32 bits
    EXPECT_EQ(n.getBitRangeAsInt(37, 8), 0u);
    // Bits 30 and 31 become bits 0 and 1, and bit 36 becomes bit 6: 0x3 + 0x40 = 0x43. The range
    // crosses a word boundary.
    EXPECT_EQ(n.getBitRangeAsInt(30, 8), 0x43u);
    EXPECT_EQ(n.getBitRange(30, 8).toInteger(), 0x43);

    BigInteger s(0b1011);
    s <<= 70;
    EXPECT_EQ(s.getHighestBit(), 73);
    EXPECT_EQ((s >> 70).toInteger(), 0b1011);
    BigInteger partial(0b110101);
    partial.shiftBits(2, 2); // bits from 2 up move by 2, bits 0 and 1 stay
    EXPECT_EQ(partial.toInteger(), 0b11010001);
    // The negative shift closes the gap again: bits 2 and 3, zero here, are dropped, and the low
    // two bits stay put.
    partial.shiftBits(-2, 2);
    EXPECT_EQ(partial.toInteger(), 0b110101);
    EXPECT_EQ((BigInteger(5) >> 10).toInteger(), 0);
}

TEST(BigInteger, RefusesBitIndexesBeyondItsRange)
{
    BigInteger n(1);
    EXPECT_THROW(n.setBit(std::numeric_limits<int>::max()), std::length_error);
    EXPECT_THROW(n.shiftBits(std::numeric_limits<int>::max(), 0), std::length_error);
    // A refused index must leave the number as it was.
    EXPECT_TRUE(n.isOne());
}

TEST(BigInteger, LogicLeavesTheSignAlone)
{
    EXPECT_EQ((big(0b1100) | big(0b1010)).toInteger(), 0b1110);
    EXPECT_EQ((big(0b1100) & big(0b1010)).toInteger(), 0b1000);
    EXPECT_EQ((big(0b1100) ^ big(0b1010)).toInteger(), 0b0110);
    // The magnitudes are combined, 12 | 3 = 15, and the left operand's minus sign is kept. Two's
    // complement integers would give -9 instead.
    EXPECT_EQ((big(-12) | big(3)).toInteger(), -15);
    BigInteger wide = powerOfTwoPlus(100, 1);
    wide &= big(1);
    EXPECT_EQ(wide.getHighestBit(), 0);
}

TEST(BigInteger, ArithmeticTable)
{
    struct Case
    {
        int64_t a, b;
    };
    // The mixed signs pin truncation toward zero as in C++: -7 / 3 is -2 with remainder -1. Any
    // new pair must keep its sum, difference and product within int64_t, because the expected
    // values are computed there.
    const Case cases[] = {
        { 7, 3 },
        { -7, 3 },
        { 7, -3 },
        { -7, -3 },
        { 0, 5 },
        { 5, 5 },
        { 3, 7 },
        { 1234567890123LL, 987654 },
        { -4000000000LL, 65536 },
        { 2147483647, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
        EXPECT_EQ((big(c.a) + big(c.b)).toInt64(), c.a + c.b);
        EXPECT_EQ((big(c.a) - big(c.b)).toInt64(), c.a - c.b);
        EXPECT_EQ((big(c.a) * big(c.b)).toInt64(), c.a * c.b);
        EXPECT_EQ((big(c.a) / big(c.b)).toInt64(), c.a / c.b);
        EXPECT_EQ((big(c.a) % big(c.b)).toInt64(), c.a % c.b);
        EXPECT_EQ(big(c.a).compare(big(c.b)), c.a < c.b ? -1 : (c.a > c.b ? 1 : 0));
    }

    BigInteger n(5);
    EXPECT_EQ((n++).toInteger(), 5);
    EXPECT_EQ((++n).toInteger(), 7);
    EXPECT_EQ((n--).toInteger(), 7);
    EXPECT_EQ((--n).toInteger(), 5);
    BigInteger m(-1);
    // Counting up from -1 must drop the sign on reaching zero.
    ++m;
    EXPECT_TRUE(m.isZero());
    EXPECT_FALSE(m.isNegative());
}

TEST(BigInteger, LargeNumbersAndDivision)
{
    // (2^100 + 1) * (2^60 + 3) / (2^60 + 3) gives back 2^100 + 1 with remainder 0.
    const BigInteger a = powerOfTwoPlus(100, 1);
    const BigInteger b = powerOfTwoPlus(60, 3);
    BigInteger q = a * b;
    // The product is 2^160 + 3 * 2^100 + 2^60 + 3, so its highest bit is 160.
    EXPECT_EQ(q.getHighestBit(), 160);
    BigInteger remainder;
    // The quotient replaces the number itself and the remainder goes to the second argument.
    q.divideBy(b, remainder);
    EXPECT_EQ(q, a);
    EXPECT_TRUE(remainder.isZero());
    EXPECT_GT(a, b);
    EXPECT_LT(-a, b);
    EXPECT_EQ(a.compareAbsolute(-a), 0);

    BigInteger byZero(42);
    // Dividing by zero doesn't throw; it leaves both quotient and remainder at zero.
    byZero.divideBy(BigInteger(0), remainder);
    EXPECT_TRUE(byZero.isZero());
    EXPECT_TRUE(remainder.isZero());
    BigInteger zeroDividend(0);
    zeroDividend.divideBy(BigInteger(9), remainder);
    EXPECT_TRUE(zeroDividend.isZero());
    EXPECT_TRUE(remainder.isZero());
}

TEST(BigInteger, NumberTheory)
{
    // The signs are ignored, so the divisor of 48 and -36 comes out as positive 12.
    EXPECT_EQ(big(48).findGreatestCommonDivisor(big(-36)).toInteger(), 12);
    EXPECT_EQ(big(17).findGreatestCommonDivisor(big(5)).toInteger(), 1);

    BigInteger p(4);
    // 4^13 is 67108864, which is 497 * 135027 + 445.
    p.exponentModulo(big(13), big(497));
    EXPECT_EQ(p.toInteger(), 445);

    struct Case
    {
        int value, modulus, inverse;
    };
    // A result of 0 means there is no inverse: 4 and 8 share a factor, and moduli of 1 or below
    // are rejected. A value above the modulus is reduced first, so 14 mod 11 acts like 3, and 3 *
    // 4 = 12 leaves 1.
    const Case cases[] = { { 3, 11, 4 }, { 10, 17, 12 }, { 2, 3, 2 },  { 4, 8, 0 },
                           { 5, 1, 0 },  { 5, -7, 0 },   { 14, 11, 4 } };
    for (const auto& c : cases)
    {
        BigInteger n(c.value);
        n.inverseModulo(big(c.modulus));
        EXPECT_EQ(n.toInteger(), c.inverse) << c.value << " mod " << c.modulus;
    }
}

TEST(BigInteger, CopiesAndMovesAreIndependent)
{
    // Bit 300 needs more than the initial four words, so the copies and moves handle a grown
    // block.
    BigInteger a = powerOfTwoPlus(300, 5);
    BigInteger b(a);
    b.clearBit(300);
    EXPECT_EQ(a.getHighestBit(), 300);
    EXPECT_EQ(b.toInteger(), 5);
    BigInteger c(std::move(a));
    EXPECT_EQ(c.getHighestBit(), 300);
    a = b; // a moved-from number may be assigned to
    EXPECT_EQ(a.toInteger(), 5);
    b = std::move(c);
    EXPECT_EQ(b.getHighestBit(), 300);
    c = BigInteger(9);
    EXPECT_EQ(c.toInteger(), 9);
}

} // namespace oc
