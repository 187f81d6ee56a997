/*
 * Wraps a double count of seconds in a type, so that lengths given in different units can be added
 * and compared without conversions at the call. The factories scale to seconds, the reading
 * methods scale back, and the operators work on the seconds directly.
 */
#pragma once

#include <cstdint>

namespace oc
{

// A length of time in seconds; may be negative.
class RelativeTime
{
public:
    // Explicit, so a bare number does not turn into a length unnoticed; the compound operators
    // below have overloads of their own for one and count it as seconds.
    explicit constexpr RelativeTime(double seconds = 0.0) noexcept : numSeconds(seconds) {}

    static constexpr RelativeTime milliseconds(int ms) noexcept { return RelativeTime(ms * 0.001); }
    // A double holds whole numbers exactly up to 2^53, so counts beyond that may lose single
    // milliseconds even before the scaling.
    static constexpr RelativeTime milliseconds(int64_t ms) noexcept
    {
        return RelativeTime(static_cast<double>(ms) * 0.001);
    }
    static constexpr RelativeTime seconds(double s) noexcept { return RelativeTime(s); }
    static constexpr RelativeTime minutes(double m) noexcept { return RelativeTime(m * 60.0); }
    static constexpr RelativeTime hours(double h) noexcept { return RelativeTime(h * 3600.0); }
    // A day is a fixed 86400 s, so adding days(1) across a change to or from summer time shifts
    // the local hour.
    static constexpr RelativeTime days(double d) noexcept { return RelativeTime(d * 86400.0); }
    static constexpr RelativeTime weeks(double w) noexcept { return RelativeTime(w * 604800.0); }

    // Truncated toward zero.
    constexpr int64_t inMilliseconds() const noexcept { return static_cast<int64_t>(numSeconds * 1000.0); }
    constexpr double inSeconds() const noexcept { return numSeconds; }
    constexpr double inMinutes() const noexcept { return numSeconds / 60.0; }
    constexpr double inHours() const noexcept { return numSeconds / 3600.0; }
    constexpr double inDays() const noexcept { return numSeconds / 86400.0; }
    constexpr double inWeeks() const noexcept { return numSeconds / 604800.0; }

    RelativeTime& operator+=(RelativeTime other) noexcept
    {
        numSeconds += other.numSeconds;
        return *this;
    }
    RelativeTime& operator-=(RelativeTime other) noexcept
    {
        numSeconds -= other.numSeconds;
        return *this;
    }
    RelativeTime& operator+=(double secondsToAdd) noexcept
    {
        numSeconds += secondsToAdd;
        return *this;
    }
    RelativeTime& operator-=(double secondsToSubtract) noexcept
    {
        numSeconds -= secondsToSubtract;
        return *this;
    }

    friend constexpr RelativeTime operator+(RelativeTime a, RelativeTime b) noexcept
    {
        return RelativeTime(a.numSeconds + b.numSeconds);
    }
    // The result may be negative: 2 s minus 5 s is -3 s.
    friend constexpr RelativeTime operator-(RelativeTime a, RelativeTime b) noexcept
    {
        return RelativeTime(a.numSeconds - b.numSeconds);
    }

    // Compares the doubles exactly, so rounding shows: seconds(0.1) + seconds(0.2) is not equal to
    // seconds(0.3).
    friend constexpr bool operator==(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds == b.numSeconds; }
    friend constexpr bool operator!=(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds != b.numSeconds; }
    friend constexpr bool operator<(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds < b.numSeconds; }
    friend constexpr bool operator<=(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds <= b.numSeconds; }
    friend constexpr bool operator>(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds > b.numSeconds; }
    friend constexpr bool operator>=(RelativeTime a, RelativeTime b) noexcept { return a.numSeconds >= b.numSeconds; }

private:
    double numSeconds;
};

} // namespace oc
