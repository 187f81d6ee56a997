/*
 * Parses translation tables from text and answers lookups, either in one table or through a
 * process-wide one. Both loading constructors end in loadFromText, which sorts the lines into
 * headers and entries. A lookup tries the table's own entries, then its chain of fallbacks, and at
 * last gives the caller's default. The free translate functions and setCurrentMappings share one
 * spin lock, held for the whole lookup, so the installed table cannot be deleted in the middle of
 * it.
 */
#include "oc_basics/localisation/oc_LocalisedStrings.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_SpinLock.h"

#include <fstream>

#include <mutex>
#include <sstream>

namespace oc
{

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmedEntry(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char asciiLowerKey(char c)
{
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through and the
    // result does not depend on the C locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (asciiLowerKey(text[i]) != asciiLowerKey(prefix[i]))
            return false;
    return true;
}

// Builds the result in one pass from left to right, so inserted text is not searched again. The
// search string must not be empty, because i would then never advance.
void replaceAllIgnoringCase(std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    size_t i = 0;
    while (i < text.size())
    {
        // Near the end substr gives fewer characters than the search string has, and the size test
        // then rejects the match.
        if (startsWithIgnoringCase(text.substr(i, from.size()), from))
        {
            result += to;
            i += from.size();
        }
        else
        {
            result += text[i++];
        }
    }
    text = std::move(result);
}

std::string unescaped(std::string text)
{
    // The order matters: a doubled backslash is not an escape of its own.
    replaceAllIgnoringCase(text, "\\\"", "\"");
    replaceAllIgnoringCase(text, "\\'", "'");
    replaceAllIgnoringCase(text, "\\t", "\t");
    replaceAllIgnoringCase(text, "\\r", "\r");
    replaceAllIgnoringCase(text, "\\n", "\n");
    return text;
}

// Position of the next double quote at or after from that does not follow a backslash, or the end
// of the line (or a NUL) when there is none.
size_t findClosingQuote(const std::string& line, size_t from)
{
    for (size_t i = from; i < line.size(); ++i)
    {
        if (line[i] == '\0')
            return i;
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            return i;
    }
    return line.size();
}

std::vector<std::string> splitAtBlanks(const std::string& text)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text)
    {
        if (isBlank(c))
        {
            // Only non-empty parts are kept, so leading, trailing and repeated blanks leave no
            // trace: " DE  AT " gives "DE" and "AT".
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// A function-local static is built on first use, so translations also work while other files'
// static objects are still being initialised.
SpinLock& currentMappingsLock()
{
    static SpinLock lock;
    return lock;
}

// Owns the installed table. Hold currentMappingsLock() for as long as the returned reference is in
// use.
std::unique_ptr<LocalisedStrings>& currentMappings()
{
    static std::unique_ptr<LocalisedStrings> mappings;
    return mappings;
}

} // namespace

LocalisedStrings::LocalisedStrings(const std::string& fileContents, bool)
{
    loadFromText(fileContents);
}

LocalisedStrings::LocalisedStrings(const File& fileToLoad, bool)
{
    std::ifstream in;
    // Binary mode keeps the bytes as they are; the carriage return of a CRLF line end is trimmed
    // later, in loadFromText.
    File::openIFStream(fileToLoad.getFullPathName(), in, std::ios::in | std::ios::binary);
    if (!in)
        return;
    std::ostringstream content;
    content << in.rdbuf();
    loadFromText(content.str());
}

// The fallback is copied in depth, chain included, because each table is the sole owner of its
// fallback.
LocalisedStrings::LocalisedStrings(const LocalisedStrings& other)
    : languageName(other.languageName), countryCodes(other.countryCodes), translations(other.translations),
      fallback(other.fallback ? std::make_unique<LocalisedStrings>(*other.fallback) : nullptr)
{
}

LocalisedStrings& LocalisedStrings::operator=(const LocalisedStrings& other)
{
    if (this != &other)
    {
        languageName = other.languageName;
        countryCodes = other.countryCodes;
        translations = other.translations;
        // The copy is complete before the old fallback is deleted, so even a table from this one's
        // own fallback chain can be assigned.
        fallback = other.fallback ? std::make_unique<LocalisedStrings>(*other.fallback) : nullptr;
    }
    return *this;
}

LocalisedStrings::~LocalisedStrings() = default;

// Adds to what the table already holds. When a key occurs twice, the later line wins; lines that
// are neither a header nor start with a quote are ignored.
void LocalisedStrings::loadFromText(const std::string& fileContents)
{
    std::istringstream lines(fileContents);
    std::string rawLine;
    while (std::getline(lines, rawLine))
    {
        const std::string line = trimmedEntry(rawLine);
        if (!line.empty() && line[0] == '"')
        {
            // For the line "Play" = "Spielen", quotes included, keyEnd is 5, valueOpen 9 and
            // valueEnd 17, so the key is 4 characters from 1 and the value 7 characters from 10. A
            // missing quote gives the line's length, and the searches after it then give that too.
            const size_t keyEnd = findClosingQuote(line, 1);
            const size_t valueOpen = findClosingQuote(line, keyEnd + 1);
            const size_t valueEnd = findClosingQuote(line, valueOpen + 1);
            const std::string key = unescaped(line.substr(1, keyEnd - 1));
            const std::string value =
                valueOpen < line.size() ? unescaped(line.substr(valueOpen + 1, valueEnd - valueOpen - 1)) : "";
            // An entry with an empty text is dropped, so its lookup goes on to the fallback or the
            // default instead of showing nothing.
            if (!key.empty() && !value.empty())
                translations[key] = value;
        }
        else if (startsWithIgnoringCase(line, "language:"))
        {
            // 9 is the length of "language:"; the 10 below is that of "countries:".
            languageName = trimmedEntry(line.substr(9));
        }
        else if (startsWithIgnoringCase(line, "countries:"))
        {
            countryCodes = splitAtBlanks(line.substr(10));
        }
    }
}

std::string LocalisedStrings::translate(const std::string& text) const
{
    return translate(text, text);
}

std::string LocalisedStrings::translate(const std::string& text, const std::string& resultIfNotFound) const
{
    const auto found = translations.find(text);
    if (found != translations.end())
        return found->second;
    // The default travels down the chain and is returned by the last table, the one without a
    // fallback.
    return fallback ? fallback->translate(text, resultIfNotFound) : resultIfNotFound;
}

void LocalisedStrings::addStrings(const LocalisedStrings& other)
{
    // emplace leaves a key that is already present untouched. The other table's fallback and
    // headers are not taken over.
    for (const auto& [key, value] : other.translations)
        translations.emplace(key, value);
}

void LocalisedStrings::setFallback(LocalisedStrings* fallbackStrings)
{
    fallback.reset(fallbackStrings);
}

void LocalisedStrings::setCurrentMappings(LocalisedStrings* newTranslations)
{
    std::lock_guard<SpinLock> guard(currentMappingsLock());
    // Deleted under the lock, so no lookup is still reading the old table.
    currentMappings().reset(newTranslations);
}

LocalisedStrings* LocalisedStrings::getCurrentMappings()
{
    // The lock covers only the reading of the pointer. The table may be deleted by the next
    // setCurrentMappings, so do not keep the pointer beyond that.
    std::lock_guard<SpinLock> guard(currentMappingsLock());
    return currentMappings().get();
}

std::string LocalisedStrings::translateWithCurrentMappings(const std::string& text)
{
    // The qualifier is needed: a plain translate would find the non-static member functions, which
    // a static one cannot call without an object.
    return oc::translate(text);
}

std::string LocalisedStrings::translateWithCurrentMappings(const char* text)
{
    return oc::translate(text);
}

std::string translate(const std::string& text, const std::string& resultIfNotFound)
{
    // Held until the result string has been built, so the caller gets its own text and no
    // reference into the table.
    std::lock_guard<SpinLock> guard(currentMappingsLock());
    const auto& mappings = currentMappings();
    return mappings ? mappings->translate(text, resultIfNotFound) : resultIfNotFound;
}

std::string translate(const std::string& text)
{
    return translate(text, text);
}

std::string translate(const char* text)
{
    const std::string key = text ? text : "";
    return translate(key, key);
}

} // namespace oc
