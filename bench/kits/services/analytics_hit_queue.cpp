// The hit queue's writes: 10,000 hits committed one statement each, as the worker does, in a plain loop of the
// worker's own insert under the queue's settings (a write-ahead log synced at its checkpoints) beside the same
// loop under the settings the queue had before (a truncated rollback journal, never synced). "ratio" is the
// first over the second, per repetition; read its median (the goal is at most 1.3). "worker_s" is the worker
// queueing the same hits while offline, until its count says all are stored, for scale.
#include "analytics/RVQAnalyticsWorker.h"
#include "bench/kits/services/analytics_bench_hits.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/net/Reachability.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int kHits = 10000;

// Seconds for kHits inserts into a fresh file under `pragmas`; negative when SQLite refused.
double insertLoop(const std::string& path, const char* pragmas)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return -1;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS HITS (ID INTEGER PRIMARY KEY AUTOINCREMENT, URL TEXT, "
                           "TIMESTAMP INTEGER)",
                           nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT INTO HITS (url, timestamp) VALUES (@URL, @TS)", -1, &insert, nullptr) ==
                  SQLITE_OK;
    auto begin = std::chrono::steady_clock::now();
    for (int n = 0; ok && n < kHits; ++n) {
        const std::string text = benchHitText(n);
        sqlite3_bind_text(insert, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1700000000 + n);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok ? seconds : -1;
}

void BM_HitQueueWritesAgainstTheOldSettings(benchmark::State& state)
{
    AnalyticsTestServer server;
    AnalyticsTestScope scope(collectionConfiguration(server.host()));
    RVQAnalyticsWorker& worker = scope.core().worker();
    const std::string loop = scope.cacheFolder() + "/bench-loop.sqlite";
    scope.reachability().setFlags(0);
    scope.reachability().fireChange();
    for (auto _ : state) {
        double now = insertLoop(loop, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        double before = insertLoop(loop, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=OFF");
        if (now < 0 || before < 0)
            state.SkipWithError("SQLite refused the loop");

        worker.clearAllHits();
        while (worker.queueSize() > 0)
            std::this_thread::yield();
        const std::int64_t stamp = 1700000000;
        auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kHits; ++n)
            worker.queue(benchHitText(n), stamp);
        while (worker.queueSize() < kHits)
            std::this_thread::yield();
        double queued = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.SetIterationTime(now);
        state.counters["now_s"] = now;
        state.counters["before_s"] = before;
        state.counters["ratio"] = now / before;
        state.counters["worker_s"] = queued;
    }
}

BENCHMARK(BM_HitQueueWritesAgainstTheOldSettings)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
