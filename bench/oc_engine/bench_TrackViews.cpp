#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_engine/library/oc_SectionedTrackViewImpl.h"
#include "oc_engine/library/oc_TrackViewImp.h"
#include "oc_engine/library/oc_TrackRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Each benchmark times its work and, in the same run, std::sort of a copy of the same titles; the
// counter "ratio" is the work's time over the sort's. The aim is 3 or less.

namespace
{

using namespace oc;

// Lists of the all-tracks source with random titles, artists and durations, made once per size.
struct BenchList
{
    // A list and its references hold each other until it is cleared.
    ~BenchList() { list->clear(); }

    ReferenceCountedObjectPtr<TrackList> list;
    std::vector<std::string> titles;
};

std::string randomWord(std::mt19937& random)
{
    static const char* const syllables[] = { "la", "Mo", "ri", "An", "ta", "be", "Ka", "so", "ne", "Al", "du", "Zi" };
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> pick(0, 11);
    std::string word;
    for (int i = count(random); i > 0; --i)
        word += syllables[pick(random)];
    return word;
}

const BenchList& benchList(int size)
{
    static std::map<int, std::unique_ptr<BenchList>> lists;
    auto& slot = lists[size];
    if (slot == nullptr)
    {
        slot = std::make_unique<BenchList>();
        slot->list = TrackList::New(AllTracksTrackSource::New());
        std::mt19937 random(size);
        std::uniform_int_distribution<int> seconds(30, 5400);
        for (int i = 0; i < size; ++i)
        {
            const std::string title = randomWord(random) + " " + randomWord(random);
            oc::test::addTrackRow(*slot->list, { title, randomWord(random), randomWord(random), "Station", seconds(random) });
            slot->titles.push_back(title);
        }
    }
    return *slot;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(benchmark::State& state, const std::function<void(const BenchList&)>& work)
{
    const BenchList& bench = benchList(static_cast<int>(state.range(0)));
    double workSeconds = 0.0;
    double sortSeconds = 0.0;
    for (auto _ : state)
    {
        const double seconds = secondsOf([&] { work(bench); });
        state.SetIterationTime(seconds);
        workSeconds += seconds;
        std::vector<std::string> titles = bench.titles;
        sortSeconds += secondsOf([&] { std::sort(titles.begin(), titles.end()); });
        benchmark::DoNotOptimize(titles.data());
    }
    state.counters["ratio"] = sortSeconds > 0.0 ? workSeconds / sortSeconds : 0.0;
}

void BM_TrackViewArraySortedByTitle(benchmark::State& state)
{
    measure(state, [](const BenchList& bench)
            { benchmark::DoNotOptimize(TrackViewImp::createArray(bench.list, "", false, 1, true, nullptr)); });
}

void BM_TrackViewArraySortedByDuration(benchmark::State& state)
{
    measure(state, [](const BenchList& bench)
            { benchmark::DoNotOptimize(TrackViewImp::createArray(bench.list, "", false, 2, true, nullptr)); });
}

void BM_TrackViewArrayFilteredByA(benchmark::State& state)
{
    measure(state, [](const BenchList& bench)
            { benchmark::DoNotOptimize(TrackViewImp::createArray(bench.list, "A", false, 0, true, nullptr)); });
}

void BM_SectionsByTitle(benchmark::State& state)
{
    measure(state, [](const BenchList& bench)
            { benchmark::DoNotOptimize(SectionedTrackViewImpl::buildSections(bench.list, "", false, 2, true)); });
}

} // namespace

BENCHMARK(BM_TrackViewArraySortedByTitle)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackViewArraySortedByDuration)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackViewArrayFilteredByA)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionsByTitle)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
