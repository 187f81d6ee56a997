/*
 * Drives the Database base class through a small subclass whose schema and upgrade scripts each
 * test can set, and checks script running, opening, upgrading, properties, statement binding,
 * error texts and transactions. Most tests use a fixture that opens a fresh file in a temporary
 * folder. Results are often read back through SqlProbe, a second SQLite connection to the same
 * file, so that a fault in the tested layer cannot hide itself and just committed data counts.
 * Statement handles are passed by address because the layer sets them to null when it finalizes
 * them or when a call fails.
 */
#include "oc_basics/database/oc_Database.h"
#include "oc_basics/database/oc_Repository.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"

#include "oc_SqlProbe.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>

using namespace oc;
using oc::test::SqlProbe;
using oc::test::TempDir;

namespace
{

// A database whose scripts the test chooses.
class ScriptedDatabase : public Database
{
public:
    // The version lives in the DBVersion row of Property, so a schema without that row reads as
    // version 0. A test that wants another schema must set this before InitImpl, which runs it for
    // a new file.
    std::string schema = "CREATE TABLE Property (KeyName TEXT PRIMARY KEY, IntValue INTEGER, StringValue TEXT, "
                         "DoubleValue REAL);\nINSERT INTO Property (KeyName, IntValue) VALUES ('DBVersion', 1);\n";
    std::map<long long, std::string> upgrades;

    std::string getDatabaseSQL() override { return schema; }
    std::string getUpgradeSQL(long long version) override
    {
        // A version without a script gives an empty string, which Upgrade has to pass over as a
        // step with nothing to run.
        const auto it = upgrades.find(version);
        return it == upgrades.end() ? std::string() : it->second;
    }
};

ReferenceCountedObjectPtr<ScriptedDatabase> openScripted(const std::filesystem::path& path)
{
    ReferenceCountedObjectPtr<ScriptedDatabase> db(new ScriptedDatabase());
    db->InitImpl(path.string());
    return db;
}

std::string messageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    // Returned as text so that a missing exception shows up as a readable mismatch in the caller's
    // EXPECT_EQ.
    return "<no exception>";
}

class DatabaseTest : public ::testing::Test
{
protected:
    // The order of the three members matters: each one is initialised from the one before, and
    // destruction in reverse lets go of the database before its folder.
    TempDir dir;
    std::filesystem::path file = dir / "test.db";
    ReferenceCountedObjectPtr<ScriptedDatabase> db = openScripted(file);
};

} // namespace

TEST_F(DatabaseTest, ScriptRunnerSkipsEmptyPartsAndJoinsLines)
{
    // Statements end at semicolons, not at line ends: both statements here span two lines, one
    // with a CRLF break, and the lone semicolons between them must not reach SQLite as statements.
    db->InitInternal("CREATE TABLE A (x INTEGER,\r\n y TEXT);\n\n ; ;\r\nINSERT INTO A (x, y)\nVALUES (1, 'a');");
    SqlProbe probe(file);
    EXPECT_EQ(probe.row("SELECT x, y FROM A"), "1|a");
}

TEST_F(DatabaseTest, ScriptRunnerRefusesCommentsAndKeepsWhatRanBefore)
{
    const std::string message =
        messageOf([&] { db->InitInternal("CREATE TABLE A (x INTEGER);\n  -- a note\nCREATE TABLE B (y INTEGER);"); });
    EXPECT_EQ(message, "Comments are not allowed in sql scripts");
    SqlProbe probe(file);
    // The comment stops the script where it stands: table A has been made and stays, table B is
    // not reached. A plain script run is therefore not undone as a whole.
    EXPECT_EQ(probe.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              (std::vector<std::string> { "A", "Property" }));
}

TEST(DatabaseOpen, InitCreatesTheSchemaOnlyForAMissingFile)
{
    TempDir dir;
    const auto emptyFile = dir / "empty.db";
    oc::test::writeFileBytes(emptyFile, "");
    {
        // An existing file of zero bytes counts as present, so no schema is made. Upgrade finds no
        // Property table to hold a version and must leave the file without tables. The inner block
        // ends this connection before the probe looks.
        auto db = openScripted(emptyFile);
        EXPECT_EQ(db->DBVersion(), 0);
        db->Upgrade(1);
        EXPECT_EQ(db->DBVersion(), 0);
    }
    EXPECT_TRUE(SqlProbe(emptyFile).rows("SELECT name FROM sqlite_master").empty());

    auto created = openScripted(dir / "new.db");
    EXPECT_EQ(created->DBVersion(), 1);
    // SQLite gives a connection a mutex just in serialized mode, so a null here would mean that
    // two threads could not use the handle at the same time.
    EXPECT_NE(sqlite3_db_mutex(created->handle()), nullptr) << "connections are shared between threads";
}

TEST(DatabaseOpen, FailedOpenNamesThePath)
{
    ReferenceCountedObjectPtr<ScriptedDatabase> db(new ScriptedDatabase());
    const std::string message = messageOf([&] { db->InitImpl("/nonexistent-folder/x/test.db"); });
    EXPECT_EQ(message, "sqlite3_open for /nonexistent-folder/x/test.db failed with error code 14: unable to open "
                       "database file");
    EXPECT_FALSE(db->IsOpen());
}

TEST(DatabaseOpen, AFailingSchemaLeavesNoHalfMadeFile)
{
    TempDir dir;
    ReferenceCountedObjectPtr<ScriptedDatabase> db(new ScriptedDatabase());
    // The first statement succeeds and the second fails on the same table name. If the file
    // stayed, the next start would find it present, skip the schema and work with half of it.
    db->schema = "CREATE TABLE A (x INTEGER);\nCREATE TABLE A (x INTEGER);";
    EXPECT_THROW(db->InitImpl((dir / "bad.db").string()), OrvaException);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.db"));
}

TEST_F(DatabaseTest, UpgradeRunsTheScriptsInOrderAndStopsAtTheTarget)
{
    db->upgrades[2] = "CREATE TABLE Log2 (v INTEGER);\nUPDATE Property SET IntValue=2 WHERE KeyName='DBVersion';";
    db->upgrades[3] = "INSERT INTO Log2 (v) VALUES (3);\nUPDATE Property SET IntValue=3 WHERE KeyName='DBVersion';";
    db->upgrades[4] = "INSERT INTO Log2 (v) VALUES (4);\nUPDATE Property SET IntValue=4 WHERE KeyName='DBVersion';";
    // From version 1 this runs the scripts for 2 and 3 and leaves 4 alone. Script 3 needs the
    // table that script 2 makes, so a wrong order fails, and a script run twice would leave a
    // second row with 3 in Log2.
    db->Upgrade(3);
    EXPECT_EQ(db->DBVersion(), 3);
    db->Upgrade(3);
    db->Upgrade(2);
    EXPECT_EQ(SqlProbe(file).rows("SELECT v FROM Log2"), (std::vector<std::string> { "3" }));
    db->Upgrade(4);
    EXPECT_EQ(db->DBVersion(), 4);
}

TEST_F(DatabaseTest, UpgradeWithoutAVersionRowRecordsTheVersionItReached)
{
    // With the row gone, the UPDATE at the end of the script matches nothing and cannot record the
    // version. Upgrade has to write the row itself, or DBVersion would stay 0.
    db->Delete("DBVersion");
    db->upgrades[3] = "CREATE TABLE T3 (v INTEGER);\nUPDATE Property SET IntValue=3 WHERE KeyName='DBVersion';";
    db->Upgrade(3);
    EXPECT_EQ(db->DBVersion(), 3);
    db->Upgrade(3); // a second run would fail on the existing table
}

TEST_F(DatabaseTest, AFailingUpgradeScriptLeavesTheLastCompletedVersion)
{
    db->ExecNonQuery("CREATE TABLE Data (v INTEGER)");
    db->ExecNonQuery("INSERT INTO Data (v) VALUES (7)");
    db->upgrades[2] =
        "ALTER TABLE Data ADD COLUMN w INTEGER;\nUPDATE Property SET IntValue=2 WHERE KeyName='DBVersion';";
    // Script 3 has already copied and dropped Data when its third statement fails. Each script
    // must be undone as a unit: Data comes back with the column w from script 2, temp_data is
    // gone, and the version stays 2 rather than going back to 1.
    db->upgrades[3] = "CREATE TABLE temp_data AS SELECT * FROM Data;\nDROP TABLE Data;\nDROP INDEX Idx_Missing;\n"
                      "UPDATE Property SET IntValue=3 WHERE KeyName='DBVersion';";
    const std::string message = messageOf([&] { db->Upgrade(3); });
    EXPECT_EQ(message, "sqlite3_prepare_v2 failed with error code 1: no such index: Idx_Missing");
    EXPECT_EQ(db->DBVersion(), 2);
    SqlProbe probe(file);
    EXPECT_EQ(probe.row("SELECT v, w FROM Data"), "7|NULL");
    EXPECT_TRUE(probe.rows("SELECT name FROM sqlite_master WHERE name='temp_data'").empty());
}

TEST_F(DatabaseTest, PropertiesKeepEachKindInItsOwnColumn)
{
    struct Case
    {
        std::function<void()> store;
        std::string row;
    };
    // All cases write the same key, so each must replace the row before it and reset the columns
    // it does not use to 0 or an empty text, not NULL. The string literal needs care: C++ prefers
    // turning a const char pointer into bool over building a std::string, so without a fitting
    // overload it would be stored as 1.
    const std::vector<Case> cases = {
        { [&] { db->Store("k", 5LL); }, "5||0.0" },
        { [&] { db->Store("k", std::string("text")); }, "0|text|0.0" },
        { [&] { db->Store("k", 2.5); }, "0||2.5" },
        { [&] { db->Store("k", true); }, "1||0.0" },
        { [&] { db->Store("k", "literal"); }, "0|literal|0.0" },
        { [&] { db->Store("k", 7); }, "7||0.0" },
    };
    SqlProbe probe(file);
    for (const auto& c : cases)
    {
        c.store();
        EXPECT_EQ(probe.rows("SELECT IntValue, StringValue, DoubleValue FROM Property WHERE KeyName='k'"),
                  (std::vector<std::string> { c.row }));
    }
}

TEST_F(DatabaseTest, PropertiesReadBackTheirValues)
{
    // 2 to the power of 40 does not fit in 32 bits, so a cut on the way in or out shows. 0.25 is
    // exact in both float and double, which allows the plain comparisons below.
    const long long big = 1LL << 40;
    db->Store("big", big);
    db->Store("name", std::string("Grüße"));
    db->Store("ratio", 0.25);
    long long readBig = 0;
    int readInt = 0;
    std::string readName;
    double readRatio = 0;
    float readFloat = 0;
    EXPECT_TRUE(db->GetProperty("big", readBig));
    EXPECT_EQ(readBig, big);
    EXPECT_TRUE(db->GetProperty("name", readName));
    EXPECT_EQ(readName, "Grüße");
    EXPECT_TRUE(db->GetProperty("ratio", readRatio));
    EXPECT_TRUE(db->GetProperty("ratio", readFloat));
    EXPECT_EQ(readRatio, 0.25);
    EXPECT_EQ(readFloat, 0.25f);

    // A missing key returns false and leaves the output as it was, so callers can put a default in
    // the variable first.
    readInt = 42;
    readName = "unchanged";
    EXPECT_FALSE(db->GetProperty("missing", readInt));
    EXPECT_FALSE(db->GetProperty("missing", readName));
    EXPECT_EQ(readInt, 42);
    EXPECT_EQ(readName, "unchanged");
    EXPECT_TRUE(db->Exists("big"));
    EXPECT_FALSE(db->Exists("missing"));
}

TEST_F(DatabaseTest, BoolPropertiesAreTrueOnlyAboveZero)
{
    // The low 32 bits of 1LL << 35 are 0, so a read through a 32-bit int would turn this true
    // value into false.
    for (const auto& [stored, expected] : std::vector<std::pair<long long, bool>> {
             { 1, true }, { 7, true }, { 1LL << 35, true }, { 0, false }, { -1, false } })
    {
        db->Store("flag", stored);
        // Starts as the opposite of the expected value, so a call that returns true without
        // writing the result fails.
        bool value = !expected;
        EXPECT_TRUE(db->GetProperty("flag", value));
        EXPECT_EQ(value, expected) << stored;
    }
}

TEST_F(DatabaseTest, ClearKeepsTheSchemaVersion)
{
    db->Store("a", 1LL);
    db->Store("b", std::string("x"));
    db->Clear();
    EXPECT_FALSE(db->Exists("a"));
    EXPECT_FALSE(db->Exists("b"));
    EXPECT_EQ(db->DBVersion(), 1);
    db->Delete("DBVersion");
    EXPECT_EQ(db->DBVersion(), 0);
}

TEST_F(DatabaseTest, TimesBindAsWholeSecondsTowardZero)
{
    db->ExecNonQuery("CREATE TABLE T (t DATETIME)");
    sqlite3_stmt* stmt = nullptr;
    db->Prepare("INSERT INTO T (t) VALUES (:t)", &stmt);
    // 1999 ms becomes 1 and -1999 ms becomes -1; rounding down would give -2. The one statement
    // serves all three rows, so ExecNonQuery has to leave it ready for the next bind and step.
    for (const int64_t ms : { 1999LL, -1999LL, 1700000000123LL })
    {
        db->BindDateTime(&stmt, ":t", Time(ms));
        db->ExecNonQuery(&stmt);
    }
    db->Finalize(&stmt);
    EXPECT_EQ(SqlProbe(file).rows("SELECT t FROM T ORDER BY rowid"),
              (std::vector<std::string> { "1", "-1", "1700000000" }));

    db->Prepare("SELECT t FROM T ORDER BY rowid DESC", &stmt);
    ASSERT_EQ(db->Step(&stmt), SQLITE_ROW);
    // The row with 1700000000123 ms comes first in this order. Its 123 ms were dropped when it was
    // bound, so the time read back ends in full seconds.
    EXPECT_EQ(Database::ColumnTime(stmt, 0).toMilliseconds(), 1700000000000LL);
    db->Finalize(&stmt);
    EXPECT_EQ(Database::FromEpochTime(2).toMilliseconds(), 2000);
    EXPECT_EQ(Database::EpochTime().toMilliseconds(), 0);
}

TEST_F(DatabaseTest, StatementsBindReadAndAreReused)
{
    db->ExecNonQuery("CREATE TABLE T (id INTEGER PRIMARY KEY, i INTEGER, b INTEGER, d REAL, s TEXT, x BLOB)");
    sqlite3_stmt* stmt = nullptr;
    db->Prepare("INSERT INTO T (i, b, d, s, x) VALUES (?, ?, ?, ?, ?)", &stmt);
    for (int i = 0; i < 3; ++i)
    {
        db->BindInt(&stmt, 1, i);
        db->BindBool(&stmt, 2, i == 1);
        db->BindDouble(&stmt, 3, i / 2.0);
        // The text goes away before the step: SQLite must hold its own copy.
        db->BindText(&stmt, 4, std::string("row number ") + std::to_string(i) + std::string(40, 'x'));
        // For i = 0 the vector is empty and is stored as NULL, not as a blob of length zero, as
        // the quote(x) column shows below.
        db->BindBlob(&stmt, 5, i == 0 ? std::vector<uint8_t> {} : std::vector<uint8_t> { 1, 2, uint8_t(i) });
        db->ExecNonQuery(&stmt);
    }
    db->Finalize(&stmt);
    EXPECT_EQ(stmt, nullptr);

    db->Prepare("INSERT INTO T (i, s) VALUES (@i, $s)", &stmt);
    // Names are given with their prefix character, @ or $ here. The columns b, d and x are not in
    // this insert and read as NULL, and ExecInsert returns the new row's id, 4 after the three
    // rows above.
    db->BindInt64(&stmt, "@i", 1LL << 40);
    db->BindText(&stmt, "$s", "named");
    EXPECT_EQ(db->ExecInsert(&stmt), 4);
    db->Finalize(&stmt);

    SqlProbe probe(file);
    EXPECT_EQ(
        probe.rows("SELECT id, i, b, d, substr(s, 1, 12), quote(x) FROM T ORDER BY id"),
        (std::vector<std::string> { "1|0|0|0.0|row number 0|NULL", "2|1|1|0.5|row number 1|X'010201'",
                                    "3|2|0|1.0|row number 2|X'010202'", "4|1099511627776|NULL|NULL|named|NULL" }));

    db->Prepare("SELECT s, x, b FROM T ORDER BY id", &stmt);
    std::vector<uint8_t> blob { 9 };
    ASSERT_EQ(db->Step(&stmt), SQLITE_ROW);
    Database::ColumnBlob(stmt, 1, blob);
    EXPECT_EQ(blob, std::vector<uint8_t> { 9 }) << "a NULL blob leaves the vector as it was";
    ASSERT_EQ(db->Step(&stmt), SQLITE_ROW);
    Database::ColumnBlob(stmt, 1, blob);
    EXPECT_EQ(blob, (std::vector<uint8_t> { 1, 2, 1 }));
    EXPECT_TRUE(Database::ColumnBool(stmt, 2));
    db->Finalize(&stmt);

    db->Prepare("SELECT NULL", &stmt);
    ASSERT_EQ(db->Step(&stmt), SQLITE_ROW);
    EXPECT_EQ(Database::ColumnText(stmt, 0), "");
    EXPECT_EQ(db->Step(&stmt), SQLITE_DONE);
    db->Finalize(&stmt);
    EXPECT_EQ(db->ExecGetInt("SELECT COUNT(*) FROM T"), 4);
    // No row also gives 0, so a caller cannot tell a missing row from a stored 0 by this call.
    EXPECT_EQ(db->ExecGetInt("SELECT i FROM T WHERE id = 99"), 0);
}

TEST_F(DatabaseTest, FailuresCarrySQLiteCodeAndMessageAndClearTheHandle)
{
    sqlite3_stmt* stmt = nullptr;
    // ExecNonQuery expects the statement to finish without a row; a SELECT that yields one ends in
    // SQLite's code 100, SQLITE_ROW.
    EXPECT_EQ(messageOf([&] { db->ExecNonQuery("SELECT 1"); }),
              "sqlite3_step failed with error code 100: another row available");
    EXPECT_EQ(messageOf([&] { db->Prepare("SELEKT 1", &stmt); }),
              "sqlite3_prepare_v2 failed with error code 1: near \"SELEKT\": syntax error");
    EXPECT_EQ(stmt, nullptr);

    // The statement below has one parameter, so index 5 is out of range. The unknown name :none is
    // looked up as index 0, which SQLite refuses with the same code 25.
    const std::vector<std::pair<std::function<void()>, std::string>> binds = {
        { [&] { db->BindInt(&stmt, 5, 1); }, "sqlite3_bind_int failed with error code  25: column index out of range" },
        { [&] { db->BindBool(&stmt, 5, true); },
          "sqlite3_bind_int failed with error code  25: column index out of range" },
        { [&] { db->BindInt64(&stmt, 5, 1); },
          "sqlite3_bind_int64 failed with error code  25: column index out of range" },
        { [&] { db->BindDouble(&stmt, 5, 1); },
          "sqlite3_bind_double failed with error code  25: column index out of range" },
        { [&] { db->BindText(&stmt, ":none", "a"); },
          "sqlite3_bind_text failed with error code  25: column index out of range" },
        { [&] { db->BindBlob(&stmt, 5, { 1 }); },
          "sqlite3_bind_blob / sqlite3_bind_null failed with error code  25: column index out of range" },
    };
    for (const auto& [bind, expected] : binds)
    {
        // Each round needs a new statement, because the failed bind has finalized the last one.
        // The lambdas hold stmt by reference and so see the new handle.
        db->Prepare("SELECT ?", &stmt);
        EXPECT_EQ(messageOf(bind), expected);
        EXPECT_EQ(stmt, nullptr);
    }

    db->ExecNonQuery("CREATE TABLE U (v INTEGER UNIQUE)");
    db->ExecNonQuery("INSERT INTO U (v) VALUES (1)");
    db->Prepare("INSERT INTO U (v) VALUES (1)", &stmt);
    EXPECT_EQ(messageOf([&] { db->ExecInsert(&stmt); }),
              "sqlite3_step failed with error code 19: UNIQUE constraint failed: U.v");
    EXPECT_EQ(stmt, nullptr);
    EXPECT_THROW(db->ExecNonQuery("INSERT INTO U (v) VALUES (1)"), OrvaException);
}

TEST_F(DatabaseTest, ABusyFileFailsWritesAndReadsInsteadOfWaitingForEver)
{
    SqlProbe holder(file);
    holder.exec("BEGIN EXCLUSIVE TRANSACTION");
    sqlite3_busy_timeout(db->handle(), 0); // no 20 s waits in a test
    EXPECT_EQ(messageOf([&] { db->Store("blocked", 1LL); }),
              "sqlite3_step failed with error code 5: database is locked");
    EXPECT_EQ(messageOf([&] { db->ExecGetInt("SELECT COUNT(*) FROM Property"); }),
              "sqlite3_step failed with error code 5: database is locked");
    holder.exec("COMMIT TRANSACTION");
    // The refused calls must leave the connection usable: once the holder commits, a write goes
    // through, and the one refused earlier is not carried out late.
    db->Store("free", 1LL);
    EXPECT_TRUE(db->Exists("free"));
    EXPECT_FALSE(db->Exists("blocked"));
}

TEST_F(DatabaseTest, RepositoryTransactionsGoToItsDatabase)
{
    Repository empty;
    EXPECT_EQ(empty.DB(), nullptr);
    Repository repository(db.get());
    // One reference is the fixture's and one the repository's. Init with another database must
    // give the second one back, which brings the count to 1 below.
    EXPECT_EQ(db->getReferenceCount(), 2);
    db->ExecNonQuery("CREATE TABLE T (v INTEGER)");
    repository.BeginTransaction();
    db->ExecNonQuery("INSERT INTO T (v) VALUES (1)");
    repository.RollbackTransaction();
    repository.BeginTransaction();
    db->ExecNonQuery("INSERT INTO T (v) VALUES (2)");
    repository.CommitTransaction();
    EXPECT_EQ(SqlProbe(file).rows("SELECT v FROM T"), (std::vector<std::string> { "2" }));

    auto other = openScripted(dir / "other.db");
    repository.Init(other.get());
    EXPECT_EQ(repository.DB().get(), other.get());
    EXPECT_EQ(db->getReferenceCount(), 1);
}

TEST_F(DatabaseTest, ATimeNeverSetBindsNull)
{
    db->ExecNonQuery("CREATE TABLE T (t DATETIME)");
    sqlite3_stmt* stmt = nullptr;
    db->Prepare("INSERT INTO T (t) VALUES (?)", &stmt);
    // The test is on whole seconds: 999 ms cuts to 0 and binds NULL just like 0 ms, while -1000 ms
    // gives -1 and is kept as a time.
    for (const int64_t ms : { 0LL, 999LL, 1000LL, -1000LL })
    {
        db->BindDateTimeOrNull(&stmt, 1, Time(ms));
        db->ExecNonQuery(&stmt);
    }
    db->Finalize(&stmt);
    EXPECT_EQ(SqlProbe(file).rows("SELECT t FROM T ORDER BY rowid"),
              (std::vector<std::string> { "NULL", "NULL", "1", "-1" }));
}
