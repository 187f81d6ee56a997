/*
 * Runs a pthread through repeated starts and stops. startThread joins the thread that ended
 * before, launches a new one and signals startEvent, which runOnThisThread awaits before it calls
 * run(). stopThread raises shouldExit, signals the default event and waits on exitCondition until
 * markEnded has cleared running. startStopLock orders starts, stops and joins; markEnded takes
 * only exitMutex, so a thread can finish while stopThread holds the other lock.
 */
#include "oc_basics/threads/oc_Thread.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/time/oc_Time.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace oc
{

namespace
{

// Set by runOnThisThread while the thread works, so stopThread and setPriority can tell when they
// are called from the thread itself.
thread_local Thread* currentThread = nullptr;

constexpr int startEventTimeoutMs = 10000;
constexpr size_t maxKernelNameLength = 15;

void setKernelThreadName(const std::string& name)
{
    if (name.empty())
        return;
    // The kernel keeps 15 bytes; the full name stays in the Thread for traces.
    pthread_setname_np(pthread_self(), name.substr(0, maxKernelNameLength).c_str());
}

} // namespace

Thread::Thread(const std::string& name) : threadName(name) {}

Thread::~Thread()
{
    stopThread(-1);
}

void Thread::startThread()
{
    std::lock_guard<RecursiveMutex> guard(startStopLock);
    shouldExit.store(false);
    if (isThreadRunning())
        return;
    // launch() overwrites handle, so the previous thread must be joined first or it never could
    // be.
    joinEndedThread();
    if (launch())
        startEvent.signal();
}

void Thread::startThread(int newPriority)
{
    std::lock_guard<RecursiveMutex> guard(startStopLock);
    if (isThreadRunning())
    {
        setPriority(newPriority);
        return;
    }
    priority.store(clampPriority(newPriority));
    startThread();
}

bool Thread::launch()
{
    startEvent.reset();
    {
        std::lock_guard<std::mutex> exitGuard(exitMutex);
        // Set before pthread_create: a store after it could overwrite the false of a thread that
        // has already ended.
        running.store(true);
    }
    if (pthread_create(&handle, nullptr, &Thread::threadEntry, this) != 0)
    {
        // The operating system refused: the thread simply stays not running.
        markEnded();
        return false;
    }
    joinable = true;
    return true;
}

void* Thread::threadEntry(void* self)
{
    static_cast<Thread*>(self)->runOnThisThread();
    return nullptr;
}

void Thread::runOnThisThread()
{
    currentThread = this;
    threadId.store(pthread_self());
    kernelId.store(getCurrentThreadHandle());
    setCurrentThreadPriority(priority.load());
    setKernelThreadName(threadName);

    // Holds run() back until startThread has recorded handle and joinable; without the signal
    // within 10 seconds the thread ends without calling run().
    if (startEvent.wait(startEventTimeoutMs))
    {
        try
        {
            run();
        }
        catch (const std::exception& e)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Thread %s aborted with exception %s", threadName.c_str(),
                                       e.what());
        }
        catch (...)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Thread %s aborted", threadName.c_str());
        }
    }
    currentThread = nullptr;
    markEnded();
}

void Thread::markEnded()
{
    // The ids go first, so once running reads false, setPriority finds no kernel id to act on.
    // Changing running under exitMutex keeps the notification from falling between a waiter's
    // check and its sleep.
    kernelId.store(0);
    threadId.store(ThreadID {});
    std::lock_guard<std::mutex> exitGuard(exitMutex);
    running.store(false);
    exitCondition.notify_all();
}

void Thread::joinEndedThread()
{
    // Only under startStopLock; the thread has ended or is about to return.
    if (joinable)
    {
        pthread_join(handle, nullptr);
        joinable = false;
    }
}

bool Thread::stopThread(int timeoutMs)
{
    std::lock_guard<RecursiveMutex> guard(startStopLock);
    // A time-out of 0 only asks, and returns false at once if the thread still runs. After a
    // time-out joinable stays true, so the next start or stop that finds the thread ended joins
    // it.
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        notify();
        if (getCurrentThread() == this)
            return false; // a thread cannot wait for its own end
        if (timeoutMs == 0 || !waitForThreadToExit(timeoutMs))
        {
            if (timeoutMs != 0)
                CTracer::Instance()->Write(CTracer::ERROR, "Thread %s did not stop within %d ms", threadName.c_str(),
                                           timeoutMs);
            return false;
        }
    }
    if (getCurrentThread() != this)
        joinEndedThread();
    return true;
}

void Thread::signalThreadShouldExit() noexcept
{
    shouldExit.store(true);
}

bool Thread::waitForThreadToExit(int timeoutMs) const
{
    std::unique_lock<std::mutex> exitGuard(exitMutex);
    auto ended = [this] { return !running.load(); };
    if (timeoutMs < 0)
    {
        exitCondition.wait(exitGuard, ended);
        return true;
    }
    return exitCondition.wait_for(exitGuard, std::chrono::milliseconds(timeoutMs), ended);
}

bool Thread::wait(int timeoutMs)
{
    return defaultEvent.wait(timeoutMs);
}

void Thread::notify()
{
    defaultEvent.signal();
}

bool Thread::setPriority(int newPriority)
{
    newPriority = clampPriority(newPriority);
    if (getCurrentThread() == this)
    {
        // No lock on the thread itself: a stopThread waiting for this thread holds it.
        priority.store(newPriority);
        return setCurrentThreadPriority(newPriority);
    }
    std::lock_guard<RecursiveMutex> guard(startStopLock);
    priority.store(newPriority);
    const ThreadHandle target = kernelId.load();
    // Not running yet: the thread applies the stored priority itself when it starts.
    return target == 0 || setThreadPriority(target, newPriority);
}

Thread* Thread::getCurrentThread() noexcept
{
    return currentThread;
}

Thread::ThreadID Thread::getCurrentThreadId() noexcept
{
    return pthread_self();
}

Thread::ThreadHandle Thread::getCurrentThreadHandle() noexcept
{
    return gettid();
}

bool Thread::setCurrentThreadPriority(int newPriority)
{
    return setThreadPriority(0, newPriority);
}

int Thread::clampPriority(int p) noexcept
{
    return std::clamp(p, 0, 10);
}

int Thread::niceValueForPriority(int p) noexcept
{
    // Two nice steps per priority: 8 gives (5 - 8) * 2 = -6, while 12 is clamped to 10 and gives
    // -10.
    return (defaultPriority - clampPriority(p)) * 2;
}

bool Thread::setThreadPriority(ThreadHandle target, int newPriority)
{
    // Under the normal scheduler only; real-time policies starve small machines.
    const id_t who = static_cast<id_t>(target == 0 ? getCurrentThreadHandle() : target);
    return setpriority(PRIO_PROCESS, who, niceValueForPriority(newPriority)) == 0;
}

void Thread::sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns. A signal that interrupts nanosleep leaves the unslept
    // time in duration, so the loop sleeps only the rest.
    timespec duration { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}

void Thread::yield()
{
    sched_yield();
}

void Thread::waitForMillisecondCounter(uint32_t target)
{
    for (;;)
    {
        // The signed difference survives the counter's wrap: target 5 at counter 4294967290 gives
        // 11 ms to go.
        const int32_t remaining = static_cast<int32_t>(target - Time::getMillisecondCounter());
        if (remaining <= 0)
            return;
        if (remaining <= 2)
        {
            for (int i = 0; i < 10; ++i)
                yield();
        }
        else
        {
            // Sleeping half the remainder, at most 20 ms, leaves room for late wake-ups: with 100
            // ms left it sleeps 20, with 30 it sleeps 15, and the last 2 ms are spent yielding.
            sleep(std::min(remaining / 2, 20));
        }
    }
}

} // namespace oc
