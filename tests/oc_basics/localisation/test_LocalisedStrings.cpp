/*
 * Checks the parser for translation tables, the lookup in a single table and the table shared by
 * the whole process. A table is built from text whose entries have the form "key" = "value", and
 * most expectations go through translate(), which returns the key or a given default on a miss.
 * The parse cases are data rows run by one parameterised test. Tests of the shared table use a
 * fixture that removes it afterwards, since it would otherwise answer lookups in later tests.
 */
#include "oc_basics/localisation/oc_LocalisedStrings.h"

#include <gtest/gtest.h>

#include <thread>

namespace oc
{
namespace
{

// One input text with the key to look up afterwards. The key is given in its unescaped form, as
// the table stores it.
struct ParseCase
{
    const char* name;
    std::string text;
    std::string key;
    const char* expected; // null: no entry
};

// GoogleTest finds this by its name and signature and prints the short name in place of the raw
// bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocalisedStringsParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(LocalisedStringsParse, GivesTheEntryOfALine)
{
    const ParseCase& c = GetParam();
    const LocalisedStrings table(c.text, false);
    // A dropped entry is looked for in the mappings, since translate() would hide the difference
    // by returning its default.
    if (c.expected == nullptr)
        EXPECT_EQ(table.getMappings().count(c.key), 0u);
    else
        EXPECT_EQ(table.translate(c.key, "<missing>"), c.expected);
}

// The texts are escaped twice, once for C++ and once for the table. In DoubledBackslashBeforeN the
// table holds a, two backslashes, n, b: the first backslash stays as it is and the second joins
// the n to a line feed. An entry with an empty key or value is dropped, and of two lines with the
// same key the later one counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, LocalisedStringsParse,
    ::testing::Values(ParseCase { "Spaced", "\"Yes\" = \"Ja\"", "Yes", "Ja" },
                      ParseCase { "Tight", "\"Yes\"=\"Ja\"", "Yes", "Ja" },
                      ParseCase { "IndentedWithCRLF", "  \t\"Yes\" = \"Ja\"  \r\n", "Yes", "Ja" },
                      ParseCase { "TrailingTextIgnored", "\"Yes\" = \"Ja\"; // comment", "Yes", "Ja" },
                      ParseCase { "EmptyValueDropped", "\"Yes\" = \"\"", "Yes", nullptr },
                      ParseCase { "EmptyKeyDropped", "\"\" = \"Ja\"", "", nullptr },
                      ParseCase { "LaterLineWins", "\"Yes\" = \"Ja\"\n\"Yes\" = \"Jawohl\"", "Yes", "Jawohl" },
                      ParseCase { "EscapedQuotes", "\"Say\" = \"He said \\\"hi\\\" twice\"", "Say",
                                  "He said \"hi\" twice" },
                      ParseCase { "EscapedQuoteInKey", "\"Remove from \\\"Recording\\\"\" = \"x\"",
                                  "Remove from \"Recording\"", "x" },
                      ParseCase { "SingleQuote", "\"A\" = \"it\\'s\"", "A", "it's" },
                      ParseCase { "LineFeed", "\"A\" = \"one\\ntwo\"", "A", "one\ntwo" },
                      ParseCase { "CapitalNIsLineFeedToo", "\"A\" = \"one\\Ntwo\"", "A", "one\ntwo" },
                      ParseCase { "TabAndReturn", "\"A\" = \"a\\tb\\rc\"", "A", "a\tb\rc" },
                      ParseCase { "CapitalTIsTabToo", "\"A\" = \"a\\Tb\"", "A", "a\tb" },
                      ParseCase { "DoubledBackslashBeforeN", "\"A\" = \"a\\\\nb\"", "A", "a\\\nb" },
                      ParseCase { "EscapeInKey", "\"Error {url}:\\n{msg}\" = \"x\"", "Error {url}:\n{msg}", "x" },
                      ParseCase { "ValueWithoutOpeningQuote", "\"Yes\" = Ja\"", "Yes", nullptr },
                      ParseCase { "KeyWithoutAnyFurtherQuote", "\"Yes = Ja", "Yes = Ja", nullptr },
                      ParseCase { "Utf8Kept", "\"Size\" = \"Größe\"", "Size", "Größe" },
                      ParseCase { "BlanksInsideKeyKept", "\" on \" = \" auf \"", " on ", " auf " }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalisedStrings, HeaderLinesSetLanguageAndCountries)
{
    // Header names are accepted in either case here, and the repeated blanks between the country
    // codes yield no empty codes.
    const LocalisedStrings table("Language: German\ncountries:  de  at\n\n# Section\n\"Yes\" = \"Ja\"\n", false);
    EXPECT_EQ(table.getLanguageName(), "German");
    EXPECT_EQ(table.getCountryCodes(), (std::vector<std::string> { "de", "at" }));
    EXPECT_EQ(table.getMappings().size(), 1u);
}

TEST(LocalisedStrings, HeadingsCommentsAndBlankLinesChangeNothing)
{
    // Only the last line makes an entry: the first starts with "#", and "Yes = Nein" lacks the
    // quotes.
    const LocalisedStrings table("# \"Yes\" = \"Nein\"\n\n   \nYes = Nein\n\"Yes\" = \"Ja\"\n", false);
    EXPECT_EQ(table.getMappings().size(), 1u);
    EXPECT_EQ(table.translate("Yes"), "Ja");
}

TEST(LocalisedStrings, MissingKeyComesBackUnchangedWithItsCase)
{
    const LocalisedStrings table("\"Yes\" = \"Ja\"", true);
    // Keys are matched with their case even though the table was built with true: a match would
    // have given "Ja".
    EXPECT_EQ(table.translate("yes"), "yes");
    EXPECT_EQ(table.translate("No Such Key"), "No Such Key");
    EXPECT_EQ(table.translate("No Such Key", "fallback"), "fallback");
}

TEST(LocalisedStrings, AddStringsKeepsExistingEntries)
{
    LocalisedStrings table("\"Yes\" = \"Ja\"", false);
    // The order of precedence is the reverse of that inside one text: here the entry that was
    // there first stays, and only "No" is new.
    table.addStrings(LocalisedStrings("\"Yes\" = \"Jawohl\"\n\"No\" = \"Nein\"", false));
    EXPECT_EQ(table.translate("Yes"), "Ja");
    EXPECT_EQ(table.translate("No"), "Nein");
}

TEST(LocalisedStrings, CopiesCarryTheirFallbackDeeply)
{
    auto original = std::make_unique<LocalisedStrings>(std::string("\"Yes\" = \"Ja\""), false);
    original->setFallback(new LocalisedStrings("\"No\" = \"Nein\"", false));
    const LocalisedStrings copy(*original);
    LocalisedStrings assigned("", false);
    assigned = *original;
    // The original goes before the lookups, so a copy that merely shared its fallback pointer
    // would now read freed memory.
    original.reset();
    EXPECT_EQ(copy.translate("No"), "Nein");
    EXPECT_EQ(assigned.translate("No"), "Nein");
    EXPECT_EQ(assigned.translate("Yes"), "Ja");
}

class CurrentMappings : public ::testing::Test
{
protected:
    // Runs even after a failed assertion, so no table is left installed for the next test.
    void TearDown() override { LocalisedStrings::setCurrentMappings(nullptr); }
};

TEST_F(CurrentMappings, LookupsWithoutATableReturnTheKey)
{
    LocalisedStrings::setCurrentMappings(nullptr);
    EXPECT_EQ(translate("Yes"), "Yes");
    EXPECT_EQ(translate(std::string("Cancel")), "Cancel");
    EXPECT_EQ(translate("Yes", "default"), "default");
    EXPECT_EQ(LocalisedStrings::getCurrentMappings(), nullptr);
}

TEST_F(CurrentMappings, InstalledTableAnswersAndIsReplaced)
{
    LocalisedStrings::setCurrentMappings(new LocalisedStrings("\"Yes\" = \"Ja\"", false));
    EXPECT_EQ(translate("Yes"), "Ja");
    EXPECT_EQ(LocalisedStrings::translateWithCurrentMappings("Yes"), "Ja");
    EXPECT_EQ(LocalisedStrings::translateWithCurrentMappings(std::string("No")), "No");
    LocalisedStrings::setCurrentMappings(new LocalisedStrings("\"Yes\" = \"Oui\"", false));
    EXPECT_EQ(translate("Yes"), "Oui");
}

// Three threads look up one key while the main thread replaces the table 200 times. A reader may
// see the key itself before the first table is in place, and after that one of the two
// translations; any other text counts as bad. It would mean that a lookup read a table while it
// was being replaced.
TEST_F(CurrentMappings, LookupsAndSwapsFromManyThreads)
{
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    // The result is kept as a string of its own, so the three comparisons look at
                    // one answer even if the table changes between them.
                    const std::string text = translate("Yes");
                    if (text != "Yes" && text != "Ja" && text != "Oui")
                        ++bad;
                }
            });
    for (int i = 0; i < 200; ++i)
        LocalisedStrings::setCurrentMappings(
            new LocalisedStrings(i % 2 ? "\"Yes\" = \"Ja\"" : "\"Yes\" = \"Oui\"", false));
    // The readers loop until this is set, so joining them first would never return.
    stop = true;
    for (auto& t : readers)
        t.join();
    // Failures are counted in an atomic and checked here, after the threads have ended.
    EXPECT_EQ(bad, 0);
}

} // namespace
} // namespace oc
