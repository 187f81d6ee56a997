#pragma once

#include "oc_basics/string/oc_ReplyLimits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace oc
{

// The readers of the playlist formats. Each appends the stream addresses of a body to the list, skipping
// empty and repeated ones; a limit of 0 means no limit. None of them throws: a malformed body is traced.
namespace PlaylistParsers
{
// Both formats in one: address lines and PLS "FileN=" entries.
void ParseM3uPls(const std::string& body, size_t limit, std::vector<std::string>& addresses);
void ParseXspf(const std::string& body, size_t limit, std::vector<std::string>& addresses);
void ParseAsx(const std::string& body, std::vector<std::string>& addresses);
void ParseRam(const std::string& body, std::vector<std::string>& addresses);

// XML nested deeper than this is refused unparsed: the XML parser recurses once per element level.
constexpr size_t maximumXmlDepth = ReplyLimits::maximumDepth;
} // namespace PlaylistParsers

} // namespace oc
