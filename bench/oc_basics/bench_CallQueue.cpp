/*
 * Times calls that cross threads through call queues: one call there and back, a batch to one
 * worker, a queue drained on its own thread, and a notification fanned out to listeners on several
 * workers. In the threaded cases the benchmark thread owns a queue called home, and a worker
 * reports completion by queueing a call to it that sets a flag. The benchmark thread drains home
 * until it sees that flag, so an iteration ends only when the work is done. Workers are started
 * before the loop and stopped after it, which keeps thread start-up out of the timing.
 */
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{

// The benchmark thread's own queue: woken through an event, drained by hand.
class EventQueue : public oc::CallQueue
{
public:
    EventQueue() : CallQueue("bench") {}
    oc::WaitableEvent wakeUp;

    // Runs queued calls on the calling thread until one of them sets the flag. It relies on the
    // flag being set by a call in this queue, since a store from elsewhere would not wake the
    // wait.
    void waitUntil(const std::atomic<bool>& done)
    {
        while (!done.load())
        {
            synchronize();
            // The call that sets the flag may just have run inside synchronize(). Waiting without
            // this second check could then block with no further signal to come.
            if (!done.load())
                wakeUp.wait(-1);
        }
    }

protected:
    void signal() override { wakeUp.signal(); }
    void reset() override {}
};

// A call to a worker thread and its answer back on the caller's queue.
void CallQueueRoundTrip(benchmark::State& state)
{
    oc::ThreadWithCallQueue worker("Echo Worker");
    worker.start(nullptr);
    EventQueue home;
    home.synchronize();
    for (auto _ : state)
    {
        std::atomic<bool> answered { false };
        // Both lambdas refer to locals by reference, including the flag of this iteration. That
        // holds because waitUntil returns only after the inner call has run.
        worker.queuef([&] { home.queuef([&] { answered = true; }); });
        home.waitUntil(answered);
    }
    worker.stop(true);
}
// Wall time, because the CPU time of a thread that sleeps while the worker answers would leave out
// most of the trip.
BENCHMARK(CallQueueRoundTrip)->UseRealTime();

// Many calls from one producer, drained by the worker in batches.
void CallQueueThroughput(benchmark::State& state)
{
    const int calls = static_cast<int>(state.range(0));
    oc::ThreadWithCallQueue worker("Sink Worker");
    worker.start(nullptr);
    EventQueue home;
    home.synchronize();
    int64_t sum = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < calls; ++i)
            worker.queuef([&sum, i] { sum += i; });
        std::atomic<bool> drained { false };
        // Queued behind the batch, so its answer stands for the whole batch as long as the worker
        // runs calls in order. This extra round trip is timed but not counted as an item.
        worker.queuef([&] { home.queuef([&] { drained = true; }); });
        home.waitUntil(drained);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * calls);
    worker.stop(true);
}
BENCHMARK(CallQueueThroughput)->Arg(1000)->UseRealTime();

// Appending and draining on one thread: the cost of a record alone.
void CallQueueAppendAndDrain(benchmark::State& state)
{
    oc::ManualCallQueue q("local");
    int sum = 0;
    for (auto _ : state)
    {
        q.queuef([&sum] { ++sum; });
        q.synchronize();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(CallQueueAppendAndDrain);

// Counts down a shared counter from whichever worker calls it. fetch_sub returns the value before
// the subtraction, so with 100 listeners exactly one call sees 1, the last, and that one reports
// to home.
class CountingListener
{
public:
    virtual ~CountingListener() = default;
    virtual void onTick(int value)
    {
        if (remaining->fetch_sub(1) == 1)
            home->queuef([flag = finished] { *flag = true; });
    }
    // None of the three is owned, and onTick uses them unchecked, so they must be set before the
    // listener is added to a list.
    std::atomic<int>* remaining = nullptr;
    std::atomic<bool>* finished = nullptr;
    EventQueue* home = nullptr;
};

// One notification to 100 listeners spread over 4 worker queues, until the last has been called.
void ListenersFanOut(benchmark::State& state)
{
    constexpr int queueCount = 4;
    constexpr int listenerCount = 100;
    std::vector<std::unique_ptr<oc::ThreadWithCallQueue>> workers;
    for (int i = 0; i < queueCount; ++i)
    {
        workers.push_back(std::make_unique<oc::ThreadWithCallQueue>("Fan Worker"));
        workers.back()->start(nullptr);
    }
    EventQueue home;
    home.synchronize();
    std::atomic<int> remaining { 0 };
    std::atomic<bool> finished { false };
    std::vector<CountingListener> listeners(listenerCount);
    oc::Listeners<CountingListener> list;
    for (int i = 0; i < listenerCount; ++i)
    {
        listeners[i].remaining = &remaining;
        listeners[i].finished = &finished;
        listeners[i].home = &home;
        // Listeners are dealt out in turn, 25 to each queue: listener 5, for example, goes to
        // worker 1.
        list.add(&listeners[i], *workers[i % queueCount]);
    }
    for (auto _ : state)
    {
        // Both are set again before the notification goes out. The previous round's count has
        // already reached zero, so no late onTick can disturb the new one.
        remaining = listenerCount;
        finished = false;
        list.queue(&CountingListener::onTick, 1);
        home.waitUntil(finished);
    }
    state.SetItemsProcessed(state.iterations() * listenerCount);
    for (auto& listener : listeners)
        list.remove(&listener);
    for (auto& worker : workers)
        worker->stop(true);
}
BENCHMARK(ListenersFanOut)->UseRealTime();

} // namespace
