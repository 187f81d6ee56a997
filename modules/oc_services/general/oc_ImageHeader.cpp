/*
 * Finds the pixel size a PNG, GIF or JPEG declares and decodes a file only if that size fits the
 * given bounds. read looks at the first bytes, returns the stream to where it was and hands it to
 * the reader for the format found. That reader goes just far enough to reach width and height and
 * gives false when the stream ends early. A result of true does not promise a usable size: zero
 * can come through, and loadWithin rejects it before JUCE decodes the file.
 */
#include "oc_services/general/oc_ImageHeader.h"

#include <algorithm>
#include <cstring>

namespace oc
{

namespace
{
// A stream may deliver fewer bytes than asked for at its end. Counting that as failure keeps
// half-filled buffers from being interpreted.
bool readExactly(juce::InputStream& stream, void* buffer, int size)
{
    return stream.read(buffer, size) == size;
}

int bigEndian16(const juce::uint8* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

bool readPng(juce::InputStream& stream, ImageHeader& header)
{
    // Signature, then the IHDR chunk: length, type, width and height as 32-bit big-endian numbers.
    juce::uint8 bytes[24];
    if (!readExactly(stream, bytes, sizeof(bytes)) || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const auto width = juce::ByteOrder::bigEndianInt(bytes + 16);
    const auto height = juce::ByteOrder::bigEndianInt(bytes + 20);
    // The declared sizes are unsigned, so the cap keeps the cast from turning negative: 0xFFFFFFFF
    // becomes 2147483647, not -1.
    header.width = static_cast<int>(std::min<juce::uint32>(width, 0x7fffffff));
    header.height = static_cast<int>(std::min<juce::uint32>(height, 0x7fffffff));
    return true;
}

int littleEndian16(const juce::uint8* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

// Reads rather than seeks, so a stream ending inside the skipped part is noticed. 600 bytes go in
// pieces of 256, 256 and 88; a size of 0 succeeds at once.
bool skipExactly(juce::InputStream& stream, int size)
{
    juce::uint8 buffer[256];
    while (size > 0)
    {
        const int piece = std::min(size, static_cast<int>(sizeof(buffer)));
        if (!readExactly(stream, buffer, piece))
            return false;
        size -= piece;
    }
    return true;
}

// One data sub-block skipped: its length, or -1 when the stream ends first.
int skipGifDataBlock(juce::InputStream& stream)
{
    juce::uint8 length = 0;
    if (!readExactly(stream, &length, 1))
        return -1;
    // Length 0 is the terminator that closes a run of sub-blocks; no data follows it.
    return length == 0 || skipExactly(stream, length) ? length : -1;
}

// As JUCE's loader walks it: false where it stops without a picture.
bool skipGifExtension(juce::InputStream& stream)
{
    juce::uint8 type = 0;
    if (!readExactly(stream, &type, 1))
        return false;
    // True for a stream cut off here does not accept the file: the next read in readGif finds no
    // byte and returns false.
    if (type == 0xF9 && skipGifDataBlock(stream) < 0)
        return true;
    int length = 0;
    do
        length = skipGifDataBlock(stream);
    while (length > 0);
    return length >= 0;
}

// JUCE sizes the picture from the first image descriptor, walking the blocks before it as below; the logical
// screen only has to be non-empty.
bool readGif(juce::InputStream& stream, ImageHeader& header)
{
    juce::uint8 screen[13];
    if (!readExactly(stream, screen, sizeof(screen)) || littleEndian16(screen + 6) == 0 ||
        littleEndian16(screen + 8) == 0)
        return false;
    // The top bit of byte 10 announces a global colour table, and its low three bits n give 2 << n
    // entries of three bytes: n = 7 means 256 entries or 768 bytes, n = 0 means 2 entries or 6
    // bytes.
    if ((screen[10] & 0x80) != 0 && !skipExactly(stream, 3 * (2 << (screen[10] & 7))))
        return false;
    for (;;)
    {
        juce::uint8 block = 0;
        if (!readExactly(stream, &block, 1) || block == ';')
            return false;
        if (block == '!')
        {
            if (!skipGifExtension(stream))
                return false;
            continue;
        }
        // Other bytes are passed over one at a time until an extension, an image or the trailer
        // turns up.
        if (block != ',')
            continue;
        juce::uint8 descriptor[9];
        if (!readExactly(stream, descriptor, sizeof(descriptor)))
            return false;
        // The left and top offsets take the first four bytes of the descriptor.
        header.width = littleEndian16(descriptor + 4);
        header.height = littleEndian16(descriptor + 6);
        return true;
    }
}

// C4, C8 and CC lie within the range but are not frame headers: they stand for Huffman tables, a
// reserved code and arithmetic coding settings.
bool isStartOfFrame(juce::uint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJpeg(juce::InputStream& stream, ImageHeader& header)
{
    if (!stream.setPosition(2))
        return false;
    for (;;)
    {
        juce::uint8 marker[2];
        if (!readExactly(stream, marker, 1) || marker[0] != 0xFF)
            return false;
        // Any number of 0xFF fill bytes may precede the marker code.
        do
        {
            if (!readExactly(stream, marker + 1, 1))
                return false;
        } while (marker[1] == 0xFF);
        if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD8))
            continue; // no length follows
        if (marker[1] == 0xD9 || marker[1] == 0xDA)
            return false; // image data before any frame header
        juce::uint8 length[2];
        // The length counts its own two bytes. A smaller value would make the seek below go
        // backwards.
        if (!readExactly(stream, length, 2) || bigEndian16(length) < 2)
            return false;
        if (isStartOfFrame(marker[1]))
        {
            juce::uint8 frame[5];
            if (!readExactly(stream, frame, sizeof(frame)))
                return false;
            // Byte 0 is the sample precision, and height comes before width.
            header.height = bigEndian16(frame + 1);
            header.width = bigEndian16(frame + 3);
            return true;
        }
        // The two length bytes are already read, so a length of 16 leaves 14 to skip.
        if (!stream.setPosition(stream.getPosition() + bigEndian16(length) - 2))
            return false;
    }
}
} // namespace

bool ImageHeader::read(juce::InputStream& stream, ImageHeader& header)
{
    const juce::int64 start = stream.getPosition();
    juce::uint8 magic[8] = {};
    const int got = stream.read(magic, sizeof(magic));
    if (!stream.setPosition(start))
        return false;
    static const juce::uint8 pngMagic[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (got == 8 && std::memcmp(magic, pngMagic, 8) == 0)
        return readPng(stream, header);
    if (got >= 6 && (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0))
        return readGif(stream, header);
    if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        return readJpeg(stream, header);
    return false;
}

juce::Image ImageHeader::loadWithin(const juce::File& file, const Bounds& bounds)
{
    if (!file.existsAsFile() || file.getSize() > bounds.maximumBytes)
        return {};
    juce::FileInputStream stream(file);
    ImageHeader header;
    // Sides equal to maximumSide pass. The rewind comes last because the decoder needs the stream
    // from its first byte.
    if (!stream.openedOk() || !read(stream, header) || header.width <= 0 || header.height <= 0 ||
        header.width > bounds.maximumSide || header.height > bounds.maximumSide || !stream.setPosition(0))
        return {};
    return juce::ImageFileFormat::loadFrom(stream);
}

} // namespace oc
