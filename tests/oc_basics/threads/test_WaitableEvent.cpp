/*
 * Exercises an event that threads wait on, in its default form, where one wait uses up the signal,
 * and in its manual form, where the signal holds until reset(). A wait takes milliseconds, 0
 * polling and -1 blocking without limit, and returns whether the signal came.
 */
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace oc
{

TEST(WaitableEvent, StartsUntriggered)
{
    for (bool manual : { false, true })
    {
        WaitableEvent event(manual);
        EXPECT_FALSE(event.wait(0));
        EXPECT_FALSE(event.wait(5));
    }
}

TEST(WaitableEvent, AutoResetReleasesOneWait)
{
    WaitableEvent event;
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
}

TEST(WaitableEvent, ManualResetStaysTriggeredUntilReset)
{
    WaitableEvent event(true);
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(-1));
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(WaitableEvent, ManualResetWakesEveryWaiter)
{
    WaitableEvent event(true);
    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                if (event.wait(-1))
                    ++released;
            });
    // Some threads may not have reached their wait yet. The manual event stays triggered, so
    // latecomers pass too and the count is 3 in either order.
    event.signal();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
}

TEST(WaitableEvent, EndlessWaitReturnsOnlyAfterSignal)
{
    WaitableEvent event;
    std::atomic<bool> signalled { false };
    std::atomic<bool> sawSignal { false };
    std::thread waiter(
        [&]
        {
            event.wait(-1);
            sawSignal = signalled.load();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Set before the signal, so a waiter released by that signal must read true; one that returned
    // during the sleep would read false.
    signalled = true;
    event.signal();
    waiter.join();
    EXPECT_TRUE(sawSignal);
}

TEST(WaitableEvent, TimedWaitSeesSignalFromAnotherThread)
{
    WaitableEvent event;
    std::thread signaller([&] { event.signal(); });
    EXPECT_TRUE(event.wait(60000));
    signaller.join();
}

} // namespace oc
