/*
 * Runs the text helpers of StringUtils on tables of raw input and compares each result with the
 * exact expected bytes. The tables cover stream metadata blocks, the display form of artist and
 * title, the loose form used for comparing, and web addresses. Small helpers give each metadata
 * case fresh output fields and supply default flags for CleanString. A final test feeds
 * pseudo-random text to the same functions, mainly to see that they return. Non-ASCII characters
 * are written as hex escapes, so the expected bytes do not depend on the encoding of the source.
 */
#include "oc_basics/string/oc_StringUtils.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <random>

namespace oc
{

namespace
{

// The fields start with marker texts so that a case can tell "left alone" from "set to empty". For
// StreamTitle='' the artist and title become empty while the url keeps "old url".
struct Parsed
{
    std::string artist = "old artist";
    std::string title = "old title";
    std::string url = "old url";
};

// Starts from a new Parsed on every call, because the parser leaves a field unchanged when its key
// is absent and an earlier result would otherwise show through.
Parsed parseCleaningBlock(const std::string& block, bool swap = false)
{
    Parsed p;
    StringUtils::parseShoutcastMetadata(block, swap, p.artist, p.title, p.url);
    return p;
}

// The defaults turn "&" into "and", drop apostrophes and turn dashes into spaces, so a test passes
// only the flags it changes.
std::string cleaned(std::string text, bool keepAmpersand = false, bool removeApostrophes = true,
                    bool dashToSpace = true)
{
    return StringUtils::CleanString(text, keepAmpersand, removeApostrophes, dashToSpace);
}

} // namespace

// The title is split at its first dash, with or without spaces around it: "AC-DC - Thunder" gives
// "AC" and "DC - Thunder". Without a dash the whole text is the title and the artist is emptied,
// not kept.
TEST(ShoutcastMetadata, SplitsTitleIntoArtistAndTitle)
{
    struct Case
    {
        const char* block;
        // Exchanges the two halves of a split title. It has no effect when there is no dash, as
        // the two "Just a title" rows show.
        bool swap;
        const char* artist;
        const char* title;
        const char* url;
    };
    // A semicolon ends the value even inside the quotes, so 'A;B - C' leaves only "A", which has
    // no dash. The bytes CB 97 are U+02D7, a minus-like letter that counts as a dash. Dashes at
    // either end are stripped before the split, keys match in any letter case, and a repeated
    // StreamTitle overwrites the earlier one.
    const Case cases[] = {
        { "StreamTitle='Artist - Title';StreamUrl='u';", false, "Artist", "Title", "u" },
        { "StreamTitle='Artist - Title';StreamUrl='u';", true, "Title", "Artist", "u" },
        { "StreamTitle='AC-DC - Thunder';", false, "AC", "DC - Thunder", "old url" },
        { "StreamTitle='Just a title';", false, "", "Just a title", "old url" },
        { "StreamTitle='Just a title';", true, "", "Just a title", "old url" },
        { "StreamTitle='A;B - C';", false, "", "A", "old url" },
        { "streamtitle='Artist \xCB\x97 Title';", false, "Artist", "Title", "old url" },
        { "STREAMTITLE='- Lead - Dash -';", false, "Lead", "Dash", "old url" },
        { "StreamTitle='';", false, "", "", "old url" },
        { "StreamTitle='First - One';StreamTitle='Second - Two';", false, "Second", "Two", "old url" },
        { "Other='x';streamURL=' http://x/ ';", false, "old artist", "old title", "http://x/" },
        { "", false, "old artist", "old title", "old url" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.block);
        const Parsed p = parseCleaningBlock(c.block, c.swap);
        EXPECT_EQ(p.artist, c.artist);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.url, c.url);
    }
}

// The display form drops bracketed parts, a file extension and everything from a "feat" marker on,
// then capitalises the words.
TEST(CleanedArtistTitle, ProducesTheDisplayForm)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // "%20" is decoded but "%26" stays as text. A letter after a dash is not capitalised ("X--y"),
    // while a slash becomes a space and so starts a new word ("Ac Dc"). Single Latin-1 bytes and
    // escapes such as %e4 come out as UTF-8 or as a plain letter. The literals around "ber" are
    // split because a hex escape takes in every hex digit that follows, so "\xBCbe" would be one
    // escape.
    const Case cases[] = {
        { "the BEATLES feat. someone (Remastered) [2009]", "The Beatles" },
        { "ROCK_AND_ROLL.mp3", "Rock And Roll" },
        { "M\xC3\x9CLLER%20%26", "M\xC3\xBCller %26" },
        { "\xC3\x96STERREICH", "\xC3\x96sterreich" },
        { "\xC3\xBC"
          "ber",
          "\xC3\xBC"
          "ber" },
        { "Artist ft. Other", "Artist" },
        { "Artist FEATURING Other", "Artist" },
        { "Artist feat Other", "Artist" },
        { "Artist ft Other", "Artist" },
        { "Feat. Leading", "Feat. Leading" }, // a marker needs a space on both sides
        { "AC/DC", "Ac Dc" },
        { "%28Live%29 Song", "Song" },
        { "Rock &amp; Roll", "Rock & Roll" },
        { "Say \"Hi\"?!", "Say Hi!" },
        { "Caf%e4 %C4rger", "Caf\xC3\xA4 \xC3\x84rger" },
        { "Don\xE2\x80\x99t Stop", "Don't Stop" },
        { "Voil\xC3\xA0 Voil\xE0", "Voila Voila" },
        { "  many   \t spaces\r\n", "Many Spaces" },
        { "x-%2dy", "X--y" },
        { "\xC2\xA5\xC3\x88S", "Yes" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::CleanedArtistTitleString(c.text), c.expected) << c.text;
}

TEST(CleanedArtistTitle, KeepsCharactersWhoseLeadByteIsE0)
{
    // Thai "ก" is E0 B8 81: the Latin-1 "à" rule must not break it.
    EXPECT_EQ(StringUtils::CleanedArtistTitleString("\xE0\xB8\x81"), "\xE0\xB8\x81");
    // Has both meanings of E0 in one text: the lead byte of a three-byte character, which must
    // survive, and a lone Latin-1 "à" at the end, which becomes "a".
    std::string s = "\xE0\xB8\x81 \xE0";
    EXPECT_EQ(StringUtils::CleanString(s, false, true, true), "\xE0\xB8\x81 a");
}

// The three parts are joined by two spaces whatever they hold, so an empty middle part leaves a
// double space and three empty parts give "  ", not an empty text.
TEST(CleanedArtistTitle, SearchKeywordsJoinThreeCleanedTexts)
{
    EXPECT_EQ(StringUtils::GetTrackSearchKeywords("the beatles", "HELP (Live)", "help!"), "The Beatles Help Help!");
    EXPECT_EQ(StringUtils::GetTrackSearchKeywords("a", "", "c"), "A  C");
    EXPECT_EQ(StringUtils::GetTrackSearchKeywords("", "", ""), "  ");
}

// Brackets, line ends and file extensions go and letters become lower case. More than one
// extension can go: "Song .wav.mp3" ends as "song", and ".mp3" alone as an empty text.
TEST(CleanString, BuildsTheLooseComparisonForm)
{
    EXPECT_EQ(cleaned(".mp3"), "");
    EXPECT_EQ(cleaned(""), "");
    EXPECT_EQ(cleaned("Rock & Roll (Live)"), "rock and roll");
    EXPECT_EQ(cleaned("Rock &amp; Roll", true), "rock & roll");
    EXPECT_EQ(cleaned("Don't \xE2\x80\x98Stop\xE2\x80\x99"), "dont stop");
    EXPECT_EQ(cleaned("Don't", false, false), "don't");
    EXPECT_EQ(cleaned("Hip-Hop"), "hip hop");
    EXPECT_EQ(cleaned("Hip-Hop", false, true, false), "hip-hop");
    EXPECT_EQ(cleaned("Song.WAV"), "song");
    EXPECT_EQ(cleaned("Song .wav.mp3"), "song");
    EXPECT_EQ(cleaned("\xC3\x84RGER [Remix]\r\n"), "\xC3\xA4rger");
}

// Both sides are cleaned before they are compared. The prefix form works in one direction: the
// second text must begin the first, so "hello" against "Hello World" fails.
TEST(CleanString, ComparesCleanedTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool prefixOnly;
        bool expected;
    };
    const Case cases[] = {
        { "Rock & Roll (Live)", "rock and roll", false, true },
        { "Hello World", "hello", true, true },
        { "Hello World", "hello", false, false },
        { "hello", "Hello World", true, false },
        { "Hip-Hop", "hip hop", false, true },
        { "It's", "its", false, true },
        { "", "", false, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StringUtils::CompareCleanedStrings(std::string(c.a), std::string(c.b), c.prefixOnly), c.expected)
            << c.a << " / " << c.b;
        // The table must stay plain ASCII, because juce::String built from a char pointer does not
        // accept other bytes.
        EXPECT_EQ(StringUtils::CompareCleanedStrings(juce::String(c.a), juce::String(c.b), c.prefixOnly), c.expected)
            << "JUCE: " << c.a << " / " << c.b;
    }
}

TEST(CleanString, JuceFormLowerCasesAllLetters)
{
    const juce::String text = juce::String::fromUTF8("\xC3\x89T\xC3\x89 (Live) & Co.mp3");
    // Cutting out "(Live)" leaves the space on either side of it, and the JUCE form keeps both,
    // hence the double space. Spaces at the end are trimmed.
    EXPECT_EQ(StringUtils::CleanString(text, false, true, true).toStdString(), "\xC3\xA9t\xC3\xA9  and co");
    EXPECT_EQ(StringUtils::CleanString(juce::String("a (b) c (d)"), true, true, true).toStdString(), "a  c");
    EXPECT_EQ(StringUtils::CleanString(juce::String(), true, true, true).toStdString(), "");
    EXPECT_TRUE(StringUtils::CompareCleanedStrings(juce::String::fromUTF8("\xC3\x89t\xC3\xA9"),
                                                   juce::String::fromUTF8("\xC3\xA9T\xC3\x89"), false));
}

// An address without a full http or https scheme gives an empty text. Scheme and host keep their
// letter case, line breaks are removed even from the middle, and a doubled scheme loses its first
// copy.
TEST(CleanUrl, AcceptsOnlyHttpAndHttpsAddresses)
{
    struct Case
    {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        { "  http://radio.example/stream \r\n", "http://radio.example/stream" },
        { "HTTP://http://radio.example/", "http://radio.example/" },
        { "Http://Radio.example/", "Http://Radio.example/" },
        { "http://ra\r\ndio/", "http://radio/" },
        { "https://radio.example/", "https://radio.example/" },
        { " HTTPS://Radio.example/s\r\n", "HTTPS://Radio.example/s" },
        { "ftp://radio.example/", "" },
        { "file:///etc/passwd", "" },
        { "https:/radio.example/", "" },
        { "javascript:alert(1)", "" },
        { "radio.example", "" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StringUtils::CleanUrl(std::string(c.url)), c.expected) << c.url;
        juce::String j(c.url);
        EXPECT_EQ(StringUtils::CleanUrl(j).toStdString(), c.expected) << c.url;
    }
}

// Random bytes and texts built from the characters the rules react to must never crash or hang.
TEST(TextCleaningFuzz, RandomInputNeverBreaksTheParsersAndCleaners)
{
    // The fixed seed makes a failure repeatable. The standard defines the output of mt19937
    // exactly, and plain remainders are used because the results of the library's distributions
    // may differ between implementations.
    std::mt19937 generator(20240511);
    const std::string alphabet = "StreamTitle=Url;'-  ()[]{}&amp;%20%2d%f6feat ft. .mp3 \xCB\x97\xE0\xC3\xA0\xC2\xA5"
                                 "\xC3\x88\r\n\t/|\"#";
    for (int round = 0; round < 3000; ++round)
    {
        const size_t length = generator() % 96;
        std::string text;
        for (size_t i = 0; i < length; ++i)
        {
            // Half of the characters are arbitrary bytes, NUL included, and half come from the
            // alphabet one byte at a time, so cut-off escapes and multi-byte characters are
            // common.
            if (generator() % 2 == 0)
                text += static_cast<char>(generator() & 0xFF);
            else
                text += alphabet[generator() % alphabet.size()];
        }
        std::string artist, title, url;
        StringUtils::parseShoutcastMetadata(text, round % 2 == 0, artist, title, url);
        // The fixed key makes the parser reach its value handling, since random text seldom spells
        // the key itself.
        StringUtils::parseShoutcastMetadata("StreamTitle=" + text, false, artist, title, url);
        const std::string display = StringUtils::CleanedArtistTitleString(text);
        // The empty check must come first, because front() and back() are undefined on an empty
        // string.
        EXPECT_TRUE(display.empty() || (display.front() != ' ' && display.back() != ' '));
        std::string loose = text;
        // Works on a copy so that the calls below still get the original text. The divisors 3, 2
        // and 5 share no factor, so all eight flag combinations occur within 30 rounds.
        StringUtils::CleanString(loose, round % 3 == 0, round % 2 == 0, round % 5 == 0);
        StringUtils::CompareCleanedStrings(text, display, round % 2 == 1);
        StringUtils::CleanUrl(text);
        StringUtils::FromData(text.data(), text.size(), round % 4 == 0 ? "iso-8859-1" : "utf-8");
        juce::Time time;
        // A juce::String is made of valid UTF-8 only (JUCE asserts on anything else), as the program's are.
        const std::string valid = StringUtils::FromData(text.data(), text.size(), "utf-8");
        const juce::String juceText = juce::String::fromUTF8(valid.data(), static_cast<int>(valid.size()));
        StringUtils::parseISO8601DateTime(juceText, time);
        // The leading "P" sends the text down the duration path, which random text would rarely
        // enter.
        StringUtils::parseISO8601DateTime(juce::String("P") + juceText.substring(0, 8), time);
    }
}

} // namespace oc
