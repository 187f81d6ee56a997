#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/types.h>

namespace oc
{

// A named operating-system thread with priorities 0..10 (5 is the default) and a cooperative stop:
// run() polls threadShouldExit() and returns when asked to.
class Thread
{
public:
    using ThreadID = pthread_t;
    // The kernel's id of a thread (what priorities are applied to); 0 means the calling thread.
    using ThreadHandle = pid_t;

    static constexpr int defaultPriority = 5;

    explicit Thread(const std::string& name);
    // Stops the thread without time limit.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread at the stored priority unless it runs; clears the exit request either way.
    void startThread();
    // Changes the priority of the running thread, or stores it and starts the thread.
    void startThread(int priority);

    // Asks the thread to exit and waits up to timeoutMs (negative: no limit). True when it has ended.
    // A thread that does not end in time is left running (and reported), never cancelled: it may hold a lock.
    bool stopThread(int timeoutMs);

    void signalThreadShouldExit() noexcept;
    bool threadShouldExit() const noexcept { return shouldExit.load(); }

    // True once the thread has ended; false after the time-out (negative: no limit).
    bool waitForThreadToExit(int timeoutMs) const;
    bool isThreadRunning() const noexcept { return running.load(); }

    // Sleep on / signal the thread's default event.
    bool wait(int timeoutMs);
    void notify();

    bool setPriority(int priority);
    int getPriority() const noexcept { return priority.load(); }

    const std::string& getThreadName() const noexcept { return threadName; }
    ThreadID getThreadId() const noexcept { return threadId.load(); }

    void setAffinityMask(uint32_t mask) noexcept { affinityMask = mask; }

    // The calling thread's Thread, or null for threads not started through Thread.
    static Thread* getCurrentThread() noexcept;
    static ThreadID getCurrentThreadId() noexcept;
    static ThreadHandle getCurrentThreadHandle() noexcept;
    static bool setCurrentThreadPriority(int priority);
    // Priorities map to nice values under the normal scheduler: 0 -> +10, 5 -> 0, 10 -> -10.
    static bool setThreadPriority(ThreadHandle handle, int priority);
    static int clampPriority(int priority) noexcept;
    static int niceValueForPriority(int priority) noexcept;

    static void sleep(int milliseconds);
    static void yield();
    static void waitForMillisecondCounter(uint32_t target);

protected:
    virtual void run() = 0;

private:
    static void* threadEntry(void* self);
    void runOnThisThread();
    void markEnded();
    void joinEndedThread();
    bool launch();

    const std::string threadName;
    RecursiveMutex startStopLock;
    WaitableEvent startEvent;
    WaitableEvent defaultEvent;
    std::atomic<int> priority { defaultPriority };
    std::atomic<bool> shouldExit { false };
    std::atomic<bool> running { false };
    std::atomic<ThreadHandle> kernelId { 0 };
    std::atomic<ThreadID> threadId {};
    pthread_t handle {};
    bool joinable = false; // a thread was created and not joined yet (under startStopLock)
    uint32_t affinityMask = 0;

    mutable std::mutex exitMutex;
    mutable std::condition_variable exitCondition;
};

} // namespace oc
