/*
 * Checks that ImageHeader reads a picture's size from its first bytes, and that
 * OrvaImage::LoadAlbumPicture refuses oversized pictures quickly and without much memory. The
 * helpers supply two sorts of input: complete PNG and JPEG pictures encoded by JUCE, and
 * hand-built byte strings that can claim any size at little cost. The first test feeds them to
 * ImageHeader::read from memory, the second writes them to files and watches time and peak memory
 * while they are loaded.
 */
#include "oc_services/general/oc_ImageHeader.h"

#include "oc_basics/files/oc_File.h"
#include "oc_services/general/oc_OrvaImage.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>

namespace oc
{

namespace
{
// Builds the string byte by byte, so zero bytes are kept and values above 127 fit after the cast.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string encoded(const juce::Image& image, juce::ImageFileFormat&& format)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

std::string pngBytes(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colours::red);
    return encoded(image, juce::PNGImageFormat());
}

std::string jpegBytes(int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colours::red);
    return encoded(image, juce::JPEGImageFormat());
}

// A GIF whose logical screen and first image differ in size, with the blocks JUCE's loader walks before it.
std::string gifBytes(int screenWidth, int screenHeight, int width, int height)
{
    std::string bytes = "GIF89a";
    // GIF stores sizes low byte first: 0x1234 becomes 0x34, 0x12.
    bytes += bytesOf({ screenWidth & 0xFF, screenWidth >> 8, screenHeight & 0xFF, screenHeight >> 8 });
    bytes += bytesOf({ 0x80, 0, 0 });           // a global palette of two colours
    bytes += bytesOf({ 0, 0, 0, 255, 255, 255 });
    bytes += bytesOf({ '!', 0xF9, 4, 1, 0, 0, 0, 0 }); // graphic control: transparent colour 0
    bytes += bytesOf({ '!', 0xFE, 3, 'a', 'b', 'c', 0 }); // a comment
    bytes += bytesOf({ ',', 0, 0, 0, 0, width & 0xFF, width >> 8, height & 0xFF, height >> 8, 0 });
    bytes += bytesOf({ 2, 2, 0x4C, 0x01, 0, ';' });
    return bytes;
}

// SOI, a quantisation table, then the frame header of a width × height baseline picture and the end.
std::string jpegHeaderOnly(int width, int height)
{
    // The segment length 67 counts its own two bytes, one table number and the 64 entries appended
    // here.
    std::string bytes = bytesOf({ 0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0 }) + std::string(64, '\x01');
    // JPEG stores height before width, high byte first. The length 17 is 8 fixed bytes plus 3 for
    // each of the 3 components.
    bytes += bytesOf({ 0xFF, 0xC0, 0, 17, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3 });
    bytes += bytesOf({ 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 0xFF, 0xD9 });
    return bytes;
}

std::string pngHeaderOnly(int width, int height)
{
    // The chunk length 13 covers two sizes of four bytes and the five single bytes that follow
    // them.
    std::string bytes = bytesOf({ 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13 }) + "IHDR";
    bytes += bytesOf({ width >> 24, (width >> 16) & 0xFF, (width >> 8) & 0xFF, width & 0xFF });
    bytes += bytesOf({ height >> 24, (height >> 16) & 0xFF, (height >> 8) & 0xFF, height & 0xFF });
    bytes += bytesOf({ 8, 6, 0, 0, 0, 0, 0, 0, 0 });
    return bytes;
}

// The system reports a high-water mark that does not fall again, so only growth between two calls
// says anything. Linux gives it in kilobytes.
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct HeaderCase
{
    const char* name;
    std::string bytes;
    bool readable;
    int width;
    int height;
};
} // namespace

TEST(ImageHeader, ReadsTheSizeTheDecoderOfPngJpegAndGifUses)
{
    // The cuts in the GIF cases are exact. Header and palette take 19 bytes, graphic control 8 and
    // comment 7, so 34 bytes end right before the image block, while 15 bytes end two bytes into
    // the palette. The screen size 0x1234 × 0x0102 has differing bytes, which keeps it distinct
    // from the 16 × 32 image.
    const HeaderCase cases[] = {
        { "png", pngBytes(300, 20), true, 300, 20 },
        { "jpeg", jpegBytes(17, 900), true, 17, 900 },
        { "gif: the first image, not the screen", gifBytes(0x1234, 0x0102, 16, 32), true, 16, 32 },
        { "gif without an image", gifBytes(8, 8, 1, 1).substr(0, 34) + ";", false, 0, 0 },
        { "gif with an empty screen", gifBytes(0, 8, 1, 1), false, 0, 0 },
        { "gif cut in its palette", gifBytes(8, 8, 1, 1).substr(0, 15), false, 0, 0 },
        { "text", "hello, this is no picture", false, 0, 0 },
        { "cut png", pngBytes(8, 8).substr(0, 12), false, 0, 0 },
        { "jpeg without frame", bytesOf({ 0xFF, 0xD8, 0xFF, 0xD9 }), false, 0, 0 },
        { "empty", "", false, 0, 0 },
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The false means the stream does not copy the bytes, so they have to outlive it.
        juce::MemoryInputStream stream(c.bytes.data(), c.bytes.size(), false);
        ImageHeader header;
        EXPECT_EQ(ImageHeader::read(stream, header), c.readable);
        if (c.readable)
        {
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
        }
    }
    // What JUCE's GIF decoder makes of it, as the header said.
    const std::string gif = gifBytes(0x1234, 0x0102, 16, 32);
    juce::MemoryInputStream stream(gif.data(), gif.size(), false);
    const juce::Image decoded = juce::ImageFileFormat::loadFrom(stream);
    EXPECT_EQ(decoded.getWidth(), 16);
    EXPECT_EQ(decoded.getHeight(), 32);
}

TEST(ImageHeader, PictureBombsAreRefusedBeforeTheyAreDecoded)
{
    test::TempDir dir;
    struct Bomb
    {
        const char* name;
        std::string bytes;
    };
    // 65,500 × 65,500 asks the JPEG decoder for about 12 GB, the GIF's 65,535 × 65,535 image (behind a
    // 1 × 1 screen) and the PNG for 12 to 17 GB.
    const Bomb bombs[] = {
        { "jpeg.jpg", jpegHeaderOnly(65500, 65500) },
        { "gif.jpg", gifBytes(1, 1, 65535, 65535) },
        { "png.png", pngHeaderOnly(65535, 65535) },
        { "wide.png", pngBytes(OrvaImage::maximumDecodedSide + 1, 1) },
        { "long.png", pngBytes(8, 8) + std::string(16 * 1024 * 1024, '\0') },
    };
    // Taken after the inputs are built, so their own memory is already part of the starting value.
    const long peakBefore = peakResidentKilobytes();
    for (const Bomb& bomb : bombs)
    {
        SCOPED_TRACE(bomb.name);
        test::writeFileBytes(dir / bomb.name, bomb.bytes);
        // The clock starts after the file is written, so only loading is timed.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(OrvaImage::LoadAlbumPicture(File((dir / bomb.name).string())).isValid());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    // Both sides are in kilobytes, so the allowance is 256 MB, far below the gigabytes that
    // decoding would take.
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 256 * 1024);

    // Within the bounds a picture of each kind decodes.
    test::writeFileBytes(dir / "fine.png", pngBytes(OrvaImage::maximumDecodedSide, 2));
    test::writeFileBytes(dir / "fine.gif", gifBytes(1, 1, 64, 48));
    test::writeFileBytes(dir / "fine.jpg", jpegBytes(40, 30));
    // A side of exactly the maximum is still accepted; one more was refused above.
    EXPECT_EQ(OrvaImage::LoadAlbumPicture(File((dir / "fine.png").string())).getWidth(), OrvaImage::maximumDecodedSide);
    EXPECT_EQ(OrvaImage::LoadAlbumPicture(File((dir / "fine.gif").string())).getHeight(), 48);
    EXPECT_EQ(OrvaImage::LoadAlbumPicture(File((dir / "fine.jpg").string())).getWidth(), 40);
}

} // namespace oc
