/*
 * Measures a queue that links the caller's own items, first with push and pop on one thread, then
 * with several producers against one consumer. The queue is handed pointers, so the items must
 * outlive their stay in it and may be pushed again only once popped.
 */
#include "oc_basics/containers/oc_LockFreeQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Item : oc::LockFreeQueueNode<>
{
    int value = 0;
};

void BM_PushPopOneThread(benchmark::State& state)
{
    oc::LockFreeQueue<Item> queue;
    Item item;
    for (auto _ : state)
    {
        queue.push(&item);
        benchmark::DoNotOptimize(queue.pop_front());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPopOneThread);

// Producers push a batch each while this thread drains, as a call queue's worker does.
void BM_ProducersAndOneConsumer(benchmark::State& state)
{
    const int producers = static_cast<int>(state.range(0));
    constexpr int perProducer = 20000;
    // Allocated once and reused by each iteration. Producer p owns the slice from p * 20000, so
    // with two producers the second starts at item 20000 of 40000 and no item is pushed twice in a
    // round.
    std::vector<Item> items(static_cast<size_t>(producers * perProducer));
    oc::LockFreeQueue<Item> queue;

    for (auto _ : state)
    {
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back(
                [&, p]
                {
                    // Holds the producers back until all threads exist, so that they push at the
                    // same time.
                    while (!go.load())
                        std::this_thread::yield();
                    for (int i = 0; i < perProducer; ++i)
                        queue.push(&items[static_cast<size_t>(p * perProducer + i)]);
                });
        go = true;
        size_t received = 0;
        while (received < items.size())
        {
            // Null means nothing could be popped just now, not that the producers are done, so
            // only the count ends the loop.
            if (queue.pop_front() != nullptr)
                ++received;
        }
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_ProducersAndOneConsumer)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
