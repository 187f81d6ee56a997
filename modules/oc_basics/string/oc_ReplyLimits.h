#pragma once

#include <cstddef>
#include <string>

namespace oc
{

// Bounds of what a reader takes from a server. The JSON and XML parsers recurse once per nesting level, so
// a reply nested thousands deep would overflow the stack; such replies, and very long ones, are refused
// before they are parsed.
namespace ReplyLimits
{
constexpr size_t maximumDepth = 64;
constexpr size_t maximumBytes = 4 * 1024 * 1024;

// Counted as RapidXml's parse<0> reads the text: the depth of the deepest element, every start tag opening
// a level and every end tag closing one (a self-closing element is a level deep as well); comments, CDATA,
// declarations, DOCTYPEs (with their "[...]" subsets) and processing instructions open none, and what the
// parser skips, this skips alike.
bool xmlNestingWithinLimit(const std::string& text, size_t limit = maximumDepth);
// Every "[" and "{" outside a string opens a level, every "]" and "}" closes one.
bool jsonNestingWithinLimit(const std::string& text, size_t limit = maximumDepth);

// Why a reply is refused unparsed ("" when it is within both limits).
std::string xmlRefusal(const std::string& text);
std::string jsonRefusal(const std::string& text);
} // namespace ReplyLimits

} // namespace oc
