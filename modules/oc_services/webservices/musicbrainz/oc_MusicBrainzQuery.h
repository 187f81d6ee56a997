#pragma once

#include <string>

namespace oc
{

// Texts from a station go into MusicBrainz's query syntax as plain terms: its operator characters are
// escaped and the operator words are lower-cased, so no text can change the structure of a query.
class MusicBrainzQuery
{
public:
    // A free-text term: every operator character gets a backslash, AND, OR and NOT become words.
    static std::string Term(const std::string& text);
    // The inside of a double-quoted phrase: only '"' and '\' are escaped.
    static std::string Phrase(const std::string& text);
    // An identifier as MusicBrainz hands them out (letters, digits, '-'); empty for anything else.
    static std::string Identifier(const std::string& text);
};

} // namespace oc
