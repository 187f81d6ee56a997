/*
 * Checks that withoutFormatCharacters() drops invisible Unicode format characters and returns
 * other text, even broken UTF-8, byte for byte.
 */
#include "oc_basics/string/oc_FormatCharacters.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(FormatCharacters, InvisibleFormatCharactersGoAndEverythingElseStays)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string kept;
    };
    // A literal is split where a hex digit follows an escape, because \x takes every hex digit
    // after it. The kept dash E2 80 93 shares two bytes with the removed E2 80 AE, so whole
    // sequences must be compared.
    const Case cases[] = {
        { "right-to-left override", "Evil\xE2\x80\xAEgnp.exe", "Evilgnp.exe" },
        { "isolates and marks",
          "\xE2\x81\xA6"
          "A\xE2\x80\x8F"
          "B\xE2\x81\xA9",
          "AB" },
        { "zero-width space and byte order mark", "\xEF\xBB\xBFSo\xE2\x80\x8BWhat", "SoWhat" },
        { "soft hyphen", "Ex\xC2\xADtra", "Extra" },
        { "tag characters", "Flag\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2", "Flag" },
        { "letters beyond ASCII", "Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga \xF0\x9F\x8E\xB5",
          "Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga \xF0\x9F\x8E\xB5" },
        { "bytes that are no UTF-8",
          "a\xFF\xE2\x80"
          "b\xC3",
          "a\xFF\xE2\x80"
          "b\xC3" },
        { "empty", "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutFormatCharacters(c.text), c.kept) << c.what;
}

} // namespace oc
