#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

#include <mutex>

namespace oc
{

ThreadWithCallQueue::ThreadWithCallQueue(const char* name) : CallQueue(name), thread(name) {}

ThreadWithCallQueue::~ThreadWithCallQueue()
{
    stop(true);
}

void ThreadWithCallQueue::start(EntryPoints* hooks)
{
    {
        std::lock_guard<RecursiveMutex> guard(flagsLock);
        started = true;
    }
    entryPoints.store(hooks != nullptr ? hooks : &defaultEntryPoints);
    thread.start(this);
}

void ThreadWithCallQueue::stop(bool join)
{
    bool first = false;
    {
        std::lock_guard<RecursiveMutex> guard(flagsLock);
        first = !stopping;
        stopping = true;
    }
    if (first)
    {
        callp(makeWork([this] { stopped.store(true); }));
        // While the worker lives it drains its calls itself; only a worker that never ran leaves them to
        // the stopping thread. One that an exception ended runs nothing more.
        if (!thread.isRunning() && !aborted.load())
            close();
    }
    if (join)
        thread.join();
}

bool ThreadWithCallQueue::isStarted() const
{
    std::lock_guard<RecursiveMutex> guard(flagsLock);
    return started;
}

bool ThreadWithCallQueue::isStopped() const
{
    std::lock_guard<RecursiveMutex> guard(flagsLock);
    return stopping;
}

void ThreadWithCallQueue::interrupt()
{
    callp(makeWork([] {}));
}

void ThreadWithCallQueue::signal()
{
    thread.interrupt();
}

void ThreadWithCallQueue::reset() {}

void ThreadWithCallQueue::threadRun()
{
    try
    {
        runLoop(*entryPoints.load());
    }
    catch (...)
    {
        // Traced by the thread's entry; threadExit is skipped.
        aborted.store(true);
        throw;
    }
}

void ThreadWithCallQueue::runLoop(EntryPoints& hooks)
{
    hooks.threadInit();
    for (;;)
    {
        synchronize();
        if (stopped.load())
            break;
        if (hooks.threadIdle())
            continue;
        if (thread.interruptionPoint())
            continue;
        thread.wait(-1);
    }
    hooks.threadExit();
}

} // namespace oc
