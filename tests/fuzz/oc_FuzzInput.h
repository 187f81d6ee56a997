#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace oc::fuzz
{

// Splits one fuzz input into the pieces a target needs: small numbers and lines from the front, the rest
// as the body. Running out of bytes gives zeros and empty text, never a failure.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : data(reinterpret_cast<const char*>(data)), size(size) {}

    uint8_t takeByte()
    {
        if (position >= size)
            return 0;
        return static_cast<uint8_t>(data[position++]);
    }

    uint32_t takeUint32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | takeByte();
        return value;
    }

    // Up to the next line feed (not included), or the rest.
    std::string takeLine()
    {
        const char* start = data + position;
        const char* end = data + size;
        const char* feed = std::find(start, end, '\n');
        position += static_cast<size_t>(feed - start) + (feed != end ? 1 : 0);
        return std::string(start, feed);
    }

    std::string takeBytes(size_t count)
    {
        count = std::min(count, size - position);
        std::string bytes(data + position, count);
        position += count;
        return bytes;
    }

    std::string rest() { return takeBytes(size - position); }
    bool empty() const { return position >= size; }

private:
    const char* data;
    size_t size;
    size_t position = 0;
};

} // namespace oc::fuzz
