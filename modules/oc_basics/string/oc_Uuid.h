#pragma once

#include <cstdint>
#include <string>

namespace oc
{

// A 16-byte identifier; its texts are upper-case hexadecimal.
class Uuid
{
public:
    // A new random identifier from UuidGenerator.
    Uuid();
    // Copies 16 bytes; a null pointer gives 16 zero bytes.
    explicit Uuid(const uint8_t* rawData) noexcept;
    Uuid(const Uuid&) noexcept = default;
    Uuid& operator=(const Uuid&) noexcept = default;
    Uuid& operator=(const uint8_t* rawData) noexcept;

    bool operator==(const Uuid& other) const noexcept;
    bool operator!=(const Uuid& other) const noexcept { return !(*this == other); }

    const uint8_t* getRawData() const noexcept { return bytes; }

    // 32 hex digits without separators.
    std::string toString() const;
    // The hex digits of count bytes from start (cut at the end); empty for count 0 or less.
    std::string getHexRegion(int startByte, int numBytes) const;
    // 8-4-4-4-12 hex digits joined by "-".
    std::string toDashedString() const;

private:
    uint8_t bytes[16] = {};
};

// Makes random (version 4) identifiers from the operating system's random source through OpenSSL.
class UuidGenerator
{
public:
    // Called at the engine's global initialisation and shutdown; the generator keeps no state.
    static void Init();
    static void Cleanup();

    // Throws OrvaException when the random source fails.
    static Uuid createUuid();
    static Uuid newUuid() { return createUuid(); }
};

} // namespace oc
