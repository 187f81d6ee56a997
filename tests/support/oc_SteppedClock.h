#pragma once

#include "oc_basics/time/oc_Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace oc::test
{

// A clock for a worker that sleeps on it: the time moves only when the test advances it, and a sleep
// lasts until the time has passed its end. waitUntilSleeping tells the test that the worker has caught up
// with the time. After runFree() a sleep moves the clock by the time slept, at once (for shutting down).
class SteppedClock : public Clock
{
public:
    explicit SteppedClock(Time start = Time(1700000000000LL)) : millis(start.toMilliseconds()), start(millis) {}

    Time now() const override
    {
        std::lock_guard<std::mutex> guard(lock);
        return Time(millis);
    }
    uint32_t millisecondCounter() const override
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<uint32_t>(millis - start);
    }
    void sleep(int milliseconds) override
    {
        std::unique_lock<std::mutex> guard(lock);
        const int64_t wake = millis + milliseconds;
        ++sleepers;
        sleeperWake = wake;
        changed.notify_all();
        changed.wait(guard, [&] { return free || millis >= wake; });
        if (millis < wake)
            millis = wake;
        --sleepers;
        changed.notify_all();
    }

    void advance(int64_t milliseconds)
    {
        std::lock_guard<std::mutex> guard(lock);
        millis += milliseconds;
        changed.notify_all();
    }

    // True once a thread sleeps on the clock with its end still ahead of the current time.
    bool waitUntilSleeping(std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return sleepers > 0 && sleeperWake > millis; });
    }

    void runFree()
    {
        std::lock_guard<std::mutex> guard(lock);
        free = true;
        changed.notify_all();
    }

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    int64_t millis;
    const int64_t start;
    int sleepers = 0;
    int64_t sleeperWake = 0;
    bool free = false;
};

} // namespace oc::test
