// The ribbon interpreter reruns its filter over the whole stroke on every sample: its cost per sample at 100,
// 1,000 and 5,000 samples, beside a memcpy of the stroke's sample arrays (positions, times, pressures) per
// sample, which grows the same way.
#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/PaintLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using V2 = geom::Vector<2, float>;

// Each pass replays one whole stroke through the interpreter (setup, first sample, remaining
// samples, apply), so the per-sample figure also carries a share of the setup and apply cost.
void BM_RibbonInterpreterPerSample(benchmark::State& state)
{
    const int samples = int(state.range(0));
    voruzabrushes::VoruzaBrushes::require();
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    // The factory is one shared instance and the benchmark library calls this function again for
    // each argument, so the settings group is defined only when it is absent.
    if (!factory.hasResourceGroup(renderer::settingsKey())) {
        renderer::AllBrushesSettings::define(factory);
    }
    // The shading below refers to these settings by the same name, so the two strings must match.
    renderer::AllBrushesSettings::instance(factory).newBrushesSettings("bench");
    const shapes::StrokeLayer layer(geom::Vector<4, float>{0, 0, 0, 1}, 8,
                                    shapes::Shading(shapes::BrushesShading("bench", "")),
                                    shapes::BlendModeNormal::get());
    operators::BrushesStrokeInterpreter interpreter;
    for (auto _ : state) {
        // A new collective and group for each pass keep one pass's output from piling up in the
        // next.
        graphics::Collective collective;
        std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
        interpreter.setupStroke(group.get(), layer);
        for (int i = 0; i < samples; ++i) {
            // One wave takes about 314 samples (2π × 50): 100 samples cover a third of a wave,
            // 5,000 about sixteen.
            const V2 p{float(i), 100 * std::sin(float(i) / 50)};
            if (i == 0) {
                interpreter.beginStroke(0, p, {8, 0.5f, 0.5f});
            } else {
                // Times advance at 120 samples per second, so sample 60 arrives at 0.5 s.
                interpreter.addSample(i / 120.0, p, {8, 0.5f, 0.5f});
            }
        }
        interpreter.applyStroke(1);
    }
    // The rate flag divides by elapsed time and the invert flag flips the result into seconds per
    // sample: 1,000 samples × 10 passes in 2 s is 5,000 per second, shown as 0.0002.
    state.counters["s/sample"] = benchmark::Counter(double(samples) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonInterpreterPerSample)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RibbonArraysMemcpyPerSample(benchmark::State& state)
{
    const int samples = int(state.range(0));
    const std::size_t bytes = sizeof(float) * 4; // a position, a time and a pressure
    std::vector<char> source(bytes * std::size_t(samples), 1), destination(source.size());
    for (auto _ : state) {
        for (int i = 1; i <= samples; ++i) {
            // Step i copies the first i samples, so a pass over 1,000 samples copies 500,500 × 16
            // bytes, about 8 MB.
            std::memcpy(destination.data(), source.data(), bytes * std::size_t(i));
            // Nothing reads the destination, so without this the compiler could drop the copies.
            benchmark::DoNotOptimize(destination.data());
        }
    }
    state.counters["s/sample"] = benchmark::Counter(double(samples) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonArraysMemcpyPerSample)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
