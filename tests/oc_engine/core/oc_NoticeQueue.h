#pragma once

#include "oc_basics/threads/oc_CallQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace oc::test
{

// The call queue of a test's listeners: drained on the test thread while it waits for a condition.
class NoticeQueue : public CallQueue
{
public:
    NoticeQueue() : CallQueue("Test Notices") {}

    // Drains until the condition holds; false when it still does not after the time-out. The condition is
    // also looked at every few milliseconds, for conditions that no notice announces.
    template <typename Condition>
    bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            synchronize();
            if (condition())
                return true;
            std::unique_lock<std::mutex> lock(mutex);
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            woken.wait_until(lock, until, [this] { return signalled; });
            signalled = false;
        }
        synchronize();
        return condition();
    }

    // Runs on the producing thread whenever the empty queue receives a call; set it before any producer runs.
    std::function<void()> onSignal;

protected:
    void signal() override
    {
        if (onSignal)
            onSignal();
        {
            std::lock_guard<std::mutex> guard(mutex);
            signalled = true;
        }
        woken.notify_all();
    }
    void reset() override {}

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool signalled = false;
};

} // namespace oc::test
