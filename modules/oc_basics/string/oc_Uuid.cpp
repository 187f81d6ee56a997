/*
 * Holds 16-byte identifiers, fills new ones from OpenSSL's random bytes and writes them as
 * hexadecimal text, with both text forms built on getHexRegion.
 */
#include "oc_basics/string/oc_Uuid.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace oc
{

// createUuid builds its result with the raw-data constructor, so this delegation does not call
// itself again.
Uuid::Uuid() : Uuid(UuidGenerator::createUuid()) {}

Uuid::Uuid(const uint8_t* rawData) noexcept
{
    *this = rawData;
}

Uuid& Uuid::operator=(const uint8_t* rawData) noexcept
{
    // A non-null pointer must have 16 readable bytes behind it.
    if (rawData != nullptr)
        std::memcpy(bytes, rawData, sizeof(bytes));
    else
        std::memset(bytes, 0, sizeof(bytes));
    return *this;
}

bool Uuid::operator==(const Uuid& other) const noexcept
{
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

std::string Uuid::toString() const
{
    return getHexRegion(0, 16);
}

std::string Uuid::getHexRegion(int startByte, int numBytes) const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    const int start = std::clamp(startByte, 0, 16);
    // The end is cut to the 16 bytes: start 14 with count 6 gives end 16, hence four digits.
    const int end = std::clamp(start + std::max(numBytes, 0), start, 16);
    for (int i = start; i < end; ++i)
    {
        result += digits[bytes[i] >> 4];
        result += digits[bytes[i] & 0x0F];
    }
    return result;
}

std::string Uuid::toDashedString() const
{
    return getHexRegion(0, 4) + "-" + getHexRegion(4, 2) + "-" + getHexRegion(6, 2) + "-" + getHexRegion(8, 2) + "-" +
           getHexRegion(10, 6);
}

void UuidGenerator::Init() {}

void UuidGenerator::Cleanup() {}

Uuid UuidGenerator::createUuid()
{
    uint8_t bytes[16];
    // Anything but 1 means failure, and the buffer must not be used then.
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
        OC_THROW("Could not create an identifier: no random bytes");
    // Only the upper half of the byte is replaced: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10 and six stay random: 0xFF becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

} // namespace oc
