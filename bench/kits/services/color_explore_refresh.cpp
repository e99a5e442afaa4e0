// The explore refresh: 100 themes from the loopback theme server recorded in the local store and the explore
// collection, first on an empty store and then again with an unchanged answer; beside it, the same GET through
// the HTTP service alone, with nothing done with the answer. Compare the medians (real time).
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorLocalStore.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Setting {
    voruza::testing::AuthScope auth;
    VoruzaColorThemeServer server{VoruzaColorThemeServer::Connections::Pooled};
    std::string dir;

    Setting()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        dir = (std::filesystem::temp_directory_path() / ("pelloc-bench-color-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        ns::testing::FileRoots::use(dir);
        server.start();
        server.setAnswer({200, VoruzaColorThemeServer::themesAnswer(100)});
        VoruzaColorClientInfo::sharedInstance()->setVoruzaColorHost(server.host());
    }
};

Setting& setting()
{
    static Setting* made = new Setting;
    return *made;
}

void openEmptyStore()
{
    auto& manager = VoruzaColorSyncManager::sharedManager();
    manager.closeLocalStorage();
    // Absent on the first run, which is no failure.
    (void)ns::PersistentStoreCoordinator::destroyStoreAtPath(
        *VoruzaColorSyncManager::userDirectory(ns::SearchPathDirectory::Document) + "/" +
        VoruzaColorLocalStore::kFileName);
    VoruzaColorAppModel::sharedModel().exploreThemeCollection()->setCollection(VoruzaColorThemeOrderedSet::create());
    manager.setVoruzaColorClientInfo(VoruzaColorClientInfo::sharedInstance());
    manager.initializeLocalStorage();
}

// The answer's store steps run on the main thread: it spins until the completion.
bool refresh()
{
    auto done = std::make_shared<std::atomic<int>>(0);
    VoruzaColorSyncManager::sharedManager().fetchMostPopularThemesWithSuccessCompletion([done](bool ok) {
        *done = ok ? 1 : 2;
        ns::dispatch::async(ns::dispatch::mainQueue(), [] {}); // wakes the loop to look
    });
    ns::RunLoop::main().runUntil([&] { return *done != 0; });
    return *done == 1;
}

void BM_ExploreRefreshEmptyStore(benchmark::State& state)
{
    setting();
    for (auto _ : state) {
        state.PauseTiming();
        openEmptyStore();
        state.ResumeTiming();
        if (!refresh())
            state.SkipWithError("refresh failed");
    }
}
BENCHMARK(BM_ExploreRefreshEmptyStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_ExploreRefreshUnchanged(benchmark::State& state)
{
    setting();
    openEmptyStore();
    refresh();
    for (auto _ : state)
        if (!refresh())
            state.SkipWithError("refresh failed");
}
BENCHMARK(BM_ExploreRefreshUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_SameGETThroughTheHTTPService(benchmark::State& state)
{
    auto& s = setting();
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(s.server.host()), "VoruzaColor", {});
    const auto url = *ns::URL::URLWithString(
        s.server.host() + "themes?filter=public&maxNumber=100&sort=view_count&startIndex=0&time=all");
    for (auto _ : state) {
        auto response = service->getResponseForDataRequest(ns::URLRequest(url), 0, {});
        if (!response || response->statusCode() != 200)
            state.SkipWithError("GET failed");
        benchmark::DoNotOptimize(response);
    }
    service->invalidateServiceCancelingPendingRequests(true);
}
BENCHMARK(BM_SameGETThroughTheHTTPService)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace
