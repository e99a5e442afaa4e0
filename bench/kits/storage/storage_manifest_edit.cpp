// Manifest edits against the manifest's own reader and deep copy, in one run. "ratio" is the edit's
// time over the peer's: updating every component walks the tree once per update, so its ratio to one
// parse grows with the manifest; a subtree insert should stay a small multiple of copying the subtree.
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// `nodes` pages of 20 components each, as bytes the manifest wrote.
ns::Data manifestData(int nodes)
{
    auto m = VoruzaDCXManifest::manifestWithName(std::string("Bench"), std::string("application/vnd.voruza.test+dcx"));
    auto children = ns::Array::create();
    for (int n = 0; n < nodes; ++n) {
        auto components = ns::Array::create();
        for (int c = 0; c < 20; ++c)
            components->addObject(ns::Dictionary::create({
                {"id", "C" + std::to_string(n) + "-" + std::to_string(c)},
                {"path", "layer" + std::to_string(c) + ".png"},
                {"type", "image/png"},
                {"state", "unmodified"},
                {"etag", "\"0123456789abcdef\""},
                {"version", "3"},
                {"length", 123456},
            }));
        children->addObject(ns::Dictionary::create(
            {{"id", "N" + std::to_string(n)}, {"path", "page" + std::to_string(n)}, {"components", components}}));
    }
    m->rootNode()->dict()->setObject(children, "children");
    return m->localData();
}

void updateEveryComponent(benchmark::State& state)
{
    ns::Data data = manifestData(int(state.range(0)) / 20);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // The parse is short beside the updates: the best of three keeps a busy machine out of the ratio.
        double parse = 1e300;
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            auto parsed = VoruzaDCXManifest::createWithData(data);
            auto t1 = Clock::now();
            benchmark::DoNotOptimize(parsed);
            parse = std::min(parse, seconds(t1 - t0));
        }
        auto m = VoruzaDCXManifest::createWithData(data);
        std::vector<std::shared_ptr<VoruzaDCXMutableComponent>> updates;
        for (const auto& entry : m->allComponents()) {
            auto copy = entry.second->mutableCopy();
            copy->setState(std::string("modified"));
            updates.push_back(copy);
        }
        auto t2 = Clock::now();
        for (const auto& update : updates)
            benchmark::DoNotOptimize(m->updateComponent(update));
        auto t3 = Clock::now();
        peer += parse;
        ours += seconds(t3 - t2);
        state.SetIterationTime(seconds(t3 - t2));
    }
    state.counters["components"] = double(state.range(0));
    state.counters["parse_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(updateEveryComponent)->Arg(4000)->Arg(40000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void insertSubtree(benchmark::State& state)
{
    // 100 pages of 20 under one top node: 2,000 components.
    ns::Data data = manifestData(100);
    auto source = VoruzaDCXManifest::createWithData(data);
    auto top = VoruzaDCXMutableManifestNode::nodeWithType(std::nullopt, std::string("book"), std::nullopt);
    top->setNodeId(std::string("TOP"));
    source->addChild(top);
    for (const auto& page : source->children())
        if (page->nodeId() != "TOP")
            source->moveChild(source->allChildren().at(*page->nodeId()), source->allChildren().at("TOP"), 0);
    auto subtree = source->findNodeById("TOP");
    auto target = VoruzaDCXManifest::manifestWithName(std::string("T"), std::string("application/vnd.voruza.test+dcx"));
    double ours = 0, peer = 0;
    long n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(subtree);
        auto t1 = Clock::now();
        auto inserted = target->insertChild(source->allChildren().at("TOP"), source, nullptr, 0, false,
                                            "import" + std::to_string(n++), false, nullptr, nullptr, nullptr);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(copy);
        if (!inserted)
            state.SkipWithError("insert refused");
        // Back to an empty target, off the clock.
        target->removeAllChildrenWithRemovedComponents();
        peer += seconds(t1 - t0);
        ours += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    state.counters["copy_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(insertSubtree)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
