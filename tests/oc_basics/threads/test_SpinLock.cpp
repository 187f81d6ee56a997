/*
 * Checks that a spin lock works with std::lock_guard, keeps four threads apart and refuses
 * try_lock while it is held.
 */
#include "oc_basics/threads/oc_SpinLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace oc
{

TEST(SpinLock, ExcludesOtherThreads)
{
    SpinLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    std::lock_guard<SpinLock> guard(lock);
                    // The counter is a plain long, so the lock alone keeps increments from getting
                    // lost: 4 threads x 20000 rounds = 80000.
                    ++counter;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(SpinLock, TryLockFailsWhileHeld)
{
    SpinLock lock;
    lock.lock();
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace oc
