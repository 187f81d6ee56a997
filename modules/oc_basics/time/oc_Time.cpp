/*
 * Converts between milliseconds since 1970 and calendar fields, text and file times, and reads the
 * system clocks. UTC dates are computed here with plain day arithmetic, while local ones go
 * through the C library by way of mktime and toLocal. Points in time come from the wall clock,
 * which can be set back or forward; the counters come from the monotonic clock, so intervals are
 * measured with those.
 */
#include "oc_basics/time/oc_Time.h"

#include "oc_basics/string/oc_UtfUtils.h"

#include <atomic>
#include <ctime>
#include <cwchar>
#include <vector>

namespace oc
{

namespace
{

// The counter's tick length in nanoseconds as a fraction; CLOCK_MONOTONIC counts whole nanoseconds.
struct HighResolutionTimebase
{
    int64_t numerator = 1;
    int64_t denominator = 1;
    int64_t millisNumerator;
    int64_t millisDenominator;
    int64_t ticksPerSecond;
    double ticksToMillis;

    constexpr HighResolutionTimebase() : millisNumerator(0), millisDenominator(1), ticksPerSecond(1), ticksToMillis(0.0)
    {
        // Cancels the million where it divides evenly, which keeps the later product small. With
        // the fraction 1/1 the other branch is taken and gives 1/1000000, so 5000000 ticks become
        // 5 ms.
        if (numerator % 1000000 == 0)
        {
            millisNumerator = numerator / 1000000;
            millisDenominator = denominator;
        }
        else
        {
            millisNumerator = numerator;
            millisDenominator = denominator * 1000000;
        }
        ticksPerSecond = denominator * 1000000000LL / numerator;
        ticksToMillis = static_cast<double>(millisNumerator) / static_cast<double>(millisDenominator);
    }
};

// Constant-initialised, so it is ready before any other static initialiser can ask for the time.
constexpr HighResolutionTimebase timebase;
std::atomic<uint32_t> lastMillisecondCounter { 0 };

// Rounds down, where C++ division rounds toward zero. For -1 ms that gives second -1, and floorMod
// gives millisecond 999, so times before 1970 break down correctly.
int64_t floorDiv(int64_t value, int64_t divisor)
{
    const int64_t q = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t value, int64_t divisor)
{
    return value - floorDiv(value, divisor) * divisor;
}

bool isLeapYear(int64_t year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Days from 1970-01-01 to the first of the month (month 0..11) in the proleptic Gregorian calendar.
int64_t daysFromEpoch(int64_t year, int month)
{
    // For a common year; the leap day is added below from March on. For 1 March 2000: 30 * 365 =
    // 10950, plus 7 leap days, plus 59, plus 1 for 2000 itself, gives day 11017.
    static constexpr int daysBeforeMonth[] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
    // Leap days in the years before the given one, counted from year 0.
    auto leapDaysBefore = [](int64_t y) { return floorDiv(y - 1, 4) - floorDiv(y - 1, 100) + floorDiv(y - 1, 400); };
    int64_t days = (year - 1970) * 365 + (leapDaysBefore(year) - leapDaysBefore(1970));
    days += daysBeforeMonth[month];
    if (month > 1 && isLeapYear(year))
        ++days;
    return days;
}

std::tm toLocal(int64_t millis)
{
    std::tm local {};
    const auto seconds = static_cast<time_t>(floorDiv(millis, 1000));
    // A failed conversion leaves every field 0. A real date has a day of 1 to 31, so day 0 is the
    // mark getYear tests for.
    if (localtime_r(&seconds, &local) == nullptr)
        local = std::tm {};
    return local;
}
} // namespace

Time::Time(int year, int month, int day, int hours, int minutes, int seconds, int milliseconds, bool useLocalTime)
{
    if (useLocalTime)
    {
        std::tm local {};
        local.tm_year = year - 1900;
        local.tm_mon = month;
        local.tm_mday = day;
        local.tm_hour = hours;
        local.tm_min = minutes;
        local.tm_sec = seconds;
        // Negative lets mktime find out whether summer time applies on that date.
        local.tm_isdst = -1;
        millis = static_cast<int64_t>(mktime(&local)) * 1000 + milliseconds;
        return;
    }

    int64_t fullYear = year;
    if (month > 11)
    {
        fullYear += month / 12;
        month %= 12;
    }
    else if (month < 0)
    {
        // Month -1 goes back (11 + 1) / 12 = 1 year and becomes 11, December; month -13 goes back
        // 2 years and becomes December as well.
        fullYear -= (11 - month) / 12;
        month = 11 - (11 - month) % 12;
    }
    // The day is simply added, so 32 January comes out as 1 February.
    const int64_t days = daysFromEpoch(fullYear, month) + day - 1;
    millis = (days * 86400 + hours * 3600LL + minutes * 60LL + seconds) * 1000 + milliseconds;
}

Time Time::getCurrentTime()
{
    return Time(currentTimeMillis());
}

int64_t Time::currentTimeMillis()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Time Time::fromISO8601(const std::string& text)
{
    std::tm parsed {};
    if (strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed) == nullptr)
        return Time(0);
    // The parsed fields are taken as UTC, so a zone offset at the end of the text has no effect on
    // the result.
    return Time(parsed.tm_year + 1900, parsed.tm_mon, parsed.tm_mday, parsed.tm_hour, parsed.tm_min, parsed.tm_sec, 0,
                false);
}

Time Time::fromFileTime(uint64_t fileTime)
{
    // 10000 units make a millisecond, and 11644473600000 ms lie between 1601 and 1970: file time
    // 116444736000000000 gives 0.
    return Time(static_cast<int64_t>(fileTime / 10000) - 11644473600000LL);
}

int Time::getYear() const
{
    const std::tm local = toLocal(millis);
    // Without this test a failure would read as the year 1900.
    const bool conversionFailed = local.tm_mday == 0;
    return conversionFailed ? 0 : local.tm_year + 1900;
}

int Time::getMonth() const
{
    return toLocal(millis).tm_mon;
}

int Time::getDayOfMonth() const
{
    return toLocal(millis).tm_mday;
}

int Time::getDayOfWeek() const
{
    return toLocal(millis).tm_wday;
}

int Time::getDayOfYear() const
{
    return toLocal(millis).tm_yday;
}

int Time::getHours() const
{
    return toLocal(millis).tm_hour;
}

int Time::getMinutes() const
{
    return toLocal(millis).tm_min;
}

int Time::getSeconds() const noexcept
{
    return static_cast<int>(floorMod(floorDiv(millis, 1000), 60));
}

int Time::getMilliseconds() const noexcept
{
    return static_cast<int>(floorMod(millis, 1000));
}

std::string Time::formatted(const std::string& format) const
{
    if (format.empty())
        return {};

    const std::tm local = toLocal(millis);
    const std::wstring wideFormat = toutf32(format);
    // An empty result may mean the buffer was too small, or that the format really yields nothing
    // (an empty "%p" in some locales): grow a bounded number of times, never forever.
    constexpr size_t step = 256;
    constexpr size_t maxLength = 64 * step;
    std::vector<wchar_t> buffer;
    // Tries 256, 512 and so on up to 16384 characters, and gives an empty string if none yields
    // text.
    for (size_t length = step; length <= maxLength; length += step)
    {
        buffer.assign(length, L'\0');
        const size_t written = std::wcsftime(buffer.data(), length, wideFormat.c_str(), &local);
        if (written > 0)
            return utf32toutf8(std::wstring(buffer.data(), written));
    }
    return {};
}

uint32_t Time::getMillisecondCounter() noexcept
{
    // Cut to 32 bits, so the value wraps. Take differences as uint32_t to get across the wrap: 5 -
    // 4294967290 gives 11.
    const auto now =
        static_cast<uint32_t>(getHighResolutionTicks() * timebase.millisNumerator / timebase.millisDenominator);
    const uint32_t last = lastMillisecondCounter.load();
    if (now >= last || now < last - 1000)
        lastMillisecondCounter.store(now);
    return now;
}

double Time::getMillisecondCounterHiRes() noexcept
{
    return static_cast<double>(getHighResolutionTicks()) * timebase.ticksToMillis;
}

int64_t Time::getHighResolutionTicks() noexcept
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t Time::getHighResolutionTicksPerSecond() noexcept
{
    return timebase.ticksPerSecond;
}

double Time::highResolutionTicksToSeconds(int64_t ticks) noexcept
{
    return static_cast<double>(ticks) / static_cast<double>(timebase.ticksPerSecond);
}

} // namespace oc
