// Stream title metadata, the cleaning of artist and title texts and of stream addresses.
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/string/oc_UnicodeCase.h"

#include <juce_core/juce_core.h>

namespace oc
{

namespace
{

// Covers the quotes around a metadata value and the dash and blanks around its two halves.
const char* const metadataTrimChars = "'- ";

// Takes the text by value because the trimming works in place; the returned reference is copied
// into the result.
std::string trimmedOfMetadataChars(std::string text)
{
    StringUtils::TrimCharactersAtStart(text, metadataTrimChars);
    return StringUtils::TrimCharactersAtEnd(text, metadataTrimChars);
}

bool isUtf8ContinuationByte(char c, unsigned char low, unsigned char high)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
}

// A Latin-1 "à" (the byte 0xE0) that slipped into a text becomes "a". The byte is left alone where it leads a
// valid three-byte UTF-8 character (U+0800..U+0FFF, e.g. Thai or Devanagari), which replacing would corrupt.
std::string& replaceStrayLatin1AGrave(std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (static_cast<unsigned char>(text[i]) != 0xE0)
            continue;
        // After 0xE0, UTF-8 allows only 0xA0 to 0xBF as the second byte, hence the narrower first
        // range. The size test comes first so that both reads stay inside the text.
        const bool leadsUtf8 = i + 2 < text.size() && isUtf8ContinuationByte(text[i + 1], 0xA0, 0xBF) &&
                               isUtf8ContinuationByte(text[i + 2], 0x80, 0xBF);
        if (leadsUtf8)
            i += 2;
        else
            text[i] = 'a';
    }
    return text;
}

std::string& replaceAGrave(std::string& text)
{
    replaceStrayLatin1AGrave(text);
    return StringUtils::ReplaceAll("\xC3\xA0", "a", text); // à
}

// Treats each kind of bracket on its own. Unpaired brackets survive, and the callers remove them
// afterwards with RemoveChars.
std::string& stripBracketedSections(std::string& text)
{
    StringUtils::StripSectionBetween("[", "]", text);
    StringUtils::StripSectionBetween("(", ")", text);
    return StringUtils::StripSectionBetween("{", "}", text);
}

struct Replacement
{
    const char* find;
    const char* replacement;
};

// The percent codes that stations put into titles; others are left as they are.
const Replacement percentCodes[] = {
    { "%20", " " },        { "%2d", "-" },        { "%21", "!" },        { "%f6", "\xC3\xB6" }, { "%fc", "\xC3\xBC" },
    { "%e4", "\xC3\xA4" }, { "%dc", "\xC3\x9C" }, { "%d6", "\xC3\x96" }, { "%c4", "\xC3\x84" },
};

// The blanks on both sides keep a marker from matching inside a word such as "left".
const char* const featuringMarkers[] = { " feat ", " ft. ", " ft ", " feat. ", " featuring " };

std::string capitaliseWords(const std::string& text)
{
    std::vector<std::string> words;
    StringUtils::Split(text, " \n\r\t", words);
    std::string result;
    for (const auto& word : words)
    {
        // Split never yields an empty word, so substr(1) is valid. The first piece is one byte: a
        // leading multi-byte character is split here, matches no case rule in either half and is
        // rejoined unchanged.
        std::string first = word.substr(0, 1);
        std::string rest = word.substr(1);
        std::string capitalised = StringUtils::ToUpperCase(first) + StringUtils::ToLowerCase(rest);
        // Each word brings its own blank, so the result ends with one that the caller has to trim.
        result += StringUtils::Trim(capitalised) + " ";
    }
    return result;
}

// Works like StripSectionBetween, but on a juce::String, where positions count characters and a
// miss is negative.
juce::String stripSectionBetween(const juce::String& open, const juce::String& close, juce::String text)
{
    for (;;)
    {
        const int o = text.indexOf(open);
        const int c = text.indexOf(close);
        if (o < 0 || c < 0 || o >= c)
            return text;
        text = text.replaceSection(o, c + close.length() - o, juce::String());
    }
}

} // namespace

// Fields that do not occur leave their outputs untouched, so the caller's earlier values remain.
void StringUtils::parseShoutcastMetadata(const std::string& metadata, bool swap, std::string& artist,
                                         std::string& title, std::string& url)
{
    std::vector<std::string> parts;
    Split(metadata, ";", parts);
    for (const auto& part : parts)
    {
        if (StartsWithCi(part, "streamtitle="))
        {
            // 12 is the length of "streamtitle=". From "StreamTitle='Artist - Song'" the value is
            // "Artist - Song"; the dash at 7 gives "Artist " and "- Song", which are trimmed to
            // "Artist" and "Song".
            std::string value = trimmedOfMetadataChars(part.substr(12));
            ReplaceAll("\xCB\x97", "-", value); // modifier-letter minus sign
            const size_t dash = value.find('-');
            if (dash == std::string::npos)
            {
                // Without a dash the whole value is the title. The artist is cleared so that an
                // earlier one does not stay beside it, and swap has no effect.
                artist.clear();
                title = value;
            }
            else
            {
                artist = trimmedOfMetadataChars(value.substr(0, dash));
                // The dash is still in front here; the trimming takes it off.
                title = trimmedOfMetadataChars(value.substr(dash));
                if (swap)
                    std::swap(artist, title);
            }
        }
        else if (StartsWithCi(part, "streamurl="))
        {
            url = trimmedOfMetadataChars(part.substr(10));
        }
    }
}

std::string StringUtils::CleanedArtistTitleString(const std::string& text)
{
    std::string s = text;
    // Coded brackets are decoded first, so that "%28live%29" is removed as a section like
    // "(live)".
    ReplaceAllCi("%28", "(", s);
    ReplaceAllCi("%29", ")", s);

    stripBracketedSections(s);
    RemoveChars("(){}[]", s);

    // These two become blanks before the removal below, which would otherwise join the words:
    // "A/B" has to give "A B".
    ReplaceAll("|", " ", s);
    ReplaceAll("/", " ", s);
    // "%" has to stay out of this set, or the percent codes replaced further down would no longer
    // be recognised.
    RemoveChars("\"#@,;:<>*^|?\\/~", s);

    ReplaceAllCi(".mp3", "", s);
    ReplaceAllCi(".wav", "", s);
    ReplaceAll("_", " ", s);
    ReplaceAll("&amp;", "&", s);
    // The removal above takes the ";" from "&amp;", and this form catches what remains.
    ReplaceAll("&amp", "&", s);

    for (const auto& code : percentCodes)
        ReplaceAllCi(code.find, code.replacement, s);

    ReplaceAllCi("\xC2\xA5\xC3\x88", "YE", s); // "¥È", a mis-decoded "YE"
    ReplaceAll("\xE2\x80\x98", "'", s);        // ‘
    ReplaceAll("\xE2\x80\x99", "'", s);        // ’
    replaceAGrave(s);

    // Runs after "_" and "%20" have become blanks, so "A_ft_B" is cut to "A" as well. A marker
    // that does not occur leaves the text whole.
    for (const char* marker : featuringMarkers)
    {
        s = UpToFirstOccurenceCi(marker, s);
        Trim(s);
    }

    std::string result = capitaliseWords(s);
    return Trim(result);
}

std::string StringUtils::GetTrackSearchKeywords(const std::string& a, const std::string& b, const std::string& c)
{
    return CleanedArtistTitleString(a) + " " + CleanedArtistTitleString(b) + " " + CleanedArtistTitleString(c);
}

std::string& StringUtils::CleanString(std::string& text, bool keepAmpersand, bool removeApostrophes, bool dashToSpace)
{
    if (text.empty())
        return text;
    // Sections have to go while their brackets are still there; the removal below only clears
    // unpaired ones.
    stripBracketedSections(text);
    ReplaceAll("&amp;", "&", text);
    RemoveChars("()[]{}\n\r", text);
    replaceAGrave(text);
    // Needs "&amp;" decoded before it, or "andamp;" would result. No blanks are added: "A&B" ends
    // as "aandb".
    if (!keepAmpersand)
        ReplaceAll("&", "and", text);
    if (dashToSpace)
        ReplaceAll("-", " ", text);
    if (removeApostrophes)
    {
        ReplaceAll("\xE2\x80\x98", "", text);
        ReplaceAll("\xE2\x80\x99", "", text);
        ReplaceAll("'", "", text);
    }
    // Trimming and lower-casing come before the extension test, because EndsWith is case-sensitive
    // and a trailing blank would hide the extension.
    ToLowerCase(Trim(text));
    // Each extension is tried once, in this order: "x.wav.mp3" loses both, "x.mp3.wav" only the
    // last.
    for (const char* extension : { ".mp3", ".wav" })
    {
        if (EndsWith(text, extension))
            Trim(DropLastCharacters(4, text));
    }
    return text;
}

// With these flags "Rock & Roll" and "rock-and-roll (live)" both become "rock and roll" and are
// equal. With prefixOnly, a has to begin with b, so a b that is empty after cleaning matches
// everything.
bool StringUtils::CompareCleanedStrings(const std::string& a, const std::string& b, bool prefixOnly)
{
    std::string cleanedA = a;
    std::string cleanedB = b;
    CleanString(cleanedA, false, true, true);
    CleanString(cleanedB, false, true, true);
    return prefixOnly ? StartsWithCi(cleanedA, cleanedB) : EqualsCi(cleanedA, cleanedB);
}

// Follows the same steps as the std::string overload, but keeps à and the curly apostrophes, so
// results of the two overloads should not be compared with each other.
juce::String StringUtils::CleanString(const juce::String& text, bool keepAmpersand, bool removeApostrophes,
                                      bool dashToSpace)
{
    if (text.isEmpty())
        return text;
    juce::String s = stripSectionBetween("[", "]", text);
    s = stripSectionBetween("(", ")", s);
    s = stripSectionBetween("{", "}", s);
    s = s.replace("&amp;", "&").removeCharacters("()[]{}\n\r");
    if (!keepAmpersand)
        s = s.replace("&", "and");
    if (dashToSpace)
        s = s.replace("-", " ");
    if (removeApostrophes)
        s = s.removeCharacters("'");
    s = toUnicodeLowerCase(s.trim());
    for (const char* extension : { ".mp3", ".wav" })
    {
        if (s.endsWith(extension))
            s = s.dropLastCharacters(4).trim();
    }
    return s;
}

bool StringUtils::CompareCleanedStrings(const juce::String& a, const juce::String& b, bool prefixOnly)
{
    const juce::String cleanedA = CleanString(a, false, true, true);
    const juce::String cleanedB = CleanString(b, false, true, true);
    // Both are lower-cased already, so a plain comparison ignores case without consulting the locale.
    return prefixOnly ? cleanedA.startsWith(cleanedB) : cleanedA == cleanedB;
}

std::string StringUtils::CleanUrl(const std::string& url)
{
    std::string s = url;
    // Line breaks go first, as one inside the doubled prefix would keep the next step from finding
    // it.
    RemoveChars("\r\n", s);
    ReplaceAllCi("http://http://", "http://", s);
    Trim(s);
    // Web addresses only: no local file or other scheme becomes a stream.
    return StartsWithCi(s, "http://") || StartsWithCi(s, "https://") ? s : std::string();
}

// url is only read, although it is taken by non-const reference.
juce::String StringUtils::CleanUrl(juce::String& url)
{
    return StdToJuceString(CleanUrl(url.toStdString()));
}

} // namespace oc
