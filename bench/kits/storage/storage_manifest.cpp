// The manifest reader and writer against nlohmann-json parsing and dumping the same bytes, in one run:
// "ratio" is our time over the peer's for the same document.
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <cstdlib>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A project of `nodes` pages with 20 components each, written by the manifest itself.
const std::string& manifestFile(int nodes)
{
    // Kept for the life of the program, so each size is generated once however often the
    // benchmarks ask. Later insertions in a std::map do not move its elements, so the returned
    // references stay valid.
    static std::map<int, std::string> files;
    // Indexing inserts an empty path for a new size, and that empty string is what marks the file
    // as not yet written.
    auto& path = files[nodes];
    if (!path.empty())
        return path;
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
                {"md5", "1B2M2Y8AsgTpgAmY7PhCfg=="},
                {"length", 123456},
                {"width", 2048.5},
                {"height", 1536},
            }));
        // With 20 components a page, 200 nodes make 4,000 components and 2,000 nodes make 40,000.
        children->addObject(ns::Dictionary::create({{"id", "N" + std::to_string(n)},
                                                    {"path", "page" + std::to_string(n)},
                                                    {"name", "Page"},
                                                    {"components", components}}));
    }
    m->rootNode()->dict()->setObject(children, "children");
    path = (std::filesystem::temp_directory_path() / ("pelloc-bench-manifest-" + std::to_string(nodes) + ".json"))
               .string();
    if (!m->writeToFile(path, true))
        std::abort();
    return path;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each side starts from the path, so opening and reading the file counts for both and the ratio
// compares whole loads.
void manifestWithContentsOfFile(benchmark::State& state)
{
    // Fetched before the loop, so generating the document on first use is never timed.
    const std::string& path = manifestFile(int(state.range(0)));
    double ours = 0, peer = 0;
    std::size_t components = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(path);
        auto t1 = Clock::now();
        nlohmann::json json = nlohmann::json::parse(readFile(path));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(json);
        // Counted after the last clock reading. The manifest and the peer's document are also
        // destroyed after it, so neither teardown enters the ratio.
        components = manifest->allComponents().size();
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["components"] = double(components);
    state.counters["nlohmann_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
// The argument is the number of pages. The second size is ten times the first, so a ratio that
// rises between them shows the reader scaling worse than the peer.
BENCHMARK(manifestWithContentsOfFile)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

void localData(benchmark::State& state)
{
    const std::string& path = manifestFile(int(state.range(0)));
    // Both documents are loaded once and only serialised in the loop; nothing edits the manifest
    // between iterations.
    auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(path);
    nlohmann::json json = nlohmann::json::parse(readFile(path));
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ns::Data data = manifest->localData();
        auto t1 = Clock::now();
        // Both sides produce their text in memory, so no file writing enters either time.
        std::string text = json.dump(2);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(text);
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    // The peer's summed seconds become mean milliseconds per iteration: 0.5 s over 10 iterations
    // gives 50.
    state.counters["nlohmann_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(localData)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
