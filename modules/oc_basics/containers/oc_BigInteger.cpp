/*
 * Arbitrary-size signed integers kept as a magnitude in 32-bit words, least significant first,
 * with a separate sign flag. highestBit caches the index of the top set bit and is -1 for zero;
 * words above it stay zero, which growth, carries and findHighestSetBit rely on. Signed addition
 * and subtraction choose between addMagnitude and subtractMagnitude, while division, remainder and
 * the modular functions build on divideBy. Bit operations and shifts act on the magnitude and
 * leave the sign flag alone.
 */
#include "oc_basics/containers/oc_BigInteger.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace oc
{

namespace
{

uint32_t bitMask(int bit) noexcept
{
    return 1u << (bit & 31);
}

} // namespace

BigInteger::BigInteger()
{
    allocateWords(initialWords);
}

// Widening first lets the 64-bit constructor handle the smallest int, whose magnitude does not fit
// in an int.
BigInteger::BigInteger(int value) : BigInteger(static_cast<int64_t>(value)) {}

BigInteger::BigInteger(unsigned int value)
{
    allocateWords(initialWords);
    values[0] = value;
    highestBit = findHighestSetBit();
}

BigInteger::BigInteger(int64_t value)
{
    allocateWords(initialWords);
    // Negating in unsigned arithmetic is defined for the smallest int64_t too, giving 2^63.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    values[0] = static_cast<uint32_t>(magnitude);
    values[1] = static_cast<uint32_t>(magnitude >> 32);
    negative = value < 0;
    highestBit = findHighestSetBit();
}

BigInteger::BigInteger(const BigInteger& other)
{
    allocateWords(std::max(initialWords, other.highestBit / 32 + 2));
    // The second condition is needed for zero: -1 / 32 is 0, so the loop would otherwise read word
    // 0, which a moved-from number does not have.
    for (int i = 0; i <= other.highestBit / 32 && other.highestBit >= 0; ++i)
        values[static_cast<size_t>(i)] = other.values[static_cast<size_t>(i)];
    highestBit = other.highestBit;
    negative = other.negative;
}

// The source is left as zero with no storage. ensureWordIndex and clear both cope with that and
// allocate again when it is reused.
BigInteger::BigInteger(BigInteger&& other) noexcept
    : values(std::move(other.values)), allocatedWords(other.allocatedWords), highestBit(other.highestBit),
      negative(other.negative)
{
    other.allocatedWords = 0;
    other.highestBit = -1;
}

BigInteger& BigInteger::operator=(const BigInteger& other)
{
    if (this != &other)
    {
        BigInteger copy(other);
        *this = std::move(copy);
    }
    return *this;
}

BigInteger& BigInteger::operator=(BigInteger&& other) noexcept
{
    if (this != &other)
    {
        values = std::move(other.values); // exchanges the storage
        std::swap(allocatedWords, other.allocatedWords);
        highestBit = other.highestBit;
        negative = other.negative;
        // The source now owns this number's old words, so they are zeroed or replaced to leave it
        // a usable zero.
        other.clear();
    }
    return *this;
}

void BigInteger::allocateWords(int words)
{
    // One spare word beyond the count, as the growth rule expects.
    values.allocate(static_cast<size_t>(words) + 1);
    // Zeroing matters because bits are merged into existing words and findHighestSetBit scans the
    // whole allocation.
    std::memset(values.get(), 0, (static_cast<size_t>(words) + 1) * sizeof(uint32_t));
    allocatedWords = words;
}

// Makes the word at wordIndex writable and keeps existing words. Growth is by half beyond the
// need: index 10 gives 12 * 3 / 2 = 18 counted words, plus the spare one.
void BigInteger::ensureWordIndex(int wordIndex)
{
    if (wordIndex + 2 < allocatedWords)
        return;
    const int newCount = ((wordIndex + 2) * 3) / 2;
    // With no storage even the first word is new, so zeroing has to start at 0.
    const size_t oldBlockWords = values.get() == nullptr ? 0 : static_cast<size_t>(allocatedWords) + 1;
    values.reallocate(static_cast<size_t>(newCount) + 1);
    std::memset(values.get() + oldBlockWords, 0,
                (static_cast<size_t>(newCount) + 1 - oldBlockWords) * sizeof(uint32_t));
    allocatedWords = newCount;
}

// Scans from the top of the allocation, not from the cached highestBit, so it works after the
// words have been changed directly. If word 1 is 0x10 and those above are zero, the result is 32 +
// 31 - 27 = 36.
int BigInteger::findHighestSetBit() const noexcept
{
    for (int i = allocatedWords; --i >= 0;)
    {
        const uint32_t w = values[static_cast<size_t>(i)];
        if (w != 0)
            return i * 32 + 31 - std::countl_zero(w);
    }
    return -1;
}

// Indices outside 0 to highestBit read as clear, so callers may probe past the end without
// touching storage.
bool BigInteger::operator[](int bit) const noexcept
{
    return bit >= 0 && bit <= highestBit && (values[static_cast<size_t>(bit >> 5)] & bitMask(bit)) != 0;
}

// Negative indices are ignored, while an index too large for the int arithmetic throws.
void BigInteger::setBit(int bit)
{
    if (bit < 0)
        return;
    if (bit > INT_MAX - 64)
        throw std::length_error("BigInteger bit index out of range");
    if (bit > highestBit)
    {
        ensureWordIndex(bit >> 5);
        highestBit = bit;
    }
    values[static_cast<size_t>(bit >> 5)] |= bitMask(bit);
}

void BigInteger::setBit(int bit, bool shouldBeSet)
{
    if (shouldBeSet)
        setBit(bit);
    else
        clearBit(bit);
}

void BigInteger::clearBit(int bit) noexcept
{
    if (bit < 0 || bit > highestBit)
        return;
    values[static_cast<size_t>(bit >> 5)] &= ~bitMask(bit);
    // Clearing the top bit can expose a much lower one, so the cache is recomputed.
    if (bit == highestBit)
        highestBit = findHighestSetBit();
}

void BigInteger::setRange(int startBit, int numBits, bool shouldBeSet)
{
    if (startBit < 0)
    {
        // The part below bit 0 is dropped: start -3 with 10 bits affects bits 0 to 6.
        numBits += startBit;
        startBit = 0;
    }
    for (int i = numBits; --i >= 0;) // from the top, so that the storage grows once
        setBit(startBit + i, shouldBeSet);
}

// Bits at and above the position move up by one to make room. Inserting a set bit at 1 into binary
// 101 gives 1011.
void BigInteger::insertBit(int bit, bool shouldBeSet)
{
    if (bit < 0)
        return;
    shiftBits(1, bit);
    setBit(bit, shouldBeSet);
}

int BigInteger::countNumberOfSetBits() const noexcept
{
    int count = 0;
    // The highestBit test keeps zero, possibly without storage, from reading word 0.
    for (int i = 0; highestBit >= 0 && i <= highestBit / 32; ++i)
        count += std::popcount(values[static_cast<size_t>(i)]);
    return count;
}

int BigInteger::findNextSetBit(int startIndex) const noexcept
{
    for (int i = std::max(startIndex, 0); i <= highestBit; ++i)
        if ((*this)[i])
            return i;
    return -1;
}

// Ends at highestBit + 1 at the latest unless the search starts beyond it, so there is always a
// result and no -1 as in findNextSetBit.
int BigInteger::findNextClearBit(int startIndex) const noexcept
{
    int i = std::max(startIndex, 0);
    while ((*this)[i])
        ++i;
    return i;
}

void BigInteger::clear()
{
    // A large block is exchanged for one of the initial size, so a reused number does not hold on
    // to the memory of a past big value.
    if (allocatedWords > 16 || values.get() == nullptr)
        allocateWords(initialWords);
    else
        std::memset(values.get(), 0, (static_cast<size_t>(allocatedWords) + 1) * sizeof(uint32_t));
    highestBit = -1;
    negative = false;
}

// The bit at startBit becomes bit 0 of the result, and the sign is not carried over. Bits 2 to 4
// of binary 110100 give 101, which is 5.
BigInteger BigInteger::getBitRange(int startBit, int numBits) const
{
    BigInteger result;
    for (int i = std::min(numBits, highestBit + 1 - std::max(startBit, 0)); --i >= 0;)
        if ((*this)[startBit + i])
            result.setBit(i);
    return result;
}

// Returns at most 32 bits, with positions above the highest bit read as 0.
uint32_t BigInteger::getBitRangeAsInt(int startBit, int numBits) const noexcept
{
    numBits = std::min(numBits, 32);
    if (numBits <= 0 || startBit > highestBit)
        return 0;
    uint32_t result = 0;
    for (int i = 0; i < numBits; ++i)
        if ((*this)[startBit + i])
            result |= 1u << i;
    return result;
}

// Writes zeros as well as ones, so the old contents of the range are replaced. Bits of the value
// above numBits are ignored.
void BigInteger::setBitRangeAsInt(int startBit, int numBits, uint32_t valueToSet)
{
    numBits = std::min(numBits, 32);
    for (int i = numBits; --i >= 0;)
        setBit(startBit + i, ((valueToSet >> i) & 1) != 0);
}

void BigInteger::shiftLeft(int bits, int startBit)
{
    if (bits <= 0 || highestBit < startBit)
        return;
    if (bits > INT_MAX - 64 - highestBit)
        throw std::length_error("BigInteger shifted beyond its largest bit index");
    // Goes from the top down so that each bit is read before a shifted one lands on it. The first
    // step also sets the new top bit, so storage grows at most once.
    for (int i = highestBit; i >= startBit; --i)
        setBit(i + bits, (*this)[i]);
    // The vacated positions still hold old bits and have to be cleared.
    for (int i = 0; i < bits; ++i)
        clearBit(startBit + i);
}

void BigInteger::shiftRight(int bits, int startBit)
{
    if (bits <= 0 || highestBit < startBit)
        return;
    // Saved because clearing the top bits lowers highestBit while the loop runs.
    const int top = highestBit;
    // Goes upwards so that each source bit is read before it is overwritten. Binary 11010 shifted
    // by 2 gives 110; the uppermost positions are filled with zeros.
    for (int i = startBit; i <= top; ++i)
        setBit(i, i <= top - bits && (*this)[i + bits]);
}

// A positive count shifts left and a negative one right. Bits below startBit keep their place.
void BigInteger::shiftBits(int howManyBitsLeft, int startBit)
{
    startBit = std::max(startBit, 0);
    if (howManyBitsLeft > 0)
        shiftLeft(howManyBitsLeft, startBit);
    else if (howManyBitsLeft < 0)
        shiftRight(-howManyBitsLeft, startBit);
}

BigInteger BigInteger::operator<<(int numBits) const
{
    BigInteger result(*this);
    return result <<= numBits;
}

BigInteger BigInteger::operator>>(int numBits) const
{
    BigInteger result(*this);
    return result >>= numBits;
}

BigInteger& BigInteger::operator<<=(int numBits)
{
    shiftBits(numBits, 0);
    return *this;
}

// Because the magnitude is shifted, negative values round towards zero: -5 shifted by 1 gives -2,
// where a two's complement shift would give -3.
BigInteger& BigInteger::operator>>=(int numBits)
{
    shiftBits(-numBits, 0);
    return *this;
}

BigInteger& BigInteger::operator|=(const BigInteger& other)
{
    // A zero operand has highestBit -1 and may have no words, so it must not reach the loop.
    if (other.highestBit < 0)
        return *this;
    ensureWordIndex(other.highestBit >> 5);
    for (int i = 0; i <= other.highestBit / 32; ++i)
        values[static_cast<size_t>(i)] |= other.values[static_cast<size_t>(i)];
    highestBit = std::max(highestBit, other.highestBit);
    return *this;
}

// Covers all allocated words, not just the other number's, so that bits above its top are cleared
// too.
BigInteger& BigInteger::operator&=(const BigInteger& other)
{
    for (int i = 0; i < allocatedWords; ++i)
        values[static_cast<size_t>(i)] &= other.word(i);
    highestBit = findHighestSetBit();
    return *this;
}

BigInteger& BigInteger::operator^=(const BigInteger& other)
{
    if (other.highestBit < 0)
        return *this;
    ensureWordIndex(other.highestBit >> 5);
    for (int i = 0; i <= other.highestBit / 32; ++i)
        values[static_cast<size_t>(i)] ^= other.values[static_cast<size_t>(i)];
    // Equal top bits cancel out, so the larger of the two old values would not do here, unlike in
    // the OR.
    highestBit = findHighestSetBit();
    return *this;
}

BigInteger BigInteger::operator|(const BigInteger& other) const
{
    BigInteger result(*this);
    return result |= other;
}

BigInteger BigInteger::operator&(const BigInteger& other) const
{
    BigInteger result(*this);
    return result &= other;
}

BigInteger BigInteger::operator^(const BigInteger& other) const
{
    BigInteger result(*this);
    return result ^= other;
}

BigInteger BigInteger::operator-() const
{
    BigInteger result(*this);
    result.negate();
    return result;
}

// Keeps the low 31 bits of the magnitude and applies the sign, without clamping: 2^31 + 5 gives 5.
int BigInteger::toInteger() const noexcept
{
    const int n = static_cast<int>(word(0) & 0x7FFFFFFFu);
    return isNegative() ? -n : n;
}

// The same with 63 bits, so a magnitude of 2^63 gives 0.
int64_t BigInteger::toInt64() const noexcept
{
    const auto n = static_cast<int64_t>(((static_cast<uint64_t>(word(1)) << 32) | word(0)) & 0x7FFFFFFFFFFFFFFFULL);
    return isNegative() ? -n : n;
}

// Adds word by word and ignores both signs. Each word is read before it is written, so a number
// may be added to itself.
void BigInteger::addMagnitude(const BigInteger& other)
{
    if (other.highestBit < 0)
        return;
    const int words = std::max(highestBit, other.highestBit) / 32 + 1;
    // Reserves one word above the longer operand for the last carry. For 0xFFFFFFFF + 1, word 0
    // becomes 0 and the carry puts 1 into word 1, giving highestBit 32.
    ensureWordIndex(words);
    uint64_t carry = 0;
    for (int i = 0; i < words; ++i)
    {
        const uint64_t sum = static_cast<uint64_t>(values[static_cast<size_t>(i)]) + other.word(i) + carry;
        values[static_cast<size_t>(i)] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    values[static_cast<size_t>(words)] += static_cast<uint32_t>(carry);
    highestBit = findHighestSetBit();
}

// The magnitude of this number must not be smaller than the other's, as a borrow left after the
// top word is dropped. For 2^32 - 1, word 0 becomes 0xFFFFFFFF with a borrow, and word 1 becomes 1
// - 0 - 1 = 0.
void BigInteger::subtractMagnitude(const BigInteger& other)
{
    const int words = highestBit / 32 + 1;
    int64_t borrow = 0;
    for (int i = 0; i < words; ++i)
    {
        int64_t difference = static_cast<int64_t>(values[static_cast<size_t>(i)]) - other.word(i) - borrow;
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0)
            difference += int64_t(1) << 32;
        values[static_cast<size_t>(i)] = static_cast<uint32_t>(difference);
    }
    highestBit = findHighestSetBit();
}

BigInteger& BigInteger::operator+=(const BigInteger& other)
{
    if (other.isZero())
        return *this;
    if (isNegative() == other.isNegative() || isZero())
    {
        // Changes the sign only when this number is zero and so has to adopt the other's.
        negative = other.isNegative();
        addMagnitude(other);
        return *this;
    }
    if (compareAbsolute(other) >= 0)
    {
        subtractMagnitude(other);
        // Equal magnitudes cancel to zero, which must not stay marked as negative.
        negative = negative && !isZero();
        return *this;
    }
    // The other magnitude is larger, so the subtraction is turned round and the result takes the
    // other's sign: 5 + -8 computes 8 - 5 and gives -3.
    BigInteger result(other);
    result.subtractMagnitude(*this);
    return *this = std::move(result);
}

BigInteger& BigInteger::operator-=(const BigInteger& other)
{
    return *this += -other;
}

// Long multiplication with 32-bit digits. The result is collected in a separate number, so both
// operands stay intact while they are read, even when they are the same object.
BigInteger& BigInteger::operator*=(const BigInteger& other)
{
    if (isZero() || other.isZero())
    {
        clear();
        return *this;
    }
    const int n = highestBit / 32 + 1;
    const int m = other.highestBit / 32 + 1;
    BigInteger product;
    product.ensureWordIndex(n + m);
    for (int i = 0; i < n; ++i)
    {
        uint64_t carry = 0;
        for (int j = 0; j < m; ++j)
        {
            const size_t k = static_cast<size_t>(i + j);
            // Cannot overflow: (2^32 - 1)^2 plus two further 32-bit values is at most 2^64 - 1.
            const uint64_t t =
                static_cast<uint64_t>(values[static_cast<size_t>(i)]) * other.values[static_cast<size_t>(j)] +
                product.values[k] + carry;
            product.values[k] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        // Earlier rows have not reached this word, so the carry can be stored without adding.
        product.values[static_cast<size_t>(i + m)] = static_cast<uint32_t>(carry);
    }
    product.highestBit = product.findHighestSetBit();
    product.negative = isNegative() != other.isNegative();
    return *this = std::move(product);
}

// Binary long division that leaves the quotient in this number. It truncates towards zero and
// gives the remainder the dividend's sign, so -7 by 2 yields -3 and -1. The remainder must be a
// different object from the dividend and the divisor, because it is cleared before they are read.
void BigInteger::divideBy(const BigInteger& divisor, BigInteger& remainder)
{
    if (this == &divisor)
    {
        const BigInteger copy(divisor);
        divideBy(copy, remainder);
        return;
    }
    remainder.clear();
    // Division by zero does not throw; quotient and remainder both become zero.
    if (divisor.isZero() || isZero())
    {
        clear();
        return;
    }
    const bool dividendNegative = isNegative();
    const bool quotientNegative = dividendNegative != divisor.isNegative();
    BigInteger quotient;
    for (int i = highestBit; i >= 0; --i)
    {
        // Brings down the next dividend bit. For 7 by 2 the remainder runs 1, then 3 - 2 = 1, then
        // 3 - 2 = 1, setting quotient bits 1 and 0, which make 3.
        remainder.shiftLeft(1, 0);
        if ((*this)[i])
            remainder.setBit(0);
        if (remainder.compareAbsolute(divisor) >= 0)
        {
            remainder.subtractMagnitude(divisor);
            quotient.setBit(i);
        }
    }
    quotient.negative = quotientNegative && !quotient.isZero();
    remainder.negative = dividendNegative && !remainder.isZero();
    *this = std::move(quotient);
}

BigInteger& BigInteger::operator/=(const BigInteger& other)
{
    BigInteger remainder;
    divideBy(other, remainder);
    return *this;
}

BigInteger& BigInteger::operator%=(const BigInteger& other)
{
    BigInteger remainder;
    divideBy(other, remainder);
    return *this = std::move(remainder);
}

BigInteger& BigInteger::operator++()
{
    return *this += BigInteger(1);
}

BigInteger& BigInteger::operator--()
{
    return *this -= BigInteger(1);
}

BigInteger BigInteger::operator++(int)
{
    BigInteger old(*this);
    ++*this;
    return old;
}

BigInteger BigInteger::operator--(int)
{
    BigInteger old(*this);
    --*this;
    return old;
}

BigInteger BigInteger::operator+(const BigInteger& other) const
{
    BigInteger result(*this);
    return result += other;
}

BigInteger BigInteger::operator-(const BigInteger& other) const
{
    BigInteger result(*this);
    return result -= other;
}

BigInteger BigInteger::operator*(const BigInteger& other) const
{
    BigInteger result(*this);
    return result *= other;
}

BigInteger BigInteger::operator/(const BigInteger& other) const
{
    BigInteger result(*this);
    return result /= other;
}

BigInteger BigInteger::operator%(const BigInteger& other) const
{
    BigInteger result(*this);
    return result %= other;
}

int BigInteger::compare(const BigInteger& other) const noexcept
{
    const bool isNeg = isNegative();
    if (isNeg != other.isNegative())
        return isNeg ? -1 : 1;
    const int absolute = compareAbsolute(other);
    // Among negative numbers the larger magnitude is the smaller value, so -3 compares above -5.
    return isNeg ? -absolute : absolute;
}

int BigInteger::compareAbsolute(const BigInteger& other) const noexcept
{
    // The top bit settles most cases without reading words; those are compared only when both have
    // the same length.
    if (highestBit != other.highestBit)
        return highestBit > other.highestBit ? 1 : -1;
    for (int i = highestBit / 32; highestBit >= 0 && i >= 0; --i)
    {
        const uint32_t a = values[static_cast<size_t>(i)];
        const uint32_t b = other.values[static_cast<size_t>(i)];
        if (a != b)
            return a > b ? 1 : -1;
    }
    return 0;
}

// Euclid's algorithm on the magnitudes, so the result is not negative, and with one operand zero
// it is the other's magnitude. For 12 and 18 the pairs run (12, 18), (18, 12), (12, 6), (6, 0),
// giving 6.
BigInteger BigInteger::findGreatestCommonDivisor(BigInteger other) const
{
    BigInteger a(*this);
    a.negative = false;
    other.negative = false;
    while (!other.isZero())
    {
        BigInteger r = a % other;
        a = std::move(other);
        other = std::move(r);
    }
    return a;
}

// Square and multiply from the exponent's top bit, reducing after every product so that the
// numbers stay about the size of the modulus. For 3^5 mod 7, bits 101 take the result from 1 to 3,
// 2 and then 4 * 3 mod 7 = 5. The exponent's sign is not considered.
void BigInteger::exponentModulo(const BigInteger& exponent, const BigInteger& modulus)
{
    BigInteger base = *this % modulus;
    BigInteger result(1);
    for (int i = exponent.getHighestBit(); i >= 0; --i)
    {
        result = (result * result) % modulus;
        if (exponent[i])
            result = (result * base) % modulus;
    }
    *this = result % modulus; // 1 mod 1 is 0
}

// Finds the x in 1 to modulus - 1 for which this number times x leaves 1. The result is zero when
// there is none or the modulus is below 2; zero is never a real inverse, so callers can test for
// it.
void BigInteger::inverseModulo(const BigInteger& modulus)
{
    if (modulus.isOne() || modulus.isNegative() || modulus.isZero())
    {
        clear();
        return;
    }
    BigInteger a = *this % modulus;
    // The remainder follows the dividend's sign, so a negative one is lifted into 0 to modulus -
    // 1.
    if (a.isNegative())
        a += modulus;

    // Extended Euclid: t * a = r (mod modulus) throughout.
    BigInteger t(0), newT(1), r(modulus), newR(a);
    while (!newR.isZero())
    {
        const BigInteger q = r / newR;
        // The next value needs both old ones, so it is computed before either is replaced. For 3
        // mod 7, t runs 0, 1, -2 while r runs 7, 3, 1.
        BigInteger nextT = t - q * newT;
        t = std::move(newT);
        newT = std::move(nextT);
        BigInteger nextR = r - q * newR;
        r = std::move(newR);
        newR = std::move(nextR);
    }
    // r is now the greatest common divisor, and an inverse exists only if that is 1.
    if (!r.isOne())
    {
        clear(); // not invertible
        return;
    }
    // The coefficient may come out negative: -2 for 3 mod 7 becomes 5, and 3 * 5 = 15 leaves 1.
    if (t.isNegative())
        t += modulus;
    *this = std::move(t);
}

} // namespace oc
