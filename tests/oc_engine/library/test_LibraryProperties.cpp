/*
 * Checks that the library writes properties, settings, user activity and page views to its
 * databases. The calls are made on the test's thread while the writing happens in the background,
 * so a test waits before it reads: with fence() for properties and with eventually() for the sync
 * database. The rows are then read with property() or a counting query.
 */
#include "oc_LibraryFixture.h"

#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace oc
{
namespace
{

class LibraryPropertiesTest : public test::LibraryFixture
{
protected:
    // The first column of the last row; -1 shows that the query gave no row.
    int64_t count(const std::string& path, const std::string& sql)
    {
        int64_t n = -1;
        query(path, sql, "", [&](sqlite3_stmt* statement) { n = sqlite3_column_int64(statement, 0); });
        return n;
    }
};

TEST_F(LibraryPropertiesTest, EachTypeGoesIntoItsColumnAndClearsTheOthers)
{
    createLoadedLibrary();
    const struct
    {
        std::function<void()> store;
        int64_t intValue;
        const char* stringValue;
        double doubleValue;
    } cases[] = {
        { [&] { library->storeProperty("P", "text"); }, 0, "text", 0.0 },
        { [&] { library->storeProperty("P", true); }, 1, "", 0.0 },
        { [&] { library->storeProperty("P", false); }, 0, "", 0.0 },
        { [&] { library->storeProperty("P", int64_t(-9007199254740993LL)); }, -9007199254740993LL, "", 0.0 },
        { [&] { library->storeProperty("P", -2.25); }, 0, "", -2.25 },
        { [&] { library->storeProperty("P", std::string("it's \"quoted\"")); }, 0, "it's \"quoted\"", 0.0 },
    };
    // The same name is written again in every case, so one row must remain and the value of the
    // case before must be gone: after "text", true leaves 1 and an empty string. The argument's
    // type picks the column, and -9007199254740993, which a double cannot hold exactly, shows that
    // an integer keeps its full precision.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stringValue);
        c.store();
        ASSERT_TRUE(fence());
        const auto row = property("P");
        EXPECT_EQ(row.rows, 1);
        EXPECT_EQ(row.intValue, c.intValue);
        EXPECT_EQ(row.stringValue, c.stringValue);
        EXPECT_EQ(row.doubleValue, c.doubleValue);
    }
}

TEST_F(LibraryPropertiesTest, SecretSettingKeysAreNotStoredAndTheValueIsNotTraced)
{
    createLoadedLibrary();
    library->storeProperty("Password", "hunter2-secret");
    library->storeProperty("lastfmsession", "session-secret");
    library->storeProperty("PasswordHint", "plain");
    ASSERT_TRUE(fence());
    EXPECT_EQ(property("Password").rows, 0);
    EXPECT_EQ(property("lastfmsession").rows, 0);
    EXPECT_EQ(property("PasswordHint").stringValue, "plain");

    // One line is expected although "PasswordHint" was stored as well: a warning about that key
    // would also contain "Password" and make it two.
    const auto warnings = traceLines("WARNING", "Password");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(traceLines("WARNING", "lastfmsession").size(), 1u);
    EXPECT_EQ(trace.text().find("secret-"), std::string::npos);
}

TEST_F(LibraryPropertiesTest, TrackActivityStoresOnlyForStationsWithAServerID)
{
    createLoadedLibrary();
    auto local = Radio::New();
    // A station without a server ID and a null station are both passed over; the one with ID 7
    // leaves the single row.
    library->trackActivity(UserActivityType::StationUnavailable, local);
    library->trackActivity(UserActivityType::StationUnavailable, nullptr);
    auto station = Radio::New();
    station->setServerID(7);
    library->trackActivity(UserActivityType::FavoriteAdded, station);
    ASSERT_TRUE(eventually([&] { return count(syncDatabasePath(), "SELECT COUNT(*) FROM UserActivity") == 1; }));
    EXPECT_EQ(count(syncDatabasePath(), "SELECT COUNT(*) FROM UserActivity WHERE FeedID = 7 AND ActivityTypeID = " +
                                            std::to_string(UserActivityType::FavoriteAdded)),
              1);
}

// The library's threads read the analytics settings: they are set before the fixture starts those threads and
// restored after it has ended them.
struct AnalyticsSettings
{
    test::ScopedEnvironment token { "ORVANE_ANALYTICS_TOKEN", std::string("0123456789abcdef0123456789abcdef") };
    test::ScopedEnvironment address { "ORVANE_ANALYTICS_APP_URL", std::string("http://app.test/") };
};

// Bases are built in the order they are listed and destroyed in reverse, so AnalyticsSettings has
// to stay first.
class LibraryAnalyticsTest : private AnalyticsSettings, public LibraryPropertiesTest
{
};

TEST_F(LibraryAnalyticsTest, PageViewGoesToTheActivityTracker)
{
    createLoadedLibrary();
    library->trackPageView("/library/favorites", "Favorites");
    // SQLite's LIKE ignores the case of ASCII letters, so the path and the title would both match;
    // the row still counts once.
    ASSERT_TRUE(eventually(
        [&] { return count(syncDatabasePath(), "SELECT COUNT(*) FROM Activity WHERE Data LIKE '%favorites%'") == 1; }));
}

TEST_F(LibraryPropertiesTest, UpdateOptionsWritesTheSettingsOnTheLibraryThread)
{
    createLoadedLibrary();
    Options::MinimumMediaLength(123);
    library->updateOptions();
    ASSERT_TRUE(fence());
    EXPECT_EQ(property("MinimumMediaLength").intValue, 123);
}

} // namespace
} // namespace oc
