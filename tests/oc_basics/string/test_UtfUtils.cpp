/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32, where both wide forms are held in a
 * std::wstring with one unit per wchar_t. The converters throw utfcpp exceptions on broken input,
 * whereas ensureutf8 repairs it and isutf8 only reports it. The cases that put U+1F600 into a
 * single wchar_t need a wchar_t wider than 16 bits.
 */
#include "oc_basics/string/oc_UtfUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utf8.h>

namespace oc
{

TEST(Utf, Utf16UsesSurrogatePairsAboveTheBasicPlane)
{
    const std::string grinning = "\xF0\x9F\x98\x80"; // U+1F600
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to D800 and its lower
    // ten, 0x200, to DC00, which gives D83D DE00.
    EXPECT_EQ(toutf16(grinning), (std::wstring { wchar_t(0xD83D), wchar_t(0xDE00) }));
    EXPECT_EQ(toutf8(std::wstring { wchar_t(0xD83D), wchar_t(0xDE00) }), grinning);
    EXPECT_EQ(toutf32(grinning), std::wstring(1, wchar_t(0x1F600)));
    EXPECT_EQ(utf32toutf8(std::wstring(1, wchar_t(0x1F600))), grinning);
}

TEST(Utf, RoundTripsEveryForm)
{
    // Holds characters of one, two, three and four bytes, so every UTF-8 length makes the round
    // trip.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC \xF0\x9F\x8E\xB5";
    EXPECT_EQ(toutf8(toutf16(text)), text);
    EXPECT_EQ(utf32toutf8(toutf32(text)), text);
    EXPECT_EQ(UtfUtils::UTF16ToUTF8(UtfUtils::ToUTF16(text.c_str()).c_str()), text);
    EXPECT_EQ(UtfUtils::UTF32ToUTF8(UtfUtils::ToUTF32(text.c_str()).c_str()), text);
    EXPECT_EQ(toutf8(L""), "");
}

TEST(Utf, InvalidInputRaisesUtfcppErrors)
{
    EXPECT_THROW(toutf8(std::wstring(1, wchar_t(0xD83D))), utf8::invalid_utf16);
    EXPECT_THROW(toutf8(std::wstring(1, wchar_t(0xDE00))), utf8::invalid_utf16);
    EXPECT_THROW(toutf8(std::wstring(1, wchar_t(0x1F600))), utf8::invalid_utf16); // not a 16-bit unit
    EXPECT_THROW(utf32toutf8(std::wstring(1, wchar_t(0xD800))), utf8::invalid_code_point);
    // One above 0x10FFFF, the highest code point.
    EXPECT_THROW(utf32toutf8(std::wstring(1, wchar_t(0x110000))), utf8::invalid_code_point);
    EXPECT_THROW(toutf16("A\xFF"), utf8::invalid_utf8);
    // C3 announces a second byte that is missing. Running out of input is a different exception
    // from meeting a wrong byte.
    EXPECT_THROW(toutf32(std::string("A\xC3")), utf8::not_enough_room);
}

TEST(Utf, EnsureUtf8ReplacesEachBrokenSequenceWithOneSpace)
{
    struct Case
    {
        const char* what;
        std::string input;
        std::string expected;
    };
    // A sequence that is complete in form but encodes a forbidden value becomes one space, however
    // long it is. Continuation bytes without a lead byte give one space apiece, and an incomplete
    // sequence stops before the next ordinary character, which is kept.
    const Case cases[] = {
        { "valid text is kept", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80" },
        { "invalid lead byte",
          "A\xFF"
          "B",
          "A B" },
        { "stray continuation bytes one by one",
          "A\x80\x80"
          "B",
          "A  B" },
        { "incomplete sequence keeps the next character",
          "\xC3"
          "A",
          " A" },
        { "overlong sequence counts once",
          "A\xC0\x80"
          "B",
          "A B" },
        { "out of range counts once",
          "A\xF4\x90\x80\x80"
          "B",
          "A B" },
        { "surrogate counts once",
          "A\xED\xA0\x80"
          "B",
          "A B" },
        { "sequence cut off by the end", "A\xC3", "A " },
        { "longer sequence cut off by the end", "A\xE2\x82", "A " },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ensureutf8(c.input), c.expected) << c.what;
        EXPECT_TRUE(isutf8(ensureutf8(c.input).data(), ensureutf8(c.input).size())) << c.what;
    }
    EXPECT_EQ(ensureutf8("A\xFF"), "A ");
}

TEST(Utf, IsUtf8ChecksTheWholeRange)
{
    const std::string valid = "a\xC3\xA9";
    EXPECT_TRUE(isutf8(valid.data(), valid.size()));
    // Dropping the last byte leaves the lead byte C3 on its own.
    EXPECT_FALSE(isutf8(valid.data(), valid.size() - 1));
    EXPECT_TRUE(isutf8("", 0));
    // The explicit length is needed, as the literal would otherwise end at its NUL. A NUL is valid
    // UTF-8 and must not stop the check.
    const std::string withNul("a\0b", 3);
    EXPECT_TRUE(isutf8(withNul.data(), withNul.size()));
    EXPECT_EQ(cleaneduputf8("a\xFF"), "a\xFF");
}

} // namespace oc
