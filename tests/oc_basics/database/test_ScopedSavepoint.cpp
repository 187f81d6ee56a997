/*
 * Tests ScopedSavepoint on a database with a single table: writes stay after release() and are
 * undone when the object goes out of scope without it, by an exception or normally. Writes go
 * through the database object and are read back through a separate probe on the file, which sees
 * only committed rows.
 */
#include "oc_basics/database/oc_Database.h"
#include "oc_basics/database/oc_ScopedSavepoint.h"

#include "oc_SqlProbe.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace oc;
using oc::test::SqlProbe;
using oc::test::TempDir;

namespace
{

class PlainDatabase : public Database
{
public:
    std::string getDatabaseSQL() override { return "CREATE TABLE T (v INTEGER)"; }
    std::string getUpgradeSQL(long long) override { return {}; }
};

// Members are destroyed in reverse order, so db lets go of the database before dir goes away.
class SavepointTest : public ::testing::Test
{
protected:
    SavepointTest()
    {
        db = new PlainDatabase();
        db->InitImpl(file.string());
    }

    void insert(int value) { db->ExecNonQuery("INSERT INTO T (v) VALUES (" + std::to_string(value) + ")"); }
    std::vector<std::string> values() { return SqlProbe(file).rows("SELECT v FROM T ORDER BY v"); }
    // SQLite turns autocommit off while a transaction or an outermost savepoint is open, and 0
    // means off.
    bool inTransaction() const { return sqlite3_get_autocommit(db->handle()) == 0; }

    TempDir dir;
    std::filesystem::path file = dir / "test.db";
    ReferenceCountedObjectPtr<PlainDatabase> db;
};

} // namespace

TEST_F(SavepointTest, ReleasedWritesStayAndUnreleasedOnesAreUndone)
{
    {
        ScopedSavepoint savepoint(*db);
        insert(1);
        savepoint.release();
    }
    try
    {
        ScopedSavepoint savepoint(*db);
        insert(2);
        throw std::runtime_error("fails halfway");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(values(), std::vector<std::string> { "1" });
    // Rolling back to a savepoint does not close it in SQLite, so this checks that the transaction
    // it opened has ended as well.
    EXPECT_FALSE(inTransaction());
}

TEST_F(SavepointTest, NestsInsideAnOpenTransactionAndLeavesItOpen)
{
    db->BeginTransaction();
    insert(1);
    {
        ScopedSavepoint undone(*db);
        insert(2);
        {
            ScopedSavepoint inner(*db);
            insert(3);
            // Releasing the inner savepoint only hands row 3 to the outer one, which is never
            // released, so 2 and 3 are both undone.
            inner.release();
        }
    }
    {
        ScopedSavepoint kept(*db);
        insert(4);
        kept.release();
    }
    ASSERT_TRUE(inTransaction());
    // Nothing reaches the file before the outer transaction commits.
    EXPECT_TRUE(values().empty());
    db->CommitTransaction();
    EXPECT_EQ(values(), (std::vector<std::string> { "1", "4" }));
}
