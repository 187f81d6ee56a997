/*
 * Stores signed integers as little-endian bytes, whatever the byte order of the machine, and
 * builds the stored form of a Frame from two such 8-byte fields.
 */
#include "oc_core/audio/oc_Frame.h"

namespace oc
{

void writeLittleEndian(std::ostream& stream, int64_t value, int bytes)
{
    // The buffer limits bytes to 8. A value too wide for the field loses its high bytes; -2 in 4
    // bytes becomes FE FF FF FF.
    char data[8];
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    stream.write(data, bytes);
}

bool readLittleEndian(std::istream& stream, int64_t& value, int bytes)
{
    unsigned char data[8];
    if (!stream.read(reinterpret_cast<char*>(data), bytes))
        return false;
    // Two bytes FE FF first give 0xFFFE; the top bit of the last byte is set, so the upper 48 bits
    // are filled with ones and the result is -2.
    uint64_t bits = 0;
    for (int i = 0; i < bytes; ++i)
        bits |= static_cast<uint64_t>(data[i]) << (8 * i);
    // Sign-extend the narrower fields.
    if (bytes < 8 && (data[bytes - 1] & 0x80) != 0)
        bits |= ~uint64_t(0) << (8 * bytes);
    value = static_cast<int64_t>(bits);
    return true;
}

std::string Frame::getDescription() const
{
    return "{ InputOffset: " + std::to_string(inputOffset) + ", FrameOffset: " + std::to_string(frameOffset) + " }";
}

void Frame::get(std::istream& stream)
{
    int64_t input = 0;
    int64_t frame = 0;
    if (readLittleEndian(stream, input, 8) && readLittleEndian(stream, frame, 8))
    {
        inputOffset = input;
        frameOffset = frame;
    }
}

void Frame::put(std::ostream& stream) const
{
    if (!stream.good())
        return;
    writeLittleEndian(stream, inputOffset, 8);
    writeLittleEndian(stream, frameOffset, 8);
}

} // namespace oc
