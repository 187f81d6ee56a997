/*
 * Runs ActivityRepository on a database file in a temporary directory made for each test. Rows
 * enter through insertActivity and come back from get sorted by time, and a fetched row is then
 * handed to deleteActivity.
 */
#include "oc_services/entities/oc_ActivityRepository.h"

#include "oc_basics/database/oc_SynchronizationDatabase.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

class ActivityRepositoryTest : public ::testing::Test
{
protected:
    // Must stay ahead of repository: members initialise in declaration order, and the database
    // path is built from dir.
    test::TempDir dir;
    ActivityRepository repository { ReferenceCountedObjectPtr<Database>(
        SynchronizationDatabase::Init((dir / "Sync.db").string()).get()) };
};

TEST_F(ActivityRepositoryTest, GetReturnsTheOldestRowsUpToTheLimit)
{
    // Inserted newest first, so row order and time order differ.
    for (int i = 249; i >= 0; --i)
        repository.insertActivity(Time(int64_t(1600000000 + i) * 1000), "request " + std::to_string(i));

    // The rows for i = 0 to 99 went in last but carry the earliest times, so they must come first.
    const std::vector<Activity> oldest = repository.get(100);
    ASSERT_EQ(oldest.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(oldest[i].getData(), "request " + std::to_string(i));
        EXPECT_EQ(oldest[i].getTimestamp(), Time(int64_t(1600000000 + i) * 1000));
        EXPECT_NE(oldest[i].getActivityID(), 0);
    }
    EXPECT_EQ(repository.get(1000).size(), 250u);
}

TEST_F(ActivityRepositoryTest, DeleteRemovesOneRowAndClearAll)
{
    // Ampersand, equals sign and quotes must come back unchanged.
    repository.insertActivity(Time(1000), "a&b=c 'quoted'");
    repository.insertActivity(Time(2000), "second");
    std::vector<Activity> rows = repository.get(10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].getData(), "a&b=c 'quoted'");

    repository.deleteActivity(rows[0]);
    rows = repository.get(10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].getData(), "second");

    repository.clear();
    EXPECT_TRUE(repository.get(10).empty());
}

} // namespace
} // namespace oc
