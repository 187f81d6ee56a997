/*
 * Checks the string helpers for case mapping, searching, trimming, cutting, replacing, splitting,
 * number conversion and byte decoding. Many helpers change the string they are given and return it
 * as well, so the tests pass a named variable and often carry its result into the next call.
 * Tables list the edge cases, above all empty arguments, whose result differs from helper to
 * helper. Case handling is limited to ASCII and a few German letters and must not follow the
 * process locale.
 */
#include "oc_basics/string/oc_StringUtils.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <clocale>
#include <cstring>

namespace oc
{

namespace
{

// Taking the text by value lets the tests pass literals while the helper gets a named string to
// work on.
std::string upper(std::string s)
{
    return StringUtils::ToUpperCase(s);
}

std::string lower(std::string s)
{
    return StringUtils::ToLowerCase(s);
}

} // namespace

TEST(StringUtilsCase, MapsAsciiAndGermanUmlauts)
{
    EXPECT_EQ(upper("Stra\xC3\x9F"
                    "e"),
              "STRASSE");
    EXPECT_EQ(upper("J\xC3\xBCrgen"), "J\xC3\x9CRGEN");
    EXPECT_EQ(upper("\xC3\xA4\xC3\xB6\xC3\xBC"), "\xC3\x84\xC3\x96\xC3\x9C");
    EXPECT_EQ(lower("\xC3\x84\xC3\x96\xC3\x9C"), "\xC3\xA4\xC3\xB6\xC3\xBC");
    EXPECT_EQ(lower("\xC3\x89"), "\xC3\x89"); // É has no rule
    EXPECT_EQ(lower("STRASSE"), "strasse");   // SS never turns back into ß
    // Letters without a rule keep their bytes, so only the ASCII part of the word changes.
    EXPECT_EQ(upper("caf\xC3\xA9"), "CAF\xC3\xA9");
}

TEST(StringUtilsCase, DoesNotDependOnTheProcessLocale)
{
    // In Latin-1 locales toupper() would map single bytes such as 0xE9; the mapping must not.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale() call may overwrite the text that the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    for (const char* name : { "C.UTF-8", "de_DE.ISO-8859-1", "en_US.UTF-8", "tr_TR.UTF-8" })
    {
        // If a locale is not installed, the call fails and leaves the current one active, so the
        // loop needs no particular set of locales.
        std::setlocale(LC_ALL, name);
        // A lone 0xE9 is é in Latin-1, where toupper() could turn it into 0xC9. The byte must stay
        // as it is.
        EXPECT_EQ(upper("i\xE9\xC3\xA9"), "I\xE9\xC3\xA9") << name;
        EXPECT_EQ(lower("I\xC9"), "i\xC9") << name;
        // Turkish pairs i with a dotted capital, so a comparison that followed the locale could
        // fail here.
        EXPECT_TRUE(StringUtils::EqualsCi("istanbul", "ISTANBUL")) << name;
        // German writes a decimal comma, which must not show up in the text.
        EXPECT_EQ(StringUtils::DoubleToString(0.5), "0.5") << name;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(StringUtilsCase, JuceUpperCaseKeepsUmlautRules)
{
    const juce::String text = juce::String::fromUTF8("gr\xC3\xBC\xC3\x9F"
                                                     "e");
    // The first four bytes are G, R and the two bytes of Ü. What becomes of the ß after them is
    // left open.
    EXPECT_EQ(StringUtils::toUpperCase(text).toStdString().substr(0, 4), "GR\xC3\x9C");
}

TEST(StringUtilsSearch, ComparisonTable)
{
    struct Case
    {
        const char* text;
        const char* other;
        bool contains, startsWith, startsWithCi, endsWith, endsWithCi, equalsCi;
    };
    // The first two rows fix the empty cases: an empty text does not contain or start with an
    // empty one, but "x" does. The variants that ignore case and the EndsWith pair say true for
    // both.
    const Case cases[] = {
        { "", "", false, false, true, true, true, true },
        { "x", "", true, true, true, true, true, false },
        { "abc", "", true, true, true, true, true, false },
        { "Hello World", "hello", false, false, true, false, false, false },
        { "Hello World", "WORLD", false, false, false, false, true, false },
        { "abc", "abc", true, true, true, true, true, true },
        { "ABC", "abc", false, false, true, false, true, true },
        { "ab", "abc", false, false, false, false, false, false },
        { "song.MP3", ".mp3", false, false, false, false, true, false },
        { "\xC3\xA4", "\xC3\x84", false, false, false, false, false, false }, // only ASCII folds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "' / '" + c.other + "'");
        EXPECT_EQ(StringUtils::Contains(c.text, c.other), c.contains);
        EXPECT_EQ(StringUtils::StartsWith(c.text, c.other), c.startsWith);
        EXPECT_EQ(StringUtils::StartsWithCi(c.text, c.other), c.startsWithCi);
        EXPECT_EQ(StringUtils::EndsWith(c.text, c.other), c.endsWith);
        EXPECT_EQ(StringUtils::EndsWithCi(c.text, c.other), c.endsWithCi);
        EXPECT_EQ(StringUtils::EqualsCi(c.text, c.other), c.equalsCi);
    }
}

TEST(StringUtilsSearch, IndexesAndSets)
{
    EXPECT_EQ(StringUtils::IndexOf("a/b/c", '/'), 1);
    EXPECT_EQ(StringUtils::LastIndexOf("a/b/c", '/'), 3);
    EXPECT_EQ(StringUtils::IndexOf("abc", '/'), -1);
    EXPECT_EQ(StringUtils::LastIndexOf("", '/'), -1);
    EXPECT_TRUE(StringUtils::ContainsChar("abc", 'b'));
    EXPECT_FALSE(StringUtils::ContainsChar("abc", 'd'));
    // Here ß counts as "ss", unlike in the comparisons above, which fold ASCII letters only.
    EXPECT_TRUE(StringUtils::ContainsCi("Stra\xC3\x9F"
                                        "e",
                                        "strasse"));
    // An empty text has no character outside the set, so the answer is true.
    EXPECT_TRUE(StringUtils::ContainsOnly("", "01"));
    EXPECT_TRUE(StringUtils::ContainsOnly("0110", "01"));
    EXPECT_FALSE(StringUtils::ContainsOnly("012", "01"));
    // With duplicates the first index is returned. The comparison is case-sensitive, as the next
    // line shows.
    EXPECT_EQ(StringUtils::IndexInStringVector({ "a", "b", "b" }, "b"), 1);
    EXPECT_EQ(StringUtils::IndexInStringVector({ "a", "b" }, "B"), -1);
    EXPECT_EQ(StringUtils::IndexInStringVector({}, ""), -1);
}

TEST(StringUtilsSearch, WildcardMatchesAPrefixOfTheText)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool ignoreCase;
        bool expected;
    };
    // The pattern must be used up but the text need not be: "abc" matches "abcdef", and an empty
    // pattern matches everything. "?" needs exactly one character while "*" may take none. In
    // "t*?.mp3" on "track.mp3" the star takes "rac" and the question mark "k".
    const Case cases[] = {
        { "*.mp3", "song.MP3", false, false },
        { "*.mp3", "song.MP3", true, true },
        { "a?c", "abc", false, true },
        { "abc", "ab", false, false },
        { "abc", "abcdef", false, true },
        { "*.mp3", "x.mp3.part", false, true },
        { "", "anything", false, true },
        { "", "", false, true },
        { "*", "", false, true },
        { "*x", "", false, false },
        { "?", "", false, false },
        { "a*c", "abbbc", false, true },
        { "a*c", "abbbd", false, false },
        { "*.SEI", "track.sei", true, true },
        { "t*?.mp3", "track.mp3", false, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::MatchesWildcard(c.pattern, c.text, c.ignoreCase), c.expected)
            << "'" << c.pattern << "' on '" << c.text << "'";
}

TEST(StringUtilsTrim, TrimsWhitespaceAndCharacterSets)
{
    std::string s = " \t\r\nab c\n ";
    EXPECT_EQ(StringUtils::Trim(s), "ab c");
    s = "  ab  ";
    EXPECT_EQ(StringUtils::TrimStart(s), "ab  ");
    s = "  ab  ";
    EXPECT_EQ(StringUtils::TrimEnd(s), "  ab");
    s = " \t ";
    EXPECT_EQ(StringUtils::Trim(s), "");
    s = "'-- x -'";
    // Each character of the first argument is trimmed on its own, in any order. The string itself
    // changes, so the next call starts from "x -'" and leaves "x".
    EXPECT_EQ(StringUtils::TrimCharactersAtStart(s, "'- "), "x -'");
    EXPECT_EQ(StringUtils::TrimCharactersAtEnd(s, "'- "), "x");
    s = "a,b;c";
    EXPECT_EQ(StringUtils::RemoveChars(",;", s), "abc");
    s = ".mp3";
    EXPECT_EQ(StringUtils::DropLastCharacters(4, s), "");
    s = "ab";
    EXPECT_EQ(StringUtils::DropLastCharacters(1, s), "a");
    s = "ab";
    // Asking for more characters than there are empties the string.
    EXPECT_EQ(StringUtils::DropLastCharacters(10, s), "");
}

TEST(StringUtilsSections, UpToAndFromOccurrences)
{
    // Without a match, UpToFirstOccurence returns the whole text, while FromLastOccurence returns
    // nothing.
    EXPECT_EQ(StringUtils::UpToFirstOccurence("-", "abc"), "abc");
    EXPECT_EQ(StringUtils::UpToFirstOccurence("-", "a-b-c"), "a");
    // An empty separator is found at position 0, so nothing comes before it.
    EXPECT_EQ(StringUtils::UpToFirstOccurence("", "abc"), "");
    EXPECT_EQ(StringUtils::UpToFirstOccurenceCi(" FEAT ", "x feat y"), "x");
    EXPECT_EQ(StringUtils::FromLastOccurence("/", "a/b/c.dmg"), "c.dmg");
    EXPECT_EQ(StringUtils::FromLastOccurence("/", "abc"), "");
    // The result begins one character after the start of the last match, whatever the length of
    // the separator: "ab" is found at index 2 of "xxaby", so the text from index 3 is returned.
    EXPECT_EQ(StringUtils::FromLastOccurence("ab", "xxaby"), "by");
    EXPECT_EQ(StringUtils::FromLastOccurence("", "abc"), "");
    EXPECT_EQ(StringUtils::FromLastOccurence("abcd", "abc"), "");
    EXPECT_EQ(StringUtils::FromLastOccurenceCi("AB", "xxabyAbz"), "bz");
}

TEST(StringUtilsSections, ReplaceSectionNeverAppends)
{
    std::string s = "abcdef";
    // The string is changed in place and each line works on the previous result. Here two
    // characters from index 1 are replaced, giving "aXYdef".
    EXPECT_EQ(StringUtils::ReplaceSection(1, 2, "XY", s), "aXYdef");
    // A length past the end is cut to what is there: index 4 onward goes and "aXYd!" remains.
    EXPECT_EQ(StringUtils::ReplaceSection(4, 100, "!", s), "aXYd!");
    // The string now has five characters, so index 5 is its end. A position at or past the end
    // changes nothing.
    EXPECT_EQ(StringUtils::ReplaceSection(5, 1, "tail", s), "aXYd!");
    EXPECT_EQ(StringUtils::ReplaceSection(99, 1, "tail", s), "aXYd!");
}

TEST(StringUtilsSections, StripSectionBetween)
{
    struct Case
    {
        const char* open;
        const char* close;
        const char* text;
        const char* expected;
    };
    // A section runs from an opening mark to the first closing mark after it, without nesting: "a
    // (b (c) d) e" loses "(b (c)" and keeps " d) e". An opening mark that is never closed stays.
    // An empty opening mark matches at the start, an empty closing mark removes nothing.
    const Case cases[] = {
        { "(", ")", "a (b) c (d)", "a  c " },
        { "(", ")", "a) b (c)", "a) b (c)" },
        { "(", ")", "a (b (c) d) e", "a  d) e" },
        { "(", ")", "a (b", "a (b" },
        { "[", "]", "", "" },
        { "<!--", "-->", "x<!--c-->y", "xy" },
        { "", ")", "ab)c", "c" },
        { "(", "", "a(b", "a(b" },
    };
    for (const auto& c : cases)
    {
        std::string s = c.text;
        EXPECT_EQ(StringUtils::StripSectionBetween(c.open, c.close, s), c.expected) << c.text;
    }
}

TEST(StringUtilsReplace, ReplacesEveryOccurrenceOnce)
{
    struct Case
    {
        const char* find;
        const char* replacement;
        const char* text;
        const char* expected;
        bool ignoreCase;
    };
    // The search goes on behind the inserted text, so replacing "a" with "aa" ends. Matches do not
    // overlap: "banana" holds "ana" twice but only the first is replaced, giving "b-na". An empty
    // search text changes nothing.
    const Case cases[] = {
        { "a", "aa", "banana", "baanaanaa", false },
        { "", "x", "banana", "banana", false },
        { "a", "x", "", "", false },
        { "ana", "-", "banana", "b-na", false },
        { "A", "o", "bAnana", "bonana", false },
        { "A", "o", "bAnana", "bonono", true },
        { "http://http://", "http://", "HTTP://http://x", "http://x", true },
        { "x", "", "xxaxx", "a", false },
    };
    for (const auto& c : cases)
    {
        std::string s = c.text;
        if (c.ignoreCase)
            StringUtils::ReplaceAllCi(c.find, c.replacement, s);
        else
            StringUtils::ReplaceAll(c.find, c.replacement, s);
        EXPECT_EQ(s, c.expected) << c.find << " in " << c.text;
    }
}

TEST(StringUtilsSplit, SkipsEmptyPartsAndAppends)
{
    // Split adds to the vector and does not clear it, so the entry already there must survive. The
    // other cases clear it themselves.
    std::vector<std::string> parts { "kept" };
    StringUtils::Split(";a;;b;", ";", parts);
    EXPECT_EQ(parts, (std::vector<std::string> { "kept", "a", "b" }));

    parts.clear();
    // The delimiter argument is a set of characters, not one separator text.
    StringUtils::Split("a b\tc", " \t", parts);
    EXPECT_EQ(parts, (std::vector<std::string> { "a", "b", "c" }));

    parts.clear();
    // With no delimiters the text is one part, unless it is empty: then no part is added.
    StringUtils::Split("whole", "", parts);
    EXPECT_EQ(parts, (std::vector<std::string> { "whole" }));

    parts.clear();
    StringUtils::Split("", "", parts);
    StringUtils::Split(";;;", ";", parts);
    EXPECT_TRUE(parts.empty());

    std::vector<std::string> lines;
    // Blank lines disappear, because empty parts are skipped. A caller cannot derive line numbers
    // from the result.
    StringUtils::SplitIntoLines("a\r\n\r\nb", lines);
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "b" }));

    EXPECT_EQ(StringUtils::JoinIntoString({ "a", "b", "c" }, ", "), "a, b, c");
    EXPECT_EQ(StringUtils::JoinIntoString({ "a" }, ", "), "a");
    EXPECT_EQ(StringUtils::JoinIntoString({}, ", "), "");
}

TEST(StringUtilsNumbers, FormatsNumbers)
{
    EXPECT_EQ(StringUtils::IntToString(-42), "-42");
    EXPECT_EQ(StringUtils::IntToString(9223372036854775807LL), "9223372036854775807");
    EXPECT_EQ(StringUtils::IntToString(static_cast<int64_t>(-1)), "-1");
    // The largest unsigned value needs an unsigned conversion. Passed through a signed type it
    // would print as -1.
    EXPECT_EQ(StringUtils::IntToString(static_cast<size_t>(18446744073709551615ULL)), "18446744073709551615");
    EXPECT_EQ(StringUtils::IntToString(3u), "3");
    EXPECT_EQ(StringUtils::DoubleToString(0.5), "0.5");
    // Six significant digits are kept, so larger values are rounded and written with an exponent.
    EXPECT_EQ(StringUtils::DoubleToString(1234567.0), "1.23457e+06");
    EXPECT_EQ(StringUtils::DoubleToString(100.0), "100");
    // At least two digits, more if needed. Negative numbers show their 32-bit pattern, so -1 gives
    // "ffffffff".
    EXPECT_EQ(StringUtils::ToHexString(5), "05");
    EXPECT_EQ(StringUtils::ToHexString(10), "0a");
    EXPECT_EQ(StringUtils::ToHexString(255), "ff");
    EXPECT_EQ(StringUtils::ToHexString(4096), "1000");
    EXPECT_EQ(StringUtils::ToHexString(-1), "ffffffff");
    EXPECT_EQ(StringUtils::GetZeroPaddedString(2, 7), "07");
    // The width is a minimum, so longer numbers are not cut.
    EXPECT_EQ(StringUtils::GetZeroPaddedString(2, 123), "123");
    EXPECT_EQ(StringUtils::getZeroPaddedString(3, 7), juce::String("007"));
    EXPECT_EQ(StringUtils::PaddedLeft("42", ' ', 5), "   42");
    EXPECT_EQ(StringUtils::PaddedLeft("123456", '0', 3), "123456");
    EXPECT_EQ(StringUtils::GetImageName("play"), "play@2x.png");
}

TEST(StringUtilsNumbers, ParsesNumbersLikeTheCLibrary)
{
    struct Case
    {
        const char* text;
        int asInt;
        long long asInt64;
    };
    // The int version reads decimal only, while the 64-bit version recognises prefixes: "010" is
    // 10 and 8, "0x1F" is 0 and 31. Too large a number stops at the 64-bit maximum, and the int
    // result of -1 equals the low 32 bits of that maximum.
    const Case cases[] = {
        { "12abc", 12, 12 }, { "  -7", -7, -7 },
        { "+3", 3, 3 },      { "010", 10, 8 },
        { "0x1F", 0, 31 },   { "abc", 0, 0 },
        { "", 0, 0 },        { "99999999999999999999999", -1, 9223372036854775807LL },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StringUtils::StringToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(StringUtils::StringToInt64(c.text), c.asInt64) << c.text;
    }
}

TEST(StringUtilsAscii, KeepsOnlyPrintableAsciiUpToTheClosingBrace)
{
    // Both bytes of é are dropped, and so is "~", which is printable but comes after the closing
    // brace.
    EXPECT_EQ(StringUtils::GetAsciiString("Caf\xC3\xA9 ~1"), "Caf 1");
    EXPECT_EQ(StringUtils::GetAsciiString("a\tb\x7F{}|~"), "ab{}|");
    EXPECT_EQ(StringUtils::getAsciiString(juce::String::fromUTF8("Caf\xC3\xA9 ~1")), juce::String("Caf 1"));
}

TEST(StringUtilsBytes, FromDataChoosesUtf8OrLatin1)
{
    struct Case
    {
        std::string bytes;
        const char* charset;
        std::string expected;
    };
    // Lengths are given where a NUL belongs to the data. Valid UTF-8 loses its trailing NUL, but
    // when a bad byte forces the Latin-1 reading, each byte is converted and the NULs stay: four
    // bytes become five, since 0xE9 turns into C3 A9.
    const Case cases[] = {
        { std::string("A\xE9\0\0", 4), "utf-8", std::string("A\xC3\xA9\0\0", 5) },
        { std::string("AB\0", 3), "utf-8", "AB" },
        { "Gr\xC3\xBC\xC3\x9F"
          "e",
          "utf-8",
          "Gr\xC3\xBC\xC3\x9F"
          "e" },
        { "Gr\xC3\xBC", "ISO-8859-15", "Gr\xC3\x83\xC2\xBC" }, // the charset wins over valid UTF-8
        { "\xE9t\xE9", "", "\xC3\xA9t\xC3\xA9" },
        { "\xC3", "utf-8", "\xC3\x83" }, // cut-off sequence
        { "", "utf-8", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::FromData(c.bytes.data(), c.bytes.size(), c.charset), c.expected) << c.bytes;
    // A null pointer is accepted together with length 0.
    EXPECT_EQ(StringUtils::FromData(nullptr, 0, "utf-8"), "");
}

TEST(StringUtilsBytes, WideAndJuceConversions)
{
    const wchar_t wide[] = L"abc";
    EXPECT_EQ(StringUtils::WideFromData(wide, 2), L"ab");
    const juce::String j = StringUtils::StdToJuceString("J\xC3\xBCrgen");
    // JUCE counts characters, not bytes: the name has six characters in seven bytes.
    EXPECT_EQ(j.length(), 6);
    EXPECT_EQ(j.toStdString(), "J\xC3\xBCrgen");
}

} // namespace oc
