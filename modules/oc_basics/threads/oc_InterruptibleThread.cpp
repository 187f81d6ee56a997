#include "oc_basics/threads/oc_InterruptibleThread.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <stdexcept>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace oc
{

namespace
{
thread_local InterruptibleThread* currentInterruptibleThread = nullptr;

// The sleep sits on the state word itself, so an interrupt is one exchange and one system call: no lock,
// which lets the audio I/O thread wake a worker.
int32_t* futexWord(std::atomic<int32_t>& word) noexcept
{
    static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));
    return reinterpret_cast<int32_t*>(&word);
}

// Sleeps while the word holds `expected`, up to the monotonic deadline (none: no limit). False on time-out.
bool sleepOnWord(std::atomic<int32_t>& word, int32_t expected, const timespec* deadline) noexcept
{
    const long result = syscall(SYS_futex, futexWord(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected,
                                deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return !(result == -1 && errno == ETIMEDOUT);
}

void wakeSleepers(std::atomic<int32_t>& word) noexcept
{
    syscall(SYS_futex, futexWord(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr, nullptr, 0);
}

timespec deadlineAfter(int timeoutMs) noexcept
{
    constexpr long nanosPerSecond = 1000000000L;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= nanosPerSecond)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= nanosPerSecond;
    }
    return deadline;
}
} // namespace

InterruptibleThread::InterruptibleThread(const char* name) : inner(name, *this) {}

InterruptibleThread::~InterruptibleThread()
{
    join();
}

void InterruptibleThread::start(EntryPoint* entry)
{
    entryPoint.store(entry);
    inner.startThread();
    startEvent.signal();
}

void InterruptibleThread::runEntryPoint()
{
    currentInterruptibleThread = this;
    startEvent.wait(-1);
    if (EntryPoint* entry = entryPoint.load())
        entry->threadRun();
    currentInterruptibleThread = nullptr;
}

void InterruptibleThread::join()
{
    // The thread sleeps on the state word, not on the inner thread's event: wake it there.
    inner.signalThreadShouldExit();
    interrupt();
    inner.stopThread(-1);
}

bool InterruptibleThread::exchangeState(int32_t from, int32_t to) noexcept
{
    return state.compare_exchange_strong(from, to);
}

void InterruptibleThread::interrupt()
{
    for (;;)
    {
        const int32_t current = state.load();
        if (current == interrupted)
            return;
        if (current == none && exchangeState(none, interrupted))
            return;
        if (current == waiting && exchangeState(waiting, none))
        {
            wakeSleepers(state);
            return;
        }
    }
}

bool InterruptibleThread::interruptionPoint()
{
    for (;;)
    {
        const int32_t current = state.load();
        if (current == none)
            return false;
        if (current == waiting)
            throw std::runtime_error("InterruptibleThread::interruptionPoint inconsistent state");
        if (exchangeState(interrupted, none))
            return true;
    }
}

bool InterruptibleThread::wait(int timeoutMs)
{
    for (;;)
    {
        if (exchangeState(interrupted, none))
            return true;
        // A stop request wakes this wait and every later one: the stop's own interrupt may have merged
        // into one already pending, which an earlier wait consumed.
        if (inner.threadShouldExit())
            return true;
        if (!exchangeState(none, waiting))
            continue;
        // A stop requested after the look above interrupts the waiting state, which wakes the sleep below.
        if (inner.threadShouldExit())
        {
            exchangeState(waiting, none);
            return true;
        }
        const timespec deadline = deadlineAfter(timeoutMs < 0 ? 0 : timeoutMs);
        // An interrupt moves the state from waiting to none; spurious wake-ups sleep again.
        while (state.load() == waiting)
        {
            if (!sleepOnWord(state, waiting, timeoutMs < 0 ? nullptr : &deadline))
                break;
        }
        // Leave the waiting state in every case; when an interrupt took it first, that interrupt woke us.
        return !exchangeState(waiting, none);
    }
}

InterruptibleThread* InterruptibleThread::getCurrentThread() noexcept
{
    return currentInterruptibleThread;
}

} // namespace oc
