/*
 * Times the engine's curve work: fitting a chain to a stroke, measuring arc length and inverting
 * it, flattening cubics beside cairo, and sampling a chain to fit it again. The inputs come from
 * two generators with fixed seeds and are built before the timed loops, so runs repeat the same
 * work and both flatteners see identical curves. Counters divide the time by samples, points or
 * curves, which makes benchmarks with different batch sizes comparable.
 */
#include "engine/geom/Bezier.h"
#include "engine/geom/Bezier2f.h"
#include "engine/libs/brspt/src/brs1_xy_bezier.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using geom::Vector2f;

// Seconds per processed sample, next to the usual per-iteration time.
benchmark::Counter perSample(double samplesPerIteration)
{
    // The invariant rate multiplies the count by the iterations and divides by the time; inverting
    // turns that into time per item. With 500 samples, an iteration of 1 ms reads as 2
    // microseconds.
    return benchmark::Counter(samplesPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Walks a path in steps of about one unit. The turn noise feeds a bend that keeps 0.9 of itself
// each step, so the heading drifts smoothly, while the tremor shifts each position a little.
std::vector<brs1_lcd_xy_point> handStroke(int n)
{
    std::mt19937 rng(17);
    std::normal_distribution<float> turn(0, 0.08f), tremor(0, 0.05f);
    std::vector<brs1_lcd_xy_point> s;
    float x = 0, y = 0, heading = 0, bend = 0;
    for (int i = 0; i < n; ++i) {
        bend = 0.9f * bend + turn(rng);
        heading += bend;
        x += std::cos(heading) + tremor(rng);
        y += std::sin(heading) + tremor(rng);
        brs1_lcd_xy_point p{};
        p.x = x;
        p.y = y;
        s.push_back(p);
    }
    return s;
}

// Packs the cubics end to end, four control points each, so curve i starts at index 4 * i; callers
// rely on that stride.
std::vector<Vector2f> randomCubics(int count)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 200);
    std::vector<Vector2f> p(static_cast<size_t>(4 * count));
    for (auto& q : p)
        q = {u(rng), u(rng)};
    return p;
}

// The application's compression of one curve with tolerance x: fit with position tolerance x/2, corners at 0.5.
void BM_StrokeFit500(benchmark::State& state)
{
    const auto stroke = handStroke(500);
    // The argument is in tenths: 2, 5 and 20 give x = 0.2, 0.5 and 2, hence position tolerances of
    // 0.1, 0.25 and 1.
    const float x = float(state.range(0)) / 10;
    size_t points = 0;
    for (auto _ : state) {
        brs1_xy_bezier fit(stroke, 3, x / 2, 0.5f, 0, 0);
        points = fit.points().size();
        benchmark::DoNotOptimize(fit.points().data());
    }
    state.counters["perSample"] = perSample(500);
    state.counters["controlPoints"] = double(points);
}
BENCHMARK(BM_StrokeFit500)->Arg(2)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ArcLength(benchmark::State& state)
{
    const int count = 256;
    const auto cubics = randomCubics(count);
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(geom::Bezier2f::length(cubics.data() + 4 * i, 0, 1, 0.001f));
    state.counters["perCurve"] = perSample(count);
}
BENCHMARK(BM_ArcLength);

void BM_LengthToT(benchmark::State& state)
{
    const int count = 64;
    const auto cubics = randomCubics(count);
    std::vector<float> half(count);
    // The target lengths are prepared outside the timed loop, so only the inversion is measured.
    // Each is 0.37 of its curve's length: a curve 100 long is asked for the parameter at 37.
    for (int i = 0; i < count; ++i)
        half[size_t(i)] = geom::Bezier2f::length(cubics.data() + 4 * i, 0, 1, 0.001f) * 0.37f;
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(geom::Bezier2f::length_to_t(cubics.data() + 4 * i, half[size_t(i)], 0.001f));
    state.counters["perCurve"] = perSample(count);
}
BENCHMARK(BM_LengthToT);

// Flattening by forward differencing at the flatness step count; tolerance in tenths.
void BM_FlattenForwardDifferencing(benchmark::State& state)
{
    const int count = 256;
    const float tol = float(state.range(0)) / 10;
    const auto cubics = randomCubics(count);
    // The points of one whole pass must fit here: 65,536 entries over 256 curves allow 256 points
    // a curve on average.
    std::vector<Vector2f> out(1 << 16);
    long points = 0;
    for (auto _ : state) {
        // Restarting at zero lets each pass overwrite the buffer and leaves the count of a single
        // pass for the counters.
        points = 0;
        for (int i = 0; i < count; ++i) {
            const Vector2f* P = cubics.data() + 4 * i;
            const int n = geom::Bezier<3, Vector2f>::flatness_size(P, tol);
            // A curve of n steps yields n + 1 points, its start included: n = 8 steps by 0.125 and
            // stores 9.
            geom::Bezier<3, Vector2f>::ForwardDifferencer fd(P, 1.0f / float(n));
            out[size_t(points++)] = fd.p;
            for (int k = 0; k < n; ++k) {
                ++fd;
                out[size_t(points++)] = fd.p;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = double(points);
    state.counters["perPoint"] = perSample(double(points));
    state.counters["perCurve"] = perSample(count);
}
BENCHMARK(BM_FlattenForwardDifferencing)->Arg(1)->Arg(5)->Arg(20);

// The same curves through cairo's own flattener at the same tolerance.
void BM_FlattenCairo(benchmark::State& state)
{
    const int count = 256;
    const double tol = double(state.range(0)) / 10;
    const auto cubics = randomCubics(count);
    // Nothing is drawn, so the tiny surface does not limit the curves; it is there because a cairo
    // context needs a target.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, tol);
    long points = 0;
    for (auto _ : state) {
        points = 0;
        for (int i = 0; i < count; ++i) {
            const Vector2f* P = cubics.data() + 4 * i;
            // Drops the previous curve, which would otherwise be flattened and counted again.
            cairo_new_path(cr);
            cairo_move_to(cr, P[0].x(), P[0].y());
            cairo_curve_to(cr, P[1].x(), P[1].y(), P[2].x(), P[2].y(), P[3].x(), P[3].y());
            // Cairo returns a newly allocated copy, so its allocation and release are part of the
            // time measured here.
            cairo_path_t* path = cairo_copy_path_flat(cr);
            // An element's length counts its header as well as its points, so a move or a line
            // takes two entries: 18 entries make 9 points. The initial move is counted, matching
            // the start point stored by the forward differencer.
            for (int k = 0; k < path->num_data; k += path->data[k].header.length)
                ++points;
            benchmark::DoNotOptimize(path->data);
            cairo_path_destroy(path);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["points"] = double(points);
    state.counters["perPoint"] = perSample(double(points));
    state.counters["perCurve"] = perSample(count);
}
BENCHMARK(BM_FlattenCairo)->Arg(1)->Arg(5)->Arg(20);

// The application's road from a finished curve back to a chain: sample, then refit.
void BM_SampleAndRefit(benchmark::State& state)
{
    const auto stroke = handStroke(500);
    const float x = 0.5f;
    // The chain is fitted once, outside the timing; each iteration then samples this same chain.
    const brs1_xy_bezier chain(stroke, 3, 0.1f, 0.5f, 0, 0);
    std::vector<brs1_lb_xy_point> polyline;
    std::vector<brs1_lcd_xy_point> samples;
    for (auto _ : state) {
        chain.sample_points(x / 2, 4 * x, polyline);
        samples.resize(polyline.size());
        for (size_t i = 0; i < polyline.size(); ++i) {
            // The vector keeps its elements between iterations, so each is reset before its
            // coordinates are set.
            samples[i] = {};
            samples[i].x = polyline[i].x;
            samples[i].y = polyline[i].y;
        }
        brs1_xy_bezier fit(samples, 3, x / 2, 0.5f, 0, 0);
        benchmark::DoNotOptimize(fit.points().data());
    }
    // Read after the loop because the number of samples is known only once the chain has been
    // sampled.
    state.counters["perSample"] = perSample(double(polyline.size()));
}
BENCHMARK(BM_SampleAndRefit)->Unit(benchmark::kMicrosecond);

} // namespace
