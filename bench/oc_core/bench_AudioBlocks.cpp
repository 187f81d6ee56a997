/*
 * Measures two steps on audio blocks of the standard size: taking them from and returning them to
 * a pool, and applying a fade-in to one block.
 */
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_Fade.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// The steady state of the playback chain: blocks of one size go round through the pool.
void BM_PoolAcquireRelease(benchmark::State& state)
{
    oc::OrvaAudioBlockPool pool;
    std::vector<oc::OrvaAudioBlock*> inUse(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        // All blocks are taken before any goes back, so with argument 40 the pool has 40 out at
        // once rather than handing one block round.
        for (auto*& block : inUse)
            block = pool.acquireBuffer(oc::audioBlockChannels, oc::audioBlockFrames);
        for (auto* block : inUse)
            pool.releaseBuffer(block);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolAcquireRelease)->Arg(1)->Arg(40);

void BM_FadeApply(benchmark::State& state)
{
    oc::OrvaAudioBlock block(oc::audioBlockChannels, oc::audioBlockFrames);
    for (auto _ : state)
    {
        // A new fade for each iteration, so that every pass times the start of the same fade and
        // never a finished one.
        oc::Fade fade;
        fade.FadeIn(44100.0f * 4);
        block.Reset();
        block.Update(0, oc::audioBlockFrames, -1, -1, 44100, 32, 0);
        fade.Apply(block);
        benchmark::DoNotOptimize(block.Channel(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * oc::audioBlockFrames);
}
BENCHMARK(BM_FadeApply);

} // namespace
