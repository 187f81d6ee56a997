#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace juce
{
class String;
class Time;
} // namespace juce

namespace oc
{

class Time;

// Static text operations on UTF-8 std::strings. Lengths and positions count bytes; an index result is -1 when
// nothing was found. Case-insensitive comparisons fold ASCII letters only, independent of the process locale;
// the case mappings add explicit rules for the German umlauts. Operations that change a text do it in place and
// return the same reference so that calls can be chained.
class StringUtils
{
public:
    StringUtils() = delete;

    // Search and comparison
    static bool ContainsChar(const std::string& text, char ch);
    static bool Contains(const std::string& text, const std::string& find);
    static bool ContainsCi(const std::string& text, const std::string& find);
    static int IndexOf(const std::string& text, char ch);
    static int LastIndexOf(const std::string& text, char ch);
    static bool StartsWith(const std::string& text, const std::string& prefix);
    static bool StartsWithCi(const std::string& text, const std::string& prefix);
    static bool EndsWith(const std::string& text, const std::string& suffix);
    static bool EndsWithCi(const std::string& text, const std::string& suffix);
    static bool EqualsCi(const std::string& a, const std::string& b);
    static bool ContainsOnly(const std::string& text, const std::string& chars);
    // The pattern ("*" and "?") has to match a prefix of the text, not the whole text.
    static bool MatchesWildcard(const std::string& pattern, const std::string& text, bool ignoreCase);
    static int IndexInStringVector(const std::vector<std::string>& list, const std::string& text);

    // Case mapping
    static std::string& ToUpperCase(std::string& text);
    static std::string& ToLowerCase(std::string& text);
    static juce::String toUpperCase(const juce::String& text);

    // Trimming and removing; whitespace is " \n\r\t"
    static std::string& Trim(std::string& text);
    static std::string& TrimStart(std::string& text);
    static std::string& TrimEnd(std::string& text);
    static std::string& TrimCharactersAtStart(std::string& text, const std::string& chars);
    static std::string& TrimCharactersAtEnd(std::string& text, const std::string& chars);
    static std::string& RemoveChars(const std::string& chars, std::string& text);
    static std::string& DropLastCharacters(size_t count, std::string& text);

    // Sections
    static std::string UpToFirstOccurence(const std::string& find, const std::string& text);
    static std::string UpToFirstOccurenceCi(const std::string& find, const std::string& text);
    // The text from one byte after the start of the last occurrence of find.
    static std::string FromLastOccurence(const std::string& find, const std::string& text);
    static std::string FromLastOccurenceCi(const std::string& find, const std::string& text);
    static std::string& ReplaceSection(size_t start, size_t length, const std::string& replacement, std::string& text);
    // Removes sections from "open" through "close" while the first open stands before the first close.
    static std::string& StripSectionBetween(const std::string& open, const std::string& close, std::string& text);

    // Replacing; inserted replacements are never searched again
    static std::string& ReplaceAll(const std::string& find, const std::string& replacement, std::string& text);
    static std::string& ReplaceAllCi(const std::string& find, const std::string& replacement, std::string& text);

    // Splitting and joining; empty parts are never appended and parts is not cleared first
    static void Split(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts);
    static void SplitIntoLines(const std::string& text, std::vector<std::string>& lines);
    static std::string JoinIntoString(const std::vector<std::string>& parts, const std::string& separator);

    // Numbers
    static std::string IntToString(int value);
    static std::string IntToString(unsigned int value);
    static std::string IntToString(long value);
    static std::string IntToString(unsigned long value);
    static std::string IntToString(long long value);
    static std::string IntToString(unsigned long long value);
    static std::string DoubleToString(double value);
    static int StringToInt(const std::string& text);
    static long long StringToInt64(const std::string& text);
    static std::string ToHexString(int value);
    static std::string GetZeroPaddedString(int width, long long value);
    static juce::String getZeroPaddedString(int width, long long value);
    static std::string PaddedLeft(const std::string& text, char fill, size_t width);
    static std::string GetAsciiString(const std::string& text);
    static juce::String getAsciiString(const juce::String& text);
    static std::string GetImageName(const std::string& name);

    // Bytes and encodings
    // UTF-8 from raw bytes: Latin-1 for an "iso-8859-1..." charset or bytes that are not valid UTF-8.
    static std::string FromData(const void* bytes, size_t length, const std::string& charset);
    static std::wstring WideFromData(const wchar_t* chars, size_t count);
    static juce::String StdToJuceString(const std::string& text);

    // Stream metadata, cleaning and comparison of titles and names, stream addresses
    static void parseShoutcastMetadata(const std::string& metadata, bool swap, std::string& artist, std::string& title,
                                       std::string& url);
    static std::string CleanedArtistTitleString(const std::string& text);
    static std::string GetTrackSearchKeywords(const std::string& a, const std::string& b, const std::string& c);
    static std::string& CleanString(std::string& text, bool keepAmpersand, bool removeApostrophes, bool dashToSpace);
    static bool CompareCleanedStrings(const std::string& a, const std::string& b, bool prefixOnly);
    static juce::String CleanString(const juce::String& text, bool keepAmpersand, bool removeApostrophes,
                                    bool dashToSpace);
    static bool CompareCleanedStrings(const juce::String& a, const juce::String& b, bool prefixOnly);
    // Only "http://" addresses are accepted; anything else gives an empty text.
    static std::string CleanUrl(const std::string& url);
    static juce::String CleanUrl(juce::String& url);

    // Durations and dates
    static std::string GetDurationString(double seconds);
    static juce::String getDurationString(double seconds);
    // The local date and time: "dd.MM.yyyy HH:mm:ss " for "de", else "MM/dd/yyyy hh:mm:ss AM" (or PM).
    static std::string GetDateTimeString(const Time& time, const std::string& language);
    // Reads an ISO 8601 date, date-time (local time) or duration ("P1D2H"); time is set only on success.
    static bool parseISO8601DateTime(const juce::String& text, juce::Time& time);
};

} // namespace oc
