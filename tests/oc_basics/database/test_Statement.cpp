#include "oc_basics/database/oc_Database.h"
#include "oc_basics/database/oc_Statement.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"

#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

using namespace oc;
using oc::test::TempDir;

namespace
{

class RowsDatabase : public Database
{
public:
    std::string getDatabaseSQL() override
    {
        return "CREATE TABLE Property (KeyName TEXT PRIMARY KEY, IntValue INTEGER, StringValue TEXT, "
               "DoubleValue REAL);\nINSERT INTO Property (KeyName, IntValue) VALUES ('DBVersion', 1);\n"
               "INSERT INTO Property (KeyName, IntValue) VALUES ('a', 1);\n"
               "INSERT INTO Property (KeyName, IntValue) VALUES ('b', 2);\n";
    }
    std::string getUpgradeSQL(long long) override { return {}; }
};

class StatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = new RowsDatabase();
        db->InitImpl((dir.path() / "rows.db").string());
    }
    void TearDown() override { db->CloseImpl(); }

    // Statements the connection still holds open.
    int openStatements() const
    {
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db->handle(), nullptr); s != nullptr;
             s = sqlite3_next_stmt(db->handle(), s))
            ++count;
        return count;
    }

    TempDir dir;
    ReferenceCountedObjectPtr<RowsDatabase> db;
};

} // namespace

// The leak the statement ends: a throw that is not the database's own between the first row and the end.
TEST_F(StatementTest, ClosesWhenAReaderThrowsMidway)
{
    EXPECT_THROW(
        {
            Statement statement(*db, "SELECT IntValue FROM Property ORDER BY KeyName");
            while (db->Step(statement.handle()) == SQLITE_ROW)
                if (sqlite3_column_int(statement.get(), 0) == 1)
                    throw std::runtime_error("reader failed");
        },
        std::runtime_error);
    EXPECT_EQ(openStatements(), 0);
}

TEST_F(StatementTest, FinalizeEndsItEarlyAndTheMovedFromHoldsNothing)
{
    Statement first(*db, "SELECT COUNT(*) FROM Property");
    Statement second = std::move(first);
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_EQ(db->Step(second.handle()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(second.get(), 0), 3);
    EXPECT_EQ(openStatements(), 1);

    Statement other(*db, "SELECT 1");
    other = std::move(second);
    EXPECT_EQ(openStatements(), 1);
    other.finalize();
    EXPECT_EQ(other.get(), nullptr);
    EXPECT_EQ(openStatements(), 0);
}

TEST_F(StatementTest, BadSqlThrowsAndLeavesNothingOpen)
{
    EXPECT_THROW(Statement(*db, "SELECT FROM nowhere"), OrvaException);
    EXPECT_EQ(openStatements(), 0);
}
