/*
 * Checks that a library file that is newer, damaged or foreign is refused with a DatabaseFileError
 * and left byte for byte as it was. A parameterised test builds each bad file, then passes it
 * first to OrvaneDatabase::Check and then to OrvaneDatabase::Open, and compares reason, path,
 * content and side files. The plain tests after it cover the other side: files that must be
 * accepted, an older file that Check must not upgrade, and the version limit a caller can set.
 * Files are built through Open and then altered with SqlProbe or by rewriting their bytes.
 */
#include "oc_basics/database/oc_DatabaseFileError.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"

#include "oc_SqlProbe.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

using namespace oc;
using oc::test::SqlProbe;
using oc::test::TempDir;

namespace
{

std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A library of this version with enough tracks to span many pages.
void makeLibrary(const std::filesystem::path& path)
{
    OrvaneDatabase::Open(path.string());
    SqlProbe probe(path);
    // One transaction around the 2000 inserts; otherwise SQLite would commit, and wait for the
    // disk, once per row.
    probe.exec("BEGIN");
    for (int i = 0; i < 2000; ++i)
        probe.exec("INSERT INTO Track (Title, ArtistID, AlbumID, Genre, Rating) VALUES ('Song number " +
                   std::to_string(i) + " with a title long enough to fill pages', 0, 0, -1, 0)");
    probe.exec("COMMIT");
}

struct RefusedCase
{
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // and underscores, as gtest requires.
    const char* name;
    DatabaseFileError::Reason reason;
    std::function<void(const std::filesystem::path&)> make;
};

class DatabaseRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
protected:
    TempDir dir;
};

// Open refuses the file for use; Check refuses it the same way without opening it for writing, so that its
// modes stay as well (the store edition's library before it is moved in).
TEST_P(DatabaseRefusalTest, IsRefusedBeforeAnythingIsWrittenAndNamesTheFile)
{
    const auto path = dir / "Orvane.db";
    GetParam().make(path);
    // Set after the file is made, so the mode is known whatever Open or the umask gave it, and a
    // call that narrows it to the owner shows up.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    const std::string before = bytesOf(path);

    // Check has to come first: both ways work on the same file, and Open is allowed to change its
    // mode, which would spoil the permission test made after Check.
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Check", [&] { OrvaneDatabase::Check(path.string()); } },
        { "Open", [&] { OrvaneDatabase::Open(path.string()); } },
    };
    for (const auto& [way, call] : ways)
    {
        SCOPED_TRACE(way);
        try
        {
            call();
            // Reached just when the call returns normally. It records the failure without
            // throwing, so the checks on the file's content below still run.
            ADD_FAILURE() << "taken";
        }
        catch (const DatabaseFileError& error)
        {
            EXPECT_EQ(error.reason(), GetParam().reason);
            EXPECT_EQ(error.path(), path.string());
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }

        // Compared inside EXPECT_TRUE so that a difference does not print two whole database
        // files.
        EXPECT_TRUE(bytesOf(path) == before) << "the file changed";
        for (const char* sibling : { "Orvane.db-journal", "Orvane.db-wal", "Orvane.db-shm" })
            EXPECT_FALSE(std::filesystem::exists(dir / sibling)) << sibling;
        if (std::string(way) == "Check")
        {
            EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0644));
        }
    }
}

// The empty file needs its own refusal, since SQLite itself opens a file of zero bytes as a new,
// empty database. The foreign one is sound for SQLite and is refused for its content.
INSTANTIATE_TEST_SUITE_P(
    Files, DatabaseRefusalTest,
    ::testing::Values(
        // A newer version renamed a column and raised the version: used as it is, every track query would fail.
        RefusedCase { "NewerWithRenamedColumn", DatabaseFileError::Reason::newerVersion,
                      [](const std::filesystem::path& path)
                      {
                          makeLibrary(path);
                          SqlProbe probe(path);
                          probe.exec("ALTER TABLE Track RENAME COLUMN Title TO Name");
                          // 26 has to stay above OrvaneDatabase::kCurrentVersion: once that
                          // constant reaches 26, this file no longer counts as newer and the case
                          // needs a higher number.
                          probe.exec("UPDATE Property SET IntValue=26 WHERE KeyName='DBVersion'");
                      } },
        RefusedCase { "NewerByFarWithoutOtherChange", DatabaseFileError::Reason::newerVersion,
                      [](const std::filesystem::path& path)
                      {
                          makeLibrary(path);
                          SqlProbe(path).exec("UPDATE Property SET IntValue=1000 WHERE KeyName='DBVersion'");
                      } },
        RefusedCase { "RandomBytes", DatabaseFileError::Reason::damaged,
                      [](const std::filesystem::path& path)
                      {
                          // The fixed seed gives the same bytes on each run, so a failure can be
                          // repeated.
                          std::mt19937 random(7);
                          std::string bytes(64 * 1024, '\0');
                          for (char& c : bytes)
                              c = static_cast<char>(random());
                          writeBytes(path, bytes);
                      } },
        RefusedCase { "TruncatedToHalf", DatabaseFileError::Reason::damaged,
                      [](const std::filesystem::path& path)
                      {
                          makeLibrary(path);
                          const std::string bytes = bytesOf(path);
                          // The start of the file with the SQLite header stays intact, so looking
                          // at the header's signature alone would take this file; the damage is in
                          // the missing pages.
                          writeBytes(path, bytes.substr(0, bytes.size() / 2));
                      } },
        RefusedCase { "TruncatedInsideTheFirstPage", DatabaseFileError::Reason::damaged,
                      [](const std::filesystem::path& path)
                      {
                          makeLibrary(path);
                          // 1000 bytes keep the 100-byte SQLite header but not the whole first
                          // page that it describes.
                          writeBytes(path, bytesOf(path).substr(0, 1000));
                      } },
        RefusedCase { "Empty", DatabaseFileError::Reason::damaged,
                      [](const std::filesystem::path& path) { writeBytes(path, std::string()); } },
        // Another program's SQLite file is not a library either.
        RefusedCase { "ForeignDatabase", DatabaseFileError::Reason::damaged,
                      [](const std::filesystem::path& path)
                      { SqlProbe(path).exec("CREATE TABLE Notes (Text TEXT); INSERT INTO Notes VALUES ('mine')"); } }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(DatabaseOpenForUse, NewAndCurrentFilesOpenAndAFileOfThisVersionKeepsItsRows)
{
    TempDir dir;
    const auto path = dir / "Orvane.db";
    makeLibrary(path);
    const auto db = OrvaneDatabase::Open(path.string());
    EXPECT_EQ(db->DBVersion(), OrvaneDatabase::kCurrentVersion);
    EXPECT_EQ(db->ExecGetInt("SELECT COUNT(*) FROM Track"), 2000);
}

// A file Open would take passes the check unchanged: an older one is not upgraded by it; a missing one fails.
TEST(DatabaseCheck, AnUsableFilePassesUnchangedAndAMissingOneIsRefused)
{
    TempDir dir;
    const auto path = dir / "Orvane.db";
    makeLibrary(path);
    // Puts the version below the current one. An upgrade run by Check would have to write to the
    // file and would show in the byte comparison.
    SqlProbe(path).exec("UPDATE Property SET IntValue=20 WHERE KeyName='DBVersion'");
    const std::string before = bytesOf(path);
    EXPECT_NO_THROW(OrvaneDatabase::Check(path.string()));
    EXPECT_TRUE(bytesOf(path) == before) << "the file changed";
    try
    {
        OrvaneDatabase::Check((dir / "none.db").string());
        ADD_FAILURE() << "taken";
    }
    catch (const DatabaseFileError& error)
    {
        EXPECT_EQ(error.reason(), DatabaseFileError::Reason::damaged);
    }
    // SQLite creates a missing file when it opens one in its default mode, so Check must not leave
    // a new empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
}

TEST(DatabaseOpenForUse, AFileAtTheTargetVersionOfAnOlderCallerIsNotNewer)
{
    TempDir dir;
    const auto path = dir / "Orvane.db";
    makeLibrary(path);
    // The second argument is the version the caller works with. A file at exactly that version is
    // taken; with a limit one lower, the same file counts as newer and is refused.
    EXPECT_NO_THROW(OrvaneDatabase::Open(path.string(), OrvaneDatabase::kCurrentVersion));
    EXPECT_THROW(OrvaneDatabase::Open(path.string(), OrvaneDatabase::kCurrentVersion - 1), DatabaseFileError);
}

} // namespace
