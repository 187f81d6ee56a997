// Inserting 100,000 rows in one transaction through the database layer, against raw SQLite
// with one prepared statement: the ratio of the two is the layer's cost.

#include "oc_basics/database/oc_Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_InsertThroughLayer(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        ScratchFile file;
        oc::ReferenceCountedObjectPtr<BenchDatabase> db(new BenchDatabase());
        db->InitImpl(file.path.string());
        state.ResumeTiming();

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

        state.PauseTiming();
        db = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertRawSqlite(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        ScratchFile file;
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        state.ResumeTiming();

        sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
        for (int i = 0; i < kRows; ++i)
        {
            const std::string text = rowText(i);
            sqlite3_bind_int(stmt, 1, i);
            sqlite3_bind_text(stmt, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 3, i * 0.5);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_InsertThroughLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRawSqlite)->Unit(benchmark::kMillisecond);
