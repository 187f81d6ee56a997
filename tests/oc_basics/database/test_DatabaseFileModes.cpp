// The three databases are the user's alone: a new file is made 0600, and a file or journal an earlier version
// left readable by others is made so when it is opened.
#include "oc_basics/database/oc_LogDatabase.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/database/oc_SynchronizationDatabase.h"

#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace oc
{

namespace
{
using test::TempDir;

mode_t modeOf(const std::filesystem::path& file)
{
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// Files made under the usual umask would be readable by everyone.
class UsualUmask
{
public:
    UsualUmask() : previous(::umask(022)) {}
    ~UsualUmask() { ::umask(previous); }

private:
    mode_t previous;
};

struct DatabaseKind
{
    const char* file;
    std::function<void(const std::string&)> open;
};

const DatabaseKind kinds[] = {
    { "Orvane.db", [](const std::string& path) { OrvaneDatabase::Init(path)->Upgrade(1); } },
    { "Log.db", [](const std::string& path) { LogDatabase::Init(path)->Upgrade(1); } },
    { "Sync.db", [](const std::string& path) { SynchronizationDatabase::Init(path)->Upgrade(1); } },
};
} // namespace

TEST(DatabaseFileModes, ANewDatabaseIsReadableByItsOwnerAlone)
{
    UsualUmask umask;
    TempDir dir;
    for (const DatabaseKind& kind : kinds)
    {
        kind.open((dir / kind.file).string());
        EXPECT_EQ(modeOf(dir / kind.file), 0600u) << kind.file;
    }
}

TEST(DatabaseFileModes, AnEarlierVersionsReadableFileAndJournalAreRestrictedWhenOpened)
{
    UsualUmask umask;
    TempDir dir;
    for (const DatabaseKind& kind : kinds)
    {
        const std::filesystem::path file = dir / kind.file;
        kind.open(file.string());
        ::chmod(file.c_str(), 0644);
        // A journal left behind by a crash of the earlier version.
        const std::filesystem::path journal = file.string() + "-journal";
        std::ofstream(journal).close();
        ::chmod(journal.c_str(), 0644);

        kind.open(file.string());
        EXPECT_EQ(modeOf(file), 0600u) << kind.file;
        if (std::filesystem::exists(journal))
            EXPECT_EQ(modeOf(journal), 0600u) << kind.file;
    }
}

} // namespace oc
