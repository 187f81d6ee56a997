/*
 * Checks the embedded English and German string tables, both in their layout and in the texts they
 * give. A small line reader splits the raw table into headings and keys without using the real
 * parser, so repeated keys and section sizes can be counted before the parser merges them. Further
 * tests load the same text into LocalisedStrings and look up samples through Resources. Adding,
 * moving or removing an entry in a table means adjusting the numbers and the list of differences
 * here.
 */
#include "oc_EmbeddedResources_strings.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <set>
#include <sstream>

namespace oc
{
namespace
{

struct Section
{
    std::string heading;
    // Still escaped as in the file, so a key with quotes contains backslashes here.
    std::vector<std::string> keys; // in file order, repeats included
};

// Reads a table's layout line by line: headings and the raw (escaped) key of every entry line.
std::vector<Section> sectionsOf(const std::string& text, int& entryLines)
{
    std::vector<Section> sections;
    entryLines = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        // rfind with position 0 tests only the start of the line, so a "# " further along does not
        // make a heading.
        if (line.rfind("# ", 0) == 0)
            sections.push_back({ line, {} });
        else if (!line.empty() && line[0] == '"')
        {
            ++entryLines;
            size_t end = 1;
            // Starts behind the opening quote and stops at the first quote that has no backslash
            // before it. The key Remove from "Recording" is therefore taken whole, with its two
            // backslashes. Without a closing quote the rest of the line is the key.
            while (end < line.size() && !(line[end] == '"' && line[end - 1] != '\\'))
                ++end;
            // An entry before the first heading is counted in entryLines but belongs to no
            // section.
            if (!sections.empty())
                sections.back().keys.push_back(line.substr(1, end - 1));
        }
    }
    return sections;
}

// A set drops repeats, which lets the tests compare keys without regard to their order in the
// file.
std::set<std::string> distinct(const std::vector<std::string>& keys)
{
    return { keys.begin(), keys.end() };
}

// Headings in file order with the number of distinct keys in each. The numbers add up to the 769
// that the English test checks at its end, so a changed entry means changing both.
const std::vector<std::pair<std::string, size_t>> expectedSections = {
    { "# General", 136 },
    { "# Log", 59 },
    { "# Accessibility", 25 },
    { "# Settings", 89 },
    { "# Personal Radio Status", 30 },
    { "# Start, but streaming disabled messages", 8 },
    { "# Feeds", 127 },
    { "# Feedback", 8 },
    { "# Suggest Radio", 8 },
    { "# Playlist / Track actions", 97 },
    { "# Now Playing", 29 },
    { "# About", 13 },
    { "# Update", 2 },
    { "# Export", 48 },
    { "# Filename Templates", 18 },
    { "# Miniplayer", 2 },
    { "# Add / Edit Radio Station", 35 },
    { "# Add / Edit Personal Radio", 3 },
    { "# Walkthrough", 6 },
    { "# App Store Migration", 26 },
};

TEST(StringTables, EnglishHasItsSectionsAndCounts)
{
    int entryLines = 0;
    const auto sections = sectionsOf(std::string(StringTables::stringsen_txt.text()), entryLines);
    // Entry lines include repeats. The three more than the 769 distinct keys are lines that repeat
    // a key of their section or stand before the first heading.
    EXPECT_EQ(entryLines, 772);
    // An assertion and not an expectation, because the loop uses the same index for both lists.
    ASSERT_EQ(sections.size(), expectedSections.size());
    size_t total = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_EQ(sections[i].heading, expectedSections[i].first);
        EXPECT_EQ(distinct(sections[i].keys).size(), expectedSections[i].second) << sections[i].heading;
        total += distinct(sections[i].keys).size();
    }
    EXPECT_EQ(total, 769u);
}

TEST(StringTables, GermanHasTheSameKeysButForTheKnownDifferences)
{
    int enLines = 0;
    int deLines = 0;
    const auto en = sectionsOf(std::string(StringTables::stringsen_txt.text()), enLines);
    const auto de = sectionsOf(std::string(StringTables::stringsde_txt.text()), deLines);
    EXPECT_EQ(deLines, 772);
    // Must stop the test when the sizes differ, since de[5] and the loop below index the German
    // sections by English positions.
    ASSERT_EQ(de.size(), en.size());
    EXPECT_EQ(de[5].heading, "# Start, but no streaming messages");

    size_t total = 0;
    for (size_t i = 0; i < en.size(); ++i)
    {
        // Section 5 has a different heading in German, checked above. Its keys are still compared
        // with the English ones.
        if (i != 5)
        {
            EXPECT_EQ(de[i].heading, en[i].heading);
        }
        // The expected keys start as the English ones and are adjusted by section. One key fewer
        // in General, one fewer in Log and two more in Settings cancel out, so the German total is
        // 769 too.
        std::set<std::string> expected = distinct(en[i].keys);
        if (en[i].heading == "# General")
            expected.erase("Add station to personal radio");
        if (en[i].heading == "# Log")
            expected.erase("started");
        if (en[i].heading == "# Settings")
            expected.insert({ "Moving media folder desc", "Moving album folder desc" });
        EXPECT_EQ(distinct(de[i].keys), expected) << en[i].heading;
        total += distinct(de[i].keys).size();
    }
    EXPECT_EQ(total, 769u);
}

TEST(StringTables, HeaderLinesNameTheLanguage)
{
    const LocalisedStrings en(std::string(StringTables::stringsen_txt.text()), false);
    const LocalisedStrings de(std::string(StringTables::stringsde_txt.text()), false);
    EXPECT_EQ(en.getLanguageName(), "English");
    EXPECT_EQ(en.getCountryCodes(), std::vector<std::string> { "en" });
    EXPECT_EQ(de.getLanguageName(), "German");
    EXPECT_EQ(de.getCountryCodes(), std::vector<std::string> { "de" });
}

TEST(StringTables, EveryGermanKeyHasAText)
{
    const LocalisedStrings de(std::string(StringTables::stringsde_txt.text()), false);
    int lines = 0;
    for (const auto& section : sectionsOf(std::string(StringTables::stringsde_txt.text()), lines))
        for (const auto& rawKey : section.keys)
        {
            // The raw key is still escaped, so it is run through the real parser in a table of one
            // line and read back as that table's only key. The value "x" is needed because an
            // entry with an empty value is dropped, and begin() would then have nothing to point
            // to.
            const std::string key = LocalisedStrings("\"" + rawKey + "\" = \"x\"", false).getMappings().begin()->first;
            // Fails for a German line with an empty text, since the parser leaves out such an
            // entry.
            EXPECT_EQ(de.getMappings().count(key), 1u) << key;
        }
}

struct TextCase
{
    const char* key;
    const char* english;
    const char* german;
};

// Names a failing row by its key in the GoogleTest output.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.key;
}

class StringTableTexts : public ::testing::TestWithParam<TextCase>
{
protected:
    // The test installs tables for the whole process, so the last one is taken out again after
    // each row.
    void TearDown() override { LocalisedStrings::setCurrentMappings(nullptr); }
};

TEST_P(StringTableTexts, TranslateGivesTheTextOfTheInstalledTable)
{
    const TextCase& c = GetParam();
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsen_txt.text()), false));
    EXPECT_EQ(Resources::Translate(c.key), c.english);
    // Replaces the English table, so the same key is now answered in German.
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsde_txt.text()), false));
    EXPECT_EQ(Resources::Translate(c.key), c.german);
    // The German texts hold UTF-8 bytes such as those of "ü", so they are converted explicitly
    // before being compared with a JUCE string.
    EXPECT_EQ(Resources::JuceTranslate(c.key), juce::String::fromUTF8(c.german));
}

// Besides plain texts the rows cover placeholders, escaped quotes and a line feed inside a key,
// written here in unescaped form. "started" has no entry in the German Log section and comes back
// as the key, just as the unknown key in the last row does in both languages.
INSTANTIATE_TEST_SUITE_P(
    Rows, StringTableTexts,
    ::testing::Values(
        TextCase { "Yes", "Yes", "Ja" }, TextCase { "Cancel", "Cancel", "Abbrechen" },
        TextCase { "Welcome to OV 1.4", "Welcome to Orvane 1.4!", "Willkommen zu Orvane 1.4!" },
        TextCase { "Log Started streaming", "Started streaming", "Streaming gestartet" },
        TextCase { "Log Started recording", "Started recording", "Aufnahme gestartet" },
        TextCase { "Log Track finished recording", "\"{track}\" finished recording", "\"{track}\" aufgezeichnet" },
        TextCase { "Already added {maxfeeds} radios", "Already added {maxfeeds} radio stations",
                   "Bereits {maxfeeds} Radios hinzugefügt" },
        TextCase { "Pinned {numberoftracks} {tracks}", "Pinned {numberoftracks} {tracks}",
                   "{numberoftracks} {tracks} gepinnt" },
        TextCase { "Maximum playlist size reached Desc",
                   "Reached maximum playlist size with unplayed tracks available for playback",
                   "Maximale Wiedergabelistengröße mit ungespielten Tracks für die Wiedergabe erreicht" },
        TextCase { "Checking for update", "Checking for update", "Suche nach Update" },
        TextCase { "started", "started", "started" },
        TextCase { "Remove from \"Recording\"", "Remove from \"Recording\"", "Aus \"Aufnahme\" entfernen" },
        TextCase { "Error validating {url}:\n{errormsg}", "Error validating {url}:\n{errormsg}",
                   "Fehler beim Prüfen von {url}:\n{errormsg}" },
        TextCase { "Not enough storage space available", "Not enough storage space available",
                   "Nicht genügend Speicherplatz verfügbar" },
        TextCase { "Short Jump Forward Desc", "Jump forward by the short jump length",
                   "Um die kurze Sprungweite vorwärts springen" },
        TextCase { "No Such Key At All", "No Such Key At All", "No Such Key At All" }));

TEST(StringTables, PlaceholdersAreFilledAfterTranslation)
{
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsde_txt.text()), false));
    // The placeholders are part of the key, so the lookup has to come before they are filled in; a
    // key with the station name in it would not be found.
    juce::String text = Resources::JuceTranslate("Added '{station}' to '{stationlist}'");
    text = text.replace("{station}", "Radio Eins").replace("{stationlist}", "Morgens");
    EXPECT_EQ(text, juce::String::fromUTF8("'Radio Eins' zu 'Morgens' hinzugefügt"));
    // This test has no fixture to clean up after it, so it removes the shared table itself.
    LocalisedStrings::setCurrentMappings(nullptr);
}

} // namespace
} // namespace oc
