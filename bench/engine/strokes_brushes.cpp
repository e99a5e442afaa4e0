// Ribbon-brush strokes of 500 samples at widths 4, 32 and 128 on a 2048 x 1536 textured surface, from the ribbon
// interpreter's figure through the ribbon stroker, reported as a ratio ("blits") to a full-surface blit timed
// on the same target in the same run.
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Figure.h"
#include "platform/foundation/files/Bundle.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSamples = 500;

using V2 = geom::Vector<2, float>;
using Clock = std::chrono::steady_clock;

// The full-surface blit, once to warm up and then the mean of 20.
double blitOnce(renderer::GPUTarget& target, gpu::RenderContext& context)
{
    FullSurfaceBlit blit(target, context);
    blit.draw();
    return blit.milliseconds(20);
}

// A 256 x 64 brush texture, opaque, with a soft band across it.
class BenchResolver : public renderer::BrushesStroker::BrushResolver {
public:
    void parametersForBrush(BrushEngine::Parameters& p, const shapes::BrushesShading&) override
    {
        auto image = std::make_unique<BrushEngine::Image>();
        image->ResizeImage(256, 64, 4);
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 256; ++x) {
                std::uint8_t* q = image->pixels.get() + (std::size_t(y) * 256 + x) * 4;
                const auto a = std::uint8_t(255 - std::abs(int(y) - 32) * 4);
                q[0] = q[1] = q[2] = std::uint8_t(x);
                q[3] = a;
            }
        }
        p["maintexture"].SetImage(BrushEngine::ImageRef(std::move(image)));
        p["noise"].SetNumber(25);
    }
};

void BM_RibbonStroke(benchmark::State& state)
{
    const float width = float(state.range(0));
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::TexturedContext::require();
    voruzabrushes::VoruzaBrushes::require();
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    if (!factory.initialize()) {
        state.SkipWithError("no GL context");
        return;
    }
    if (!factory.hasResourceGroup(renderer::settingsKey())) {
        renderer::AllBrushesSettings::define(factory);
    }
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    renderer::BrushesStroker::setBrushResolver(std::make_shared<BenchResolver>());
    const shapes::BrushesShading shading("bench", "");
    renderer::BrushesStroker::configure(shading);

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    operators::BrushesStrokeInterpreter interpreter;
    interpreter.setupStroke(group.get(), shapes::StrokeLayer(geom::Vector<4, float>{0.1f, 0.2f, 0.6f, 1}, width,
                                                             shapes::Shading(shading), shapes::BlendModeNormal::get()));
    const double step = 2.0 / kSamples;
    for (int i = 0; i < kSamples; ++i) {
        const float t = float(i) / float(kSamples - 1);
        const V2 p{200 + t * 1648, 768 + 500 * std::sin(4 * float(M_PI) * t)};
        const geom::Vector<3, float> attrs{width, 0.5f, 0.5f};
        if (i == 0) {
            interpreter.beginStroke(0, p, attrs);
        } else {
            interpreter.addSample(step * i, p, attrs);
        }
    }
    if (!interpreter.applyStroke(1)) {
        state.SkipWithError("stroke not kept");
        return;
    }
    shapes::Figure figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();
    // The brush's own width is what the stroker draws unless the shading names one.
    {
        shapes::StrokeLayer layer = figure.paint().strokeLayer();
        shapes::BrushesShading s = *static_cast<const shapes::BrushesShading*>(layer.shading().value());
        s.setMaxWidth(width);
        layer.setShading(shapes::Shading(s));
        figure.mutablePaint().setStroke(layer);
    }

    auto surface = renderer::TexturedSurface::Factory().create(target, kWidth, kHeight, false);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    const double blit = blitOnce(target, context);
    context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
    surface->clear(target, false);
    renderer::TexturedContextGroup strokers;
    renderer::TexturedContext textured(strokers);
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
    surface->destroy();
    renderer::BrushesStroker::setBrushResolver(nullptr);
}
BENCHMARK(BM_RibbonStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
