/*
 * Tests the order, signalling, thread binding and lifetime of the records in a CallQueue. Threads
 * append records, and synchronize() runs them on the thread that calls it, which then counts as
 * the associated thread. What callp() does depends on that association: it runs the work at once
 * on the associated thread and leaves it in the queue on another. Records own copies of their
 * arguments, so weak pointers are used to see when a record is deleted.
 */
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_CallRecycler.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

// Counts the two hooks instead of waking a thread, so nothing runs until a test drains the queue
// itself. The counters are atomic because producers on other threads may reach signal().
class CountingQueue : public CallQueue
{
public:
    CountingQueue() : CallQueue("counting") {}
    std::atomic<int> signals { 0 };
    std::atomic<int> resets { 0 };

protected:
    void signal() override { ++signals; }
    void reset() override { ++resets; }
};

struct Recorder
{
    std::vector<int> order;
    void record(int value) { order.push_back(value); }
};

TEST(CallQueue, RunsRecordsOfOneThreadInAppendOrder)
{
    CountingQueue q;
    Recorder r;
    for (int i = 0; i < 3; ++i)
        q.queue(&Recorder::record, &r, i);
    EXPECT_TRUE(q.synchronize());
    EXPECT_EQ(r.order, (std::vector<int> { 0, 1, 2 }));
}

TEST(CallQueue, RecordsOfSeveralThreadsKeepEachProducersOrder)
{
    ManualCallQueue q("several");
    constexpr int producers = 4;
    constexpr int perProducer = 2000;
    std::vector<int> next(producers, 0);
    // Neither this flag nor next needs a lock: only the consumer's drains touch them while threads
    // run, and the main thread reads them after joining it.
    bool inOrder = true;
    std::atomic<bool> done { false };

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < perProducer; ++i)
                    q.queuef(
                        [&, p, i]
                        {
                            // Each record must carry the number its producer's slot expects. If
                            // record 5 were lost, 6 would meet an expected 5 and the flag would
                            // stay false.
                            inOrder = inOrder && next[p] == i;
                            next[p] = i + 1;
                        });
            });
    std::thread consumer(
        [&]
        {
            while (!done.load())
                q.synchronize();
            // Picks up records added between the last drain in the loop and the moment done was
            // seen.
            q.synchronize();
        });
    for (auto& t : threads)
        t.join();
    // Set only after the producers have ended, so the consumer's last drain finds everything they
    // appended.
    done = true;
    consumer.join();

    EXPECT_TRUE(inOrder);
    for (int p = 0; p < producers; ++p)
        EXPECT_EQ(next[p], perProducer);
}

// Only the step from empty to non-empty signals. A drain empties the queue, so the next append
// signals again.
TEST(CallQueue, FirstAppendIntoEmptyQueueSignalsOnce)
{
    CountingQueue q;
    int ran = 0;
    q.queuef([&] { ++ran; });
    EXPECT_EQ(q.signals, 1);
    q.queuef([&] { ++ran; });
    q.queuef([&] { ++ran; });
    EXPECT_EQ(q.signals, 1);

    EXPECT_TRUE(q.synchronize());
    EXPECT_EQ(ran, 3);
    q.queuef([&] { ++ran; });
    EXPECT_EQ(q.signals, 2);
}

TEST(CallQueue, SynchronizeOnEmptyQueueResetsAndReportsNothing)
{
    CountingQueue q;
    EXPECT_FALSE(q.synchronize());
    EXPECT_EQ(q.resets, 1);
}

// The work passed to callp() goes behind the record already waiting, giving 1, 2, 0, 3. The single
// reset and the empty second drain show that it still ran in the first one.
TEST(CallQueue, CallpInsideADrainRunsAfterItsCallerInTheSameDrain)
{
    CountingQueue q;
    Recorder r;
    q.queuef(
        [&]
        {
            r.record(1);
            q.callp(CallQueue::makeWork([&] { r.record(3); }));
            r.record(2);
        });
    q.queuef([&] { r.record(0); });
    EXPECT_TRUE(q.synchronize());
    EXPECT_EQ(r.order, (std::vector<int> { 1, 2, 0, 3 }));
    EXPECT_EQ(q.resets, 1);
    EXPECT_FALSE(q.synchronize());
}

TEST(CallQueue, CallpOnTheAssociatedThreadDrainsEarlierRecordsFirst)
{
    CountingQueue q;
    q.synchronize(); // associates this thread
    Recorder r;
    q.queue(&Recorder::record, &r, 1);
    // Runs before callp() returns, as no further drain follows, but only after the waiting record
    // 1.
    q.callp(CallQueue::makeWork([&] { r.record(2); }));
    EXPECT_EQ(r.order, (std::vector<int> { 1, 2 }));
}

TEST(CallQueue, CallpFromAnotherThreadNeverRunsThere)
{
    CountingQueue q;
    q.synchronize();
    std::atomic<bool> ranOnOther { false };
    std::thread other(
        [&]
        {
            const auto id = std::this_thread::get_id();
            // The id is captured by value because the work runs after this thread has ended.
            q.callp(CallQueue::makeWork([&, id] { ranOnOther = std::this_thread::get_id() == id; }));
        });
    other.join();
    EXPECT_TRUE(q.synchronize());
    EXPECT_FALSE(ranOnOther);
}

TEST(CallQueue, SynchronizeWhileAnotherThreadDrainsReturnsFalseAtOnce)
{
    CountingQueue q;
    WaitableEvent entered;
    WaitableEvent release;
    std::atomic<int> ran { 0 };
    q.queuef(
        [&]
        {
            entered.signal();
            release.wait(-1);
        });
    std::thread drainer([&] { q.synchronize(); });
    // Waits until the drain is certainly under way; otherwise the synchronize() below could run
    // the records itself.
    ASSERT_TRUE(entered.wait(-1));

    q.queuef([&] { ++ran; });
    EXPECT_FALSE(q.synchronize());
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(q.isAssociatedWithCurrentThread());

    release.signal();
    drainer.join();
    EXPECT_EQ(ran, 1); // the drain under way ran the later record
}

// The record that throws is used up, while those behind it stay queued for the next drain.
TEST(CallQueue, ExceptionLeavesTheDrainAndKeepsLaterRecords)
{
    CountingQueue q;
    int ran = 0;
    q.queuef([] { throw std::runtime_error("boom"); });
    q.queuef([&] { ++ran; });
    EXPECT_THROW(q.synchronize(), std::runtime_error);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(q.synchronize()); // the draining flag was cleared
    EXPECT_EQ(ran, 1);
}

// A thread that must not free memory leaves its records, and what they hold, to another thread.
TEST(CallQueue, RecordsDrainedInARecyclerScopeLiveUntilTheRecyclerDeletesThem)
{
    auto shared = std::make_shared<int>(3);
    std::weak_ptr<int> watch = shared;
    CountingQueue q;
    CallRecycler recycler;
    int ran = 0;
    // The record becomes the only owner of the value, so the weak pointer expires exactly when the
    // record is deleted.
    q.queuef([held = std::move(shared), &ran] { ran += *held; });
    q.queuef([&ran] { ++ran; throw std::runtime_error("boom"); });
    {
        CallRecycler::Scope scope(recycler);
        EXPECT_EQ(CallRecycler::current(), &recycler);
        EXPECT_THROW(q.synchronize(), std::runtime_error);
    }
    EXPECT_EQ(CallRecycler::current(), nullptr);
    // Both records ran: 3 from the held value and 1 from the record that then threw.
    EXPECT_EQ(ran, 4);
    EXPECT_FALSE(watch.expired());
    // Deletes on a separate thread, showing that the memory need not be freed where the records
    // ran.
    std::thread([&] { recycler.deleteRecycled(); }).join();
    EXPECT_TRUE(watch.expired());

    // Outside a scope records are deleted as soon as they ran.
    auto again = std::make_shared<int>(1);
    watch = again;
    q.queuef([held = std::move(again)] {});
    q.synchronize();
    EXPECT_TRUE(watch.expired());
}

TEST(CallQueue, ArgumentsAreCopiesHeldUntilTheRecordIsDeleted)
{
    auto shared = std::make_shared<int>(7);
    std::weak_ptr<int> watch = shared;
    int seen = 0;
    struct Target
    {
        int* seen;
        void take(std::shared_ptr<int> value) { *seen = *value; }
    } target { &seen };
    {
        CountingQueue q;
        q.queue(&Target::take, &target, shared);
        // From here on only the copy inside the record keeps the value alive.
        shared.reset();
        EXPECT_FALSE(watch.expired());
        q.synchronize();
        EXPECT_EQ(seen, 7);
        EXPECT_TRUE(watch.expired());

        q.queue(&Target::take, &target, std::make_shared<int>(9));
    } // destroyed with a record left: it is dropped, not run
    EXPECT_EQ(seen, 7);
}

// A queue that was never drained has no associated thread. A drain elsewhere binds it to that
// thread, and close() then binds it to the caller.
TEST(CallQueue, AssociatedThreadFollowsTheLastDrainer)
{
    ManualCallQueue q("manual");
    EXPECT_FALSE(q.isAssociatedWithCurrentThread());
    std::thread other([&] { q.synchronize(); });
    other.join();
    EXPECT_FALSE(q.isAssociatedWithCurrentThread());
    q.close();
    EXPECT_TRUE(q.isAssociatedWithCurrentThread());
}

} // namespace
} // namespace oc
