/*
 * Follows thread objects from start to stop, including their names, nice values and error traces,
 * and then the interrupts that cut a wait short. Small helper classes run a lambda as the thread's
 * body, so each test scripts the new thread in place. Results written there to plain variables are
 * read after the thread has been stopped or joined, which is what orders the two sides. Where both
 * sides must act in turn while running, events and atomics set the order instead of sleeps.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/threads/oc_InterruptibleThread.h"
#include "oc_basics/threads/oc_Thread.h"
#include "oc_basics/threads/oc_ThreadUtils.h"
#include "oc_basics/time/oc_Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace oc
{
namespace
{

class LambdaThread : public Thread
{
public:
    LambdaThread(const std::string& name, std::function<void(LambdaThread&)> body) : Thread(name), body(std::move(body))
    {
    }
    // The stop has to happen in this destructor: run() uses body, which is already destroyed by
    // the time the base class destructor starts.
    ~LambdaThread() override { stopThread(-1); }

protected:
    void run() override { body(*this); }

private:
    std::function<void(LambdaThread&)> body;
};

// Error lines reach standard error only while tracing is on.
class ScopedErrorTracing
{
public:
    ScopedErrorTracing() { CTracer::Instance()->SetTraceLevel(CTracer::ERROR); }
    ~ScopedErrorTracing() { CTracer::Instance()->SetTraceLevel(CTracer::NONE); }
};

std::string kernelNameOfCurrentThread()
{
    // Zero filling keeps the result a valid empty string if the call fails. Linux needs room for
    // 16 bytes, the terminator included.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(Thread, RunsUntilAskedToExitAndCanStartAgain)
{
    std::atomic<int> runs { 0 };
    LambdaThread t("Looper",
                   [&](LambdaThread& self)
                   {
                       ++runs;
                       // The wait has no time limit, so the stop must both set the exit flag and
                       // wake the thread; the loop then sees the flag and leaves.
                       while (!self.threadShouldExit())
                           self.wait(-1);
                   });
    t.startThread();
    EXPECT_TRUE(t.isThreadRunning());
    EXPECT_TRUE(t.stopThread(-1));
    EXPECT_FALSE(t.isThreadRunning());

    t.startThread();
    EXPECT_TRUE(t.stopThread(-1));
    EXPECT_EQ(runs, 2);
}

TEST(Thread, KnowsItselfAndNamesTheKernelThreadWithin15Bytes)
{
    std::string kernelName;
    Thread* seen = nullptr;
    LambdaThread t("StreamManager Worker",
                   [&](LambdaThread&)
                   {
                       seen = Thread::getCurrentThread();
                       kernelName = kernelNameOfCurrentThread();
                   });
    t.startThread();
    EXPECT_TRUE(t.waitForThreadToExit(-1));
    t.stopThread(-1);
    EXPECT_EQ(seen, &t);
    // Linux keeps 15 bytes of a thread name plus the terminator. The 20 bytes of "StreamManager
    // Worker" are cut to 13 + 1 + 1, while the object keeps the full name.
    EXPECT_EQ(kernelName, "StreamManager W");
    EXPECT_EQ(t.getThreadName(), "StreamManager Worker");
    // The test's own thread was not started through a Thread object, so there is none to return.
    EXPECT_EQ(Thread::getCurrentThread(), nullptr);
}

TEST(Thread, EmptyNameKeepsTheInheritedKernelName)
{
    // A new Linux thread inherits its creator's name, so the name to compare with is the one of
    // the thread calling startThread.
    const std::string creatorName = kernelNameOfCurrentThread();
    std::string kernelName;
    LambdaThread t("", [&](LambdaThread&) { kernelName = kernelNameOfCurrentThread(); });
    t.startThread();
    t.stopThread(-1);
    EXPECT_EQ(kernelName, creatorName);
}

TEST(Thread, ExceptionLeavingRunIsTracedAndEndsTheThread)
{
    struct Case
    {
        std::function<void()> thrower;
        const char* expected;
    };
    // A std::exception adds its what() text to the trace; anything else, such as the int, leaves
    // just the plain line.
    const Case cases[] = {
        { [] { throw std::runtime_error("disk gone"); }, "Thread Thrower aborted with exception disk gone" },
        { [] { throw 42; }, "Thread Thrower aborted" },
    };
    ScopedErrorTracing tracing;
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        LambdaThread t("Thrower", [&](LambdaThread&) { c.thrower(); });
        t.startThread();
        // No stop has been requested yet, so a true result shows that the thread ended through the
        // exception itself.
        EXPECT_TRUE(t.waitForThreadToExit(-1));
        t.stopThread(-1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.expected), std::string::npos) << c.expected;
    }
}

TEST(Thread, StopPastTheTimeOutLeavesTheThreadRunningAndReportsIt)
{
    std::atomic<bool> release { false };
    LambdaThread t("Stubborn",
                   [&](LambdaThread&)
                   {
                       while (!release.load())
                           Thread::sleep(1);
                   });
    t.startThread();
    ScopedErrorTracing tracing;
    testing::internal::CaptureStderr();
    // The body ignores the exit flag and watches release alone, so the 20 ms run out and the stop
    // gives up. Once release is set below, the unlimited stop can succeed.
    EXPECT_FALSE(t.stopThread(20));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Thread Stubborn did not stop"), std::string::npos);
    EXPECT_TRUE(t.isThreadRunning());
    release = true;
    EXPECT_TRUE(t.stopThread(-1));
}

TEST(Thread, StopWithZeroTimeOutOnlyAsks)
{
    LambdaThread t("Quick",
                   [](LambdaThread& self)
                   {
                       while (!self.threadShouldExit())
                           self.wait(-1);
                   });
    t.startThread();
    // The result is left unchecked: with no time to wait, the thread may or may not have ended
    // already.
    t.stopThread(0);
    EXPECT_TRUE(t.threadShouldExit());
    EXPECT_TRUE(t.waitForThreadToExit(-1));
}

TEST(Thread, PrioritiesAreClampedAndMappedToNiceValues)
{
    // Priorities run from 0 to 10, so 15 counts as 10 and -3 as 0. Nice values run the other way:
    // 5 maps to the neutral 0, and a higher priority gives a lower value.
    EXPECT_EQ(Thread::niceValueForPriority(15), Thread::niceValueForPriority(10));
    EXPECT_EQ(Thread::niceValueForPriority(-3), Thread::niceValueForPriority(0));
    EXPECT_EQ(Thread::niceValueForPriority(5), 0);
    EXPECT_GT(Thread::niceValueForPriority(0), Thread::niceValueForPriority(1));
    EXPECT_LT(Thread::niceValueForPriority(10), 0);
}

TEST(Thread, LowPriorityIsAppliedToTheRunningThread)
{
    // Nice values lie between -20 and 19, so -100 cannot pass for a real one if the body never
    // ran.
    int niceSeen = -100;
    LambdaThread t("Background",
                   [&](LambdaThread& self)
                   {
                       self.setPriority(-3);
                       niceSeen = getpriority(PRIO_PROCESS, static_cast<id_t>(Thread::getCurrentThreadHandle()));
                   });
    t.startThread();
    t.stopThread(-1);
    EXPECT_EQ(niceSeen, Thread::niceValueForPriority(0));
    EXPECT_EQ(t.getPriority(), 0);
}

TEST(Thread, WaitsForTheMillisecondCounter)
{
    const uint32_t target = Time::getMillisecondCounter() + 15;
    Thread::waitForMillisecondCounter(target);
    // The signed difference stays right when the 32-bit counter wraps: with target 4294967294 and
    // counter 3 it is 5, although 3 < target.
    EXPECT_GE(static_cast<int32_t>(Time::getMillisecondCounter() - target), 0);
}

class RecordingEntry : public InterruptibleThread::EntryPoint
{
public:
    std::function<void()> body;
    void threadRun() override { body(); }
};

TEST(InterruptibleThread, TwoInterruptsLeaveOnePending)
{
    InterruptibleThread t("Interruptible");
    WaitableEvent interrupted;
    WaitableEvent checked;
    bool first = false;
    bool second = true;
    RecordingEntry entry;
    entry.body = [&]
    {
        // Both interrupts are in before the first check, which takes the single pending one; the
        // second check then finds nothing.
        interrupted.wait(-1);
        first = t.interruptionPoint();
        second = t.interruptionPoint();
        checked.signal();
    };
    t.start(&entry);
    t.interrupt();
    t.interrupt();
    interrupted.signal();
    // Both checks must be over before the join, because the join sends an interrupt of its own
    // that the second check could pick up.
    checked.wait(-1);
    t.join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(InterruptibleThread, WaitEndsOnInterruptOrTimeOut)
{
    InterruptibleThread t("Sleeper");
    WaitableEvent asleep;
    bool timedOut = true;
    bool woken = false;
    RecordingEntry entry;
    entry.body = [&]
    {
        timedOut = t.wait(5);
        asleep.signal();
        woken = t.wait(-1);
    };
    t.start(&entry);
    // Interrupting before the first wait has timed out would end that wait early and make timedOut
    // true.
    asleep.wait(-1);
    // Whether it lands before or during the second wait, the interrupt is not lost.
    t.interrupt();
    t.join();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(woken);
}

// The stop's own interrupt merges into one already pending; the wait after the one that consumes it must
// still end, or the join never returns.
TEST(InterruptibleThread, AJoinEndsEveryWaitAfterItsRequestAlsoWhenAnInterruptWasPending)
{
    InterruptibleThread t("Sleeper");
    WaitableEvent go;
    std::atomic<int> waitsEnded { 0 };
    RecordingEntry entry;
    entry.body = [&]
    {
        go.wait(-1);
        t.wait(-1);
        ++waitsEnded;
        t.wait(-1);
        ++waitsEnded;
    };
    t.start(&entry);
    t.interrupt();
    std::atomic<bool> joined { false };
    std::thread joiner([&] { t.join(); joined = true; });
    // Only when the exit request is visible may the body go on, so that both of its waits begin
    // after the join's request.
    while (!t.threadShouldExit())
        std::this_thread::yield();
    go.signal();
    // A lost wake-up would hang the test for good; the deadline turns that into a failed
    // expectation.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!joined && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(joined.load()) << "the join hangs on a wait nothing wakes";
    if (!joined)
        t.interrupt(); // let the test end
    joiner.join();
    EXPECT_EQ(waitsEnded.load(), 2);
}

TEST(InterruptibleThread, InterruptionPointFromAnotherThreadWhileItSleepsThrows)
{
    InterruptibleThread t("Sleeper");
    RecordingEntry entry;
    std::atomic<bool> sleeping { false };
    entry.body = [&]
    {
        sleeping = true;
        t.wait(-1);
    };
    t.start(&entry);
    while (!sleeping.load())
        Thread::yield();
    // The state turns to waiting just before the sleep; wait for it without timing.
    bool threw = false;
    while (!threw)
    {
        try
        {
            // From outside, the call returns normally until the sleeper has marked itself as
            // waiting, and throws from then on. The loop therefore ends as soon as the state has
            // changed.
            t.interruptionPoint();
            Thread::yield();
        }
        catch (const std::runtime_error& e)
        {
            threw = std::string(e.what()) == "InterruptibleThread::interruptionPoint inconsistent state";
            ASSERT_TRUE(threw);
        }
    }
    t.interrupt();
    t.join();
}

TEST(ThreadUtils, RemembersTheUIThread)
{
    ThreadUtils::ThisIsTheUIThread();
    EXPECT_TRUE(ThreadUtils::IsUIThread());
    // Starting from true makes the test fail if the other thread never stores its answer.
    bool otherIsUI = true;
    std::thread other([&] { otherIsUI = ThreadUtils::IsUIThread(); });
    other.join();
    EXPECT_FALSE(otherIsUI);
}

} // namespace
} // namespace oc
