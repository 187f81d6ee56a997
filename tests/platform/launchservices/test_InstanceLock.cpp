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
    InstanceLock lock("Orvane");
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(lock.isHeldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(runtime.path() / "Orvane.lock"));
}

} // namespace
} // namespace oc::platform
