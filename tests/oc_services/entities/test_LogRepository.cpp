/*
 * Runs LogRepository on a log database file made for each test. Rows go in through insertLog and
 * come back through get, which takes a filter text, a category, two time bounds, a limit and a
 * direction; a category of 0, a default Time and a limit of 0 each lift that restriction. Where
 * the stored form or a broken table matters, a SqlProbe opened on the same path works beside the
 * repository. The repository depends on Init having been given a database, and Init may be called
 * again to switch to another one.
 */
#include "oc_basics/database/oc_LogDatabase.h"
#include "oc_basics/database/oc_SqlProbe.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_services/entities/oc_LogRepository.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
class LogRepositoryTest : public ::testing::Test
{
protected:
    LogRepositoryTest() : path(folder / "Log.db")
    {
        database = LogDatabase::Init(path.string());
        database->Upgrade(1);
        repository.Init(database);
    }

    // Rows at whole seconds from base on, oldest first.
    void insert(int64_t second, Log::Category category, const std::string& source, const std::string& message)
    {
        // Time counts milliseconds, hence the factor of 1000.
        repository.insertLog(Time(second * 1000), category, Log::Plain, source, message, "");
    }

    // Reduces rows to their message texts, so one comparison checks both which rows came back and
    // in what order.
    static std::vector<std::string> messages(const std::vector<Log>& rows)
    {
        std::vector<std::string> texts;
        for (const Log& row : rows)
            texts.push_back(row.getMessage());
        return texts;
    }

    // The order of these members matters: path is built from folder, and the constructor body
    // opens the database at path before it hands it to repository.
    test::TempDir folder;
    std::filesystem::path path;
    ReferenceCountedObjectPtr<LogDatabase> database;
    LogRepository repository;
};
} // namespace

TEST_F(LogRepositoryTest, AnInsertStoresEveryFieldWithTheTimeInWholeSeconds)
{
    // The 999 milliseconds are there to tell cutting from rounding: 1700000000999 must be stored
    // as 1700000000, not as 1700000001.
    repository.insertLog(Time(1700000000999LL), Log::StreamingAndRecording, Log::Plain, "Jazz FM", "Connected", "data");
    test::SqlProbe probe(path);
    EXPECT_EQ(probe.rows("SELECT LogID, CategoryID, Timestamp, MessageTypeID, Source, Message, MessageData FROM Log"),
              std::vector<std::string>({ "1|1|1700000000|0|Jazz FM|Connected|data" }));

    const auto rows = repository.get("", 0, Time(), Time(), 0, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].getLogID(), 1);
    // The stored seconds are scaled back to milliseconds, so the fraction is lost for good.
    EXPECT_EQ(rows[0].getTimestamp(), Time(1700000000000LL));
    EXPECT_EQ(rows[0].getCategory(), Log::StreamingAndRecording);
    EXPECT_EQ(rows[0].getSource(), "Jazz FM");
    EXPECT_EQ(rows[0].getMessage(), "Connected");
    EXPECT_EQ(rows[0].getMessageData(), "data");
}

TEST_F(LogRepositoryTest, TheInsertStatementServesEveryLaterInsertAndFollowsANewDatabase)
{
    for (int i = 0; i < 50; ++i)
        insert(100 + i, Log::General, "Orvane", "Entry " + std::to_string(i));
    EXPECT_EQ(repository.get("", 0, Time(), Time(), 0, false).size(), 50u);

    test::TempDir other;
    auto otherDatabase = LogDatabase::Init((other / "Log.db").string());
    // Init has to let go of an insert statement prepared on the first database. If it were kept,
    // "Elsewhere" would land in the old file, and the last count below would be 51 instead of 50.
    repository.Init(otherDatabase);
    insert(200, Log::General, "Orvane", "Elsewhere");
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 0, false)), std::vector<std::string>({ "Elsewhere" }));
    repository.Init(database);
    EXPECT_EQ(repository.get("", 0, Time(), Time(), 0, false).size(), 50u);
}

TEST_F(LogRepositoryTest, QueryTextsFollowTheArguments)
{
    struct Case
    {
        int category;
        int64_t from;
        int64_t to;
        int limit;
        bool descending;
        const char* sql;
    };
    const char* head = "SELECT LogID, Timestamp, CategoryID, MessageTypeID, Source, Message, MessageData FROM Log ";
    // Conditions appear in the fixed order category, from, to, joined by AND, and a zero leaves
    // its part out. Category and bounds are named parameters, while the limit is written into the
    // text as a number: 5 becomes "LIMIT 5".
    const Case cases[] = {
        { 0, 0, 0, 0, false, "ORDER BY Timestamp" },
        { 2, 0, 0, 0, false, "WHERE CategoryID = @CategoryID ORDER BY Timestamp" },
        { 0, 1000, 0, 0, false, "WHERE Timestamp >= @From ORDER BY Timestamp" },
        { 1, 1000, 2000, 10, true,
          "WHERE CategoryID = @CategoryID AND Timestamp >= @From AND Timestamp <= @To ORDER BY Timestamp DESC LIMIT "
          "10" },
        { 0, 0, 2000, 5, false, "WHERE Timestamp <= @To ORDER BY Timestamp LIMIT 5" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogRepository::querySql(c.category, Time(c.from), Time(c.to), c.limit, c.descending),
                  std::string(head) + c.sql);
}

TEST_F(LogRepositoryTest, WithoutArgumentsEveryRowComesOldestFirst)
{
    // Inserted out of time order, so returning rows in insertion order would fail.
    insert(300, Log::General, "A", "third");
    insert(100, Log::Library, "B", "first");
    insert(200, Log::StreamingAndRecording, "C", "second");
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 0, false)),
              std::vector<std::string>({ "first", "second", "third" }));
}

TEST_F(LogRepositoryTest, TheQueryCategoryCountsFromOne)
{
    insert(100, Log::General, "A", "general");
    insert(101, Log::StreamingAndRecording, "A", "streaming");
    insert(102, Log::Library, "A", "library");
    // The query number is the stored category plus one, which frees 0 to mean no restriction:
    // General is stored as 0 and asked for as 1.
    EXPECT_EQ(messages(repository.get("", 1, Time(), Time(), 0, false)), std::vector<std::string>({ "general" }));
    EXPECT_EQ(messages(repository.get("", 2, Time(), Time(), 0, false)), std::vector<std::string>({ "streaming" }));
    EXPECT_EQ(messages(repository.get("", 3, Time(), Time(), 0, false)), std::vector<std::string>({ "library" }));
}

TEST_F(LogRepositoryTest, BoundsOnAWholeSecondTakePart)
{
    for (int64_t second = 100; second <= 104; ++second)
        insert(second, Log::General, "A", std::to_string(second));
    // Both bounds are inclusive: 101 and 103 are in the result, 100 and 104 are not.
    EXPECT_EQ(messages(repository.get("", 0, Time(101000), Time(103000), 0, false)),
              std::vector<std::string>({ "101", "102", "103" }));
    // Milliseconds of a bound fall away, as in the stored times.
    EXPECT_EQ(messages(repository.get("", 0, Time(103999), Time(), 0, false)),
              std::vector<std::string>({ "103", "104" }));
}

TEST_F(LogRepositoryTest, LimitTenDescendingGivesTheTenNewestNewestFirst)
{
    for (int second = 1; second <= 15; ++second)
        insert(second, Log::General, "A", std::to_string(second));
    // Sorting has to come before the limit. Limiting in ascending order first would pick 1 to 10
    // and lose the newest five.
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 10, true)),
              std::vector<std::string>({ "15", "14", "13", "12", "11", "10", "9", "8", "7", "6" }));
}

TEST_F(LogRepositoryTest, TheFilterMatchesSourceOrMessageInAnyLetterCase)
{
    // The first row matches by its source alone, the second by its message alone, and the third by
    // neither.
    insert(1, Log::General, "JAZZ FM", "Connected");
    insert(2, Log::General, "Rock Radio", "\"Smooth jazz\" is playing");
    insert(3, Log::General, "Rock Radio", "Connected");
    EXPECT_EQ(messages(repository.get("jazz", 0, Time(), Time(), 0, false)),
              std::vector<std::string>({ "Connected", "\"Smooth jazz\" is playing" }));
}

TEST_F(LogRepositoryTest, AFilterWithALimitGivesThatManyMatchingRows)
{
    // Every third row matches, ten in all. The limit has to count matching rows: cutting to the
    // first four rows before filtering would leave only "3". This matters because querySql takes
    // no filter text, so a limit in its statement acts before any filter applied to the fetched
    // rows.
    for (int second = 1; second <= 30; ++second)
        insert(second, Log::General, second % 3 == 0 ? "Jazz FM" : "Rock Radio", std::to_string(second));
    EXPECT_EQ(messages(repository.get("jazz", 0, Time(), Time(), 4, false)),
              std::vector<std::string>({ "3", "6", "9", "12" }));
    EXPECT_EQ(messages(repository.get("jazz", 0, Time(), Time(), 3, true)),
              std::vector<std::string>({ "30", "27", "24" }));
    // Fewer matches than the limit: all of them.
    EXPECT_EQ(repository.get("jazz", 0, Time(), Time(), 50, false).size(), 10u);
}

TEST_F(LogRepositoryTest, FilterTextIsMatchedLiterally)
{
    // Percent sign and underscore are wildcards in SQL LIKE, where "100%" would also find "1000
    // jazz". The apostrophe in the second filter would end a quoted SQL string if it were pasted
    // in unescaped.
    insert(1, Log::General, "A", "100% jazz");
    insert(2, Log::General, "A", "1000 jazz");
    insert(3, Log::General, "A", "it's_on");
    insert(4, Log::General, "A", "its on");
    EXPECT_EQ(messages(repository.get("100%", 0, Time(), Time(), 0, false)), std::vector<std::string>({ "100% jazz" }));
    EXPECT_EQ(messages(repository.get("'s_", 0, Time(), Time(), 0, false)), std::vector<std::string>({ "it's_on" }));
}

TEST_F(LogRepositoryTest, DeletingOneEntryOrAll)
{
    insert(1, Log::General, "A", "one");
    insert(2, Log::General, "A", "two");
    insert(3, Log::General, "A", "three");
    const auto rows = repository.get("", 0, Time(), Time(), 0, false);
    repository.deleteLog(rows[1]);
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 0, false)), std::vector<std::string>({ "one", "three" }));
    repository.clearAll();
    EXPECT_TRUE(repository.get("", 0, Time(), Time(), 0, false).empty());
}

TEST_F(LogRepositoryTest, ClearOldDropsEveryRowOlderThanThirtyDays)
{
    const Time now = Time::getCurrentTime();
    // Takes fractions of a day, so rows can sit close to the limit: 30.01 days is about 14 minutes
    // past it, and 29.9 days is 2.4 hours short of it. That margin outweighs the cut to whole
    // seconds and the time the test itself takes.
    const auto daysAgo = [&](double days) { return now - RelativeTime::days(days); };
    repository.insertLog(daysAgo(400), Log::General, Log::Plain, "A", "last year", "");
    repository.insertLog(daysAgo(30.01), Log::General, Log::Plain, "A", "just over", "");
    repository.insertLog(daysAgo(29.9), Log::General, Log::Plain, "A", "just under", "");
    repository.insertLog(now, Log::General, Log::Plain, "A", "today", "");
    repository.clearOld();
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 0, false)),
              std::vector<std::string>({ "just under", "today" }));
}

TEST_F(LogRepositoryTest, SqlFailuresReachTheCaller)
{
    test::SqlProbe probe(path);
    // Removes the table behind the repository's back, so that both reading and writing fail.
    probe.exec("DROP TABLE Log");
    EXPECT_THROW(repository.get("", 0, Time(), Time(), 0, false), OrvaException);
    EXPECT_THROW(insert(1, Log::General, "A", "lost"), OrvaException);
    probe.exec("CREATE TABLE Log (LogID INTEGER PRIMARY KEY, CategoryID INTEGER NOT NULL, Timestamp DATETIME NOT "
               "NULL, MessageTypeID INTEGER NOT NULL, Source TEXT, Message TEXT, MessageData TEXT)");
    // The same repository object must work again once the table is back, without another Init. The
    // result also shows that the failed "lost" row is not written later.
    insert(2, Log::General, "A", "kept");
    EXPECT_EQ(messages(repository.get("", 0, Time(), Time(), 0, false)), std::vector<std::string>({ "kept" }));
}

} // namespace oc
