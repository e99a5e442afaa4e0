// A commit of a 2,000-component composite and a branch's mutableCopy (serialise and reparse, which every
// accept and merge does), against nlohmann-json doing the same to the same document, in one run:
// "ratio" is our time over the peer's.
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <cstdlib>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A file that cannot be opened yields an empty string, on which nlohmann's parse then throws.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 100 pages of 20 components, each with a storage id.
VoruzaDCXComposite::Ptr benchComposite(const std::string& folder)
{
    // Works in two stages: the manifest writes itself to a seed file, then that JSON gets the
    // storage-id map and is saved as the composite's manifest, which createWithPath opens.
    auto m = VoruzaDCXManifest::manifestWithName(std::string("Bench"), std::string("application/vnd.voruza.test+dcx"));
    auto children = ns::Array::create();
    auto storage = ns::Dictionary::create();
    for (int n = 0; n < 100; ++n) {
        auto components = ns::Array::create();
        for (int c = 0; c < 20; ++c) {
            // Page and position together keep ids unique over all 2,000 components, from C0-0 to
            // C99-19. The paths below repeat from page to page and differ only through their
            // page's own path.
            std::string id = "C" + std::to_string(n) + "-" + std::to_string(c);
            components->addObject(ns::Dictionary::create({{"id", id},
                                                          {"path", "layer" + std::to_string(c) + ".png"},
                                                          {"type", "image/png"},
                                                          {"state", "modified"},
                                                          {"etag", "\"0123456789abcdef\""},
                                                          {"length", 123456}}));
            // All ids share one storage file name, and no such file is created here; the map only
            // has to have its full 2,000 entries.
            storage->setObject("0123456789ABCDEF0123456789ABCDEF0123.png", id);
        }
        children->addObject(ns::Dictionary::create(
            {{"id", "N" + std::to_string(n)}, {"path", "page" + std::to_string(n)}, {"components", components}}));
    }
    m->rootNode()->dict()->setObject(children, "children");
    // The seed lies beside the folder and not in it, because the callers have just removed the
    // folder and it is created only further down.
    std::string seed = folder + ".seed";
    if (!m->writeToFile(seed, true))
        std::abort();
    // Reread so the tables hold every component, then give it the storage-id map.
    std::string text = readFile(seed);
    auto json = nlohmann::json::parse(text);
    nlohmann::json ids;
    for (const auto& [k, v] : *storage)
        ids[k] = v.stringOr();
    json["local"]["copyOnWrite#storageIds"] = ids;
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the manifest is
    // complete on disk before the composite is opened.
    std::ofstream(folder + "/manifest") << json.dump();
    std::filesystem::remove(seed);
    return VoruzaDCXComposite::createWithPath(folder, nullptr, nullptr);
}

// Both benchmarks use this one path, so each clears it before building its composite, and they
// must not run at the same time.
const std::string& folder()
{
    static std::string path = (std::filesystem::temp_directory_path() / "pelloc-bench-outcomes").string();
    return path;
}

void commitChanges(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count, so
    // a folder from an earlier call can still be there.
    std::filesystem::remove_all(folder());
    auto composite = benchComposite(folder());
    std::string manifestFile = folder() + "/manifest";
    // Parsed once, outside the loop: the peer's time covers dumping, writing and renaming, but no
    // parsing.
    nlohmann::json json = nlohmann::json::parse(readFile(manifestFile));
    std::string peerFile = folder() + "/peer.json";
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // Set again in each iteration and before the clock starts, so every timed commit begins
        // with a dirty manifest.
        composite->current()->manifest()->setIsDirty(true);
        auto t0 = Clock::now();
        bool ok = composite->commitChangesWithError(nullptr);
        auto t1 = Clock::now();
        {
            // The inner block closes the stream before the rename, so peer.json is replaced by a
            // finished file and the closing flush falls within the peer's time.
            std::ofstream out(peerFile + ".tmp", std::ios::binary);
            out << json.dump(2);
        }
        std::rename((peerFile + ".tmp").c_str(), peerFile.c_str());
        auto t2 = Clock::now();
        if (!ok)
            state.SkipWithError("commit failed");
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["components"] = double(composite->current()->getAllComponents().size());
    state.counters["nlohmann_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(commitChanges)->UseManualTime()->Unit(benchmark::kMillisecond);

void mutableCopy(benchmark::State& state)
{
    std::filesystem::remove_all(folder());
    auto composite = benchComposite(folder());
    auto branch = composite->current();
    nlohmann::json json = nlohmann::json::parse(readFile(folder() + "/manifest"));
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto copy = branch->mutableCopy();
        auto t1 = Clock::now();
        // The peer serialises without indentation here, unlike the dump(2) in commitChanges, and
        // parses the text straight from memory.
        auto reparsed = nlohmann::json::parse(json.dump());
        auto t2 = Clock::now();
        // Both results live until the end of the iteration, so destroying them falls outside the
        // two measured intervals.
        benchmark::DoNotOptimize(copy);
        benchmark::DoNotOptimize(reparsed);
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["nlohmann_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(mutableCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
