// The brushes manager against the store beneath it, each reported as a ratio (manager / peer) of one run:
// a warm parameter fill of a stored ribbon brush against SetParamsFromGUID alone on the same store, and the
// brush list over 500 brushes against sorting their GUIDs.
#include "brushdata/BrushesManager.h"
#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/SetParamsFromGUID.h"

#include "engine/brushengine/Parameters.h"

#include "brushdata/tests/LibraryTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void report(benchmark::State& state, double ours, double peer)
{
    state.counters["manager_us"] = benchmark::Counter(ours * 1e6 / state.iterations());
    state.counters["peer_us"] = benchmark::Counter(peer * 1e6 / state.iterations());
    state.counters["ratio"] = ours / peer;
}

std::string guidNumber(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", 0x10000000 + i, i);
    return text;
}

// A data folder with `count` stored brushes, the first a ribbon brush with a 64² colour texture.
fs::path makeStore(const std::string& name, int count, std::vector<std::string>& guids)
{
    const fs::path root = librarytest::scratch("bench-" + name);
    for (int i = 0; i < count; ++i) {
        librarytest::BrushSpec spec;
        spec.guid = guidNumber(i);
        spec.created = "2024-01-01T00:00:" + std::to_string(10 + i % 50) + "Z";
        spec.memberOf = brushdata::kLocalStoreGroup;
        librarytest::writeBrushFolder(root / "Brushes", spec);
        guids.push_back(spec.guid);
    }
    return root;
}

void BM_WarmParamsVersusStoreAlone(benchmark::State& state)
{
    std::vector<std::string> guids;
    const fs::path root = makeStore("params", 1, guids);
    auto manager = BrushesManager::initWithDataDirectory(root.string());
    brushdata::ResolverCache cache;
    brushdata::LocalClient store(&cache, false);
    store.setDataDirectory(root.string());
    store.LoadAll();
    {
        // Both warm: images loaded, the document group already added.
        BrushEngine::Parameters first;
        manager->setParams(first, guids[0]);
        brushdata::SetParamsFromGUID(first, &cache, &store, guids[0], 1, {}, true);
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        BrushEngine::Parameters a, b;
        auto start = Clock::now();
        manager->setParams(a, guids[0]);
        ours += seconds(start);
        start = Clock::now();
        brushdata::SetParamsFromGUID(b, &cache, &store, guids[0], 1, {}, true);
        peer += seconds(start);
        benchmark::DoNotOptimize(a.Find("maintexture"));
        benchmark::DoNotOptimize(b.Find("maintexture"));
    }
    manager.reset();
    fs::remove_all(root);
    report(state, ours, peer);
}
BENCHMARK(BM_WarmParamsVersusStoreAlone)->Unit(benchmark::kMicrosecond);

void BM_BrushListVersusSortingGUIDs(benchmark::State& state)
{
    std::vector<std::string> guids;
    const fs::path root = makeStore("list", 500, guids);
    auto manager = BrushesManager::initWithDataDirectory(root.string());
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ns::ArrayPtr list = manager->getBrushList(true);
        ours += seconds(start);
        start = Clock::now();
        std::vector<std::string> sorted = guids;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        peer += seconds(start);
        benchmark::DoNotOptimize(list->count());
        benchmark::DoNotOptimize(sorted.data());
    }
    manager.reset();
    fs::remove_all(root);
    report(state, ours, peer);
}
BENCHMARK(BM_BrushListVersusSortingGUIDs)->Unit(benchmark::kMicrosecond);

} // namespace
