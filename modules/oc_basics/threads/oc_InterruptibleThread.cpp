#include "oc_basics/threads/oc_InterruptibleThread.h"

#include <stdexcept>

namespace oc
{

namespace
{
thread_local InterruptibleThread* currentInterruptibleThread = nullptr;
}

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
            inner.notify();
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
        if (!exchangeState(none, waiting))
            continue;
        const bool woken = inner.wait(timeoutMs);
        // Leave the waiting state in every case: a wake-up may also come from a stop request or a
        // notify left over from an earlier interrupt, which do not change the state themselves.
        const bool timedOut = exchangeState(waiting, none);
        return woken || !timedOut;
    }
}

InterruptibleThread* InterruptibleThread::getCurrentThread() noexcept
{
    return currentInterruptibleThread;
}

} // namespace oc
