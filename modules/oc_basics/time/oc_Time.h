#pragma once

#include "oc_basics/time/oc_RelativeTime.h"

#include <cstdint>
#include <string>

namespace oc
{

// A point in time: milliseconds since 1970-01-01 00:00:00 UTC. Also home of the process-wide
// millisecond and high-resolution counters (monotonic, since the computer started).
class Time
{
public:
    constexpr Time() noexcept = default;
    explicit constexpr Time(int64_t millisecondsSinceEpoch) noexcept : millis(millisecondsSinceEpoch) {}

    // month 0..11 (values outside carry into the year), day 1..31 (days beyond the month carry on).
    Time(int year, int month, int day, int hours, int minutes, int seconds = 0, int milliseconds = 0,
         bool useLocalTime = true);

    static Time getCurrentTime();
    static int64_t currentTimeMillis();

    // "%Y-%m-%dT%H:%M:%S" as UTC; text after the seconds is ignored; anything else gives Time(0).
    static Time fromISO8601(const std::string& text);
    // 100-nanosecond units since 1601-01-01 UTC.
    static Time fromFileTime(uint64_t fileTime);

    constexpr int64_t toMilliseconds() const noexcept { return millis; }

    // Broken down in the local time zone; all 0 when the conversion fails.
    int getYear() const;
    int getMonth() const;
    int getDayOfMonth() const;
    int getDayOfWeek() const;
    int getDayOfYear() const;
    int getHours() const;
    int getMinutes() const;

    // The same in every time zone.
    int getSeconds() const noexcept;
    int getMilliseconds() const noexcept;

    // The local time through strftime conversions ("%d.%m.%Y %H:%M:%S"); format and result are UTF-8.
    std::string formatted(const std::string& format) const;

    Time& operator+=(RelativeTime delta) noexcept
    {
        millis += delta.inMilliseconds();
        return *this;
    }
    Time& operator-=(RelativeTime delta) noexcept
    {
        millis -= delta.inMilliseconds();
        return *this;
    }
    friend Time operator+(Time t, RelativeTime delta) noexcept { return t += delta; }
    friend Time operator+(RelativeTime delta, Time t) noexcept { return t += delta; }
    friend Time operator-(Time t, RelativeTime delta) noexcept { return t -= delta; }
    friend RelativeTime operator-(Time a, Time b) noexcept { return RelativeTime::milliseconds(a.millis - b.millis); }

    friend constexpr bool operator==(Time a, Time b) noexcept { return a.millis == b.millis; }
    friend constexpr bool operator!=(Time a, Time b) noexcept { return a.millis != b.millis; }
    friend constexpr bool operator<(Time a, Time b) noexcept { return a.millis < b.millis; }
    friend constexpr bool operator<=(Time a, Time b) noexcept { return a.millis <= b.millis; }
    friend constexpr bool operator>(Time a, Time b) noexcept { return a.millis > b.millis; }
    friend constexpr bool operator>=(Time a, Time b) noexcept { return a.millis >= b.millis; }

    static uint32_t getMillisecondCounter() noexcept;
    static double getMillisecondCounterHiRes() noexcept;
    static int64_t getHighResolutionTicks() noexcept;
    static int64_t getHighResolutionTicksPerSecond() noexcept;
    static double highResolutionTicksToSeconds(int64_t ticks) noexcept;

private:
    int64_t millis = 0;
};

} // namespace oc
