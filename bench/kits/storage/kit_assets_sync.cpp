// The minute timer's scheduling pass over a store of 1,000 projects of which 10 have changes to push, beside
// the cache's upload query alone: the fetch of the rows that need a push, which the pass runs first. The
// ratio is what the pass adds to its query: the bookkeeping sets, the 10 records and their hand-over to the
// transfer queue. Pushes go to a stand-in that keeps them; between passes they fail with an error no table
// names, so the next pass finds the same 10 due. The watcher polls a loopback storage host that knows
// nothing, and the main loop runs on the manual clock, so the timer itself never fires.
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKCompositeTransfer.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/Predicate.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "bench/kits/storage/kit_assets_store.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kProjects = 1000;
constexpr int kDue = 10;
const char* kType = "application/vnd.voruza.pelloc.project+dcx";

class FixedToken : public TWKAccountToken {
public:
    FixedToken() : TWKAccountToken(nullptr) {}
    std::optional<std::string> getToken() override { return std::string("token"); }
};

// Keeps every push it is handed until the bench fails them.
class KeptPushes : public TWKCompositeTransfer {
public:
    void pullComposite(const CompositePtr&, const SessionPtr&, const QueuePtr&, long,
                       PullCompletion completion) override
    {
        completion(nullptr, ns::Error::create("BenchDomain", 1));
    }
    void pushComposite(const CompositePtr&, bool, const SessionPtr&, const QueuePtr&, long,
                       PushCompletion completion) override
    {
        kept.push_back(std::move(completion));
    }
    std::vector<PushCompletion> kept;
};

struct SyncStore {
    ns::testing::ManualClockScope clock;
    voruza::testing::ScriptedStorageServer storage;
    fs::path dir;
    std::string root;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<KeptPushes> pushes = std::make_shared<KeptPushes>();

    SyncStore()
    {
        dir = fs::temp_directory_path() / ("pelloc-bench-assets-sync-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auto config =
            ns::Dictionary::create({{ns::AppConfiguration::kStorageServiceProductionURL, storage.baseURL("prod/")},
                                    {ns::AppConfiguration::kStorageServiceStageURL, storage.baseURL("stage/")}});
        std::string plist = (dir / "Configuration.plist").string();
        if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), plist, ns::PropertyListFormat::XML))
            std::abort();
        ns::testing::ConfigurationFile::use(plist);
        root = (dir / "AssetContext").string();

        // One real composite copied under 1,000 names, all listed by the root; the rebuild gives every copy
        // a row that needs a push, and all but the first 10 are then marked pushed.
        std::string rootGuid = open()->rootCollection()->guid();
        context = nullptr;
        bench_assets::fillWithCopiedProjects(dir, root, rootGuid, kType, kProjects);
        std::string cache = root + "/" + TWKAssetContext::CACHE_FILE_NAME();
        for (auto suffix : {"", "-wal", "-shm"})
            fs::remove(cache + suffix);
        open();
        context = nullptr;
        sqlite3* db = nullptr;
        sqlite3_open_v2(cache.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "UPDATE TWKAssetManagedObject SET requiresUpload = 0 WHERE type = 1 AND guid >= 'P-0010'",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);

        TWKAccountModel::setInstance(std::make_shared<TWKAccountModel>());
        TWKAccountModel::instance()->setNetworkState(1);
        context = open();
        context->setCompositeTransfer(pushes);
        context->setAccountToken(std::make_shared<FixedToken>());
        failKeptPushes();
    }
    ~SyncStore()
    {
        context->shutdown();
        ns::RunLoop::main().runUntilIdle();
        context = nullptr;
        TWKAccountModel::setInstance(nullptr);
        ns::testing::ConfigurationFile::use("");
        ns::testing::FileRoots::use("");
        fs::remove_all(dir);
    }
    std::shared_ptr<TWKAssetContext> open()
    {
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath(root, "user", 1, nullptr, "client", kType, "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        if (error)
            throw std::runtime_error(error->description());
        return context;
    }
    // The kept pushes fail; their completions reach the main loop, which runs them.
    void failKeptPushes()
    {
        auto kept = std::move(pushes->kept);
        pushes->kept.clear();
        for (auto& completion : kept)
            completion(false, ns::Error::create("BenchDomain", 1));
        ns::RunLoop::main().runUntilIdle();
        if (!context->dcxScheduledUploads().empty())
            throw std::runtime_error("pushes still scheduled after their failure");
    }
};

void BM_SchedulingPass(benchmark::State& state)
{
    SyncStore store;
    std::size_t pushed = 0;
    for (auto _ : state) {
        store.context->handleTimer(nullptr);
        state.PauseTiming();
        pushed += store.pushes->kept.size();
        store.failKeptPushes();
        state.ResumeTiming();
    }
    state.counters["pushes_per_pass"] = double(pushed) / double(state.iterations());
    if (pushed != std::size_t(kDue) * state.iterations())
        state.SkipWithError("a pass did not find the 10 due projects");
}
BENCHMARK(BM_SchedulingPass)->Unit(benchmark::kMicrosecond);

// The ceiling: the pass's first step, the same fetch through the same cache.
void BM_SchedulingPassUploadQuery(benchmark::State& state)
{
    SyncStore store;
    auto cache = store.context->cacheContext();
    auto predicate = ns::Predicate::andPredicate({ns::Predicate::equal(TWKAssetContext::TYPE_ATTRIBUTE(), 1),
                                                  ns::Predicate::isTrue(TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE())});
    std::size_t rows = 0;
    for (auto _ : state) {
        auto found = cache->executeFetchRequest({TWKAssetContext::ENTITY_NAME(), predicate});
        rows += found ? found->size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows_per_query"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_SchedulingPassUploadQuery)->Unit(benchmark::kMicrosecond);

} // namespace
