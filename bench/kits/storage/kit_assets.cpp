// A store of 1,000 projects in one root collection. Opening it with its cache reads the info file and
// finds the root through the cache; opening it without (the rebuild) reads every folder and writes every
// row; the upload query asks whether any project needs a push. Each runs beside SQLite used directly on
// the same file for the same rows, so the ratio is what the object layer and the records add.
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "bench/kits/storage/kit_assets_store.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kProjects = 1000;
const char* kType = "application/vnd.voruza.pelloc.project+dcx";

struct Store {
    fs::path dir;
    std::string root;
    std::string rootGuid;

    Store()
    {
        dir = fs::temp_directory_path() / ("pelloc-bench-assets-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        root = (dir / "AssetContext").string();
        auto context = open();
        rootGuid = context->rootCollection()->guid();

        // One real composite, copied under 1,000 names; the root lists them all.
        bench_assets::fillWithCopiedProjects(dir, root, rootGuid, kType, kProjects);
        context = nullptr;
        dropCache();
        open(); // the rebuild writes the rows
    }
    ~Store()
    {
        ns::testing::FileRoots::use("");
        fs::remove_all(dir);
    }
    std::shared_ptr<TWKAssetContext> open()
    {
        ns::ErrorPtr error;
        auto context = TWKAssetContext::createContextAtPath(root, "user", 1, nullptr, "client", kType, "metadata",
                                                            "voruzapelloc", "pelloc", {}, &error);
        if (error)
            throw std::runtime_error(error->description());
        return context;
    }
    std::string cache() const { return root + "/AssetContextCache.sqlite"; }
    void dropCache()
    {
        for (auto suffix : {"", "-wal", "-shm"})
            fs::remove(cache() + suffix);
    }
};

Store& store()
{
    static Store s;
    return s;
}

sqlite3* openDirect()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(store().cache().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return db;
}

std::int64_t step(sqlite3* db, const char* sql, const std::string& text = {})
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (!text.empty())
        sqlite3_bind_text(s, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    std::int64_t rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(s);
    return rows;
}

void BM_OpenWithCache(benchmark::State& state)
{
    store();
    for (auto _ : state) {
        auto context = store().open();
        benchmark::DoNotOptimize(context->rootCollection()->assetCount());
    }
}
BENCHMARK(BM_OpenWithCache)->Unit(benchmark::kMillisecond);

// The same file: its metadata, then the root's row by GUID.
void BM_OpenWithCacheDirect(benchmark::State& state)
{
    store();
    for (auto _ : state) {
        sqlite3* db = openDirect();
        step(db, "SELECT key, value FROM Z_METADATA");
        benchmark::DoNotOptimize(step(db, "SELECT * FROM TWKAssetManagedObject WHERE guid = ?1", store().rootGuid));
        sqlite3_close(db);
    }
}
BENCHMARK(BM_OpenWithCacheDirect)->Unit(benchmark::kMillisecond);

void BM_OpenRebuild(benchmark::State& state)
{
    store();
    for (auto _ : state) {
        store().dropCache();
        auto context = store().open();
        benchmark::DoNotOptimize(context->rootCollection()->assetCount());
    }
}
BENCHMARK(BM_OpenRebuild)->Unit(benchmark::kMillisecond);

// The same rows written straight: a table, 1,001 inserts and the parent links, in one transaction.
void BM_OpenRebuildDirect(benchmark::State& state)
{
    store();
    std::string file = (store().dir / "direct.sqlite").string();
    for (auto _ : state) {
        for (auto suffix : {"", "-wal", "-shm"})
            fs::remove(file + suffix);
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode = WAL; BEGIN;"
            "CREATE TABLE T (Z_PK INTEGER PRIMARY KEY, guid TEXT, type INTEGER, creationDate REAL, etag TEXT,"
            " requiresUpload INTEGER, requiresMerge INTEGER, parentAsset INTEGER);"
            "CREATE INDEX T_guid ON T (guid); CREATE INDEX T_parent ON T (parentAsset);"
            "INSERT INTO T (guid, type, creationDate, requiresUpload, requiresMerge) VALUES ('ROOT', 0, 0, 0, 0);",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO T (guid, type, creationDate, requiresUpload, requiresMerge, parentAsset) "
                           "VALUES (?1, 1, 0, 1, 0, 1)",
                           -1, &insert, nullptr);
        for (int i = 0; i < kProjects; ++i) {
            char guid[16];
            std::snprintf(guid, sizeof guid, "P-%04d", i);
            sqlite3_bind_text(insert, 1, guid, -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_OpenRebuildDirect)->Unit(benchmark::kMillisecond);

// Every copied project has local changes; the query finds the first.
void BM_UploadQuery(benchmark::State& state)
{
    auto context = store().open();
    for (auto _ : state)
        benchmark::DoNotOptimize(context->hasPendingUploads());
}
BENCHMARK(BM_UploadQuery)->Unit(benchmark::kMicrosecond);

void BM_UploadQueryDirect(benchmark::State& state)
{
    store();
    sqlite3* db = openDirect();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            step(db, "SELECT Z_PK FROM TWKAssetManagedObject WHERE type = 1 AND requiresUpload != 0 LIMIT 1"));
    sqlite3_close(db);
}
BENCHMARK(BM_UploadQueryDirect)->Unit(benchmark::kMicrosecond);

// No project needs a push: both have to look at every row.
void BM_UploadQueryNone(benchmark::State& state)
{
    auto context = store().open();
    sqlite3* db = openDirect();
    sqlite3_exec(db, "UPDATE TWKAssetManagedObject SET requiresUpload = 0", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(context->hasPendingUploads());
}
BENCHMARK(BM_UploadQueryNone)->Unit(benchmark::kMicrosecond);

void BM_UploadQueryNoneDirect(benchmark::State& state)
{
    store();
    sqlite3* db = openDirect();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            step(db, "SELECT Z_PK FROM TWKAssetManagedObject WHERE type = 1 AND requiresUpload != 0 LIMIT 1"));
    sqlite3_close(db);
}
BENCHMARK(BM_UploadQueryNoneDirect)->Unit(benchmark::kMicrosecond);

} // namespace
