#pragma once

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_InterruptibleThread.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <atomic>

namespace oc
{

// The worker of a service: a thread that drains its own call queue and runs the owner's hooks around it.
// Calls may be queued before start; they run in the first drain, after threadInit.
class ThreadWithCallQueue : public CallQueue, private InterruptibleThread::EntryPoint
{
public:
    // The owner's hooks, all run on the worker.
    class EntryPoints
    {
    public:
        virtual ~EntryPoints() = default;
        virtual void threadInit() {}
        virtual void threadExit() {}
        // Background work between drains: true asks to be called again after the next drain
        // without sleeping, false lets the worker sleep until a call arrives.
        virtual bool threadIdle() { return false; }
    };

    explicit ThreadWithCallQueue(const char* name);
    // Stops with join; calls queued afterwards are never run.
    ~ThreadWithCallQueue() override;

    void start(EntryPoints* entryPoints);
    // Only the first call queues the stop; every call with join waits for the worker to end.
    // From the worker itself only with join false.
    void stop(bool join);

    bool isStarted() const;
    bool isStopped() const;

    // Wakes the worker and makes interruptionPoint() true in a call that runs long.
    void interrupt();
    // The same without queuing a call, so nothing is allocated: for the audio I/O thread.
    void wake() { thread.interrupt(); }
    // On the worker: true when a call was queued to the empty queue (or interrupt() was called) meanwhile.
    // The new call is not lost: the drain in progress runs it after the current call returns.
    bool interruptionPoint() { return thread.interruptionPoint(); }
    // On the worker: sleeps until a call is queued (true; the call runs at the next drain) or the time is up.
    bool waitForCall(int timeoutMs) { return thread.wait(timeoutMs); }

    bool setPriority(int priority) { return thread.setPriority(priority); }
    bool isTheWorkerThread() const noexcept { return thread.isTheCurrentThread(); }

protected:
    void signal() override;
    void reset() override;
    void threadRun() override;

private:
    void runLoop(EntryPoints& hooks);

    EntryPoints defaultEntryPoints;
    InterruptibleThread thread;
    std::atomic<EntryPoints*> entryPoints { &defaultEntryPoints };
    mutable RecursiveMutex flagsLock;
    bool started = false;
    bool stopping = false;
    std::atomic<bool> stopped { false };
    std::atomic<bool> aborted { false }; // an exception ended the worker
};

} // namespace oc
