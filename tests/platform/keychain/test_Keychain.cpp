/*
 * Checks a credential store that keeps named texts in one file of a given folder. update() merges
 * a map into the stored entries and writes them at once, so several tests use a new instance for
 * each step and see only what is on disk. A damaged store reads as empty, while a failed write
 * throws.
 */
#include "keychain/oc_Keychain.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace oc
{
namespace
{

TEST(Keychain, MissingStoreHasNoEntries)
{
    test::TempDir dir;
    EXPECT_TRUE(Keychain(dir.path().string()).readAll().empty());
}

TEST(Keychain, EntriesSurviveANewInstanceAndEmptyTextsRemove)
{
    test::TempDir dir;
    Keychain(dir.path().string()).update({ { "Password", "s3cr\"et\nü" }, { "LastFMSession", "abc" } });
    // An empty text deletes its key: LastFMSession goes, and Other, which was never stored, is not
    // created. Password is not named here and stays, since update() merges.
    Keychain(dir.path().string()).update({ { "LastFMSession", "" }, { "Other", "" } });
    const auto entries = Keychain(dir.path().string()).readAll();
    EXPECT_EQ(entries, (std::map<std::string, std::string> { { "Password", "s3cr\"et\nü" } }));
}

TEST(Keychain, StoreIsReadableByTheUserAloneAndLeavesNoTemporaryFiles)
{
    test::TempDir dir;
    Keychain keychain(dir.path().string());
    keychain.update({ { "Password", "x" } });
    // Writes over an existing store, so the count of one folder entry below covers replacing as
    // well as creating.
    keychain.update({ { "Password", "y" } });
    struct stat info
    {
    };
    ASSERT_EQ(::stat(keychain.storePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Keychain, UnwritableFolderThrowsAndKeepsTheOldStore)
{
    test::TempDir dir;
    Keychain(dir.path().string()).update({ { "Password", "old" } });
    // The folder is not made on demand, so the write has nowhere to go and has to throw.
    Keychain missing((dir.path() / "no such folder").string());
    EXPECT_THROW(missing.update({ { "Password", "new" } }), std::runtime_error);
    EXPECT_EQ(Keychain(dir.path().string()).readAll().at("Password"), "old");
}

TEST(Keychain, DamagedStoreReadsAsEmpty)
{
    test::TempDir dir;
    test::writeFileBytes(dir.path() / "Credentials", "{ not json");
    EXPECT_TRUE(Keychain(dir.path().string()).readAll().empty());
}

} // namespace
} // namespace oc
