#include "oc_basics/string/oc_ReplyLimits.h"

#include <algorithm>

namespace oc::ReplyLimits
{

namespace
{
std::string sizeRefusal(const std::string& text)
{
    if (text.size() > maximumBytes)
        return "reply longer than " + std::to_string(maximumBytes) + " bytes";
    return {};
}

std::string depthRefusal(bool withinLimit)
{
    return withinLimit ? std::string() : "reply nested deeper than " + std::to_string(maximumDepth) + " levels";
}

// Walks the text as RapidXml's parse<0> reads it (its character classes, its skips of comments, CDATA,
// declarations and DOCTYPE subsets, its attribute grammar), keeping only the depth of open elements. Where
// the parser would throw, the walk ends: the parser descends no further than that either. A mismatch in a
// skip would let markup the parser descends into pass unseen, so nothing here is looser than the parser.
class XmlDepthWalk
{
public:
    explicit XmlDepthWalk(const char* text) : p(text) {}

    bool withinLimit(size_t limit)
    {
        if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
            static_cast<unsigned char>(p[2]) == 0xBF)
            p += 3;
        for (;;)
        {
            skipWhitespace();
            if (depth == 0)
            {
                if (*p != '<')
                    return true; // the end, or the parser's "expected <"
                ++p;
                if (!node())
                    return true;
            }
            else if (*p == '<' && p[1] == '/')
            {
                p += 2;
                skipWhile(isNameCharacter);
                skipWhitespace();
                if (*p != '>')
                    return true;
                ++p;
                --depth;
            }
            else if (*p == '<')
            {
                ++p;
                if (!node())
                    return true;
            }
            else if (*p == '\0')
                return true;
            else
                skipWhile([](char c) { return c != '<' && c != '\0'; });
            if (deepest > limit)
                return false;
        }
    }

private:
    const char* p;
    size_t depth = 0;   // elements open
    size_t deepest = 0; // the most at any time, a self-closing element counted while it lasts

    static bool isWhitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool isNameCharacter(char c)
    {
        return c != '\0' && !isWhitespace(c) && c != '/' && c != '>' && c != '?';
    }
    static bool isAttributeNameCharacter(char c)
    {
        return isNameCharacter(c) && c != '<' && c != '=' && c != '!';
    }

    template <typename Predicate> void skipWhile(Predicate keep)
    {
        while (keep(*p))
            ++p;
    }
    void skipWhitespace() { skipWhile(isWhitespace); }

    bool startsWith(const char* prefix) const
    {
        for (size_t i = 0; prefix[i] != '\0'; ++i)
            if (p[i] != prefix[i])
                return false;
        return true;
    }

    // Past the end mark; false at the end of the text.
    bool skipPast(const char* end)
    {
        while (!startsWith(end))
        {
            if (*p == '\0')
                return false;
            ++p;
        }
        p += std::char_traits<char>::length(end);
        return true;
    }

    // The DOCTYPE's body: up to its ">", with "[...]" subsets skipped by bracket depth whatever they hold.
    bool skipDoctype()
    {
        while (*p != '>')
        {
            if (*p == '\0')
                return false;
            if (*p++ != '[')
                continue;
            for (int brackets = 1; brackets > 0; ++p)
            {
                if (*p == '\0')
                    return false;
                brackets += *p == '[' ? 1 : *p == ']' ? -1 : 0;
            }
        }
        ++p;
        return true;
    }

    bool attributes()
    {
        while (isAttributeNameCharacter(*p))
        {
            skipWhile(isAttributeNameCharacter);
            skipWhitespace();
            if (*p != '=')
                return false;
            ++p;
            skipWhitespace();
            const char quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            skipWhile([quote](char c) { return c != quote && c != '\0'; });
            if (*p != quote)
                return false;
            ++p;
            skipWhitespace();
        }
        return true;
    }

    // An element opens a level when its start tag ends with ">"; one that ends with "/>" closes it again.
    bool element()
    {
        const char* name = p;
        skipWhile(isNameCharacter);
        if (p == name)
            return false;
        skipWhitespace();
        if (!attributes())
            return false;
        if (*p == '>')
        {
            ++p;
            deepest = std::max(deepest, ++depth);
            return true;
        }
        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            deepest = std::max(deepest, depth + 1);
            return true;
        }
        return false;
    }

    // After "<"; false where the parser would throw.
    bool node()
    {
        if (*p == '?')
        {
            ++p;
            return skipPast("?>");
        }
        if (*p != '!')
            return element();
        if (startsWith("!--"))
        {
            p += 3;
            return skipPast("-->");
        }
        if (startsWith("![CDATA["))
        {
            p += 8;
            return skipPast("]]>");
        }
        if (startsWith("!DOCTYPE") && isWhitespace(p[8]))
        {
            p += 9;
            return skipDoctype();
        }
        ++p;
        return skipPast(">");
    }
};
} // namespace

bool xmlNestingWithinLimit(const std::string& text, size_t limit)
{
    // The parser reads a NUL-terminated copy: it stops at the first NUL byte as this walk does.
    return XmlDepthWalk(text.c_str()).withinLimit(limit);
}

bool jsonNestingWithinLimit(const std::string& text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

std::string xmlRefusal(const std::string& text)
{
    const std::string refusal = sizeRefusal(text);
    return refusal.empty() ? depthRefusal(xmlNestingWithinLimit(text)) : refusal;
}

std::string jsonRefusal(const std::string& text)
{
    const std::string refusal = sizeRefusal(text);
    return refusal.empty() ? depthRefusal(jsonNestingWithinLimit(text)) : refusal;
}

} // namespace oc::ReplyLimits
