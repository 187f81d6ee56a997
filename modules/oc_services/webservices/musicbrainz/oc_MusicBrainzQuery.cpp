/*
 * Prepares three kinds of text for a search query: free text is escaped and its operator words are
 * lower-cased, phrases have two characters escaped, and identifiers pass unchanged or come back
 * empty.
 */
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzQuery.h"

#include <cctype>
#include <cstring>

namespace oc
{

namespace
{
bool isOperatorCharacter(char c)
{
    // strchr also finds the zero that ends its list, so without the first test a NUL inside the
    // text would count as an operator.
    return c != '\0' && std::strchr("+-&|!(){}[]^\"~*?:\\/", c) != nullptr;
}

bool isWordCharacter(char c)
{
    return !std::isspace(static_cast<unsigned char>(c)) && !isOperatorCharacter(c);
}

// Words end at white space and at operator characters, and only a whole word counts: "(NOT"
// becomes "(not", while "ANDROID" stays as it is.
std::string lowerOperatorWords(const std::string& text)
{
    std::string out = text;
    size_t start = 0;
    while (start < out.size())
    {
        while (start < out.size() && !isWordCharacter(out[start]))
            ++start;
        size_t end = start;
        while (end < out.size() && isWordCharacter(out[end]))
            ++end;
        const std::string word = out.substr(start, end - start);
        if (word == "AND" || word == "OR" || word == "NOT")
            for (size_t i = start; i < end; ++i)
                out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
        start = end;
    }
    return out;
}
} // namespace

std::string MusicBrainzQuery::Term(const std::string& text)
{
    std::string out;
    // "AC/DC AND U2" comes out as "AC\/DC and U2".
    for (char c : lowerOperatorWords(text))
    {
        if (isOperatorCharacter(c))
            out += '\\';
        out += c;
    }
    return out;
}

std::string MusicBrainzQuery::Phrase(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string MusicBrainzQuery::Identifier(const std::string& text)
{
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return {};
    return text;
}

} // namespace oc
