/*
 * Checks that a recursive mutex counts its holder's locks and admits a second thread only after
 * the last one is undone, by hand and through the standard guards.
 */
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace oc
{

namespace
{
bool tryLockFromOtherThread(RecursiveMutex& mutex)
{
    bool taken = false;
    // The attempt needs a thread of its own, because the holder's try_lock would simply add
    // another level.
    std::thread other(
        [&]
        {
            taken = mutex.try_lock();
            if (taken)
                mutex.unlock();
        });
    other.join();
    return taken;
}
} // namespace

TEST(RecursiveMutex, NeedsOneUnlockPerLockBeforeAnotherThreadGetsIt)
{
    RecursiveMutex mutex;
    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.try_lock());

    // Two lock calls and one try_lock make three levels: the other thread fails at 3, 2 and 1 and
    // succeeds at 0.
    for (int held = 3; held > 0; --held)
    {
        EXPECT_FALSE(tryLockFromOtherThread(mutex)) << "held " << held << " times";
        mutex.unlock();
    }
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(RecursiveMutex, WorksWithStandardGuards)
{
    RecursiveMutex mutex;
    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 10000; ++i)
        {
            std::lock_guard<RecursiveMutex> outer(mutex);
            std::unique_lock<RecursiveMutex> inner(mutex);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

} // namespace oc
