// The preview reader at 2,000, 20,000 and 200,000 layers: the document read from its text, its tree built and
// walked by the layer enumerator, as a PSD's open does. "ns_per_layer" stays about the same from row to row when the
// reading is linear in its layers; read the rows' medians against each other.
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string layerJSON(const char* type, long id, long left, long top, const std::string& more = {})
{
    return R"({"layerName": "L)" + std::to_string(id) + R"(", "layerId": )" + std::to_string(id) + R"(, "type": ")" +
           type + R"(", "visible": true, "bounds": {"left": )" + std::to_string(left) + R"(, "top": )" +
           std::to_string(top) + R"(, "right": )" + std::to_string(left + 40) + R"(, "bottom": )" +
           std::to_string(top + 30) + "}" + more + "}";
}

// `layers` entries in all, side by side under the root: a long list is where a reader that looks back over the
// list for each new entry shows. Every tenth entry is a group holding one of the others.
std::string document(long layers)
{
    std::string children;
    for (long id = 1; id <= layers;) {
        if (id > 1)
            children += ",";
        if (id % 10 == 0 && id < layers) {
            children += layerJSON("layerSection", id, 0, 0,
                                  R"(, "children": [)" + layerJSON("layer", id + 1, id % 4000, id % 3000) + "]");
            id += 2;
        } else {
            children += layerJSON("layer", id, (id * 7) % 4000, (id * 3) % 3000);
            ++id;
        }
    }
    return R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 4096, "bottom": 4096}}, "layerComps": [], )"
           R"("children": [)" +
           children + "]}";
}

void BM_PreviewReadAndWalk(benchmark::State& state)
{
    const long layers = state.range(0);
    const std::string text = document(layers);
    std::size_t walked = 0;
    for (auto _ : state) {
        auto preview = VoruzaPSDPreview::psdPreviewFromData(text, "Bench.psd", nullptr);
        if (!preview || !preview->layerNodes()) {
            state.SkipWithError("the preview did not read");
            return;
        }
        walked = VoruzaPSDLayerImageEnumerator(preview, ns::Value(), ns::Value(), std::nullopt,
                                               VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Recursive)
                     .allObjects()
                     .size();
        benchmark::DoNotOptimize(walked);
    }
    state.counters["layers_walked"] = double(walked);
    state.counters["ns_per_layer"] = benchmark::Counter(
        double(layers) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PreviewReadAndWalk)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
