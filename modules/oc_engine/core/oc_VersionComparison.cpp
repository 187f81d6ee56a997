/*
 * Orders two version texts by splitting both into tokens and comparing them pairwise. The first
 * differing pair decides; if there is none, the first surplus token of the longer text does.
 */
#include "oc_engine/core/oc_VersionComparison.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace oc
{

namespace
{
// Ranked so that a higher class makes the newer version.
enum class TokenClass
{
    other = 0,
    dot = 1,
    digits = 2
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

TokenClass classOf(char c)
{
    if (isDigit(c))
        return TokenClass::digits;
    return c == '.' ? TokenClass::dot : TokenClass::other;
}

struct Token
{
    TokenClass kind;
    std::string_view text;
};

// "2.10b" becomes "2", ".", "10" and "b". The tokens are views into the version text, which must
// outlive them.
std::vector<Token> tokenize(std::string_view version)
{
    std::vector<Token> tokens;
    size_t start = 0;
    while (start < version.size())
    {
        TokenClass kind = classOf(version[start]);
        size_t end = start + 1;
        // Dots are not merged into runs: ".." gives two tokens.
        if (kind != TokenClass::dot)
            while (end < version.size() && classOf(version[end]) == kind)
                ++end;
        tokens.push_back({ kind, version.substr(start, end - start) });
        start = end;
    }
    return tokens;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// By value without converting: leading zeros dropped, then the longer number is larger, then bytewise.
int compareNumbers(std::string_view a, std::string_view b)
{
    // For a number of zeros only, find_first_not_of returns npos; the minimum limits that to the
    // size, so "000" and "0" both become empty and compare equal.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // With equal lengths, the order of the digit characters is also the numeric order.
    return sign(a.compare(b));
}

int compareTexts(std::string_view a, std::string_view b)
{
    size_t common = std::min(a.size(), b.size());
    int bytes = std::memcmp(a.data(), b.data(), common);
    if (bytes != 0)
        return sign(bytes);
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareTokens(const Token& a, const Token& b)
{
    // Different classes decide without looking at the text: "2.1" is newer than "2.b" because
    // digits outrank other text.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind)
    {
    case TokenClass::digits:
        return compareNumbers(a.text, b.text);
    case TokenClass::other:
        return compareTexts(a.text, b.text);
    case TokenClass::dot:
        break;
    }
    return 0;
}

// How the longer version compares when it runs on past the shorter one.
int compareExtra(const Token& firstExtra)
{
    return firstExtra.kind == TokenClass::other ? -1 : 1;
}
} // namespace

int compareVersions(const std::string& a, const std::string& b)
{
    std::vector<Token> left = tokenize(a);
    std::vector<Token> right = tokenize(b);
    size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i)
        if (int result = compareTokens(left[i], right[i]); result != 0)
            return result;
    if (left.size() == right.size())
        return 0;
    // compareExtra speaks for the longer side, so its result is negated when that is the right
    // one. For "2.1" against "2.1b" it returns -1, which becomes 1: the left version is newer.
    return left.size() > right.size() ? compareExtra(left[common]) : -compareExtra(right[common]);
}

} // namespace oc
