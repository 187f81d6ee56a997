#include "oc_basics/events/oc_Timer.h"

#include "oc_basics/events/oc_OCAsyncUpdater.h"
#include "oc_basics/memory/oc_DeletedAtShutdown.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_Thread.h"
#include "oc_basics/time/oc_Time.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

namespace oc
{

namespace
{

// Guards the timer list, every timer's links and counters, and the thread instance. Never destroyed: the
// timer thread may still run while static objects are destroyed at exit.
RecursiveMutex& timerLock = *new RecursiveMutex();

constexpr int timerThreadPriority = 7;
constexpr int repostAfterMs = 300;
constexpr int noTimerDueMs = std::numeric_limits<int>::max();

} // namespace

class Timer::TimerThread : public Thread, public DeletedAtShutdown, private OCAsyncUpdater
{
public:
    static TimerThread* instance; // under timerLock

    TimerThread() : Thread("Orvane Timer"), message(new CallTimersMessage())
    {
        lastAdvance = Time::getMillisecondCounter();
        // Started from the message thread, once the message loop runs.
        triggerAsyncUpdate();
    }

    ~TimerThread() override
    {
        cancelPendingUpdate();
        stopThread(4000);
        std::lock_guard<RecursiveMutex> guard(timerLock);
        if (instance == this)
            instance = nullptr;
    }

    void handleAsyncUpdate() override { startThread(timerThreadPriority); }

    void restartIfNotRunning()
    {
        if (!isThreadRunning())
        {
            cancelPendingUpdate();
            triggerAsyncUpdate();
        }
    }

    // Under timerLock.
    static void addTimer(Timer* t)
    {
        Timer* i = firstTimer;
        Timer* before = nullptr;
        while (i != nullptr && i->countdownMs <= t->countdownMs)
        {
            before = i;
            i = i->next;
        }
        t->previous = before;
        t->next = i;
        if (i != nullptr)
            i->previous = t;
        if (before != nullptr)
            before->next = t;
        else
            firstTimer = t;
    }

    // Under timerLock.
    static void removeTimer(Timer* t)
    {
        if (t->previous != nullptr)
            t->previous->next = t->next;
        else
            firstTimer = t->next;
        if (t->next != nullptr)
            t->next->previous = t->previous;
        t->previous = nullptr;
        t->next = nullptr;
    }

    // The next pass subtracts the time since the last one from every countdown; a timer (re)started in
    // between gets that time added, so that it is not charged for time before it started.
    static int countdownFor(int intervalMs)
    {
        const uint32_t sinceLastAdvance = Time::getMillisecondCounter() - lastAdvance;
        return intervalMs + static_cast<int>(sinceLastAdvance);
    }

    // Under timerLock.
    static bool isFirst(const Timer* t) { return firstTimer == t; }

    static bool isOutOfOrder(const Timer* t)
    {
        return (t->next != nullptr && t->next->countdownMs < t->countdownMs) ||
               (t->previous != nullptr && t->previous->countdownMs > t->countdownMs);
    }

    // On the message thread (or a caller of callPendingTimersSynchronously).
    static void callTimers()
    {
        std::unique_lock<RecursiveMutex> guard(timerLock);
        while (firstTimer != nullptr && firstTimer->countdownMs <= 0)
        {
            Timer* due = firstTimer;
            due->countdownMs = due->periodMs;
            removeTimer(due);
            addTimer(due); // behind the timers that are still due earlier
            guard.unlock();
            try
            {
                due->timerCallback();
            }
            catch (...)
            {
                // A failing callback must not stop the other timers.
            }
            guard.lock();
        }
        if (instance != nullptr)
        {
            instance->callbackNeeded.store(0);
            instance->notify(); // the thread waits for the delivery
        }
    }

private:
    class CallTimersMessage : public juce::MessageManager::MessageBase
    {
    public:
        void messageCallback() override { callTimers(); }
    };

    // Subtracts the elapsed time from every countdown; returns the time until the first timer is due
    // (noTimerDueMs without timers).
    static int advanceCountdowns(int elapsedMs, uint32_t now)
    {
        std::lock_guard<RecursiveMutex> guard(timerLock);
        lastAdvance = now;
        for (Timer* t = firstTimer; t != nullptr; t = t->next)
            t->countdownMs -= elapsedMs;
        return firstTimer != nullptr ? firstTimer->countdownMs : noTimerDueMs;
    }

    void run() override
    {
        uint32_t last = 0;
        {
            std::lock_guard<RecursiveMutex> guard(timerLock);
            last = lastAdvance; // timers started before the thread ran count from there
        }
        while (!threadShouldExit())
        {
            const uint32_t now = Time::getMillisecondCounter();
            const uint32_t elapsed = now - last; // also right across the 32-bit wrap
            if (elapsed == 0)
            {
                wait(1);
                continue;
            }
            last = now;

            // The thread sleeps until the first timer is due: a timer that becomes the first one wakes it.
            const int timeUntilFirst = advanceCountdowns(static_cast<int>(elapsed), now);
            if (timeUntilFirst > 0)
            {
                wait(timeUntilFirst == noTimerDueMs ? -1 : timeUntilFirst);
                continue;
            }
            int32_t expected = 0;
            if (!callbackNeeded.compare_exchange_strong(expected, 1))
                continue; // a delivery is still in progress
            postAndAwaitDelivery(now);
        }
    }

    void postAndAwaitDelivery(uint32_t postedAt)
    {
        message->post();
        while (callbackNeeded.load() == 1)
        {
            const uint32_t waited = Time::getMillisecondCounter() - postedAt;
            if (waited > static_cast<uint32_t>(repostAfterMs))
            {
                // The loop did not deliver it: post once more and carry on counting.
                message->post();
                return;
            }
            wait(repostAfterMs + 1 - static_cast<int>(waited)); // the delivery notifies
            if (threadShouldExit())
                return;
        }
    }

    static Timer* firstTimer;    // under timerLock
    static uint32_t lastAdvance; // under timerLock
    std::atomic<int32_t> callbackNeeded { 0 };
    juce::MessageManager::MessageBase::Ptr message;
};

Timer::TimerThread* Timer::TimerThread::instance = nullptr;
Timer* Timer::TimerThread::firstTimer = nullptr;
uint32_t Timer::TimerThread::lastAdvance = 0;

Timer::~Timer()
{
    stopTimer();
}

void Timer::startTimer(int intervalMs)
{
    std::lock_guard<RecursiveMutex> guard(timerLock);
    const int period = std::max(1, intervalMs);
    if (periodMs == 0)
    {
        countdownMs = intervalMs;
        periodMs = period;
        if (TimerThread::instance == nullptr)
            TimerThread::instance = new TimerThread();
        countdownMs = TimerThread::countdownFor(intervalMs);
        TimerThread::addTimer(this);
        TimerThread::instance->notify();
        return;
    }
    if (TimerThread::instance == nullptr)
        return;
    countdownMs = TimerThread::countdownFor(intervalMs);
    periodMs = period;
    if (TimerThread::isOutOfOrder(this))
    {
        TimerThread::removeTimer(this);
        TimerThread::addTimer(this);
        TimerThread::instance->notify();
    }
    else if (TimerThread::isFirst(this))
        TimerThread::instance->notify(); // it may now be due before the thread would wake
}

void Timer::startTimerHz(int hz)
{
    if (hz > 0)
        startTimer(1000 / hz);
    else
        stopTimer();
}

void Timer::stopTimer()
{
    std::lock_guard<RecursiveMutex> guard(timerLock);
    if (periodMs > 0)
    {
        TimerThread::removeTimer(this);
        periodMs = 0;
    }
}

bool Timer::isTimerRunning() const
{
    std::lock_guard<RecursiveMutex> guard(timerLock);
    return periodMs > 0;
}

int Timer::getTimerInterval() const
{
    std::lock_guard<RecursiveMutex> guard(timerLock);
    return periodMs;
}

void Timer::callPendingTimersSynchronously()
{
    {
        std::lock_guard<RecursiveMutex> guard(timerLock);
        if (TimerThread::instance != nullptr)
            TimerThread::instance->restartIfNotRunning();
    }
    TimerThread::callTimers();
}

} // namespace oc
