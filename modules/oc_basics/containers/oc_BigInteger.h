#pragma once

#include "oc_basics/memory/oc_HeapBlock.h"

#include <cstddef>
#include <cstdint>

namespace oc
{

// A bit set of any length that is also a signed integer (sign and magnitude). Bit n is bit (n mod 32) of the
// little-endian 32-bit word n / 32. The device layer keeps its sets of active channels in it.
class BigInteger
{
public:
    BigInteger();
    BigInteger(int value);
    BigInteger(unsigned int value);
    BigInteger(int64_t value);
    BigInteger(const BigInteger& other);
    BigInteger(BigInteger&& other) noexcept;
    ~BigInteger() = default;

    BigInteger& operator=(const BigInteger& other);
    BigInteger& operator=(BigInteger&& other) noexcept;

    // Bits
    bool operator[](int bit) const noexcept;
    void setBit(int bit);
    void setBit(int bit, bool shouldBeSet);
    void clearBit(int bit) noexcept;
    void setRange(int startBit, int numBits, bool shouldBeSet);
    // Bits from `bit` upward move up by one, then the bit is set to the value.
    void insertBit(int bit, bool shouldBeSet);
    int getHighestBit() const noexcept { return highestBit; }
    int countNumberOfSetBits() const noexcept;
    int findNextSetBit(int startIndex) const noexcept;
    int findNextClearBit(int startIndex) const noexcept;
    bool isZero() const noexcept { return highestBit < 0; }
    bool isOne() const noexcept { return highestBit == 0 && !negative; }
    void clear();

    // Ranges
    BigInteger getBitRange(int startBit, int numBits) const;
    // At most 32 bits; 0 when startBit lies above the highest bit.
    uint32_t getBitRangeAsInt(int startBit, int numBits) const noexcept;
    void setBitRangeAsInt(int startBit, int numBits, uint32_t valueToSet);

    // Shifts: a positive count shifts left, a negative one right; bits below startBit stay where they are.
    void shiftBits(int howManyBitsLeft, int startBit);
    BigInteger operator<<(int numBits) const;
    BigInteger operator>>(int numBits) const;
    BigInteger& operator<<=(int numBits);
    BigInteger& operator>>=(int numBits);

    // Logic on the magnitudes; the sign is left alone
    BigInteger& operator|=(const BigInteger& other);
    BigInteger& operator&=(const BigInteger& other);
    BigInteger& operator^=(const BigInteger& other);
    BigInteger operator|(const BigInteger& other) const;
    BigInteger operator&(const BigInteger& other) const;
    BigInteger operator^(const BigInteger& other) const;

    // Sign; zero is never negative
    bool isNegative() const noexcept { return negative && !isZero(); }
    void setNegative(bool shouldBeNegative) noexcept { negative = shouldBeNegative; }
    void negate() noexcept { negative = !negative && !isZero(); }
    BigInteger operator-() const;

    // The low 31 (or 63) bits, negated when negative.
    int toInteger() const noexcept;
    int64_t toInt64() const noexcept;

    // Arithmetic
    BigInteger& operator+=(const BigInteger& other);
    BigInteger& operator-=(const BigInteger& other);
    BigInteger& operator*=(const BigInteger& other);
    BigInteger& operator/=(const BigInteger& other);
    BigInteger& operator%=(const BigInteger& other);
    BigInteger& operator++();
    BigInteger& operator--();
    BigInteger operator++(int);
    BigInteger operator--(int);
    BigInteger operator+(const BigInteger& other) const;
    BigInteger operator-(const BigInteger& other) const;
    BigInteger operator*(const BigInteger& other) const;
    BigInteger operator/(const BigInteger& other) const;
    BigInteger operator%(const BigInteger& other) const;
    // The quotient stays in this number, the remainder (with the dividend's sign) goes out. A zero divisor or
    // a zero dividend gives 0 and 0.
    void divideBy(const BigInteger& divisor, BigInteger& remainder);

    // Comparison
    int compare(const BigInteger& other) const noexcept;
    int compareAbsolute(const BigInteger& other) const noexcept;
    bool operator==(const BigInteger& other) const noexcept { return compare(other) == 0; }
    bool operator!=(const BigInteger& other) const noexcept { return compare(other) != 0; }
    bool operator<(const BigInteger& other) const noexcept { return compare(other) < 0; }
    bool operator<=(const BigInteger& other) const noexcept { return compare(other) <= 0; }
    bool operator>(const BigInteger& other) const noexcept { return compare(other) > 0; }
    bool operator>=(const BigInteger& other) const noexcept { return compare(other) >= 0; }

    // Number theory
    BigInteger findGreatestCommonDivisor(BigInteger other) const;
    void exponentModulo(const BigInteger& exponent, const BigInteger& modulus);
    // Becomes the inverse modulo the modulus, or 0 when there is none (or the modulus is 1 or negative).
    void inverseModulo(const BigInteger& modulus);

    int getNumAllocatedWords() const noexcept { return allocatedWords; }

private:
    static constexpr int initialWords = 4;

    void allocateWords(int words);
    void ensureWordIndex(int wordIndex);
    int findHighestSetBit() const noexcept;
    uint32_t word(int index) const noexcept { return index < allocatedWords ? values[static_cast<size_t>(index)] : 0; }
    void addMagnitude(const BigInteger& other);
    // Requires |this| >= |other|.
    void subtractMagnitude(const BigInteger& other);
    void shiftLeft(int bits, int startBit);
    void shiftRight(int bits, int startBit);

    HeapBlock<uint32_t> values;
    int allocatedWords = 0;
    int highestBit = -1;
    bool negative = false;
};

} // namespace oc
