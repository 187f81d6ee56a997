#pragma once

#include <cstddef>
#include <string>

// Conversions between UTF-8 byte strings and wide strings (32-bit elements holding either UTF-16 code
// units or Unicode code points), and the repair of invalid UTF-8. Invalid input raises utfcpp's
// exceptions (all derived from std::exception) as noted; text from outside is checked with isutf8 or
// repaired with ensureutf8 first.

namespace oc
{

// UTF-16 code units -> UTF-8; an unpaired surrogate or an element above 0xFFFF raises utf8::invalid_utf16.
std::string toutf8(const wchar_t* wide);
std::string toutf8(const std::wstring& wide);

// Code points -> UTF-8; a surrogate or a value above U+10FFFF raises utf8::invalid_code_point.
std::string utf32toutf8(const wchar_t* wide);
std::string utf32toutf8(const std::wstring& wide);

// UTF-8 -> UTF-16 code units (code points above U+FFFF become surrogate pairs); invalid UTF-8 raises.
std::wstring toutf16(const char* text);
std::wstring toutf16(const std::string& text);

// UTF-8 -> code points; invalid UTF-8 raises.
std::wstring toutf32(const char* text);
std::wstring toutf32(const std::string& text);

// Valid UTF-8 is kept byte for byte; each invalid or cut-off sequence becomes one space. Never raises.
std::string ensureutf8(const char* text);
std::string ensureutf8(const std::string& text);

std::string cleaneduputf8(const char* text);
std::string cleaneduputf8(const std::string& text);

bool isutf8(const char* data, size_t length);

// Static forms of the conversions above, on C strings.
struct UtfUtils
{
    static std::wstring ToUTF16(const char* text) { return toutf16(text); }
    static std::string UTF16ToUTF8(const wchar_t* wide) { return toutf8(wide); }
    static std::wstring ToUTF32(const char* text) { return toutf32(text); }
    static std::string UTF32ToUTF8(const wchar_t* wide) { return utf32toutf8(wide); }
};

} // namespace oc
