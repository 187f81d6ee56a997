#pragma once

#include <string>

namespace oc
{

// Asks fontconfig which installed font file draws a character the theme's font lacks (Debian's font packages:
// fonts-dejavu-core, fonts-tlwg-loma-ttf, fonts-wqy-microhei give Arabic, Hebrew, Thai, Chinese, Japanese and
// Korean). Only a file whose first face has the character is named, since that is the face that gets loaded.
class FallbackFonts
{
public:
    // The font file, or empty when no installed font has the character.
    static std::string fileCovering(char32_t character, bool bold);
};

} // namespace oc
