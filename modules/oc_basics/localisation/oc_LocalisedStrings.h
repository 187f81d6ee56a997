#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oc
{

class File;

// One translation table in the format of JUCE's LocalisedStrings, on std::string: "language:" and
// "countries:" header lines, then lines of the form "key" = "text". Keys match with their letter case.
class LocalisedStrings
{
public:
    // The flag asks for case-insensitive keys; it is accepted for compatibility and has no effect.
    LocalisedStrings(const std::string& fileContents, bool ignoreCaseOfKeys);
    // A file that cannot be read gives an empty table.
    LocalisedStrings(const File& fileToLoad, bool ignoreCaseOfKeys);
    LocalisedStrings(const LocalisedStrings& other);
    LocalisedStrings& operator=(const LocalisedStrings& other);
    ~LocalisedStrings();

    // The translation, or the text itself when the table has no entry.
    std::string translate(const std::string& text) const;
    // The translation, or the given default.
    std::string translate(const std::string& text, const std::string& resultIfNotFound) const;

    const std::string& getLanguageName() const { return languageName; }
    const std::vector<std::string>& getCountryCodes() const { return countryCodes; }
    const std::map<std::string, std::string>& getMappings() const { return translations; }

    // Adds the entries of other whose keys are not present yet.
    void addStrings(const LocalisedStrings& other);
    // Takes ownership of a table consulted for keys this one lacks.
    void setFallback(LocalisedStrings* fallbackStrings);

    // Installs the process-wide table (taking ownership, deleting the previous one); null removes it.
    static void setCurrentMappings(LocalisedStrings* newTranslations);
    // The process-wide table, or null. Only for inspection: lookups go through translate().
    static LocalisedStrings* getCurrentMappings();
    static std::string translateWithCurrentMappings(const std::string& text);
    static std::string translateWithCurrentMappings(const char* text);

private:
    std::string languageName;
    std::vector<std::string> countryCodes;
    std::map<std::string, std::string> translations;
    std::unique_ptr<LocalisedStrings> fallback;

    void loadFromText(const std::string& fileContents);
};

// Lookups in the process-wide table; without a table the text (or the default) comes back.
std::string translate(const std::string& text);
std::string translate(const char* text);
std::string translate(const std::string& text, const std::string& resultIfNotFound);

} // namespace oc
