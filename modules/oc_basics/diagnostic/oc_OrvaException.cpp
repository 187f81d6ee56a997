#include "oc_basics/diagnostic/oc_OrvaException.h"

#include "oc_basics/string/oc_UtfUtils.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace oc
{

namespace
{
constexpr size_t messageBufferSize = 8192;

std::string formatNarrow(const char* format, va_list args)
{
    char buffer[messageBufferSize];
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return {};
    return std::string(buffer);
}

std::string formatWide(const wchar_t* format, va_list args)
{
    wchar_t buffer[messageBufferSize];
    buffer[0] = L'\0';
    const int written = vswprintf(buffer, messageBufferSize, format, args);
    if (written < 0)
    {
        // vswprintf fails instead of truncating: keep what it wrote up to the cap.
        buffer[messageBufferSize - 1] = L'\0';
    }
    // Wide characters here are code points. The constructor must not raise, so values that are no
    // code point (from a %lc argument, say) become spaces, as broken UTF-8 does elsewhere.
    std::wstring wide(buffer);
    for (wchar_t& c : wide)
        if ((c >= 0xD800 && c <= 0xDFFF) || static_cast<uint32_t>(c) > 0x10FFFF)
            c = L' ';
    return utf32toutf8(wide);
}
} // namespace

OrvaException::OrvaException(const char*, int, const char* format, ...) : std::runtime_error(std::string())
{
    va_list args;
    va_start(args, format);
    message = formatNarrow(format, args);
    va_end(args);
    static_cast<std::runtime_error&>(*this) = std::runtime_error(message);
}

OrvaException::OrvaException(const char*, int, const wchar_t* format, ...) : std::runtime_error(std::string())
{
    va_list args;
    va_start(args, format);
    message = formatWide(format, args);
    va_end(args);
    static_cast<std::runtime_error&>(*this) = std::runtime_error(message);
}

} // namespace oc
