/*
 * Checks the duration texts, the ISO 8601 parser and the date texts of StringUtils against fixed
 * tables. Tests whose result depends on the local time zone use a fixture that sets TZ before the
 * test body and drops the setting afterwards. Their expected instants are built directly in UTC,
 * so they depend neither on the zone nor on the parser under test. The other tests give the same
 * result in any zone.
 */
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"

#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace oc
{

namespace
{

// Pins the local time zone to Central European time (UTC+1, summer UTC+2) for one test.
class CentralEuropeanTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A POSIX zone rule counts westward, so UTC+1 is written -1. Summer time runs from the
        // last Sunday in March to the last Sunday in October. Spelling the rule out avoids relying
        // on an installed zone database.
        zone.emplace("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // The C library may keep the old zone until tzset() reads TZ again.
        tzset();
    }

    void TearDown() override
    {
        // Must come before tzset(), which reads the environment as the destroyed ScopedEnvironment
        // leaves it.
        zone.reset();
        tzset();
    }

    // Takes months from 1 to 12, while juce::Time counts them from 0. The final false marks the
    // fields as UTC instead of local time.
    static int64_t utcMillis(int year, int month, int day, int hours, int minutes, int seconds)
    {
        return juce::Time(year, month - 1, day, hours, minutes, seconds, 0, false).toMilliseconds();
    }

private:
    std::optional<test::ScopedEnvironment> zone;
};

} // namespace

// Seconds are cut, not rounded (59.9 gives 00:59), the sign is dropped, and NaN or infinity shows
// as zero. Hours have no upper limit: 1e12 seconds are 277777777 hours with 2800 seconds left,
// which is 46:40.
TEST(DurationString, ShowsHoursOnlyFromOneHour)
{
    struct Case
    {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "00:00" },
        { 59.9, "00:59" },
        { 65, "01:05" },
        { -65, "01:05" },
        { 3599.99, "59:59" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 36000, "10:00:00" },
        { 360000, "100:00:00" },
        { 1e12, "277777777:46:40" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" },
        { std::numeric_limits<double>::infinity(), "00:00" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StringUtils::GetDurationString(c.seconds), c.expected) << c.seconds;
        EXPECT_EQ(StringUtils::getDurationString(c.seconds).toStdString(), c.expected) << c.seconds;
    }
    // This value is far beyond any 64-bit integer, so only a non-empty result is asked for.
    EXPECT_FALSE(StringUtils::GetDurationString(std::numeric_limits<double>::max()).empty());
}

TEST_F(CentralEuropeanTime, ParsesIso8601DatesAsLocalTime)
{
    struct Case
    {
        const char* text;
        int64_t expectedUtcMillis;
    };
    // The fields count as local time even with a "Z" behind them, so 10:30:15.000Z is 09:30:15 UTC
    // in winter. Fractions of a second are dropped. A date alone means local midnight, which is
    // 23:00 UTC on the day before.
    const Case cases[] = {
        { "2021-03-05T10:30:15.000Z", utcMillis(2021, 3, 5, 9, 30, 15) },
        { "20210305T10:30:15.5", utcMillis(2021, 3, 5, 9, 30, 15) },
        { "20210305T103015", utcMillis(2021, 3, 5, 9, 30, 15) },
        { "2021-03-05 1030", utcMillis(2021, 3, 5, 9, 30, 0) },
        { "2021-03-05T10:30:", utcMillis(2021, 3, 5, 9, 30, 0) },
        { "2021-03-05", utcMillis(2021, 3, 4, 23, 0, 0) },
        { "2021-07-01T12:00:00", utcMillis(2021, 7, 1, 10, 0, 0) }, // summer time
        { "2021-03-05T10:30:15.000+01:00", utcMillis(2021, 3, 5, 9, 30, 15) },
    };
    for (const auto& c : cases)
    {
        juce::Time time;
        EXPECT_TRUE(StringUtils::parseISO8601DateTime(c.text, time)) << c.text;
        EXPECT_EQ(time.toMilliseconds(), c.expectedUtcMillis) << c.text;
    }
}

// Only the exact text "de" selects the German form; "DE" and an empty language give the English
// one. The German text ends in a space where the English one has AM or PM. The hour after midnight
// is shown as 00, but noon as 12.
TEST_F(CentralEuropeanTime, DateTimeTextsInGermanAndEnglish)
{
    struct Case
    {
        int64_t utcMillis;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        { utcMillis(2021, 3, 4, 23, 7, 9), "de", "05.03.2021 00:07:09 " },
        { utcMillis(2021, 3, 4, 23, 7, 9), "en", "03/05/2021 00:07:09 AM" },
        { utcMillis(2021, 3, 5, 12, 0, 0), "en", "03/05/2021 01:00:00 PM" },
        { utcMillis(2021, 3, 5, 11, 0, 0), "en", "03/05/2021 12:00:00 PM" },
        { utcMillis(2021, 3, 5, 10, 59, 59), "en", "03/05/2021 11:59:59 AM" },
        { utcMillis(2021, 7, 31, 21, 30, 0), "de", "31.07.2021 23:30:00 " }, // summer time
        { utcMillis(2021, 7, 31, 21, 30, 0), "DE", "07/31/2021 11:30:00 PM" },
        { utcMillis(2021, 7, 31, 21, 30, 0), "", "07/31/2021 11:30:00 PM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::GetDateTimeString(Time(c.utcMillis), c.language), c.expected) << c.expected;
}

// Units follow the "P" directly, without a "T", and M means minutes: P1D2H3M4S is 86400 + 7200 +
// 180 + 4 = 93784. A unit without a number adds nothing.
TEST(Iso8601, ParsesDurationsAsSecondsAfterTheEpoch)
{
    struct Case
    {
        const char* text;
        int64_t seconds;
    };
    const Case cases[] = {
        { "P1D2H", 93600 }, { "P", 0 },        { "P30S", 30 },      { "P1D2H3M4S", 93784 },
        { "PD", 0 },        { "P2M.5S", 120 }, { "P10H5S", 36005 },
    };
    for (const auto& c : cases)
    {
        juce::Time time;
        EXPECT_TRUE(StringUtils::parseISO8601DateTime(c.text, time)) << c.text;
        EXPECT_EQ(time.toMilliseconds(), c.seconds * 1000) << c.text;
    }
}

TEST(Iso8601, RefusesOtherFormsAndLeavesTheTimeAlone)
{
    // Duration units must come in falling order and at most once, and each number needs a unit. A
    // date has both dashes or none, and a time needs its minutes. A zone suffix directly after the
    // seconds is refused, though it is accepted after milliseconds.
    const char* refused[] = {
        "PT1H",
        "P1H2H",
        "P2H1D",
        "P5",
        "P1X",
        "P99999999999999999999D",
        "2021-03-05T10:30:15Z",
        "2021-03-05X",
        "2021-03-05T10",
        "2021-03-05T10:30:1",
        "2021-3-05",
        "2021-0305",
        "21-03-05",
        "",
        "T10:30",
        "2021-03-05T10:30:15+01:00",
        "2021-03-05  10:30",
    };
    for (const char* text : refused)
    {
        // Starts from a value other than the default of zero, so a parser that resets the time
        // before failing would be noticed.
        juce::Time time(12345);
        EXPECT_FALSE(StringUtils::parseISO8601DateTime(text, time)) << text;
        EXPECT_EQ(time.toMilliseconds(), 12345) << text;
    }
}

} // namespace oc
