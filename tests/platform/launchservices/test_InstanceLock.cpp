/*
 * Checks a named lock by which one instance of a program learns of another. The lock is a file in
 * the folder named by XDG_RUNTIME_DIR, or in a fallback folder when that is unset, and it is held
 * as long as the object that got it lives. isHeld() and isHeldElsewhere() are both false when no
 * folder could be used, so callers have three outcomes to tell apart.
 */
#include "launchservices/oc_InstanceLock.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace oc::platform
{
namespace
{

class InstanceLockTest : public ::testing::Test
{
protected:
    InstanceLockTest() : runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string())
    {
        ::chmod(runtime.path().c_str(), 0700);
    }

    // Declared before the variable that names it: the path has to exist when the variable is set,
    // and the folder has to outlast it.
    test::TempDir runtime;
    test::ScopedEnvironment runtimeVariable;
};

TEST_F(InstanceLockTest, TheFirstHoldsItTheNextSeesItHeldUntilTheFirstGoes)
{
    auto first = std::make_unique<InstanceLock>("Orvane");
    EXPECT_TRUE(first->isHeld());
    EXPECT_FALSE(first->isHeldElsewhere());
    EXPECT_TRUE(std::filesystem::exists(runtime.path() / "Orvane.lock"));
    {
        // Both objects live in one process and still exclude each other. An fcntl record lock
        // belongs to the whole process and would let the second one succeed.
        InstanceLock second("Orvane");
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(second.isHeldElsewhere());
    }
    first.reset();
    InstanceLock third("Orvane");
    EXPECT_TRUE(third.isHeld());
}

TEST_F(InstanceLockTest, OnlyTheUsersOwnRuntimeFolderIsUsed)
{
    ::chmod(runtime.path().c_str(), 0755);
    // With 0755 others can only read and enter the folder, yet that is enough to refuse it.
    InstanceLock lock("Orvane");
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(lock.isHeldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(runtime.path() / "Orvane.lock"));
}

// Without a runtime folder the lock lies in the fallback folder (the library's), made for the user alone when
// missing; a folder others may write in is not used.
TEST(InstanceLockFallback, WithoutARuntimeFolderTheLockLiesInTheFallbackFolder)
{
    test::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    test::TempDir home;
    // Neither "share" nor "Orvane" exists yet, so the lock has to make both levels.
    const std::filesystem::path library = home.path() / "share" / "Orvane";
    auto first = std::make_unique<InstanceLock>("Orvane", library.string());
    EXPECT_TRUE(first->isHeld());
    EXPECT_TRUE(first->isFallback());
    EXPECT_TRUE(std::filesystem::exists(library / "Orvane.lock"));
    struct stat folder {};
    ASSERT_EQ(::stat(library.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    {
        InstanceLock second("Orvane", library.string());
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(second.isHeldElsewhere());
        EXPECT_TRUE(second.isFallback());
    }
    first.reset();
    // The temporary lock is gone at the end of this statement and holds nothing for the checks
    // that follow.
    EXPECT_TRUE(InstanceLock("Orvane", library.string()).isHeld());

    ::chmod(library.c_str(), 0777);
    // The folder that worked a moment ago is refused once others may write in it.
    InstanceLock open("Orvane", library.string());
    EXPECT_FALSE(open.isHeld());
    EXPECT_FALSE(open.isHeldElsewhere());
    // Without a runtime folder and without a fallback there is no place for a lock at all.
    EXPECT_FALSE(InstanceLock("Orvane").isHeld());
}

} // namespace
} // namespace oc::platform
