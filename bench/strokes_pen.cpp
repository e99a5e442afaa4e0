// Pen strokes of 50, 500 and 5,000 samples along one path drawn on a 2048 x 1536 textured surface through the
// pen interpreter's figure and the pen stroker, each reported as a ratio ("blits") to a full-surface blit timed
// on the same target in the same run; and cairo stroking the 500-sample path with round caps on the CPU.
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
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

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSamples = 500;

using V2 = geom::Vector<2, float>;
using Clock = std::chrono::steady_clock;

// Samples across the surface along two periods of a sine.
std::vector<V2> samplePath(int samples = kSamples)
{
    // x runs from 200 to 1848 and y stays within 268 and 1268, so the path's centre line is inside
    // the surface. At t = 0.125 the sine is 1 and the point is (406, 1268). At least two samples
    // are needed, as the divisor is samples - 1.
    std::vector<V2> points;
    for (int i = 0; i < samples; ++i) {
        const float t = float(i) / float(samples - 1);
        points.push_back(V2{200 + t * 1648, 768 + 500 * std::sin(4 * float(M_PI) * t)});
    }
    return points;
}

// Sums the straight segments between neighbouring samples; fewer than two points give 0.
float pathLength(const std::vector<V2>& points)
{
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += geom::length(points[i] - points[i - 1]);
    }
    return length;
}

// Milliseconds of one full-surface blit on the target, the way a tile or layer is composited.
double blitMilliseconds(renderer::GPUTarget& target, gpu::RenderContext& context)
{
    std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4, 0x80);
    std::shared_ptr<gpu::Texture> source = context.createTexture(kWidth, kHeight, pixels.data());
    std::shared_ptr<gpu::Texture> destination = context.createTexture(kWidth, kHeight, nullptr);
    auto blit = [&] {
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0);
        renderer::GPUBlitProgram& program = target.blitProgram();
        target.useProgram(program);
        program.setBlitMatrix(geom::Affinity<float>::identity(), false, false);
        program.draw(geom::Box<float>{-1, 1, -1, 1}, context.ndcOrientation(), *source);
        context.finish();
    };
    // One blit runs before the clock starts, so first-use costs stay out of the mean of the 20
    // that follow.
    blit();
    const int runs = 20;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        blit();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
    return ms;
}

// The first argument is the pen width and the second the sample count. The figure is built once
// before the loop, so the time is that of drawing a finished stroke and not of interpreting its
// samples.
void BM_PenStroke(benchmark::State& state)
{
    const float width = float(state.range(0));
    const int samples = int(state.range(1));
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
    // The group is made with the collective's address; the collective is declared first and so is
    // destroyed after this reference to the group.
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    operators::PenStrokeInterpreter pen;
    pen.setParameters(operators::PenStrokeInterpreter::Parameters());
    pen.setClipRect(geom::Box<float>{0, float(kWidth), 0, float(kHeight)});
    pen.setupStroke(group.get(),
                    shapes::StrokeLayer(geom::Vector<4, float>{0.1f, 0.2f, 0.6f, 1}, width,
                                        shapes::Shading(shapes::PenShading(0)), shapes::BlendModeNormal::get()),
                    1);
    const std::vector<V2> points = samplePath(samples);
    // The same two seconds of drawing whatever the sample rate.
    const double step = 2.0 / samples;
    // The first sample opens the stroke at time 0 and sample i follows at step * i. With 500
    // samples the step is 0.004, the last sample falls at 1.996 and the stroke ends at 2.
    for (int i = 0; i < samples; ++i) {
        const geom::Vector<3, float> attrs{width, 0.5f, -1};
        if (i == 0) {
            pen.beginStroke(0, points[0], attrs);
        } else {
            pen.addSample(step * i, points[std::size_t(i)], attrs);
        }
    }
    pen.endStroke(step * samples);
    // This has to succeed before the group's last child is read as the stroke's figure.
    if (!pen.applyStroke(1)) {
        state.SkipWithError("stroke not kept");
        return;
    }
    // The cast is unchecked and relies on the last child being the FigureGraphic that applyStroke
    // left there. The figure is held by value, so the timed loop doesn't go back to the group.
    const shapes::Figure figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();

    auto surface = renderer::TexturedSurface::Factory().create(target, kWidth, kHeight, false);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    // Measured before the surface is bound, because the blit binds a destination texture of its
    // own. The surface's colour buffer is bound again right after, ahead of the clear.
    const double blit = blitMilliseconds(target, context);
    context.bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
    surface->clear(target, false);
    renderer::TexturedContext textured(renderer::TexturedContextGroup::instance());
    // Once untimed: the first stroke on a target makes its coverage buffer and the rasteriser's first variant
    // of the program.
    textured.setTarget(target, *surface, kWidth, kHeight, true);
    textured.draw(figure);
    textured.finish();
    context.finish();
    // Milliseconds summed with the same clock as the blit, so that the two can be divided below.
    double drawn = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Setting the target and both finish calls are timed with the draw, just as the blit's
        // time includes its binding and finish.
        textured.setTarget(target, *surface, kWidth, kHeight, true);
        textured.draw(figure);
        textured.finish();
        context.finish();
        drawn += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Mean time of a stroke over the time of one blit: 3 ms against a blit of 1.5 ms reads as 2.
    state.counters["blits"] = drawn / double(state.iterations()) / blit;
    // Estimates the covered area as length times width, plus one width squared for the two ends. A
    // path 1000 long at width 32 counts (1000 + 32) * 32 = 33,024 pixels; places where the stroke
    // overlaps itself are counted twice.
    const double pixels = double(pathLength(points) + width) * width;
    // A rate counter is divided by the elapsed time, so this reads as megapixels a second.
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    surface->destroy();
}
// Runs each width with each sample count, nine in all, on wall time, since waiting for the GPU
// need not show up as CPU time.
BENCHMARK(BM_PenStroke)->ArgsProduct({{4, 32, 128}, {50, 500, 5000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU counterpart on the default 500-sample path, with the same colour and widths as the pen
// strokes. It needs no GL context, so it runs even where BM_PenStroke is skipped.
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
        // cairo_stroke clears the current path, so the path is built anew on each pass and
        // building it is part of the time.
        cairo_new_path(cr);
        cairo_move_to(cr, points[0][0], points[0][1]);
        for (std::size_t i = 1; i < points.size(); ++i) {
            cairo_line_to(cr, points[i][0], points[i][1]);
        }
        cairo_stroke(cr);
        // Flushing completes any drawing still pending on the surface within the timed pass.
        cairo_surface_flush(surface);
    }
    // The same area estimate as in BM_PenStroke, so the two Mpixel rates can be compared at equal
    // width and 500 samples.
    const double pixels = (double(pathLength(points)) + width) * width;
    state.counters["Mpixel"] =
        benchmark::Counter(pixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStroke)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
