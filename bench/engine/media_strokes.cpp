// Samples per second through the stroke generator, and triangles for a 10,000-point stroke against cairo
// stroking the same polyline into an A8 surface.
#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"
#include "engine/operators/swept/SweptCurveRenderer.h"
#include "engine/operators/swept/TriDataReceiver.h"
#include "engine/shapes/PaintLayer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

// The generator, strategy, triangulation and cairo benchmarks all take their points from one wave
// of this length, which keeps their items per second comparable. The generator benchmark may feed
// only a leading part of it.
constexpr int strokePoints = 10000;
constexpr float strokeWidth = 6;

// A wave across a 1024 × 1024 canvas.
const std::vector<V2>& wave()
{
    // Built on the first call and then returned by reference, so later calls do not pay for the
    // sines again.
    static const std::vector<V2> points = [] {
        std::vector<V2> p;
        for (int i = 0; i < strokePoints; ++i) {
            // x runs from 12 to about 1011.9 and y from 212 to 812, so a stroke 6 wide stays
            // inside the canvas on every side.
            const float x = 12 + float(i) * 0.1f;
            p.push_back({x, 512 + 300 * std::sin(x / 60)});
        }
        return p;
    }();
    return points;
}

// Stands at the end of the generator and throws its output away, so that the generator's own work
// dominates the timing. Moves and curves are counted; lines are accepted but not counted.
struct CountingReceiver final : operators::inputfilters::PointSample::Receiver {
    long pieces = 0;
    void moveTo(const operators::inputfilters::PointSample&) override { ++pieces; }
    bool lineTo(const operators::inputfilters::PointSample&) override { return true; }
    bool curveTo(const operators::inputfilters::PointSample&, const V2*) override
    {
        ++pieces;
        return true;
    }
    void endSamples() override {}
    void rewind(int) override {}
};

// Gives the generator cheap but non-trivial dynamics: a width ramp at the start and a shrinking
// tail, with dots left unchanged.
struct PenLikeDynamics final : operators::DynamicStrokeGenerator::Dynamics {
    // The floor of 1 keeps the spacing from reaching zero on short lengths: 60 gives 30, while 0.5
    // gives 1.
    float rampSampling(float, float length) override { return std::max(length / 2, 1.0f); }
    // The first attribute grows from 30% at ramp 0 to its full value at ramp 1, so a width of 6
    // starts at 1.8. The second passes through and the third is cleared.
    void apply(float ramp, float, V3& attrs) override { attrs = {attrs[0] * (0.3f + 0.7f * ramp), attrs[1], 0}; }
    bool tailRewind() override { return true; }
    float tailSampling(float length) override { return std::max(length / 4, 1.0f); }
    // Scales what is already in the attribute, so half remaining means half the current width.
    void applyTail(float remaining, float, V3& attrs) override { attrs[0] *= remaining; }
    void applyDot(V3&) override {}
};

// Plays the first count points as one complete stroke at 240 samples per second. The first point
// is sent even for a count of 0, and count must not exceed the size of the wave.
void feed(operators::DynamicStrokeGenerator& g, std::size_t count)
{
    const auto& points = wave();
    double t = 0;
    g.begin(points[0], t, {strokeWidth, 0.5f, 0.3f});
    for (std::size_t i = 1; i < count; ++i)
        g.addPoint(points[i], t += 1.0 / 240, {strokeWidth, 0.5f, 0.3f});
    // The end comes one interval after the last sample: 2,500 points end at 2,500 / 240, about
    // 10.4 s.
    g.end(t + 1.0 / 240);
}

void BM_GeneratorSamples(benchmark::State& state)
{
    operators::DynamicStrokeGenerator g;
    CountingReceiver receiver;
    PenLikeDynamics dynamics;
    // The generator is handed addresses, so the receiver and the dynamics must stay alive for as
    // long as strokes are fed.
    g.setOutput(&receiver);
    g.setDynamics(&dynamics);
    // The filter takes its values from a default-constructed parameter set, apart from the literal
    // 1 in fourth place.
    const operators::MediaStrokeInterpreter::FilterParams p;
    g.setFilter(p.mass, p.massBoost, p.boostSpeedRatio, 1, p.speedSmoothing, p.frequencyExponent);
    g.setStartDuration(0.1f, 60);
    g.setEndMomentum(0.5f);
    // Only the runs with uturns at 1 set a curvature limit; the others keep the generator as
    // constructed, so the difference between them is the cost of the limit.
    if (state.range(0))
        g.setCurvatureLimit(0, 2, 0.5f, 12, 0.5f);
    for (auto _ : state) {
        feed(g, std::size_t(state.range(1)));
        // The count keeps growing over all passes. It is not reported, only kept visible to the
        // compiler.
        benchmark::DoNotOptimize(receiver.pieces);
    }
    // Counting samples as items makes the library report samples per second.
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
// Per-sample cost stays flat from 2,500 to 10,000 samples: the live section is trimmed after every sample.
BENCHMARK(BM_GeneratorSamples)
    ->ArgsProduct({{0, 1}, {strokePoints / 4, strokePoints}})
    ->ArgNames({"uturns", "samples"})
    ->Unit(benchmark::kMicrosecond);

// The whole body of a pen-like interpreter: generator and builder into a figure of the scene graph.
void BM_StrategySamples(benchmark::State& state)
{
    struct Strategy : operators::DynamicStrokeStrategy {};
    graphics::Collective collective;
    auto group = graphics::Group::create(&collective);
    Strategy strategy;
    PenLikeDynamics dynamics;
    // Set once on the strategy's own generator, before any stroke; the loop does not set it again.
    strategy.generator().setDynamics(&dynamics);
    const operators::MediaStrokeInterpreter::FilterParams p;
    strategy.generator().setFilter(p.mass, p.massBoost, p.boostSpeedRatio, 1, p.speedSmoothing, p.frequencyExponent);
    const auto& points = wave();
    for (auto _ : state) {
        // Every pass takes the same strategy and group through a full cycle: set up, begin, add,
        // end, cancel. Time restarts at 0 with each stroke.
        strategy.setupStroke(group.get(), shapes::StrokeLayer({0, 0, 0, 1}, strokeWidth, false), true, false);
        double t = 0;
        strategy.beginStroke(t, points[0], {strokeWidth, 0.5f, 0.3f});
        for (std::size_t i = 1; i < points.size(); ++i)
            strategy.addSample(t += 1.0 / 240, points[i], {strokeWidth, 0.5f, 0.3f});
        strategy.endStroke(t + 1.0 / 240);
        strategy.cancelStroke();
    }
    state.SetItemsProcessed(state.iterations() * strokePoints);
}
BENCHMARK(BM_StrategySamples)->Unit(benchmark::kMicrosecond);

// The call operator is const in the interface, so the counter has to be mutable.
struct CountingTriangles final : renderer::TriDataReceiver {
    mutable std::size_t indices = 0;
    void operator()(const float*, std::size_t, const std::uint16_t*, std::size_t count) const override
    {
        indices += count;
    }
};

void BM_SweptTriangulation(benchmark::State& state)
{
    const auto& points = wave();
    std::vector<V3> data;
    // The running length starts at half the width: the first point gets 3, and the second, roughly
    // 0.5 further along the wave, about 3.5.
    float distance = strokeWidth / 2;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i)
            distance += geom::distance(points[i - 1], points[i]);
        // One entry per point, in the same order, because the renderer is given both arrays side
        // by side with one count.
        data.push_back({strokeWidth, 1, distance});
    }
    const geom::Box<float> clip{0, 1024, 0, 1024};
    CountingTriangles receiver;
    const bool ortho = state.range(0) != 0;
    for (auto _ : state) {
        // The renderer is new in each pass but the receiver is shared, so its index total covers
        // all passes.
        renderer::SweptCurveRenderer r(receiver, 1, 1, &clip);
        // 10,000 points are joined by 9,999 segments, hence the count less one. Both calls get
        // identical arguments, so only the choice of method differs.
        const auto bounds = ortho ? r.orthoStroke(points.data(), 0.25f, data.data(), {0.25f, 0.1f, 0.5f},
                                                  strokePoints - 1, strokeWidth, 1.4f, 0.025f)
                                  : r.circularStroke(points.data(), 0.25f, data.data(), {0.25f, 0.1f, 0.5f},
                                                     strokePoints - 1, strokeWidth, 1.4f, 0.025f);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * strokePoints);
    // Three indices make a triangle, and the total is spread over the passes: 120,000 indices in 2
    // passes are 40,000 triangles, or 20,000 per pass.
    state.counters["triangles"] = double(receiver.indices / 3) / double(state.iterations());
}
BENCHMARK(BM_SweptTriangulation)->Arg(0)->Arg(1)->ArgNames({"ortho"})->Unit(benchmark::kMicrosecond);

// cairo turning the same polyline into coverage: flattening, stroking and rasterising into A8.
void BM_CairoStrokeA8(benchmark::State& state)
{
    const auto& points = wave();
    // Surface and context are made once, outside the timing. The surface is not cleared between
    // passes, so later strokes paint over earlier coverage.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1024, 1024);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, strokeWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The path has only straight lines, so the tolerance matters for the round joins rather than
    // for the path itself.
    cairo_set_tolerance(cr, 0.25);
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0][0], points[0][1]);
        for (std::size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i][0], points[i][1]);
        cairo_stroke(cr);
        // Completes any pending drawing inside the timed pass.
        cairo_surface_flush(surface);
    }
    state.SetItemsProcessed(state.iterations() * strokePoints);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStrokeA8)->Unit(benchmark::kMicrosecond);

} // namespace
