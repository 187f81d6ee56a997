/*
 * Strips the code points of a fixed range table from UTF-8 text. withoutFormatCharacters walks the
 * string, letting sequenceAt measure and decode one sequence at a time and isFormatCharacter look
 * the code point up. Bytes that do not decode are copied through, so damaged text loses nothing.
 * No state outlives a call.
 */
#include "oc_basics/string/oc_FormatCharacters.h"

#include <cstdint>

namespace oc
{

namespace
{
struct Range
{
    // Both ends are inclusive, so a single character has first equal to last.
    char32_t first;
    char32_t last;
};

// Unicode's format characters (general category Cf).
constexpr Range kFormatCharacters[] = {
    { 0x00AD, 0x00AD },   { 0x0600, 0x0605 },   { 0x061C, 0x061C },   { 0x06DD, 0x06DD },   { 0x070F, 0x070F },
    { 0x0890, 0x0891 },   { 0x08E2, 0x08E2 },   { 0x180E, 0x180E },   { 0x200B, 0x200F },   { 0x202A, 0x202E },
    { 0x2060, 0x2064 },   { 0x2066, 0x206F },   { 0xFEFF, 0xFEFF },   { 0xFFF9, 0xFFFB },   { 0x110BD, 0x110BD },
    { 0x110CD, 0x110CD }, { 0x13430, 0x1343F }, { 0x1BCA0, 0x1BCA3 }, { 0x1D173, 0x1D17A }, { 0xE0001, 0xE0001 },
    { 0xE0020, 0xE007F },
};

bool isFormatCharacter(char32_t c)
{
    for (const Range& range : kFormatCharacters)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when there is none.
size_t sequenceAt(const std::string& text, size_t at, char32_t& code)
{
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF start no sequence here and fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 80 AE gives 0x2, 0x80, then 0x202E, which the
        // table lists.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}
} // namespace

std::string withoutFormatCharacters(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        char32_t code = 0;
        const size_t length = sequenceAt(text, at, code);
        if (length == 0)
        {
            // Advancing by a single byte keeps the loop moving and lets decoding resume at the
            // very next byte.
            kept += text[at++];
            continue;
        }
        if (!isFormatCharacter(code))
            kept.append(text, at, length);
        at += length;
    }
    return kept;
}

} // namespace oc
