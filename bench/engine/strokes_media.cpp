// Pencil and marker strokes of 500 samples on a 2048 x 1536 textured surface (the marker through its pigment
// colour pass), reported in Mpixel/s and as a ratio ("blits") to a full-surface blit timed in the same run, as
// the pen strokes are; and the build of the marker's Kubelka-Munk lookup table.
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/marker/ColorMixing.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/marker/KubelkaMunk.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/marker/PigmentCompositors.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PencilShading.h"
#include "platform/foundation/files/Bundle.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSamples = 500;

using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using Clock = std::chrono::steady_clock;

std::vector<V2> samplePath()
{
    std::vector<V2> points;
    for (int i = 0; i < kSamples; ++i) {
        const float t = float(i) / float(kSamples - 1);
        points.push_back(V2{200 + t * 1648, 768 + 500 * std::sin(4 * float(M_PI) * t)});
    }
    return points;
}

shapes::Figure figureAlong(const std::vector<V2>& points, float width, const shapes::Shading& shading,
                           const shapes::BlendModeDefinition* mode, float& length)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer(geom::Vector<4, float>{0.1f, 0.2f, 0.6f, 0.8f}, width, shading, mode));
    length = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            length += geom::length(points[i] - points[i - 1]);
        }
        if (i == 0) {
            figure.mutablePath().moveTo(points[i], 1);
            figure.mutableData().moveTo(V3{width, 0.8f, 0}, 3, 1);
        } else {
            figure.mutablePath().lineTo(points[i]);
            figure.mutableData().lineTo(V3{width, 0.8f, length});
        }
    }
    return figure;
}

// The full-surface blit, once to warm up and then the mean of 20.
double blitMilliseconds(renderer::GPUTarget& target, gpu::RenderContext& context)
{
    FullSurfaceBlit blit(target, context);
    blit.draw();
    return blit.milliseconds(20);
}

// Registered before main, so the process-wide factory and context group, whichever benchmark makes them
// first, serve every medium.
const bool registered = [] {
    renderer::SimpleStroker::require();
    renderer::TexturedContext::require();
    renderer::CopicStroker::require();
    renderer::PencilStroker::require();
    renderer::PenStroker::require();
    renderer::PigmentCompositor::require();
    return true;
}();

renderer::GPUTargetFactory* mediaFactory()
{
    (void)registered;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    if (!factory.initialize()) {
        return nullptr;
    }
    renderer::PencilStroker::configure(factory, 0, renderer::PencilParameters::default_pencil());
    renderer::CopicStroker::configure(factory, 0, renderer::MarkerParameters::default_round_marker());
    renderer::CopicStroker::configure(factory, 1, renderer::MarkerParameters::default_round_marker());
    return &factory;
}

void drawAndReport(benchmark::State& state, const shapes::Figure& figure, float length, float width)
{
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    auto surface = renderer::TexturedSurface::Factory().create(target, kWidth, kHeight, false);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    const double blit = blitMilliseconds(target, context);
    context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
    surface->clear(target, false);
    renderer::TexturedContext textured(renderer::TexturedContextGroup::instance());
    double drawn = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        textured.setTarget(target, *surface, kWidth, kHeight, true);
        textured.draw(figure);
        textured.finish();
        context.finish();
        drawn += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["blits"] = drawn / double(state.iterations()) / blit;
    const double pixels = double(length + width) * width;
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    surface->destroy();
}

void BM_PencilStroke(benchmark::State& state)
{
    if (!mediaFactory()) {
        state.SkipWithError("no GL context");
        return;
    }
    const float width = float(state.range(0));
    float length = 0;
    const shapes::Figure figure = figureAlong(samplePath(), width, shapes::Shading(shapes::PencilShading(0)),
                                              shapes::BlendModeNormal::get(), length);
    drawAndReport(state, figure, length, width);
}
BENCHMARK(BM_PencilStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkerStroke(benchmark::State& state)
{
    if (!mediaFactory()) {
        state.SkipWithError("no GL context");
        return;
    }
    const float width = float(state.range(0));
    float length = 0;
    const shapes::Figure figure = figureAlong(samplePath(), width, shapes::Shading(shapes::MarkerShading(1, 5)),
                                              shapes::BlendModePigment::get(), length);
    drawAndReport(state, figure, length, width);
}
BENCHMARK(BM_MarkerStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KubelkaMunkTable(benchmark::State& state)
{
    const renderer::ColorMixing& mixing = renderer::ColorMixing::basic();
    for (auto _ : state) {
        const renderer::KMVabLUTProvider table(true, mixing.kappa.data(), mixing.lambda.data(), "km");
        benchmark::DoNotOptimize(table.data(0));
    }
}
BENCHMARK(BM_KubelkaMunkTable)->Unit(benchmark::kMicrosecond);

} // namespace
