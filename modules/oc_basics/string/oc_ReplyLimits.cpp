#include "oc_basics/string/oc_ReplyLimits.h"

namespace oc::ReplyLimits
{

namespace
{
size_t skipPast(const std::string& text, size_t from, const char* end)
{
    const size_t found = text.find(end, from);
    return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
}

// The end of a start tag, past its ">", with quoted attribute values skipped; sets selfClosing for "/>".
size_t skipStartTag(const std::string& text, size_t from, bool& selfClosing)
{
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            selfClosing = text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = true;
    return text.size();
}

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
} // namespace

bool xmlNestingWithinLimit(const std::string& text, size_t limit)
{
    size_t depth = 0;
    size_t position = text.find('<');
    while (position != std::string::npos)
    {
        if (text.compare(position, 4, "<!--") == 0)
            position = skipPast(text, position + 4, "-->");
        else if (text.compare(position, 9, "<![CDATA[") == 0)
            position = skipPast(text, position + 9, "]]>");
        else if (text.compare(position, 2, "<?") == 0)
            position = skipPast(text, position + 2, "?>");
        else if (text.compare(position, 2, "<!") == 0)
            position = skipPast(text, position + 2, ">");
        else if (text.compare(position, 2, "</") == 0)
        {
            if (depth > 0)
                --depth;
            position = skipPast(text, position + 2, ">");
        }
        else
        {
            bool selfClosing = false;
            position = skipStartTag(text, position + 1, selfClosing);
            if (!selfClosing && ++depth > limit)
                return false;
        }
        position = text.find('<', position);
    }
    return true;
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
