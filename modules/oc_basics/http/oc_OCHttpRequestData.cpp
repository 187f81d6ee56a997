/*
 * Gathers the response body in memory chunk by chunk and gives it out as text; trimming and
 * cutting work on a copy, so the stored bytes stay as received.
 */
#include "oc_basics/http/oc_OCHttpRequestData.h"

namespace oc
{

std::string textWithoutTrailingNuls(const std::vector<char>& bytes)
{
    // Only the end is trimmed: "a\0b\0\0" keeps three bytes, inner NUL included.
    size_t length = bytes.size();
    while (length > 0 && bytes[length - 1] == '\0')
        --length;
    return std::string(bytes.data(), length);
}

void appendResponseChunk(std::vector<char>& body, uint64_t expectedSize, const char* data, size_t length)
{
    if (body.empty() && expectedSize != 0)
        body.reserve(static_cast<size_t>(expectedSize));
    body.insert(body.end(), data, data + length);
}

std::string OCHttpRequestData::getResponseAsString(size_t maxLength) const
{
    std::string text = textWithoutTrailingNuls(response);
    if (maxLength != 0 && maxLength < text.size())
        text.resize(maxLength);
    return text;
}

size_t OCHttpRequestData::writeImpl(const char* data, size_t size, size_t count)
{
    appendResponseChunk(response, getResponseContentSize(), data, size * count);
    // libcurl treats any other count as a write error.
    return size * count;
}

} // namespace oc
