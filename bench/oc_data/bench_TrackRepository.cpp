// The all-tracks list of a library of 100,000 recordings (tracks, media with a small file each, and one
// all-tracks reference each), built in the run. Measured: the first load of the list against the three
// plain queries it stands for (counter "vs_plain"), the same load in steps, and, from the loaded list, one
// sorted page (50 references from position 50,000 with title, artist, album, duration and source) and the
// whole sorted list (title and artist), each against SQLite reading the same rows. The list loads in title
// order; both ask it for its artist order, which it keeps, as SQLite sorts by artist. The making of that
// order again after a change is measured on its own. Last, the making of that list by a start that finds
// none.

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_ColumnTextRevision.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_RadioRepository.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_BenchAllTracksRows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace oc;

constexpr int kTracks = 100000;
constexpr int kArtists = 2000;
constexpr int kAlbums = 10000;
constexpr int kPageStart = 50000;
constexpr int kPageSize = 50;
// Title, duration, artist, album, source.
constexpr std::array<TrackRefColumn::Id, 5> kPageColumns { TrackRefColumn::title, TrackRefColumn::duration,
                                                           TrackRefColumn::artist, TrackRefColumn::album,
                                                           TrackRefColumn::station };

// A library file and storage folder in a fresh temporary folder, removed at the end of the run.
class BenchLibrary
{
public:
    BenchLibrary()
    {
        folder = bench::makeBenchFolder("oc_bench_tracks_");
        const std::filesystem::path storage = folder / "Storage";
        std::filesystem::create_directories(storage / "medias");
        SystemInfo::setStorageDirectory(File(storage.string()));
        const std::string path = (folder / "Orvane.db").string();
        {
            auto created = OrvaneDatabase::Create(path);
            created->ExecNonQuery("PRAGMA synchronous=OFF");
            created->InitInternal(created->getDatabaseSQL());
            bench::fillAllTracksRows(created->handle(), { kTracks, kArtists, kAlbums });
            created->CloseImpl();
        }
        bench::writeAllTracksMediaFiles(storage / "medias", kTracks);
        database = OrvaneDatabase::Init(path);
        Genre::InitializeGenreList(database);
        allTracksListID = database->ExecGetInt("SELECT TrackListID FROM TrackList WHERE TrackSourceKind = 62");
    }
    ~BenchLibrary() { std::filesystem::remove_all(folder); }

    ReferenceCountedObjectPtr<OrvaneDatabase> database;
    int allTracksListID = 0;

private:
    std::filesystem::path folder;
};

BenchLibrary& library()
{
    static BenchLibrary instance;
    return instance;
}

// The repositories as the library starts them, before any list is loaded.
struct Repositories
{
    explicit Repositories(const ReferenceCountedObjectPtr<Database>& database, bool ensureAllTracks = true)
        : artists(database), albums(database, artists), radios(database)
    {
        tracks.Init(database);
        tracks.setRadioRepository(&radios);
        tracks.setArtistRepository(&artists);
        tracks.setAlbumRepository(&albums);
        if (ensureAllTracks)
            tracks.ensureAllTracksTrackList(allTracks);
    }

    ReferenceCountedObjectPtr<TrackList> load() { return tracks.getTrackList(allTracks, false); }

    const ReferenceCountedObjectPtr<AllTracksTrackSource> allTracks = AllTracksTrackSource::New();
    ArtistRepository artists;
    AlbumRepository albums;
    RadioRepository radios;
    TrackRepository tracks;
};

// The repositories of the first load, kept with their loaded list for the benchmarks that read it.
std::unique_ptr<Repositories>& loadedSlot()
{
    library();
    static std::unique_ptr<Repositories> slot;
    return slot;
}

// The all-tracks list of the kept repositories, loaded here when no first load has run.
ReferenceCountedObjectPtr<TrackList> loadedList()
{
    std::unique_ptr<Repositories>& slot = loadedSlot();
    if (slot == nullptr)
        slot = std::make_unique<Repositories>(library().database);
    const ReferenceCountedObjectPtr<TrackList> list = slot->load();
    if (list == nullptr || list->getCount() != kTracks)
        throw std::runtime_error("the all-tracks list did not load whole");
    return list;
}

// Steps through a query and reads every column, as the repository's reads do.
int64_t readAll(sqlite3* db, const std::string& sql, int listID)
{
    int64_t checksum = 0;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int(statement, 1, listID);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            checksum += sqlite3_column_type(statement, c) == SQLITE_TEXT ? sqlite3_column_bytes(statement, c)
                                                                           : sqlite3_column_int64(statement, c);
    sqlite3_finalize(statement);
    return checksum;
}

// The three queries of a list load, without building anything.
int64_t plainLoadQueries(sqlite3* db, int listID)
{
    return readAll(db,
                   std::string(TrackRepository::m_getTrackPrefix) +
                       "INNER JOIN TrackRef TR ON TR.TrackID = T.TrackID INNER JOIN TrackList TL ON "
                       "TR.TrackListID=TL.TrackListID WHERE TL.TrackListID = ?",
                   listID) +
           readAll(db,
                   std::string(TrackRepository::m_getTrackMediasPrefix) +
                       "INNER JOIN TrackRef TR ON TR.TrackMediaID = TM.TrackMediaID WHERE TR.TrackListID = ?",
                   listID) +
           readAll(db,
                   std::string(TrackRepository::m_getTrackRefsPrefix) +
                       "INNER JOIN TRACK T ON TR.TrackID = T.TrackID WHERE TR.TrackListID = ? ORDER BY T.Title",
                   listID);
}

double secondsOf(const std::chrono::steady_clock::duration& duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_AllTracksFirstLoad(benchmark::State& state)
{
    BenchLibrary& bench = library();
    std::chrono::steady_clock::duration loading {};
    for (auto _ : state)
    {
        state.PauseTiming();
        auto repositories = std::make_unique<Repositories>(bench.database);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ReferenceCountedObjectPtr<TrackList> list = repositories->load();
        loading += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        if (loadedSlot() == nullptr)
            loadedSlot() = std::move(repositories);
        repositories.reset();
        state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plainLoadQueries(bench.database->handle(), bench.allTracksListID));
    const double plain = secondsOf(std::chrono::steady_clock::now() - start);
    state.counters["vs_plain"] = secondsOf(loading) / static_cast<double>(state.iterations()) / plain;
    state.SetItemsProcessed(state.iterations() * kTracks);
}

// The same first load in steps, as the library makes it behind the "Tracks" screen: the head, then steps
// until the list is whole. "longest_step_ms" is the longest time another call of the library waits.
void BM_AllTracksLoadInSteps(benchmark::State& state)
{
    BenchLibrary& bench = library();
    double longest = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto repositories = std::make_unique<Repositories>(bench.database);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const ReferenceCountedObjectPtr<TrackList> list =
            repositories->tracks.startAllTracksTrackList(repositories->allTracks, 300);
        bool more = true;
        while (more)
        {
            longest = std::max(longest, secondsOf(std::chrono::steady_clock::now() - start));
            start = std::chrono::steady_clock::now();
            more = repositories->tracks.continueAllTracksTrackList();
        }
        longest = std::max(longest, secondsOf(std::chrono::steady_clock::now() - start));
        state.PauseTiming();
        if (list == nullptr || list->getCount() != kTracks)
            state.SkipWithError("the all-tracks list did not load whole");
        repositories.reset();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest * 1000.0;
    state.SetItemsProcessed(state.iterations() * kTracks);
}

// The start of a library that has tracks but no all-tracks list yet (the first start after an import or an
// upgrade): the list is made with one reference per media. Runs last: it gives the list new IDs.
void BM_AllTracksListMade(benchmark::State& state)
{
    BenchLibrary& bench = library();
    loadedSlot().reset();
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.database->ExecNonQuery("DELETE FROM TrackRef WHERE TrackListID IN (SELECT TrackListID FROM TrackList "
                                     "WHERE TrackSourceKind = 62)");
        bench.database->ExecNonQuery("DELETE FROM TrackList WHERE TrackSourceKind = 62");
        auto repositories = std::make_unique<Repositories>(bench.database, false);
        state.ResumeTiming();
        repositories->tracks.ensureAllTracksTrackList(repositories->allTracks);
        state.PauseTiming();
        if (repositories->tracks.getAllTracksTrackListID() == 0)
            state.SkipWithError("no all-tracks list made");
        repositories.reset();
        state.ResumeTiming();
    }
    bench.allTracksListID = bench.database->ExecGetInt("SELECT TrackListID FROM TrackList WHERE TrackSourceKind = 62");
    state.SetItemsProcessed(state.iterations() * kTracks);
}

void BM_AllTracksFirstLoadPlainQueries(benchmark::State& state)
{
    BenchLibrary& bench = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoadQueries(bench.database->handle(), bench.allTracksListID));
    state.SetItemsProcessed(state.iterations() * kTracks);
}

// A page of the list in artist order, from the order the list keeps: once made, no page sorts again.
void BM_SortedPageFromList(benchmark::State& state)
{
    const ReferenceCountedObjectPtr<TrackList> list = loadedList();
    for (auto _ : state)
    {
        std::vector<std::array<std::string, kPageColumns.size()>> page;
        page.reserve(kPageSize);
        for (const TrackList::TrackRefPtr& ref :
             list->getColumnOrderPage(TrackRefColumn::artist, kPageStart, kPageSize))
        {
            page.emplace_back();
            for (size_t c = 0; c < kPageColumns.size(); ++c)
                page.back()[c] = ref->getColumnString(kPageColumns[c]);
        }
        if (page.size() != kPageSize)
            state.SkipWithError("the page is short");
        benchmark::DoNotOptimize(page.data());
    }
}

void BM_SortedPagePlainQuery(benchmark::State& state)
{
    BenchLibrary& bench = library();
    const std::string sql =
        "SELECT T.Title, TM.OutSample - TM.InSample, TM.SampleRate, A.Name, AL.Name, TM.SourceFeedName FROM TrackRef TR "
        "INNER JOIN Track T ON T.TrackID = TR.TrackID INNER JOIN TrackMedia TM ON TM.TrackMediaID = TR.TrackMediaID "
        "LEFT JOIN Artist A ON A.ArtistID = T.ArtistID LEFT JOIN Album AL ON AL.AlbumID = T.AlbumID "
        "WHERE TR.TrackListID = ? ORDER BY A.Name LIMIT " +
        std::to_string(kPageSize) + " OFFSET " + std::to_string(kPageStart);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(bench.database->handle(), sql, bench.allTracksListID));
}

void BM_WholeSortedListFromList(benchmark::State& state)
{
    const ReferenceCountedObjectPtr<TrackList> list = loadedList();
    for (auto _ : state)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        rows.reserve(kTracks);
        TrackList::SharedState::ReadAccess access(list->getState());
        for (const TrackRef* ref : *list->getTrackRefsInColumnOrder(access, TrackRefColumn::artist))
            rows.emplace_back(ref->getColumnString(TrackRefColumn::title),
                              ref->getColumnString(TrackRefColumn::artist));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}

// The list's first artist order after a change of the list, as the first page after a new recording asks.
void BM_ArtistOrderMadeAgain(benchmark::State& state)
{
    const ReferenceCountedObjectPtr<TrackList> list = loadedList();
    for (auto _ : state)
    {
        state.PauseTiming();
        ColumnTextRevision::changed();
        state.ResumeTiming();
        TrackList::SharedState::ReadAccess access(list->getState());
        benchmark::DoNotOptimize(list->getTrackRefsInColumnOrder(access, TrackRefColumn::artist)->data());
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}

void BM_WholeSortedListPlainQuery(benchmark::State& state)
{
    BenchLibrary& bench = library();
    const std::string sql = "SELECT T.Title, A.Name FROM TrackRef TR INNER JOIN Track T ON T.TrackID = TR.TrackID "
                            "LEFT JOIN Artist A ON A.ArtistID = T.ArtistID WHERE TR.TrackListID = ? ORDER BY A.Name";
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(bench.database->handle(), sql, bench.allTracksListID));
    state.SetItemsProcessed(state.iterations() * kTracks);
}

} // namespace

BENCHMARK(BM_AllTracksFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTracksFirstLoadPlainQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTracksLoadInSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedPageFromList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedPagePlainQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeSortedListFromList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSortedListPlainQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtistOrderMadeAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTracksListMade)->Unit(benchmark::kMillisecond);
