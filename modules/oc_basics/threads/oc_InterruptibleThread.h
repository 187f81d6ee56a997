#pragma once

#include "oc_basics/threads/oc_Thread.h"

#include <atomic>
#include <cstdint>

namespace oc
{

// A thread that runs an entry point and can be woken ("interrupted") while it sleeps in wait() or
// noticed by a long task polling interruptionPoint(). An interrupt sent while the thread goes to sleep
// is never lost.
class InterruptibleThread
{
public:
    class EntryPoint
    {
    public:
        virtual ~EntryPoint() = default;
        virtual void threadRun() = 0;
    };

    explicit InterruptibleThread(const char* name);
    ~InterruptibleThread();

    InterruptibleThread(const InterruptibleThread&) = delete;
    InterruptibleThread& operator=(const InterruptibleThread&) = delete;

    void start(EntryPoint* entryPoint);
    // Asks the thread to exit, wakes it and waits without limit until it has ended.
    void join();

    // Any thread: wakes the thread if it sleeps, otherwise leaves one pending interrupt.
    void interrupt();
    // The thread itself: true (consuming it) when an interrupt is pending.
    bool interruptionPoint();
    // The thread itself: sleeps until an interrupt or the time-out (negative: no limit).
    // True when interrupted, false when the time ran out.
    bool wait(int timeoutMs);

    Thread::ThreadID getId() const noexcept { return inner.getThreadId(); }
    bool isTheCurrentThread() const noexcept { return getCurrentThread() == this; }
    bool isRunning() const noexcept { return inner.isThreadRunning(); }
    bool threadShouldExit() const noexcept { return inner.threadShouldExit(); }
    bool setPriority(int priority) { return inner.setPriority(priority); }
    const std::string& getName() const noexcept { return inner.getThreadName(); }

    static InterruptibleThread* getCurrentThread() noexcept;

private:
    class Inner : public Thread
    {
    public:
        Inner(const char* name, InterruptibleThread& owner) : Thread(name != nullptr ? name : ""), owner(owner) {}

    protected:
        void run() override { owner.runEntryPoint(); }

    private:
        InterruptibleThread& owner;
    };

    enum State : int32_t
    {
        none = 0,
        interrupted = 1,
        waiting = 3
    };

    void runEntryPoint();
    bool exchangeState(int32_t from, int32_t to) noexcept;

    Inner inner;
    WaitableEvent startEvent;
    std::atomic<EntryPoint*> entryPoint { nullptr };
    std::atomic<int32_t> state { none };
};

} // namespace oc
