#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <utf8.h>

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
    int written = vswprintf(buffer, messageBufferSize, format, args);
    if (written < 0)
    {
        // vswprintf fails instead of truncating: keep what it wrote up to the cap.
        buffer[messageBufferSize - 1] = L'\0';
    }
    std::wstring wide(buffer);
    std::string utf8;
    utf8::utf32to8(wide.begin(), wide.end(), std::back_inserter(utf8));
    return utf8;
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
