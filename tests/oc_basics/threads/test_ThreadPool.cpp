/*
 * Drives a pool of worker threads through its jobs, and a single thread that gives its clients
 * turns. Jobs and clients are lambdas in small subclasses, and what they return decides what
 * follows: finish, run again or leave the list. Many tests hold the worker inside a call with an
 * event or a flag, so that queue and removal requests meet a known state. Jobs and clients on the
 * stack must be out of the pool or thread before they go out of scope, hence the waits and
 * removals near the end of the tests.
 */
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_basics/threads/oc_WaitableEvent.h"
#include "support/oc_EventLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

using Order = test::EventLog;

class FunctionJob : public ThreadPoolJob
{
public:
    FunctionJob(const std::string& name, std::function<JobStatus(FunctionJob&)> body,
                std::atomic<int>* deletions = nullptr)
        : ThreadPoolJob(name), body(std::move(body)), deletions(deletions)
    {
    }
    // Counting destructor calls shows whether the pool deleted a job. The counter must outlive the
    // job; a null pointer means no counting.
    ~FunctionJob() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    JobStatus runJob() override { return body(*this); }

private:
    std::function<JobStatus(FunctionJob&)> body;
    std::atomic<int>* deletions;
};

TEST(ThreadPool, ZeroThreadsMeansOne)
{
    ThreadPool pool(0);
    EXPECT_EQ(pool.getNumThreads(), 1);
}

TEST(ThreadPool, JobAskingToRunAgainGoesToTheBack)
{
    ThreadPool pool(1);
    Order order;
    WaitableEvent release;
    WaitableEvent allDone;
    FunctionJob gate("gate",
                     [&](FunctionJob&)
                     {
                         release.wait(-1);
                         return ThreadPoolJob::jobHasFinished;
                     });
    int repeatRuns = 0;
    FunctionJob repeat("repeat",
                       [&](FunctionJob&)
                       {
                           order.add("repeat");
                           // The first run raises the count to 1 and asks for another turn; the
                           // second raises it to 2 and finishes.
                           return ++repeatRuns < 2 ? ThreadPoolJob::jobNeedsRunningAgain
                                                   : ThreadPoolJob::jobHasFinished;
                       });
    FunctionJob other("other",
                      [&](FunctionJob&)
                      {
                          order.add("other");
                          return ThreadPoolJob::jobHasFinished;
                      });
    FunctionJob last("last",
                     [&](FunctionJob&)
                     {
                         order.add("last");
                         allDone.signal();
                         return ThreadPoolJob::jobHasFinished;
                     });
    // The gate occupies the only worker while the queue is filled, so the order behind it is fixed
    // as repeat, other. When repeat asks to run again, it lines up behind other.
    pool.addJob(&gate, false);
    pool.addJob(&repeat, false);
    pool.addJob(&other, false);
    pool.addJob(&repeat, false); // already in the pool: not added twice
    release.signal();
    EXPECT_TRUE(pool.waitForJobToFinish(&repeat, -1));
    pool.addJob(&last, false);
    allDone.wait(-1);
    // The event is signalled from inside the job, when the pool still holds it. This wait lets the
    // pool drop the job before the count is checked and the job is destroyed.
    EXPECT_TRUE(pool.waitForJobToFinish(&last, -1));
    EXPECT_EQ(order.snapshot(), (std::vector<std::string> { "repeat", "other", "repeat", "last" }));
    EXPECT_EQ(pool.getNumJobs(), 0);
}

TEST(ThreadPool, DeleteWhenFinishedAndThrowingJobs)
{
    std::atomic<int> deletions { 0 };
    ThreadPool pool(2);
    auto* owned = new FunctionJob(
        "owned", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; }, &deletions);
    auto* thrower = new FunctionJob(
        "thrower", [](FunctionJob&) -> ThreadPoolJob::JobStatus { throw std::runtime_error("x"); }, &deletions);
    FunctionJob kept(
        "kept", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; }, &deletions);
    pool.addJob(owned, true);
    pool.addJob(thrower, true);
    pool.addJob(&kept, false);
    EXPECT_TRUE(pool.waitForJobToFinish(owned, -1));
    EXPECT_TRUE(pool.waitForJobToFinish(thrower, -1));
    EXPECT_TRUE(pool.waitForJobToFinish(&kept, -1));
    // The two jobs added with true are deleted by the pool, the throwing one included. The job
    // kept belongs to the test and is still alive here, so the count is 2, not 3.
    EXPECT_EQ(deletions, 2);
}

TEST(ThreadPool, RemoveAllJobsInterruptsRunningJobs)
{
    ThreadPool pool(1);
    WaitableEvent running;
    WaitableEvent mayFinish;
    FunctionJob busy("busy",
                     [&](FunctionJob& self)
                     {
                         running.signal();
                         mayFinish.wait(-1);
                         // The test signals mayFinish after removeAllJobs has returned, so the
                         // request to exit has reached this job by now.
                         EXPECT_TRUE(self.shouldExit());
                         EXPECT_EQ(ThreadPoolJob::getCurrentThreadPoolJob(), &self);
                         return ThreadPoolJob::jobNeedsRunningAgain;
                     });
    std::atomic<int> deletions { 0 };
    auto* waiting = new FunctionJob(
        "waiting", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; }, &deletions);
    pool.addJob(&busy, false);
    // With the sole worker known to be inside busy, the job added next is certain to stay in the
    // queue.
    running.wait(-1);
    pool.addJob(waiting, true);
    EXPECT_TRUE(pool.isJobRunning(&busy));

    EXPECT_FALSE(pool.removeAllJobs(true, 0)); // still running: false at once
    EXPECT_EQ(deletions, 1);                   // the waiting job went at once
    mayFinish.signal();
    EXPECT_TRUE(pool.removeAllJobs(true, -1));
    EXPECT_FALSE(pool.contains(&busy)); // should-stop overrides the request to run again
    EXPECT_EQ(ThreadPoolJob::getCurrentThreadPoolJob(), nullptr);
}

TEST(ThreadPool, RemoveJobWithSelectorAndUnknownJobs)
{
    ThreadPool pool(1);
    WaitableEvent release;
    FunctionJob gate("gate",
                     [&](FunctionJob&)
                     {
                         release.wait(-1);
                         return ThreadPoolJob::jobHasFinished;
                     });
    FunctionJob a("a", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; });
    FunctionJob b("b", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; });
    FunctionJob stranger("stranger", [](FunctionJob&) { return ThreadPoolJob::jobHasFinished; });
    pool.addJob(&gate, false);
    pool.addJob(&a, false);
    pool.addJob(&b, false);
    class OnlyA : public ThreadPool::JobSelector
    {
    public:
        bool isJobSuitable(ThreadPoolJob* job) override { return job->getJobName() == "a"; }
    } onlyA;
    // The selector passes over the gate, which is still blocked. Were it included, this call would
    // wait without limit, because release is signalled further down.
    EXPECT_TRUE(pool.removeAllJobs(false, -1, &onlyA));
    EXPECT_FALSE(pool.contains(&a));
    EXPECT_TRUE(pool.contains(&b));
    // A job the pool does not hold counts as removed, so the answer is true even with no time to
    // wait.
    EXPECT_TRUE(pool.removeJob(&stranger, false, 0));
    EXPECT_TRUE(pool.removeJob(&b, false, 0));
    release.signal();
    // The gate may still be running after the release; the unlimited time-out covers that, and the
    // gate can then be destroyed.
    EXPECT_TRUE(pool.removeJob(&gate, false, -1));
    EXPECT_EQ(pool.getNumJobs(), 0);
}

class FunctionClient : public TimeSliceClient
{
public:
    explicit FunctionClient(std::function<int()> body) : body(std::move(body)) {}
    int useTimeSlice() override { return body(); }

private:
    std::function<int()> body;
};

TEST(TimeSliceThread, ClientsDueTogetherAreCalledInTurn)
{
    TimeSliceThread thread("Waveform Thread");
    Order order;
    std::atomic<int> calls { 0 };
    WaitableEvent enough;
    auto body = [&](const char* name)
    {
        // The name is captured by value because the parameter is gone when the client is called;
        // the rest refers to locals of the test.
        return [&, name]
        {
            order.add(name);
            if (++calls == 10)
                enough.signal();
            // Calls 1 to 9 return 0 and are due again at once; from the tenth on, -1 takes the
            // client off the list.
            return calls < 10 ? 0 : -1;
        };
    };
    FunctionClient a(body("a")), b(body("b"));
    thread.addTimeSliceClient(&a);
    thread.addTimeSliceClient(&b);
    thread.addTimeSliceClient(&a); // already listed: only its time changes
    EXPECT_EQ(thread.getNumClients(), 2);
    // Both clients are listed before the thread starts, so neither gets a head start and the turns
    // must alternate from the first call.
    thread.startThread(1);
    enough.wait(-1);
    thread.removeTimeSliceClient(&a);
    thread.removeTimeSliceClient(&b);
    thread.stopThread(-1);
    const auto calledInOrder = order.snapshot();
    ASSERT_GE(calledInOrder.size(), 10u);
    // The check stops at ten entries, as the other client may be called once more after the tenth
    // call.
    for (size_t i = 1; i < 10; ++i)
        EXPECT_NE(calledInOrder[i], calledInOrder[i - 1]) << i;
}

TEST(TimeSliceThread, NegativeResultLeavesTheThreadAndClientsMayRemoveThemselves)
{
    TimeSliceThread thread("Slices");
    std::atomic<int> onceCalls { 0 };
    std::atomic<int> selfRemoverCalls { 0 };
    WaitableEvent bothDone;
    std::atomic<int> done { 0 };
    FunctionClient once(
        [&]
        {
            ++onceCalls;
            if (++done == 2)
                bothDone.signal();
            return -1;
        });
    // The lambda needs the address of the client that is built from it, so it refers to this
    // pointer, which is filled in before the thread starts.
    FunctionClient* selfRemoverPtr = nullptr;
    FunctionClient selfRemover(
        [&]
        {
            ++selfRemoverCalls;
            // Removal normally waits for a running call to end; from inside that very call it must
            // return at once, or the thread would wait for itself. The 0 returned afterwards does
            // not put the client back.
            thread.removeTimeSliceClient(selfRemoverPtr);
            if (++done == 2)
                bothDone.signal();
            return 0;
        });
    selfRemoverPtr = &selfRemover;
    thread.addTimeSliceClient(&once);
    thread.addTimeSliceClient(&selfRemover);
    thread.startThread();
    bothDone.wait(-1);
    // A client that is still listed would be called again within a few passes; both are gone.
    EXPECT_EQ(thread.getNumClients(), 0);
    thread.stopThread(-1);
    EXPECT_EQ(onceCalls, 1);
    EXPECT_EQ(selfRemoverCalls, 1);
}

TEST(TimeSliceThread, RemovingAClientWaitsForItsCallToEnd)
{
    TimeSliceThread thread("Slices");
    WaitableEvent inCall;
    std::atomic<bool> callEnded { false };
    std::atomic<bool> release { false };
    FunctionClient slow(
        [&]
        {
            inCall.signal();
            while (!release.load())
                Thread::yield();
            callEnded = true;
            return 0;
        });
    thread.addTimeSliceClient(&slow);
    thread.startThread();
    inCall.wait(-1);
    // The release must come from another thread, because this one is blocked in the removal until
    // the call ends.
    std::thread releaser(
        [&]
        {
            Thread::sleep(5);
            release = true;
        });
    thread.removeTimeSliceClient(&slow);
    // The flag is set just before the call returns, so finding it true here shows that the removal
    // waited for the call.
    EXPECT_TRUE(callEnded);
    releaser.join();
    thread.stopThread(-1);
}

} // namespace
} // namespace oc
