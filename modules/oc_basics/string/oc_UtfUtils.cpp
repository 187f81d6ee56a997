/*
 * Converts between UTF-8 and wide strings through utfcpp's checked functions and replaces invalid
 * UTF-8 by spaces. The public overloads only work out the begin and end of the text and pass them
 * to a shared helper. Pointer overloads measure up to the first zero, so they need a non-null,
 * terminated text; string overloads use the stored size and keep embedded zeros.
 */
#include "oc_basics/string/oc_UtfUtils.h"

#include <cstring>
#include <cwchar>
#include <iterator>
#include <utf8.h>

namespace oc
{

namespace
{
// Without the check below, an element such as 0x10041 would be cut to 0x0041 and come out as "A"
// instead of raising.
std::string utf16ToUtf8(const wchar_t* begin, const wchar_t* end)
{
    // utfcpp reads only the low 16 bits of each element; a wider element is no UTF-16 unit at all.
    for (const wchar_t* it = begin; it != end; ++it)
        if (static_cast<uint32_t>(*it) > 0xFFFF)
            throw utf8::invalid_utf16(static_cast<uint16_t>(*it));

    std::string result;
    utf8::utf16to8(begin, end, std::back_inserter(result));
    return result;
}

std::string utf32ToUtf8(const wchar_t* begin, const wchar_t* end)
{
    std::string result;
    utf8::utf32to8(begin, end, std::back_inserter(result));
    return result;
}

// Each UTF-16 unit fills one wchar_t of its own: the bytes F0 9F 98 80 (U+1F600) give the two
// elements 0xD83D and 0xDE00, where utf8ToUtf32 gives one.
std::wstring utf8ToUtf16(const char* begin, const char* end)
{
    std::wstring result;
    utf8::utf8to16(begin, end, std::back_inserter(result));
    return result;
}

std::wstring utf8ToUtf32(const char* begin, const char* end)
{
    std::wstring result;
    utf8::utf8to32(begin, end, std::back_inserter(result));
    return result;
}

bool isContinuationByte(char c)
{
    // Continuation bytes have 10 as their top bits: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
    // gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string repairUtf8(const char* begin, const char* end)
{
    std::string result;
    // Enough for every input, since a space replaces at least one byte.
    result.reserve(static_cast<size_t>(end - begin));
    const char* it = begin;
    while (it != end)
    {
        const char* sequenceStart = it;
        const auto check = utf8::internal::validate_next(it, end);
        if (check == utf8::internal::UTF8_OK)
        {
            // On success validate_next has moved the iterator past the sequence, so this copies
            // exactly its bytes.
            result.append(sequenceStart, it);
            continue;
        }

        result += ' ';
        // Resume right after the first bad byte, so that a valid character behind a broken
        // sequence survives: E2 82 41 becomes a space and "A".
        it = sequenceStart + 1;
        // A byte that cannot start a sequence stands for itself, so 80 80 gives two spaces,
        // whereas the overlong C0 80 gives one.
        if (check != utf8::internal::INVALID_LEAD)
        {
            // A broken multi-byte sequence, also one cut off by the end of the text, counts once.
            while (it != end && isContinuationByte(*it))
                ++it;
        }
    }
    return result;
}
} // namespace

std::string toutf8(const wchar_t* wide)
{
    return utf16ToUtf8(wide, wide + std::wcslen(wide));
}

std::string toutf8(const std::wstring& wide)
{
    return utf16ToUtf8(wide.data(), wide.data() + wide.size());
}

std::string utf32toutf8(const wchar_t* wide)
{
    return utf32ToUtf8(wide, wide + std::wcslen(wide));
}

std::string utf32toutf8(const std::wstring& wide)
{
    return utf32ToUtf8(wide.data(), wide.data() + wide.size());
}

std::wstring toutf16(const char* text)
{
    return utf8ToUtf16(text, text + std::strlen(text));
}

std::wstring toutf16(const std::string& text)
{
    return utf8ToUtf16(text.data(), text.data() + text.size());
}

std::wstring toutf32(const char* text)
{
    return utf8ToUtf32(text, text + std::strlen(text));
}

std::wstring toutf32(const std::string& text)
{
    return utf8ToUtf32(text.data(), text.data() + text.size());
}

std::string ensureutf8(const char* text)
{
    return repairUtf8(text, text + std::strlen(text));
}

std::string ensureutf8(const std::string& text)
{
    return repairUtf8(text.data(), text.data() + text.size());
}

std::string cleaneduputf8(const char* text)
{
    return text;
}

std::string cleaneduputf8(const std::string& text)
{
    return text;
}

bool isutf8(const char* data, size_t length)
{
    // Exactly length bytes are examined, zeros included; a length of 0 counts as valid.
    return utf8::is_valid(data, data + length);
}

} // namespace oc
