// Pen strokes of 50, 500 and 5,000 samples along one path drawn on a 2048 x 1536 textured surface through the
// pen interpreter's figure and the pen stroker, each reported as a ratio ("blits") to a full-surface blit timed
// on the same target between its strokes; the same strokes' swept geometry alone on the CPU, with its triangle
// count and shaded area against the stroke's; and cairo stroking the 500-sample path with round caps on the
// CPU. Every figure carries the one-minute load average it was taken under ("load").
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/shapes/PenShading.h"
#include "engine/operators/pen/PenStrokeInterpreter.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/operators/swept/SweptFringe.h"
#include "engine/operators/swept/SweptStroke.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "platform/foundation/files/Bundle.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSamples = 500;

using V2 = geom::Vector<2, float>;
using Clock = std::chrono::steady_clock;

// Samples across the surface along two periods of a sine.
std::vector<V2> samplePath(int samples = kSamples)
{
    std::vector<V2> points;
    for (int i = 0; i < samples; ++i) {
        const float t = float(i) / float(samples - 1);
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

void countLoad(benchmark::State& state)
{
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) {
        state.counters["load"] = load[0];
    }
}

// The pen interpreter's figure for the samples at the width, over the same two seconds of drawing whatever
// the sample rate; false when the GL context or the stroke is missing.
bool penFigure(benchmark::State& state, float width, int samples, shapes::Figure& figure)
{
    renderer::SimpleStroker::require();
    renderer::TexturedContext::require();
    renderer::PenStroker::require();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
    if (!factory.initialize()) {
        state.SkipWithError("no GL context");
        return false;
    }
    renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
    factory.mainTarget().renderContext()->makeCurrent();

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    operators::PenStrokeInterpreter pen;
    pen.setParameters(operators::PenStrokeInterpreter::Parameters());
    pen.setClipRect(geom::Box<float>{0, float(kWidth), 0, float(kHeight)});
    pen.setupStroke(group.get(),
                    shapes::StrokeLayer(geom::Vector<4, float>{0.1f, 0.2f, 0.6f, 1}, width,
                                        shapes::Shading(shapes::PenShading(0)), shapes::BlendModeNormal::get()),
                    1);
    const std::vector<V2> points = samplePath(samples);
    const double step = 2.0 / samples;
    for (int i = 0; i < samples; ++i) {
        const geom::Vector<3, float> attrs{width, 0.5f, -1};
        if (i == 0) {
            pen.beginStroke(0, points[0], attrs);
        } else {
            pen.addSample(step * i, points[std::size_t(i)], attrs);
        }
    }
    pen.endStroke(step * samples);
    if (!pen.applyStroke(1)) {
        state.SkipWithError("stroke not kept");
        return false;
    }
    figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();
    return true;
}

void BM_PenStroke(benchmark::State& state)
{
    const float width = float(state.range(0));
    const int samples = int(state.range(1));
    shapes::Figure figure;
    if (!penFigure(state, width, samples, figure)) {
        return;
    }
    renderer::GPUTarget& target = renderer::GPUTargetFactory::instance().mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    const std::vector<V2> points = samplePath(samples);

    auto surface = renderer::TexturedSurface::Factory().create(target, kWidth, kHeight, false);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    // Timed one at a time between the strokes, so that both see the same load on a shared machine.
    FullSurfaceBlit blit(target, context);
    blit.milliseconds();
    context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
    surface->clear(target, false);
    renderer::TexturedContext textured(renderer::TexturedContextGroup::instance());
    // Once untimed: the first stroke on a target makes its coverage buffer and the rasteriser's first variant
    // of the program.
    textured.setTarget(target, *surface, kWidth, kHeight, true);
    textured.draw(figure);
    textured.finish();
    context.finish();
    double drawn = 0, blitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        blitted += blit.milliseconds();
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        textured.setTarget(target, *surface, kWidth, kHeight, true);
        textured.draw(figure);
        textured.finish();
        context.finish();
        drawn += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["blits"] = drawn / blitted;
    const double pixels = double(pathLength(points) + width) * width;
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    countLoad(state);
    surface->destroy();
}
BENCHMARK(BM_PenStroke)->ArgsProduct({{4, 32, 128}, {50, 500, 5000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Whether the triangle (a, b, c) reaches into the square [x, x + s] x [y, y + s]: no edge has the whole square
// outside it.
bool touches(const float* a, const float* b, const float* c, float x, float y, float s)
{
    const float* p[3] = {a, b, c};
    const float turn = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    for (int i = 0; i < 3; ++i) {
        const float* from = p[i];
        const float* to = p[(i + 1) % 3];
        bool inside = false;
        for (const float cx : {x, x + s}) {
            for (const float cy : {y, y + s}) {
                const float side = (to[0] - from[0]) * (cy - from[1]) - (cx - from[0]) * (to[1] - from[1]);
                inside = inside || side * turn >= 0;
            }
        }
        if (!inside) {
            return false;
        }
    }
    return true;
}

// Counts what the pen's swept geometry sends to the GPU, and the pixels of the 4 x 4 blocks each triangle
// reaches: a software rasteriser shades a block whole for every triangle that reaches into it.
struct CountingReceiver final : renderer::TriDataReceiver {
    mutable std::size_t triangles = 0, vertices = 0, draws = 0;
    mutable double area = 0, blockPixels = 0;
    void operator()(const float* v, std::size_t floats, const std::uint16_t* indices, std::size_t count) const override
    {
        ++draws;
        vertices += floats / 8;
        triangles += count / 3;
        for (std::size_t k = 0; k + 2 < count; k += 3) {
            const float* a = v + 8 * indices[k];
            const float* b = v + 8 * indices[k + 1];
            const float* c = v + 8 * indices[k + 2];
            area += 0.5 * std::fabs(double((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])));
            const float x0 = std::floor(std::min({a[0], b[0], c[0]}) / 4) * 4;
            const float y0 = std::floor(std::min({a[1], b[1], c[1]}) / 4) * 4;
            const float x1 = std::max({a[0], b[0], c[0]}), y1 = std::max({a[1], b[1], c[1]});
            for (float y = y0; y < y1; y += 4) {
                for (float x = x0; x < x1; x += 4) {
                    blockPixels += touches(a, b, c, x, y, 4) ? 16 : 0;
                }
            }
        }
    }
};

// The stroke's swept geometry alone: the flattening, strips and fringe the pen stroker builds on the CPU for the
// same figure at view scale 1, per stroke; "shaded" is the triangles' area over the stroke's (length plus
// width, times width), which the fragment stage pays for; "blocks" the pixels of the 4 x 4 blocks the triangles
// reach, summed over the triangles, over the same area: what a rasteriser that shades whole blocks pays for.
void BM_PenGeometry(benchmark::State& state)
{
    const float width = float(state.range(0));
    const int samples = int(state.range(1));
    shapes::Figure figure;
    if (!penFigure(state, width, samples, figure)) {
        return;
    }
    CountingReceiver counts;
    for (auto _ : state) {
        counts = CountingReceiver();
        // As the pen stroker lays it: the strips, the joined strips and the interior, each a draw.
        const renderer::SweptFringe fringe(counts, 1, true, &counts, &counts);
        for (std::size_t i = 0; i < figure.path().size() && i < figure.data().curves.size(); ++i) {
            geom::Box<float> clip{0, float(kWidth), 0, float(kHeight)};
            benchmark::DoNotOptimize(renderer::circularSweep(fringe, figure.path()[i], figure.data().curves[i], clip, 1,
                                                             width, 1.4f, 0.025f));
        }
    }
    const std::vector<V2> points = samplePath(samples);
    state.counters["triangles"] = double(counts.triangles);
    state.counters["vertices"] = double(counts.vertices);
    state.counters["draws"] = double(counts.draws);
    state.counters["curves"] = double(figure.path().size());
    state.counters["segments"] = double(figure.path().empty() ? 0 : figure.path()[0].numSegments());
    state.counters["degree"] = double(figure.path().empty() ? 0 : figure.path()[0].degree);
    const double area = double(pathLength(points) + width) * width;
    state.counters["shaded"] = counts.area / area;
    state.counters["blocks"] = counts.blockPixels / area;
    countLoad(state);
}
BENCHMARK(BM_PenGeometry)->ArgsProduct({{4, 32, 128}, {50, 500, 5000}})->Unit(benchmark::kMillisecond);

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
    countLoad(state);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
