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

// Counted the way the XML parser descends: every start tag that is not self-closing opens a level and
// every end tag closes one; comments, CDATA, declarations and processing instructions open none.
bool xmlNestingWithinLimit(const std::string& text, size_t limit = maximumDepth);
// Every "[" and "{" outside a string opens a level, every "]" and "}" closes one.
bool jsonNestingWithinLimit(const std::string& text, size_t limit = maximumDepth);

// Why a reply is refused unparsed ("" when it is within both limits).
std::string xmlRefusal(const std::string& text);
std::string jsonRefusal(const std::string& text);
} // namespace ReplyLimits

} // namespace oc
