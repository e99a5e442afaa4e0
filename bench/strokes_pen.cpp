// Pen strokes of 500 samples drawn on a 2048 x 1536 textured surface through the pen interpreter's figure and
// the pen stroker, and cairo stroking the same sample path with round caps on the CPU.
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/gpu/RenderContext.h"
#include "engine/shapes/PenShading.h"
#include "engine/operators/PenStrokeInterpreter.h"
#include "engine/operators/PenStroker.h"
#include "engine/operators/SimpleStroker.h"
#include "engine/renderer/GPUTargetFactory.h"
#include "engine/renderer/TexturedContext.h"
#include "engine/renderer/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "platform/foundation/Bundle.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSamples = 500;

using V2 = geom::Vector<2, float>;

// 500 samples across the surface along two periods of a sine.
std::vector<V2> samplePath()
{
    std::vector<V2> points;
    for (int i = 0; i < kSamples; ++i) {
        const float t = float(i) / (kSamples - 1);
        points.push_back(V2{200 + t * 1648, 768 + 500 * std::sin(4 * float(M_PI) * t)});
    }
    return points;
}

float pathLength(const std::vector<V2>& points)
{
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += geom::length(points[i] - points[i - 1]);
    }
    return length;
}

void BM_PenStroke(benchmark::State& state)
{
    const float width = float(state.range(0));
    renderer::SimpleStroker::require();
    renderer::TexturedContext::require();
    renderer::PenStroker::require();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    if (!factory.initialize()) {
        state.SkipWithError("no GL context");
        return;
    }
    renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();

    // The stroke's figure, made once by the pen interpreter from the samples.
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    operators::PenStrokeInterpreter pen;
    pen.setParameters(operators::PenStrokeInterpreter::Parameters());
    pen.setClipRect(geom::Box<float>{0, float(kWidth), 0, float(kHeight)});
    pen.setupStroke(group.get(),
                    shapes::StrokeLayer(geom::Vector<4, float>{0.1f, 0.2f, 0.6f, 1}, width,
                                        shapes::Shading(shapes::PenShading(0)), shapes::BlendModeNormal::get()),
                    1);
    const std::vector<V2> points = samplePath();
    for (int i = 0; i < kSamples; ++i) {
        const geom::Vector<3, float> attrs{width, 0.5f, -1};
        if (i == 0) {
            pen.beginStroke(0, points[0], attrs);
        } else {
            pen.addSample(0.004 * i, points[std::size_t(i)], attrs);
        }
    }
    pen.endStroke(0.004 * kSamples);
    if (!pen.applyStroke(1)) {
        state.SkipWithError("stroke not kept");
        return;
    }
    const shapes::Figure figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();

    auto surface = renderer::TexturedSurface::Factory().create(target, kWidth, kHeight, false);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
    surface->clear(target, false);
    renderer::TexturedContext textured(renderer::TexturedContextGroup::instance());
    for (auto _ : state) {
        textured.setTarget(target, *surface, kWidth, kHeight, true);
        textured.draw(figure);
        textured.finish();
        context.finish();
    }
    const double pixels = double(pathLength(points) + width) * width;
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    surface->destroy();
}
BENCHMARK(BM_PenStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoStroke(benchmark::State& state)
{
    const double width = double(state.range(0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.1, 0.2, 0.6, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const std::vector<V2> points = samplePath();
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0][0], points[0][1]);
        for (std::size_t i = 1; i < points.size(); ++i) {
            cairo_line_to(cr, points[i][0], points[i][1]);
        }
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
    const double pixels = (double(pathLength(points)) + width) * width;
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
