/*
 * Checks the schema that a new log file and a new synchronization file get at version 1, and that
 * opening an existing file changes nothing in it. The database class under test writes the file,
 * then a separate SqlProbe reads it back, so the expectations rest on what is on disk. Each test
 * works in its own temporary directory.
 */
#include "oc_basics/database/oc_LogDatabase.h"
#include "oc_basics/database/oc_SynchronizationDatabase.h"

#include "oc_SqlProbe.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

using namespace oc;
using oc::test::SqlProbe;
using oc::test::TempDir;
using Rows = std::vector<std::string>;

namespace
{
// Tables come first and indexes after them, each group sorted by name, so the expected rows must
// be listed in that order.
Rows schemaOf(const std::filesystem::path& file)
{
    SqlProbe probe(file);
    Rows lines;
    for (const auto& table : probe.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
        lines.push_back(table + ": " + probe.columns(table));
    // Indexes that SQLite creates itself for key and unique constraints have a NULL sql column, so
    // this condition leaves them out.
    for (const auto& index : probe.rows("SELECT name || ' ON ' || tbl_name FROM sqlite_master WHERE type='index' AND "
                                        "sql IS NOT NULL ORDER BY name"))
        lines.push_back(index);
    return lines;
}

// An empty script for version 2 shows that version 1 is the last one.
template <typename DatabaseType> void expectNewFileAtVersion1(const std::filesystem::path& file)
{
    auto db = DatabaseType::Init(file.string());
    db->Upgrade(1);
    EXPECT_EQ(db->DBVersion(), 1);
    EXPECT_TRUE(db->getUpgradeSQL(2).empty());
}
} // namespace

TEST(LogDatabase, ANewFileHasTheLogSchemaAtVersion1)
{
    TempDir dir;
    expectNewFileAtVersion1<LogDatabase>(dir / "Log.db");
    EXPECT_EQ(schemaOf(dir / "Log.db"),
              (Rows { "Log: LogID,CategoryID,Timestamp,MessageTypeID,Source,Message,MessageData",
                      "Property: KeyName,IntValue,StringValue,DoubleValue", "Idx_Log_Category ON Log",
                      "Idx_Log_Timestamp ON Log" }));
    // seqno counts from 0, so 1 is the second indexed column. schemaOf names only the table of an
    // index.
    EXPECT_EQ(SqlProbe(dir / "Log.db").row("SELECT name FROM pragma_index_info('Idx_Log_Category') WHERE seqno=1"),
              "Timestamp");
}

TEST(SynchronizationDatabase, ANewFileHasTheSyncSchemaAtVersion1)
{
    TempDir dir;
    expectNewFileAtVersion1<SynchronizationDatabase>(dir / "Sync.db");
    EXPECT_EQ(schemaOf(dir / "Sync.db"),
              (Rows { "Activity: ActivityID,Timestamp,Data",
                      "Log: LogID,CategoryID,Timestamp,MessageTypeID,Source,Message,MessageData",
                      "Property: KeyName,IntValue,StringValue,DoubleValue",
                      "UserActivity: UserActivityID,ActivityTypeID,Timestamp,FeedTypeID,FeedID,TitleMBID,"
                      "TitleLengthInSeconds,TitleArtist,TitleName,SharedTypeID,InTransfer",
                      "VoteTrack: VoteTrackID,Artist,Title,LovedTimestamp,BannedTimestamp,Version",
                      "Idx_Log_Category ON Log", "Idx_Log_Timestamp ON Log", "Idx_VoteTrack_Artist ON VoteTrack",
                      "Idx_VoteTrack_Title ON VoteTrack", "Idx_VoteTrack_Version ON VoteTrack" }));
}

TEST(LogAndSyncDatabases, ExistingFilesAreOpenedUnchanged)
{
    TempDir dir;
    // An empty file is a valid SQLite database without tables. Because it already exists, Init
    // must not add the schema.
    oc::test::writeFileBytes(dir / "Log.db", "");
    {
        auto log = LogDatabase::Init((dir / "Log.db").string());
        log->Upgrade(1);
    }
    EXPECT_TRUE(schemaOf(dir / "Log.db").empty());

    {
        auto sync = SynchronizationDatabase::Init((dir / "Sync.db").string());
        // No Upgrade call comes first: Init alone must have created the Activity table.
        sync->ExecNonQuery("INSERT INTO Activity (Timestamp, Data) VALUES (1, 'queued')");
    }
    auto again = SynchronizationDatabase::Init((dir / "Sync.db").string());
    again->Upgrade(1);
    EXPECT_EQ(SqlProbe(dir / "Sync.db").rows("SELECT Data FROM Activity"), Rows { "queued" });
}
