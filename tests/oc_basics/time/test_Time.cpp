/*
 * Checks calendar construction, parsing, duration arithmetic, local breakdown, formatting and the
 * counters. Many expected values come from utc(), which the calendar test ties to plain
 * millisecond counts since 1970, so a failure there casts doubt on the others. Months count from 0
 * for January. Tests whose result depends on the local zone use a fixture that sets TZ for the
 * whole process and puts it back afterwards.
 */
#include "oc_basics/time/oc_Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace oc
{

namespace
{
// Pins the local zone for one test: Central European time with its summer time rule.
class TimeInPinnedZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        // Remembered apart from the text, because an unset TZ must be unset again and not become
        // an empty one. The text is copied since setenv may invalidate the pointer.
        hadZone = old != nullptr;
        if (hadZone)
            oldZone = old;
        // POSIX offsets count westwards, so CET-1 lies one hour ahead of UTC. Spelling out the
        // rule avoids depending on an installed zone database.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // The C library caches the zone, so a changed TZ is sure to count only after this call.
        tzset();
    }

    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadZone = false;
    std::string oldZone;
};

Time utc(int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0, int ms = 0)
{
    return Time(year, month, day, hours, minutes, seconds, ms, false);
}

constexpr int64_t msPerDay = 86400000;
} // namespace

TEST(Time, UtcConstructionNormalisesTheCalendar)
{
    struct Case
    {
        const char* what;
        Time actual;
        Time expected;
    };
    // The negative months catch truncating division: -1 / 12 is 0 in C++, yet the year must drop
    // by one, while -12 must also drop it by one and not by two.
    const Case cases[] = {
        { "epoch", utc(1970, 0, 1), Time(0) },
        { "month 12 carries into the next year", utc(2020, 12, 31, 12), utc(2021, 0, 31, 12) },
        { "month -1 is December of the year before", utc(2021, -1, 1), utc(2020, 11, 1) },
        { "month -12 is January of the year before", utc(2021, -12, 1), utc(2020, 0, 1) },
        { "2000 is a leap year", utc(2000, 1, 29), Time(utc(2000, 1, 28).toMilliseconds() + msPerDay) },
        { "1900 is not", utc(1900, 1, 29), utc(1900, 2, 1) },
        { "time of day", utc(2021, 0, 31, 12, 34, 56, 789), Time(1612096496789) },
        { "before 1970", utc(1969, 11, 31), Time(-msPerDay) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.toMilliseconds(), c.expected.toMilliseconds()) << c.what;
}

TEST(Time, ParsesIso8601AsUtc)
{
    EXPECT_EQ(Time::fromISO8601("2020-05-17T08:30:00Z"), utc(2020, 4, 17, 8, 30));
    // The digits count as UTC as they stand: neither the .250 nor the +02:00 shows in the result.
    EXPECT_EQ(Time::fromISO8601("2020-05-17T08:30:15.250+02:00"), utc(2020, 4, 17, 8, 30, 15));
    // Text that does not parse gives Time(0), which a caller cannot tell from the epoch itself.
    EXPECT_EQ(Time::fromISO8601("17.05.2020"), Time(0));
    EXPECT_EQ(Time::fromISO8601(""), Time(0));
}

TEST(Time, FileTimeOf1970IsZero)
{
    EXPECT_EQ(Time::fromFileTime(116444736000000000ULL), Time(0));
    // File times count units of 100 nanoseconds, 10000 to the millisecond, so this lies 15 ms
    // after 1970.
    EXPECT_EQ(Time::fromFileTime(116444736000000000ULL + 15 * 10000), Time(15));
}

TEST(Time, ArithmeticWithDurations)
{
    EXPECT_DOUBLE_EQ((Time(1999) - Time(1000)).inSeconds(), 0.999);
    // Conversion truncates towards zero: 1000.9 gives 1000 and -1000.9 gives -1000, where rounding
    // down would give -1001.
    EXPECT_EQ(RelativeTime(1.0009).inMilliseconds(), 1000);
    EXPECT_EQ(RelativeTime(-1.0009).inMilliseconds(), -1000);

    Time t(1000);
    t += RelativeTime::seconds(1.5);
    EXPECT_EQ(t, Time(2500));
    EXPECT_EQ(RelativeTime::minutes(1) + t, Time(62500));
    t -= RelativeTime::milliseconds(500);
    EXPECT_EQ(t - RelativeTime::hours(1), Time(2000 - 3600000));
    EXPECT_LT(Time(1), Time(2));
    EXPECT_GE(Time(2), Time(2));

    RelativeTime d = RelativeTime::days(1);
    d -= RelativeTime::hours(12);
    // A bare number counts as seconds, so the sum is 12 hours and one minute.
    d += 60.0;
    EXPECT_DOUBLE_EQ(d.inHours(), 12.0 + 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(RelativeTime::weeks(2).inDays(), 14.0);
    EXPECT_GT(RelativeTime::minutes(1), RelativeTime::seconds(59));
}

TEST(Time, SecondsAndMillisecondsIgnoreTheZone)
{
    const Time t = utc(2021, 5, 1, 10, 20, 30, 456);
    EXPECT_EQ(t.getSeconds(), 30);
    EXPECT_EQ(t.getMilliseconds(), 456);
}

TEST_F(TimeInPinnedZone, BreaksDownInTheLocalZone)
{
    const Time winter = utc(2021, 0, 31, 23, 30); // 00:30 on 1 February in CET
    EXPECT_EQ(winter.getYear(), 2021);
    EXPECT_EQ(winter.getMonth(), 1);
    EXPECT_EQ(winter.getDayOfMonth(), 1);
    EXPECT_EQ(winter.getHours(), 0);
    EXPECT_EQ(winter.getMinutes(), 30);
    EXPECT_EQ(winter.getDayOfWeek(), 1); // a Monday
    // Days of the year count from 0, so 1 February follows the 31 days of January as 31.
    EXPECT_EQ(winter.getDayOfYear(), 31);

    const Time summer = utc(2021, 6, 1, 10); // CEST, two hours ahead
    EXPECT_EQ(summer.getHours(), 12);
}

TEST_F(TimeInPinnedZone, LocalConstructionUsesTheZone)
{
    EXPECT_EQ(Time(2021, 0, 1, 1, 0, 0, 5, true), utc(2021, 0, 1, 0, 0, 0, 5));
    EXPECT_EQ(Time(2021, 6, 1, 12, 0, 0, 0, true), utc(2021, 6, 1, 10));
}

TEST_F(TimeInPinnedZone, FormatsWithStrftimeConversions)
{
    const Time t = utc(2021, 2, 5, 7, 8, 9);
    EXPECT_EQ(t.formatted("%d.%m.%Y %H:%M:%S"), "05.03.2021 08:08:09");
    EXPECT_EQ(t.formatted("Stand: %H\xc3\xa4"), "Stand: 08\xc3\xa4"); // UTF-8 in the format survives
    // strftime returns 0 both for an empty result and for a buffer that is too small, so an empty
    // format must not be taken for a reason to retry with more space.
    EXPECT_EQ(t.formatted(""), "");
    const std::string longFormat(600, 'x');
    EXPECT_EQ(t.formatted(longFormat + "%Y"), longFormat + "2021");
}

TEST(Time, CountersAdvanceMonotonically)
{
    EXPECT_EQ(Time::getHighResolutionTicksPerSecond(), 1000000000);
    EXPECT_DOUBLE_EQ(Time::highResolutionTicksToSeconds(1500000000), 1.5);

    const int64_t ticksBefore = Time::getHighResolutionTicks();
    const double hiResBefore = Time::getMillisecondCounterHiRes();
    const uint32_t msBefore = Time::getMillisecondCounter();
    timespec pause { 0, 3000000 };
    nanosleep(&pause, nullptr);
    EXPECT_GT(Time::getHighResolutionTicks(), ticksBefore);
    EXPECT_GT(Time::getMillisecondCounterHiRes(), hiResBefore);
    // The pause is a whole 3 ms, so rounding both readings down to milliseconds cannot make their
    // difference smaller than 3.
    EXPECT_GE(Time::getMillisecondCounter(), msBefore + 3);

    const int64_t wallBefore = Time::currentTimeMillis();
    EXPECT_GE(Time::getCurrentTime().toMilliseconds(), wallBefore);
}

} // namespace oc
