/*
 * Measures the cost of taking and releasing the locks, and of signalling an event, with and
 * without contention. The contended benchmarks run the same function on several threads that all
 * use one static object, while loop counters stay local to each thread. ThreadRange(1, 4) runs
 * them with 1, 2 and 4 threads, so the first figure is the uncontended cost.
 */
#include "oc_basics/threads/oc_ReadWriteMutex.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_SpinLock.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace
{
// One lock shared by all benchmark threads, so Threads(n) measures contention.
template <typename Lock> Lock& sharedLock()
{
    // One instance per lock type, not per benchmark: both ReadWriteMutex benchmarks use the same
    // one, so each iteration must leave it released.
    static Lock lock;
    return lock;
}

template <typename Lock> void BM_LockUnlock(benchmark::State& state)
{
    Lock& lock = sharedLock<Lock>();
    int64_t counter = 0;
    for (auto _ : state)
    {
        std::lock_guard<Lock> guard(lock);
        // The counter belongs to this thread; it only gives the guarded section a little work that
        // cannot be optimised away.
        benchmark::DoNotOptimize(++counter);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_LockUnlock, std::mutex)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LockUnlock, oc::RecursiveMutex)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LockUnlock, oc::SpinLock)->ThreadRange(1, 4)->UseRealTime();

void BM_RecursiveMutexNested(benchmark::State& state)
{
    oc::RecursiveMutex mutex;
    for (auto _ : state)
    {
        std::lock_guard<oc::RecursiveMutex> outer(mutex);
        // Taken again by the thread that already holds it, which a plain mutex does not allow. One
        // iteration is therefore two locks and two unlocks.
        std::lock_guard<oc::RecursiveMutex> inner(mutex);
    }
}
BENCHMARK(BM_RecursiveMutexNested);

void BM_ReadWriteMutexRead(benchmark::State& state)
{
    oc::ReadWriteMutex& rw = sharedLock<oc::ReadWriteMutex>();
    for (auto _ : state)
    {
        rw.enterRead();
        rw.exitRead();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadWriteMutexRead)->ThreadRange(1, 4)->UseRealTime();

// Thread 0 writes, the others read.
void BM_ReadWriteMutexMixed(benchmark::State& state)
{
    oc::ReadWriteMutex& rw = sharedLock<oc::ReadWriteMutex>();
    // Gives one writer with one reader at 2 threads, and one writer with three readers at 4. A
    // single thread would only write, so that case is not registered.
    const bool writer = state.thread_index() == 0;
    for (auto _ : state)
    {
        if (writer)
        {
            rw.enterWrite();
            rw.exitWrite();
        }
        else
        {
            rw.enterRead();
            rw.exitRead();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadWriteMutexMixed)->Threads(2)->Threads(4)->UseRealTime();

struct State
{
    int value = 0;
};

void BM_SharedDataWrite(benchmark::State& state)
{
    // Static so that all benchmark threads contend for the same data; the value carries on from
    // run to run.
    static oc::SharedData<State> shared;
    for (auto _ : state)
    {
        oc::SharedData<State>::WriteAccess access(shared);
        benchmark::DoNotOptimize(++access->value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedDataWrite)->ThreadRange(1, 4)->UseRealTime();

void BM_WaitableEventSignalAndWait(benchmark::State& state)
{
    oc::WaitableEvent event;
    for (auto _ : state)
    {
        event.signal();
        // The signal has already been given and the timeout is 0, so this times the pair without
        // putting the thread to sleep.
        benchmark::DoNotOptimize(event.wait(0));
    }
}
BENCHMARK(BM_WaitableEventSignalAndWait);
} // namespace
