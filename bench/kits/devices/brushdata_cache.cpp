/*
 * Loads brush documents into a ResolverCache and parses the same strings with nlohmann::json,
 * reporting both times and their ratio. The texts are made once, from brushes and textures built
 * against a scratch cache, and kept as strings, so no load depends on that cache afterwards. Each
 * iteration empties one long-lived cache, merges the asset documents, then the presets that name
 * them, refreshes, and only then parses. The two spans are summed separately, and making the texts
 * falls outside both.
 */
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"

#include "platform/foundation/archives/JSON.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Texts {
    std::vector<std::string> presets;
    std::vector<std::string> thumbnails, toolTips, textures;
};

std::string write(const ns::Value& value)
{
    return *ns::JSONSerialization::dataWithJSONObject(value, true);
}

// 200 presets of all four kinds, each with a thumbnail, a tool tip and a texture: 600 asset documents,
// written by the library itself as the store would have written them.
const Texts& texts()
{
    static const Texts t = [] {
        Texts out;
        brushdata::ResolverCache scratch;
        for (int i = 0; i < 200; ++i) {
            std::shared_ptr<brushdata::Brush> brush;
            // Fifty of each kind, since i runs from 0 to 199.
            switch (i % 4) {
            case 0:
                brush = std::make_shared<brushdata::BasicSampledBrush>(&scratch, "");
                break;
            case 1:
                brush = std::make_shared<brushdata::AdvancedSampledBrush>(&scratch, "");
                break;
            case 2:
                brush = std::make_shared<brushdata::RibbonBrush>(&scratch, "");
                break;
            default:
                brush = std::make_shared<brushdata::VectorBrush>(&scratch, "");
                break;
            }
            auto thumbnail = std::make_shared<brushdata::ThumbnailTexture>(&scratch, "");
            auto toolTip = std::make_shared<brushdata::ToolTipTexture>(&scratch, "");
            auto texture = std::make_shared<brushdata::BrushTexture>(&scratch, "");
            // The brush's JSON is parsed back into a dictionary that can be edited, so the preset
            // can be made to name the GUIDs of its own three assets.
            auto preset = ns::JSONSerialization::JSONObjectWithData(brush->toJSON())->dictionary();
            preset->objectForKey("thumbnailData").dictionary()->setObject(thumbnail->GUID(), "value");
            preset->objectForKey("toolTipData").dictionary()->setObject(toolTip->GUID(), "value");
            preset->objectForKey("brush")
                .dictionary()
                ->objectForKey("sampledData")
                .dictionary()
                ->setObject(texture->GUID(), "value");
            out.presets.push_back(write(preset));
        }
        brushdata::ResolverCacheAutoLock lock(&scratch);
        // The document's list is spelled tooltipData while the preset's field above is
        // toolTipData; they are different keys. Each node is written out as a text of its own.
        for (const auto& [list, target] :
             {std::pair{"thumbnailData", &out.thumbnails}, std::pair{"tooltipData", &out.toolTips},
              std::pair{"sampleData", &out.textures}}) {
            for (const ns::Value& node : *scratch.document()->objectForKey(list).array())
                target->push_back(write(node));
        }
        return out;
    }();
    return t;
}

// Both loads in one run, so the ratio compares like with like on a machine that is never idle.
void loadCacheAgainstParsing(benchmark::State& state)
{
    const Texts& t = texts();
    using Clock = std::chrono::steady_clock;
    Clock::duration cacheTime{}, parseTime{};
    brushdata::ResolverCache cache;
    for (auto _ : state) {
        auto start = Clock::now();
        // Clearing is part of the measured load; without it a later pass would merge into a cache
        // that already holds the same documents.
        cache.clear();
        for (const std::string& text : t.thumbnails)
            cache.mergeThumbnailDataJSON(text, true);
        for (const std::string& text : t.toolTips)
            cache.mergeToolTipDataJSON(text, true);
        for (const std::string& text : t.textures)
            cache.mergeSampleDataJSON(text, true);
        for (const std::string& text : t.presets)
            cache.mergeActionDataJSON(text, true);
        cache.refresh();
        auto middle = Clock::now();
        for (const auto* list : {&t.thumbnails, &t.toolTips, &t.textures, &t.presets}) {
            for (const std::string& text : *list) {
                nlohmann::json parsed = nlohmann::json::parse(text);
                // Keeps the compiler from dropping a parse whose result is otherwise unused.
                benchmark::DoNotOptimize(parsed);
            }
        }
        auto end = Clock::now();
        cacheTime += middle - start;
        parseTime += end - middle;
    }
    // Checked once, on what the last pass left: one brush for each preset. Without this a load
    // that dropped documents would show up as a good time.
    if (cache.GetBrushes().size() != 200)
        state.SkipWithError("the cache did not make 200 brushes");
    const double n = static_cast<double>(state.iterations());
    state.counters["cache_ms"] = std::chrono::duration<double, std::milli>(cacheTime).count() / n;
    state.counters["nlohmann_parse_ms"] = std::chrono::duration<double, std::milli>(parseTime).count() / n;
    // Both totals cover the same iterations, so they divide directly; 2 would mean the load took
    // twice as long as the parsing.
    state.counters["cache_over_parse"] =
        std::chrono::duration<double>(cacheTime).count() / std::chrono::duration<double>(parseTime).count();
}
BENCHMARK(loadCacheAgainstParsing)->Unit(benchmark::kMillisecond);

} // namespace
