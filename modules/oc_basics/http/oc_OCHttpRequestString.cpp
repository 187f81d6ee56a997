/*
 * Gathers the body's chunks as raw bytes, turns them into text when the transfer ends and then
 * frees the byte buffer.
 */
#include "oc_basics/http/oc_OCHttpRequestString.h"

#include "oc_basics/http/oc_OCHttpRequestData.h"

namespace oc
{

size_t OCHttpRequestString::writeImpl(const char* data, size_t size, size_t count)
{
    appendResponseChunk(bytes, getResponseContentSize(), data, size * count);
    return size * count;
}

bool OCHttpRequestString::finishedImpl()
{
    response = textWithoutTrailingNuls(bytes);
    std::vector<char>().swap(bytes);
    return true;
}

} // namespace oc
