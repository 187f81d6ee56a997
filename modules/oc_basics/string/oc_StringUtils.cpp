/*
 * Searches, compares, re-cases, trims, cuts, splits and formats std::strings byte by byte. Helpers
 * in the unnamed namespace do the shared work: regionEqualsCi compares one stretch of text and
 * carries the case-blind searches, and replaceEvery drives both replace functions with a finder
 * passed in. No state is kept between calls. Functions that take a non-const text change it in
 * place and hand the same reference back, so callers that need the original make a copy first.
 */
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/string/oc_UnicodeCase.h"
#include "oc_basics/string/oc_UtfUtils.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace oc
{

namespace
{

const char* const whitespace = " \n\r\t";

// The "C" classification, on purpose not the process locale: only ASCII letters change case.
char asciiUpper(char c)
{
    // Bytes of multi-byte UTF-8 characters are 0x80 or above and fall outside a to z, so mapping
    // byte by byte leaves them intact.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(char a, char b)
{
    return asciiUpper(a) == asciiUpper(b);
}

// Precondition: pos + find.size() must not exceed text.size(), since nothing is checked here and
// the callers have to test the sizes first. An empty find counts as equal.
bool regionEqualsCi(const std::string& text, size_t pos, const std::string& find)
{
    for (size_t i = 0; i < find.size(); ++i)
        if (!equalsIgnoringCase(text[pos + i], find[i]))
            return false;
    return true;
}

size_t findCi(const std::string& text, const std::string& find, size_t from)
{
    if (find.size() > text.size())
        return std::string::npos;
    // The bound is written as a sum, so nothing is subtracted from an unsigned size. With 5 bytes
    // of text and 2 of find, positions 0 to 3 are tried; a start beyond that gives npos.
    for (size_t pos = from; pos + find.size() <= text.size(); ++pos)
        if (regionEqualsCi(text, pos, find))
            return pos;
    return std::string::npos;
}

size_t rfindCi(const std::string& text, const std::string& find)
{
    if (find.size() > text.size())
        return std::string::npos;
    // The loop counts an unsigned value down, so it starts one above the last candidate and
    // decrements inside the condition. With 5 bytes of text and 2 of find it starts at 4 and the
    // body sees 3, 2, 1, 0. The size test above keeps the subtraction from wrapping.
    for (size_t pos = text.size() - find.size() + 1; pos-- > 0;)
        if (regionEqualsCi(text, pos, find))
            return pos;
    return std::string::npos;
}

template <typename Finder>
std::string& replaceEvery(const std::string& find, const std::string& replacement, std::string& text, Finder finder)
{
    // An empty find would match at every position and the loop below would never end.
    if (find.empty() || text.empty())
        return text;
    size_t pos = finder(text, find, 0);
    while (pos != std::string::npos)
    {
        text.replace(pos, find.size(), replacement);
        // The search resumes behind the inserted text, so replacing "a" by "aa" ends. A match that
        // only forms when the two sides close up is left: removing "ab" from "aabb" gives "ab".
        pos = finder(text, find, pos + replacement.size());
    }
    return text;
}

// Gives the exact search the same signature as findCi, so that replaceEvery can take either one.
size_t findExact(const std::string& text, const std::string& find, size_t from)
{
    return text.find(find, from);
}

// Walks the pattern from p and the text from t in step, and calls itself only for a "*" that has
// more pattern behind it. Several such stars nest the calls, so the cost grows quickly with their
// number.
bool matchWildcardFrom(const std::string& pattern, size_t p, const std::string& text, size_t t, bool ignoreCase)
{
    for (;; ++p)
    {
        if (p >= pattern.size())
            return true;
        const char wc = pattern[p];
        if (wc == '*')
        {
            if (p + 1 == pattern.size())
                return true;
            if (t >= text.size())
                return false;
            // Lets the star swallow 0, 1, 2 and more bytes in turn until the rest of the pattern
            // fits. For "a*c" on "abc" the rest "c" fails at position 1 and fits at position 2.
            for (size_t from = t; from < text.size(); ++from)
                if (matchWildcardFrom(pattern, p + 1, text, from, ignoreCase))
                    return true;
            return false;
        }
        // Past the end of the text a zero byte stands in. "?" rejects it and an ordinary pattern
        // character differs from it, so "abc" does not match "ab".
        const char tc = t < text.size() ? text[t] : '\0';
        const bool matches = wc == tc || (wc == '?' && tc != '\0') || (ignoreCase && asciiLower(wc) == asciiLower(tc));
        if (!matches)
            return false;
        if (t < text.size())
            ++t;
    }
}

std::string latin1ToUtf8(const unsigned char* bytes, size_t length)
{
    std::string result;
    // Latin-1 values equal the code points U+0000 to U+00FF, which need at most two UTF-8 bytes
    // each.
    result.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char b = bytes[i];
        if (b < 0x80)
        {
            result += static_cast<char>(b);
        }
        else
        {
            // The upper two bits go into the lead byte and the lower six into the continuation
            // byte: 0xE4 gives 0xC3 and 0xA4, which is "ä".
            result += static_cast<char>(0xC0 | (b >> 6));
            result += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return result;
}

template <typename Integer> std::string integerToString(Integer value)
{
    return std::to_string(value);
}

} // namespace

bool StringUtils::ContainsChar(const std::string& text, char ch)
{
    return text.find(ch) != std::string::npos;
}

bool StringUtils::Contains(const std::string& text, const std::string& find)
{
    // An empty text contains nothing, not even an empty find, while a non-empty text does contain
    // an empty find.
    if (text.empty())
        return false;
    return text.find(find) != std::string::npos;
}

// Works through ToUpperCase on copies and not through regionEqualsCi, so unlike the other Ci
// functions it also folds ä, ö, ü and ß: "STRASSE" contains "straße".
bool StringUtils::ContainsCi(const std::string& text, const std::string& find)
{
    std::string upperText = text;
    std::string upperFind = find;
    return Contains(ToUpperCase(upperText), ToUpperCase(upperFind));
}

int StringUtils::IndexOf(const std::string& text, char ch)
{
    const size_t pos = text.find(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int StringUtils::LastIndexOf(const std::string& text, char ch)
{
    const size_t pos = text.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// An empty text starts with nothing, not even an empty prefix; StartsWithCi returns true for that
// pair.
bool StringUtils::StartsWith(const std::string& text, const std::string& prefix)
{
    if (text.empty() || text.size() < prefix.size())
        return false;
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool StringUtils::StartsWithCi(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return regionEqualsCi(text, 0, prefix);
}

bool StringUtils::EndsWith(const std::string& text, const std::string& suffix)
{
    // Without this test the unsigned subtraction below would wrap for a suffix longer than the
    // text.
    if (text.size() < suffix.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StringUtils::EndsWithCi(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return regionEqualsCi(text, text.size() - suffix.size(), suffix);
}

bool StringUtils::EqualsCi(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && regionEqualsCi(a, 0, b);
}

// Also true for an empty text, whatever chars holds.
bool StringUtils::ContainsOnly(const std::string& text, const std::string& chars)
{
    return text.find_first_not_of(chars) == std::string::npos;
}

bool StringUtils::MatchesWildcard(const std::string& pattern, const std::string& text, bool ignoreCase)
{
    return matchWildcardFrom(pattern, 0, text, 0, ignoreCase);
}

int StringUtils::IndexInStringVector(const std::vector<std::string>& list, const std::string& text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Beyond ASCII only the four rules below apply, so a letter such as é keeps its case. Each rule
// swaps two bytes for two, which keeps the length of the text.
std::string& StringUtils::ToUpperCase(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), asciiUpper);
    ReplaceAll("\xC3\xA4", "\xC3\x84", text); // ä -> Ä
    ReplaceAll("\xC3\xB6", "\xC3\x96", text); // ö -> Ö
    ReplaceAll("\xC3\xBC", "\xC3\x9C", text); // ü -> Ü
    ReplaceAll("\xC3\x9F", "SS", text);       // ß -> SS
    return text;
}

// Has no way back for ß: "straße" becomes "STRASSE" in upper case and "strasse" here.
std::string& StringUtils::ToLowerCase(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), asciiLower);
    ReplaceAll("\xC3\x84", "\xC3\xA4", text);
    ReplaceAll("\xC3\x96", "\xC3\xB6", text);
    ReplaceAll("\xC3\x9C", "\xC3\xBC", text);
    return text;
}

// The umlaut rules run on the result of toUnicodeUpperCase, so any ä, ö or ü still in it becomes a
// capital.
juce::String StringUtils::toUpperCase(const juce::String& text)
{
    return toUnicodeUpperCase(text)
        .replace(juce::CharPointer_UTF8("\xC3\xA4"), juce::CharPointer_UTF8("\xC3\x84"))
        .replace(juce::CharPointer_UTF8("\xC3\xB6"), juce::CharPointer_UTF8("\xC3\x96"))
        .replace(juce::CharPointer_UTF8("\xC3\xBC"), juce::CharPointer_UTF8("\xC3\x9C"));
}

std::string& StringUtils::Trim(std::string& text)
{
    return TrimStart(TrimEnd(text));
}

std::string& StringUtils::TrimStart(std::string& text)
{
    return TrimCharactersAtStart(text, whitespace);
}

std::string& StringUtils::TrimEnd(std::string& text)
{
    return TrimCharactersAtEnd(text, whitespace);
}

std::string& StringUtils::TrimCharactersAtStart(std::string& text, const std::string& chars)
{
    // If every byte is to be trimmed the search gives npos, and the minimum turns that into the
    // full length, so the text ends up empty.
    text.erase(0, std::min(text.find_first_not_of(chars), text.size()));
    return text;
}

std::string& StringUtils::TrimCharactersAtEnd(std::string& text, const std::string& chars)
{
    const size_t last = text.find_last_not_of(chars);
    // npos means the text is empty or holds nothing but trimmed characters; both cases erase from
    // 0.
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

// chars is a set of single bytes. A non-ASCII character in it would also take its bytes out of
// other characters that share them, so pass ASCII only.
std::string& StringUtils::RemoveChars(const std::string& chars, std::string& text)
{
    text.erase(
        std::remove_if(text.begin(), text.end(), [&chars](char c) { return chars.find(c) != std::string::npos; }),
        text.end());
    return text;
}

std::string& StringUtils::DropLastCharacters(size_t count, std::string& text)
{
    // The comparison comes first because the subtraction would wrap when count exceeds the size;
    // such a count empties the text.
    text.erase(count >= text.size() ? 0 : text.size() - count);
    return text;
}

std::string StringUtils::UpToFirstOccurence(const std::string& find, const std::string& text)
{
    if (find.empty())
        return {};
    // Without a match find gives npos and substr returns the whole text. An empty find gives an
    // empty result instead.
    return text.substr(0, text.find(find));
}

std::string StringUtils::UpToFirstOccurenceCi(const std::string& find, const std::string& text)
{
    if (find.empty())
        return {};
    return text.substr(0, findCi(text, find, 0));
}

// The result skips one byte of the match, not all of it: "/" in "a/b/c" gives "c", but "ab" in
// "xaby" gives "by". No match gives an empty text, where UpToFirstOccurence would return
// everything.
std::string StringUtils::FromLastOccurence(const std::string& find, const std::string& text)
{
    if (find.empty() || find.size() > text.size())
        return {};
    const size_t pos = text.rfind(find);
    return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

std::string StringUtils::FromLastOccurenceCi(const std::string& find, const std::string& text)
{
    if (find.empty())
        return {};
    const size_t pos = rfindCi(text, find);
    return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

std::string& StringUtils::ReplaceSection(size_t start, size_t length, const std::string& replacement, std::string& text)
{
    // A start at or behind the end changes nothing, so this cannot be used to append. A length
    // that reaches too far is cut to what is left.
    if (start < text.size())
        text.replace(start, std::min(length, text.size() - start), replacement);
    return text;
}

// Each round removes the first section and searches again from the front: "a(b)c(d)e" becomes
// "ac(d)e" and then "ace". A close before the first open stops it, so "a)b(c)" stays as it is.
// Each removal shortens the text, which ends the loop.
std::string& StringUtils::StripSectionBetween(const std::string& open, const std::string& close, std::string& text)
{
    for (;;)
    {
        const size_t o = text.find(open);
        const size_t c = text.find(close);
        if (o == std::string::npos || c == std::string::npos || o >= c)
            return text;
        ReplaceSection(o, c + close.size() - o, "", text);
    }
}

std::string& StringUtils::ReplaceAll(const std::string& find, const std::string& replacement, std::string& text)
{
    return replaceEvery(find, replacement, text, findExact);
}

std::string& StringUtils::ReplaceAllCi(const std::string& find, const std::string& replacement, std::string& text)
{
    return replaceEvery(find, replacement, text, findCi);
}

// Each byte of delimiters separates on its own, and a run of them counts as one: ";;a;b;" split at
// ";" appends "a" and "b".
void StringUtils::Split(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts)
{
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(delimiters, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

void StringUtils::SplitIntoLines(const std::string& text, std::vector<std::string>& lines)
{
    std::string copy = text;
    // Dropping "\r" first makes "\r\n" act as one break, but a lone "\r" joins its neighbours:
    // "a\rb" is the single line "ab". Blank lines disappear.
    Split(RemoveChars("\r", copy), "\n", lines);
}

std::string StringUtils::JoinIntoString(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

std::string StringUtils::IntToString(int value)
{
    return integerToString(value);
}

std::string StringUtils::IntToString(unsigned int value)
{
    return integerToString(value);
}

std::string StringUtils::IntToString(long value)
{
    return integerToString(value);
}

std::string StringUtils::IntToString(unsigned long value)
{
    return integerToString(value);
}

std::string StringUtils::IntToString(long long value)
{
    return integerToString(value);
}

std::string StringUtils::IntToString(unsigned long long value)
{
    return integerToString(value);
}

std::string StringUtils::DoubleToString(double value)
{
    std::ostringstream stream;
    // The classic locale fixes the decimal point whatever the global locale says. The stream's
    // default of six significant digits applies, so 1234567.0 gives "1.23457e+06".
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

int StringUtils::StringToInt(const std::string& text)
{
    // atoi's result, without its undefined behaviour for numbers beyond the range of int.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Base 0 lets the prefix choose the base, unlike StringToInt: "0x1F" is 31 and "010" is 8. Text
// without a number gives 0, and values out of range stop at the limits of long long.
long long StringUtils::StringToInt64(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 0);
}

std::string StringUtils::ToHexString(int value)
{
    char buffer[16];
    // At least two digits, so 10 gives "0a". A negative value prints as its unsigned counterpart:
    // -1 gives "ffffffff" with a 32-bit int.
    std::snprintf(buffer, sizeof(buffer), "%02x", static_cast<unsigned int>(value));
    return buffer;
}

std::string StringUtils::GetZeroPaddedString(int width, long long value)
{
    char buffer[64];
    // Limiting the width to 40 keeps the result within the buffer, as a 64-bit number itself needs
    // at most 20 characters. The width includes the sign: 5 and -42 give "-0042".
    std::snprintf(buffer, sizeof(buffer), "%0*lld", std::clamp(width, 0, 40), value);
    return buffer;
}

juce::String StringUtils::getZeroPaddedString(int width, long long value)
{
    return StdToJuceString(GetZeroPaddedString(width, value));
}

std::string StringUtils::PaddedLeft(const std::string& text, char fill, size_t width)
{
    // The width counts bytes, and a longer text is returned uncut. This test also protects the
    // subtraction below.
    if (text.size() >= width)
        return text;
    return std::string(width - text.size(), fill) + text;
}

std::string StringUtils::GetAsciiString(const std::string& text)
{
    std::string result;
    for (const char c : text)
    {
        const auto b = static_cast<unsigned char>(c);
        // Keeps the blank up to "}"; "~", control characters and every byte of a multi-byte
        // character are dropped, so "é" vanishes entirely.
        if (b >= 32 && b <= 125)
            result += c;
    }
    return result;
}

juce::String StringUtils::getAsciiString(const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (c >= 32 && c <= 125)
            result += c;
    }
    return result;
}

std::string StringUtils::GetImageName(const std::string& name)
{
    return name + "@2x.png";
}

std::string StringUtils::FromData(const void* bytes, size_t length, const std::string& charset)
{
    if (bytes == nullptr || length == 0)
        return {};
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Only the UTF-8 result uses the length without trailing zero bytes; the Latin-1 conversions
    // run over the full length.
    size_t trimmed = length;
    while (trimmed > 0 && data[trimmed - 1] == 0)
        --trimmed;

    // The declared charset is looked at before the bytes, so it wins even where they would pass as
    // UTF-8. Other charset names have no influence; the check of the bytes decides.
    if (StartsWithCi(charset, "iso-8859-1"))
        return latin1ToUtf8(data, length);
    if (isutf8(reinterpret_cast<const char*>(data), length))
        return std::string(reinterpret_cast<const char*>(data), trimmed);
    return latin1ToUtf8(data, length);
}

std::wstring StringUtils::WideFromData(const wchar_t* chars, size_t count)
{
    // A std::wstring must not be built from a null pointer, so null gives an empty text whatever
    // count says.
    if (chars == nullptr)
        return {};
    return std::wstring(chars, count);
}

juce::String StringUtils::StdToJuceString(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

} // namespace oc
