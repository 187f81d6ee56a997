#pragma once

// A real "Orvane.db" in a temporary home, with the storage folder beside it, and a second raw connection
// to look at what was written.

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/database/oc_SqlProbe.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace oc::test
{

class LibraryTest : public ::testing::Test
{
protected:
    LibraryTest()
        : previousStorage(SystemInfo::getStorageDirectory()), databasePath(home.dataHome() / "Orvane" / "Orvane.db"),
          storage(home.home() / "Storage")
    {
        std::filesystem::create_directories(databasePath.parent_path());
        std::filesystem::create_directories(storage);
        SystemInfo::setStorageDirectory(File(storage.string()));
        std::filesystem::copy_file(newLibraryFile(), databasePath);
        database = OrvaneDatabase::Init(databasePath.string());
        probe = std::make_unique<SqlProbe>(databasePath);
    }

    ~LibraryTest() override { SystemInfo::setStorageDirectory(previousStorage); }

    // A Track row that names the artist and the album; returns its TrackID.
    int64_t addTrackRow(int64_t artistID, int64_t albumID)
    {
        probe->exec("INSERT INTO Track (Title, ArtistID, AlbumID) VALUES ('Song', " + std::to_string(artistID) + ", " +
                    std::to_string(albumID) + ")");
        return sqlite3_last_insert_rowid(probe->handle());
    }

    // Hides a table, so that any statement that still reads it fails.
    void hideTable(const std::string& table) { probe->exec("ALTER TABLE " + table + " RENAME TO Hidden" + table); }

    std::string count(const std::string& table, const std::string& condition = "1")
    {
        return probe->row("SELECT COUNT(*) FROM " + table + " WHERE " + condition);
    }

    // A new library file, made once per test program: each test gets a copy of it. The schema script is
    // the program's own, run without waiting for the disk after every statement, which on a loaded machine
    // takes seconds.
    static const std::filesystem::path& newLibraryFile()
    {
        static const TempDir folder;
        static const std::filesystem::path file = []
        {
            const auto path = folder / "Orvane.db";
            auto database = OrvaneDatabase::Create(path.string());
            database->ExecNonQuery("PRAGMA synchronous=OFF");
            database->InitInternal(database->getDatabaseSQL());
            database->CloseImpl();
            return path;
        }();
        return file;
    }

    const File previousStorage;
    TempHome home;
    const std::filesystem::path databasePath;
    const std::filesystem::path storage;
    ReferenceCountedObjectPtr<OrvaneDatabase> database;
    std::unique_ptr<SqlProbe> probe;
};

} // namespace oc::test
