/*
 * Checks the Log value object: its field defaults and the text it yields for a display column. The
 * column tests share a fixture that pins language and time zone before the test body and puts the
 * zone back afterwards, because the time column is rendered in local time and the category names
 * are language texts.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_services/entities/oc_Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace oc
{

namespace
{
// Central European time with its summer rule, and the English texts.
class LogColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Options::setLanguageStrings("en");
        if (const char* old = std::getenv("TZ"))
            oldZone = old;
        // The rule is spelled out in POSIX form, one hour ahead of UTC and two in summer, so no
        // zone database is needed.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library take up the changed variable.
        tzset();
    }

    void TearDown() override
    {
        // SetUp leaves oldZone empty when TZ was not set.
        if (oldZone.empty())
            unsetenv("TZ");
        else
            setenv("TZ", oldZone.c_str(), 1);
        tzset();
    }

    // The cast lets a test pass category numbers such as -1 or 100.
    static Log entry(int32_t category)
    {
        // 2024-07-05 12:04:09 UTC, summer time in the pinned zone.
        return Log(Time(1720181049000LL), static_cast<Log::Category>(category), Log::Plain, "Jazz FM", "\"Song\" added",
                   "");
    }

    std::string oldZone;
};
} // namespace

TEST(LogEntry, NewEntriesStartEmptyOrWithoutRowIdentifier)
{
    const Log empty;
    EXPECT_EQ(empty.getLogID(), 0);
    EXPECT_EQ(empty.getCategory(), Log::General);
    EXPECT_EQ(empty.getTimestamp(), Time());
    EXPECT_EQ(empty.getMessageTypeID(), Log::Plain);
    EXPECT_EQ(empty.getSource(), "");
    EXPECT_EQ(empty.getMessage(), "");
    EXPECT_EQ(empty.getMessageData(), "");

    Log made(Time(42000), Log::Library, Log::Plain, "Source", "Message", "Data");
    EXPECT_EQ(made.getLogID(), 0);
    EXPECT_EQ(made.getTimestamp(), Time(42000));
    EXPECT_EQ(made.getCategory(), Log::Library);
    EXPECT_EQ(made.getSource(), "Source");
    EXPECT_EQ(made.getMessage(), "Message");
    EXPECT_EQ(made.getMessageData(), "Data");
    made.setLogID(7);
    EXPECT_EQ(made.getLogID(), 7);
}

TEST_F(LogColumns, ShowTheLocalTimeTheCategoryTheSourceAndTheMessage)
{
    const Log library = entry(2);
    // 12:04:09 UTC plus two summer hours gives 14:04:09.
    EXPECT_EQ(library.getColumnText(Log::TimeColumn), "05.07.2024 14:04:09");
    EXPECT_EQ(library.getColumnText(Log::CategoryColumn), "Library");
    EXPECT_EQ(library.getColumnText(Log::SourceColumn), "Jazz FM");
    EXPECT_EQ(library.getColumnText(Log::MessageColumn), "\"Song\" added");
    EXPECT_EQ(entry(0).getColumnText(2), "General");
    EXPECT_EQ(entry(1).getColumnText(2), "Streaming & Recording");
}

TEST_F(LogColumns, UnknownCategoriesAndColumnsAreEmpty)
{
    for (int32_t category : { -1, 3, 100 })
        EXPECT_EQ(entry(category).getColumnText(Log::CategoryColumn), "") << category;
    for (int column : { -1, 0, 5, 6 })
        EXPECT_EQ(entry(2).getColumnText(column), "") << column;
}

} // namespace oc
