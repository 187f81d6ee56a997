/*
 * Compares building track views and sections from a list with sorting the bare titles, at three
 * list sizes. Each BM_ function hands its work to measure(), which fetches the list for the
 * requested size from benchList(), times the work by hand and then times the reference sort. The
 * lists are cached per size and shared by the benchmarks, so the work must leave them unchanged.
 * plainTable() copies a list's rows into SQLite and caches the database under that list's address.
 */
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_engine/library/oc_SectionedTrackViewImpl.h"
#include "oc_engine/library/oc_TrackViewImp.h"
#include "oc_engine/library/oc_TrackRows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Each benchmark times its work and, in the same run, std::sort of a copy of the same titles; the
// counter "ratio" is the work's time over the sort's. The aim is 3 or less. BM_PlainSqliteSortedByTitle
// reads the same rows from an in-memory SQLite table with ORDER BY, the figure the view's sort is set
// against.

namespace
{

using namespace oc;

// Lists of the all-tracks source with random titles, artists and durations, made once per size.
struct BenchList
{
    // A list and its references hold each other until it is cleared.
    ~BenchList() { list->clear(); }

    ReferenceCountedObjectPtr<TrackList> list;
    // Same order as rows; kept apart so that measure() can copy and sort plain strings.
    std::vector<std::string> titles;
    // Must not change once plainTable() has bound its strings, which SQLite reads in place.
    std::vector<oc::test::TrackRow> rows;
};

std::string randomWord(std::mt19937& random)
{
    static const char* const syllables[] = { "la", "Mo", "ri", "An", "ta", "be", "Ka", "so", "ne", "Al", "du", "Zi" };
    std::uniform_int_distribution<int> count(1, 4);
    // Indexes from 0 to 11 match the twelve syllables; change both together.
    std::uniform_int_distribution<int> pick(0, 11);
    std::string word;
    // The count is drawn once, in the initializer, so a word has one to four syllables.
    for (int i = count(random); i > 0; --i)
        word += syllables[pick(random)];
    return word;
}

// The returned reference stays valid while other sizes are added, because each BenchList sits
// behind its own unique_ptr.
const BenchList& benchList(int size)
{
    static std::map<int, std::unique_ptr<BenchList>> lists;
    auto& slot = lists[size];
    if (slot == nullptr)
    {
        slot = std::make_unique<BenchList>();
        slot->list = TrackList::New(AllTracksTrackSource::New());
        // Seeding with the size repeats the same data for that size on each run with the same
        // standard library.
        std::mt19937 random(size);
        std::uniform_int_distribution<int> seconds(30, 5400);
        for (int i = 0; i < size; ++i)
        {
            const std::string title = randomWord(random) + " " + randomWord(random);
            oc::test::TrackRow row { title, randomWord(random), randomWord(random), "Station", seconds(random) };
            oc::test::addTrackRow(*slot->list, row);
            slot->titles.push_back(title);
            // Moved last, after addTrackRow has read the row; title is a separate string and was
            // stored just before.
            slot->rows.push_back(std::move(row));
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
    // Fetched before the loop, so generating the list does not count towards the work's time.
    const BenchList& bench = benchList(static_cast<int>(state.range(0)));
    double workSeconds = 0.0;
    double sortSeconds = 0.0;
    for (auto _ : state)
    {
        const double seconds = secondsOf([&] { work(bench); });
        // The benchmarks are registered with UseManualTime, so this is the time reported; the sort
        // below stays out of it.
        state.SetIterationTime(seconds);
        workSeconds += seconds;
        // A fresh copy for each iteration, made outside the timed call; otherwise later rounds
        // would sort titles already in order.
        std::vector<std::string> titles = bench.titles;
        sortSeconds += secondsOf([&] { std::sort(titles.begin(), titles.end()); });
        benchmark::DoNotOptimize(titles.data());
    }
    // Built from the totals of all iterations: 0.06 s of work against 0.03 s of sorting gives 2. A
    // sort time of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = sortSeconds > 0.0 ? workSeconds / sortSeconds : 0.0;
}

void BM_TrackViewArraySortedByTitle(benchmark::State& state)
{
    measure(state,
            [](const BenchList& bench) {
                benchmark::DoNotOptimize(
                    TrackViewImp::createArray(bench.list, "", false, TrackRefColumn::title, true, nullptr));
            });
}

// The ratio is still taken against the sort of the titles, not of the durations.
void BM_TrackViewArraySortedByDuration(benchmark::State& state)
{
    measure(state,
            [](const BenchList& bench)
            {
                benchmark::DoNotOptimize(
                    TrackViewImp::createArray(bench.list, "", false, TrackRefColumn::duration, true, nullptr));
            });
}

void BM_TrackViewArrayFilteredByA(benchmark::State& state)
{
    measure(state,
            [](const BenchList& bench)
            {
                benchmark::DoNotOptimize(
                    TrackViewImp::createArray(bench.list, "A", false, TrackRefColumn::listOrder, true, nullptr));
            });
}

void BM_SectionsByTitle(benchmark::State& state)
{
    measure(state,
            [](const BenchList& bench) {
                benchmark::DoNotOptimize(
                    SectionedTrackViewImpl::buildSections(bench.list, "", false, TrackColumn::title, true));
            });
}

// The rows of a bench list in an in-memory SQLite table, made once per size.
sqlite3* plainTable(const BenchList& bench)
{
    // The address is a usable key because benchList() never moves or drops a list while the
    // program runs. The deleter closes each database at exit.
    static std::map<const BenchList*, std::unique_ptr<sqlite3, decltype(&sqlite3_close)>> tables;
    auto found = tables.find(&bench);
    if (found != tables.end())
        return found->second.get();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE Rows (Title TEXT, Artist TEXT, Album TEXT, Station TEXT, Seconds INTEGER)", nullptr,
                 nullptr, nullptr);
    // One transaction around the inserts spares SQLite a commit for each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rows VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (const oc::test::TrackRow& row : bench.rows)
    {
        // SQLITE_STATIC makes SQLite use the string's memory without copying it, so the row must
        // outlive the step below; bench.rows does. The length -1 means up to the terminating zero.
        sqlite3_bind_text(insert, 1, row.title.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.artist.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.album.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, row.station.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, row.seconds);
        sqlite3_step(insert);
        // A stepped statement has to be reset before it can be bound and run again for the next
        // row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    tables.emplace(&bench, std::unique_ptr<sqlite3, decltype(&sqlite3_close)>(db, &sqlite3_close));
    return db;
}

void BM_PlainSqliteSortedByTitle(benchmark::State& state)
{
    measure(state,
            [](const BenchList& bench)
            {
                sqlite3* db = plainTable(bench);
                sqlite3_stmt* query = nullptr;
                // With no COLLATE clause SQLite compares text byte by byte, the order std::sort
                // gives the std::string titles, so upper case comes before lower case in both.
                sqlite3_prepare_v2(db, "SELECT Title, Artist, Album, Station, Seconds FROM Rows ORDER BY Title", -1,
                                   &query, nullptr);
                int64_t checksum = 0;
                while (sqlite3_step(query) == SQLITE_ROW)
                {
                    // Columns 0 to 3 are text and add their byte lengths; column 4 is the number
                    // of seconds. Reading all five makes the query deliver whole rows, and the sum
                    // gives the loop a result to keep.
                    for (int c = 0; c < 4; ++c)
                        checksum += sqlite3_column_bytes(query, c);
                    checksum += sqlite3_column_int64(query, 4);
                }
                sqlite3_finalize(query);
                benchmark::DoNotOptimize(checksum);
            });
}

} // namespace

// Each Arg is a list size, which measure() reads as state.range(0).
BENCHMARK(BM_TrackViewArraySortedByTitle)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackViewArraySortedByDuration)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackViewArrayFilteredByA)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteSortedByTitle)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionsByTitle)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
