#pragma once

#include <string>

namespace oc
{

// The UTF-8 text without its invisible format characters (Unicode category Cf: direction marks, embeddings and
// overrides, zero-width characters, the soft hyphen, byte order marks, tag characters). Outside text keeps
// them out of what lists show, so that a right-to-left override cannot make a title read as another.
// Bytes that are no UTF-8 are kept as they are.
std::string withoutFormatCharacters(const std::string& text);

} // namespace oc
