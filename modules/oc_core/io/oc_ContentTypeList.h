#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace oc
{

// A fixed list of content types. A content type belongs to it only when it equals an entry exactly:
// same bytes, case-sensitive, no trimming, no parameters.
template <size_t N>
bool isListedContentType(const std::array<std::string_view, N>& list, const std::string& contentType)
{
    return std::find(list.begin(), list.end(), contentType) != list.end();
}

} // namespace oc
