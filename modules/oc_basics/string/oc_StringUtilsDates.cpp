// Duration and date texts.
#include "oc_basics/string/oc_StringUtils.h"

#include "oc_basics/time/oc_Time.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace oc
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly `count` decimal digits at pos.
bool readDigits(const std::string& text, size_t& pos, size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!isDigit(text[pos + i]))
            return false;
        value = value * 10 + (text[pos + i] - '0');
    }
    // pos moves only once all digits are read, so a failed call leaves it in place; value may then
    // hold a partial number.
    pos += count;
    return true;
}

// Callers ignore the result where the separator is optional.
bool skipChar(const std::string& text, size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c)
    {
        ++pos;
        return true;
    }
    return false;
}

// "P" followed by digit groups closed by D, H, M and S, each at most once and in that order.
bool readDuration(const std::string& text, int64_t& totalSeconds)
{
    static const char designators[] = { 'D', 'H', 'M', 'S' };
    static const int64_t unitSeconds[] = { 86400, 3600, 60, 1 };
    size_t nextDesignator = 0;
    int64_t total = 0;
    // Starts behind the "P", which the caller has checked. "P1D2H" gives 86400 + 7200 = 93600, and
    // "P" alone gives 0.
    size_t pos = 1;
    while (pos < text.size())
    {
        int64_t number = 0;
        while (pos < text.size() && isDigit(text[pos]))
        {
            // Up to this bound, ten times the number plus a digit of 9 still fits.
            if (number > (std::numeric_limits<int64_t>::max() - 9) / 10)
                return false;
            number = number * 10 + (text[pos++] - '0');
        }
        if (pos == text.size())
            return false; // digits without a designator
        // The search starts behind the last designator used, which enforces the order: in "P2H1D"
        // the D is no longer found and the text is rejected.
        size_t d = nextDesignator;
        while (d < 4 && designators[d] != text[pos])
            ++d;
        if (d == 4)
            return false;
        // Dividing the room that is left by the unit tests the product and the sum at once, before
        // either can overflow.
        if (number > (std::numeric_limits<int64_t>::max() - total) / unitSeconds[d])
            return false;
        total += number * unitSeconds[d];
        nextDesignator = d + 1;
        ++pos;
    }
    totalSeconds = total;
    return true;
}

struct DateTimeFields
{
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
};

bool readDate(const std::string& text, size_t& pos, DateTimeFields& f)
{
    if (!readDigits(text, pos, 4, f.year))
        return false;
    // The hyphen after the year decides about the second one: yyyyMMdd and yyyy-MM-dd are read,
    // yyyy-MMdd is not.
    const bool hyphens = skipChar(text, pos, '-');
    if (!readDigits(text, pos, 2, f.month))
        return false;
    if (hyphens && !skipChar(text, pos, '-'))
        return false;
    return readDigits(text, pos, 2, f.day);
}

// After the date: nothing, or " "/"T" with hhmm or hh:mm, an optional ":" and optional two-digit seconds.
bool readTimeOfDay(const std::string& text, size_t& pos, DateTimeFields& f)
{
    // A date alone is valid and leaves the time fields at 0, which is midnight.
    if (pos == text.size())
        return true;
    if (text[pos] != ' ' && text[pos] != 'T')
        return false;
    ++pos;
    if (!readDigits(text, pos, 2, f.hours))
        return false;
    skipChar(text, pos, ':');
    if (!readDigits(text, pos, 2, f.minutes))
        return false;
    skipChar(text, pos, ':');
    if (pos == text.size())
        return true;
    // Nothing may follow the seconds, so a zone suffix such as "Z" makes the text invalid unless
    // it was cut off together with a fraction.
    return readDigits(text, pos, 2, f.seconds) && pos == text.size();
}

} // namespace

// The sign is dropped and fractions are cut, not rounded: 3725.9 becomes 3725, so 1 hour, 62 mod
// 60 = 2 minutes and 5 seconds, shown as "1:02:05". 65 gives "01:05".
std::string StringUtils::GetDurationString(double seconds)
{
    // Worked on whole values in doubles, so that huge or non-finite durations cannot overflow an integer.
    const double total = std::isfinite(seconds) ? std::trunc(std::fabs(seconds)) : 0.0;
    const double hours = std::trunc(total / 3600.0);
    const int minutes = static_cast<int>(std::fmod(std::trunc(total / 60.0), 60.0));
    const int secs = static_cast<int>(std::fmod(total, 60.0));

    // The largest double has 309 digits before the point, so even its hours fit.
    char buffer[400];
    if (hours != 0.0)
        std::snprintf(buffer, sizeof(buffer), "%.0f:%02d:%02d", hours, minutes, secs);
    else
        std::snprintf(buffer, sizeof(buffer), "%02d:%02d", minutes, secs);
    return buffer;
}

juce::String StringUtils::getDurationString(double seconds)
{
    return StdToJuceString(GetDurationString(seconds));
}

std::string StringUtils::GetDateTimeString(const Time& time, const std::string& language)
{
    const int hours = time.getHours();
    char buffer[96];
    if (language == "de")
    {
        std::snprintf(buffer, sizeof(buffer), "%02d.%02d.%04d %02d:%02d:%02d ", time.getDayOfMonth(),
                      time.getMonth() + 1, time.getYear(), hours, time.getMinutes(), time.getSeconds());
    }
    else
    {
        // Midnight shows as 00 and noon as 12, as the hour itself up to 12.
        std::snprintf(buffer, sizeof(buffer), "%02d/%02d/%04d %02d:%02d:%02d %s", time.getMonth() + 1,
                      time.getDayOfMonth(), time.getYear(), hours > 12 ? hours - 12 : hours, time.getMinutes(),
                      time.getSeconds(), hours < 12 ? "AM" : "PM");
    }
    return buffer;
}

bool StringUtils::parseISO8601DateTime(const juce::String& text, juce::Time& time)
{
    std::string s = text.toStdString();
    const size_t lastPoint = s.rfind('.');
    if (lastPoint != std::string::npos)
        s.erase(lastPoint); // fractional seconds and whatever follows them

    if (StartsWith(s, "P"))
    {
        int64_t seconds = 0;
        // The second test makes sure that the conversion to milliseconds below cannot overflow.
        if (!readDuration(s, seconds) || seconds > std::numeric_limits<int64_t>::max() / 1000)
            return false;
        // A duration is returned as the point in time that long after the epoch.
        time = juce::Time(seconds * 1000);
        return true;
    }

    DateTimeFields f;
    size_t pos = 0;
    // Both readers share pos, so the time is read from where the date ended.
    if (!readDate(s, pos, f) || !readTimeOfDay(s, pos, f))
        return false;
    // juce::Time counts months from 0. The last two arguments are zero milliseconds and local
    // time.
    time = juce::Time(f.year, f.month - 1, f.day, f.hours, f.minutes, f.seconds, 0, true);
    return true;
}

} // namespace oc
