/*
 * Tests a worker thread that runs queued calls in order, with hooks for its start, its idle
 * moments and its end. Calls go through queuef from any thread, and stop(true) joins the worker,
 * after which the tests read the logged events and the results. The log therefore shows the whole
 * life of the worker: init, calls and idles, then exit, unless a call throws. The last tests look
 * at interrupts and at many producers queueing at once.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/threads/oc_WaitableEvent.h"
#include "support/oc_EventLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

// Hooks that log what the worker does, in order.
class LoggingHooks : public ThreadWithCallQueue::EntryPoints
{
public:
    void threadInit() override { log("init"); }
    void threadExit() override { log("exit"); }
    bool threadIdle() override
    {
        // The first busyIdles calls answer true and ask for another turn. With busyIdles 3, calls
        // 1 to 3 return true, call 4 signals idleSettled and returns false, and call 5 signals
        // idleAfterCall.
        const int n = ++idles;
        log("idle");
        if (n == busyIdles + 1)
            idleSettled.signal();
        if (n == busyIdles + 2)
            idleAfterCall.signal();
        return n <= busyIdles;
    }

    void log(const std::string& what) { events.add(what); }
    std::vector<std::string> snapshot() const { return events.snapshot(); }

    // It is a plain int read on the worker's thread, so it has to be set before the start.
    int busyIdles = 0;
    std::atomic<int> idles { 0 };
    WaitableEvent idleSettled;
    WaitableEvent idleAfterCall;

private:
    test::EventLog events;
};

TEST(ThreadWithCallQueue, CallQueuedBeforeStartRunsAfterInit)
{
    ThreadWithCallQueue worker("Early Worker");
    LoggingHooks hooks;
    // No thread exists yet; the call stays in the queue until the worker has started and run its
    // init hook.
    worker.queuef([&] { hooks.log("call"); });
    EXPECT_FALSE(worker.isStarted());
    worker.start(&hooks);
    EXPECT_TRUE(worker.isStarted());
    hooks.idleSettled.wait(-1);
    worker.stop(true);
    const auto events = hooks.snapshot();
    // At least init, the call, one idle and exit must be there; the number of idles is left open.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "init");
    EXPECT_EQ(events[1], "call");
    EXPECT_EQ(events.back(), "exit");
}

TEST(ThreadWithCallQueue, IdleHookRunsAgainWhileItAsksThenTheWorkerSleepsUntilACall)
{
    ThreadWithCallQueue worker("Idle Worker");
    LoggingHooks hooks;
    hooks.busyIdles = 3;
    worker.start(&hooks);
    hooks.idleSettled.wait(-1); // the fourth idle answered false
    worker.queuef([&] { hooks.log("call"); });
    hooks.idleAfterCall.wait(-1);
    worker.stop(true);
    EXPECT_EQ(hooks.snapshot(),
              (std::vector<std::string> { "init", "idle", "idle", "idle", "idle", "call", "idle", "exit" }));
}

TEST(ThreadWithCallQueue, StopWakesASleepingWorkerAndASecondStopIsHarmless)
{
    ThreadWithCallQueue worker("Sleeping Worker");
    LoggingHooks hooks;
    worker.start(&hooks);
    hooks.idleSettled.wait(-1);
    worker.stop(true);
    EXPECT_TRUE(worker.isStopped());
    worker.stop(true);
    const auto events = hooks.snapshot();
    // The second stop finds the worker gone and must not run the exit hook again.
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit"), 1);
    EXPECT_EQ(events.back(), "exit");
}

TEST(ThreadWithCallQueue, PendingCallsRunBeforeTheWorkerEnds)
{
    ThreadWithCallQueue worker("Busy Worker");
    LoggingHooks hooks;
    WaitableEvent release;
    worker.start(&hooks);
    // This call blocks the worker, so the ten calls pile up behind it and are still pending when
    // the stop may arrive.
    worker.queuef([&] { release.wait(-1); });
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 10; ++i)
        worker.queuef([&] { ++ran; });
    // The signal comes from a separate thread because stop(true) blocks this one until the worker
    // has ended. Whether it lands before or after the stop request, all ten calls must run.
    std::thread releaser([&] { release.signal(); });
    worker.stop(true);
    releaser.join();
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(hooks.snapshot().back(), "exit");
}

TEST(ThreadWithCallQueue, StopFromTheWorkerItself)
{
    ThreadWithCallQueue worker("Self Stopper");
    LoggingHooks hooks;
    worker.start(&hooks);
    // The false asks for the end without joining; a worker that joined itself would never return.
    worker.queuef([&] { worker.stop(false); });
    worker.stop(true); // the join alone; the stop above may have come first
    EXPECT_EQ(hooks.snapshot().back(), "exit");
}

TEST(ThreadWithCallQueue, ThrowingCallEndsTheWorkerWithTraceAndWithoutExit)
{
    CTracer::Instance()->SetTraceLevel(CTracer::ERROR);
    testing::internal::CaptureStderr();
    std::atomic<bool> laterRan { false };
    // The hooks and the flag are declared outside the block so that they outlive the worker that
    // uses them.
    LoggingHooks hooks;
    {
        ThreadWithCallQueue worker("Library");
        worker.start(&hooks);
        WaitableEvent thrown;
        worker.queuef(
            [&]
            {
                thrown.signal();
                throw std::runtime_error("database is locked");
            });
        thrown.wait(-1);
        // Whether this is queued before or after the exception has ended the worker, it must not
        // run.
        worker.queuef([&] { laterRan = true; });
        worker.stop(true);
        worker.stop(true);
    }
    // The trace is read only after the stops have joined the worker, so the line about the
    // exception is complete.
    const std::string trace = testing::internal::GetCapturedStderr();
    CTracer::Instance()->SetTraceLevel(CTracer::NONE);
    EXPECT_NE(trace.find("Thread Library aborted with exception database is locked"), std::string::npos) << trace;
    EXPECT_FALSE(laterRan);
    const auto events = hooks.snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit"), 0);
}

TEST(ThreadWithCallQueue, InterruptionPointSeesWorkQueuedDuringALongCall)
{
    ThreadWithCallQueue worker("Long Worker");
    worker.start(nullptr);
    WaitableEvent started;
    WaitableEvent queued;
    std::atomic<bool> sawInterrupt { false };
    std::atomic<bool> laterRan { false };
    std::atomic<bool> laterRanInsideLongCall { false };
    worker.queuef(
        [&]
        {
            worker.interruptionPoint(); // the wake-up that brought this call may still be pending
            EXPECT_FALSE(worker.interruptionPoint());
            started.signal();
            queued.wait(-1);
            // Queueing the second call raised an interrupt, which a long call can poll to learn
            // that work is waiting. That work cannot run until this call returns, so laterRan is
            // still false here.
            sawInterrupt = worker.interruptionPoint();
            laterRanInsideLongCall = laterRan.load();
        });
    started.wait(-1);
    worker.queuef([&] { laterRan = true; });
    queued.signal();
    worker.stop(true);
    EXPECT_TRUE(sawInterrupt);
    EXPECT_FALSE(laterRanInsideLongCall);
    EXPECT_TRUE(laterRan);
}

TEST(ThreadWithCallQueue, InterruptTwiceGivesOnePendingInterrupt)
{
    ThreadWithCallQueue worker("Interrupted Worker");
    worker.start(nullptr);
    WaitableEvent started;
    WaitableEvent interrupted;
    bool first = false;
    bool second = true;
    worker.queuef(
        [&]
        {
            started.signal();
            interrupted.wait(-1);
            // An interrupt left from queueing this call merges with the two sent by the test, so
            // the first check is true and the second false either way.
            first = worker.interruptionPoint();
            second = worker.interruptionPoint();
        });
    started.wait(-1);
    worker.interrupt();
    worker.interrupt();
    interrupted.signal();
    worker.stop(true);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(ThreadWithCallQueue, ManyProducersAllCallsRunOnTheWorker)
{
    ThreadWithCallQueue worker("Crowded Worker");
    worker.start(nullptr);
    std::atomic<int> ran { 0 };
    std::atomic<int> offThread { 0 };
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back(
            [&]
            {
                for (int i = 0; i < 5000; ++i)
                    worker.queuef(
                        [&]
                        {
                            ++ran;
                            if (!worker.isTheWorkerThread())
                                ++offThread;
                        });
            });
    for (auto& t : producers)
        t.join();
    WaitableEvent done;
    // Queued after all producers have been joined, this call stands behind their 4 x 5000 calls,
    // so its signal means that all 20000 have run.
    worker.queuef([&] { done.signal(); });
    done.wait(-1);
    EXPECT_EQ(ran, 20000);
    EXPECT_EQ(offThread, 0);
    worker.stop(true);
}

} // namespace
} // namespace oc
