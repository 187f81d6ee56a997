// Inserting 100,000 rows in one transaction through the database layer, against raw SQLite
// with one prepared statement, taking turns in one benchmark: the ratio of the two is the layer's cost.

#include "oc_basics/database/oc_Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kRows = 100000;
const char* const kCreate = "CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER, s TEXT, d REAL)";
const char* const kInsert = "INSERT INTO T (n, s, d) VALUES (?, ?, ?)";

class BenchDatabase : public oc::Database
{
public:
    std::string getDatabaseSQL() override { return kCreate; }
    std::string getUpgradeSQL(long long) override { return {}; }
};

// A fresh database file per run, removed afterwards.
class ScratchFile
{
public:
    ScratchFile()
    {
        char pattern[] = "/tmp/oc_bench_db_XXXXXX";
        dir = mkdtemp(pattern);
        path = dir / "bench.db";
    }
    ~ScratchFile() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::filesystem::path path;
};

std::string rowText(int i)
{
    return "row " + std::to_string(i);
}

// One insert of every row through the database layer; the seconds it took.
double insertThroughLayer()
{
    ScratchFile file;
    oc::ReferenceCountedObjectPtr<BenchDatabase> db(new BenchDatabase());
    db->InitImpl(file.path.string());
    const auto start = std::chrono::steady_clock::now();
    db->BeginTransaction();
    sqlite3_stmt* stmt = nullptr;
    db->Prepare(kInsert, &stmt);
    for (int i = 0; i < kRows; ++i)
    {
        db->BindInt(&stmt, 1, i);
        db->BindText(&stmt, 2, rowText(i));
        db->BindDouble(&stmt, 3, i * 0.5);
        db->ExecNonQuery(&stmt);
    }
    db->Finalize(&stmt);
    db->CommitTransaction();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same through raw SQLite with one prepared statement; negative when an insert failed.
double insertRawSqlite()
{
    ScratchFile file;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i)
    {
        const std::string text = rowText(i);
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_text(stmt, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 3, i * 0.5);
        failed = failed || sqlite3_step(stmt) != SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    return failed ? -1.0 : seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// The layer and raw SQLite take turns, each iteration both, the one to go first alternating, so that a load
// on the machine falls on both alike. The time is the layer's; "raw_ms" is raw SQLite's, "ratio" the layer's
// median over raw SQLite's median.
void BM_InsertThroughLayerAgainstRaw(benchmark::State& state)
{
    std::vector<double> layer;
    std::vector<double> raw;
    bool layerFirst = true;
    for (auto _ : state)
    {
        double layerSeconds = 0.0;
        double rawSeconds = 0.0;
        if (layerFirst)
        {
            layerSeconds = insertThroughLayer();
            rawSeconds = insertRawSqlite();
        }
        else
        {
            rawSeconds = insertRawSqlite();
            layerSeconds = insertThroughLayer();
        }
        layerFirst = !layerFirst;
        if (rawSeconds < 0.0)
        {
            state.SkipWithError("insert failed");
            return;
        }
        state.SetIterationTime(layerSeconds);
        layer.push_back(layerSeconds);
        raw.push_back(rawSeconds);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    if (layer.empty())
        return;
    state.counters["layer_ms"] = median(layer) * 1000.0;
    state.counters["raw_ms"] = median(raw) * 1000.0;
    state.counters["ratio"] = median(raw) > 0.0 ? median(layer) / median(raw) : 0.0;
}

} // namespace

BENCHMARK(BM_InsertThroughLayerAgainstRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
