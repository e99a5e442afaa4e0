// A 10,000-point stroke meshed by each of the three meshers, beside cairo stroking the same polyline into
// an A8 surface of the canvas's size; and the input filter over a whole stroke (what the ribbon interpreter
// reruns at every sample) beside memcpy of the same arrays.
#include "engine/brushengine/Input.h"
#include "engine/brushengine/Stroker.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace BrushEngine;

constexpr int kCanvas = 1024;
constexpr int kPoints = 10000;
constexpr float kWidth = 6;

// A Lissajous figure across the canvas, points about 1.3 units apart.
std::vector<Vec2f> curve(int count)
{
    // Both coordinates run from 62 to 962, so a stroke of width 6 stays inside the 1024 canvas.
    // The angle is divided by kPoints, not by count: a smaller count would give the opening part
    // of the same figure, not a coarser whole.
    std::vector<Vec2f> points;
    for (int i = 0; i < count; ++i) {
        const float t = 6.2831855f * float(i) / float(kPoints);
        points.push_back({512 + 450 * std::sin(3 * t), 512 + 450 * std::sin(2 * t)});
    }
    return points;
}

// Two parameters choose the mesher: 0 is "splat" with version 2, 1 is "ended" with version 1, 2 is
// "ended" with version 2.
Parameters brush(int mesher)
{
    Parameters p;
    p["width"].SetNumber(kWidth);
    p["mode"] = mesher == 0 ? "splat" : "ended";
    p["version"].SetNumber(mesher == 1 ? 1 : 2);
    return p;
}

// Setup runs once, outside the timing. The mesh is made anew in each iteration, so its allocation
// and release are part of the cost. The speeds are zeros, one for each point, and the other
// optional arrays are empty.
void BM_Triangulate(benchmark::State& state)
{
    const std::vector<Vec2f> points = curve(kPoints);
    const std::vector<float> speeds(points.size(), 0);
    Stroker stroker;
    stroker.Setup(brush(int(state.range(0))));
    std::size_t indices = 0;
    for (auto _ : state) {
        SplitMesh mesh;
        stroker.Triangulate(points, speeds, {}, {}, {}, {}, mesh);
        indices = mesh.TotalIndices();
        benchmark::DoNotOptimize(indices);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // A rate, inverted, is time per point in seconds; the micro prefix comes from the number's
    // formatting. For example, 100 iterations of 10,000 points in one second are 1e6 points per
    // second, inverted 1e-6 s, one microsecond.
    state.counters["us_per_point"] = benchmark::Counter(double(state.iterations()) * kPoints,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::OneK::kIs1000);
    // Three indices to a triangle, counted on the last mesh built.
    state.counters["triangles"] = double(indices / 3);
}
// 0 splat, 1 first-generation ribbon, 2 second-generation ribbon.
BENCHMARK(BM_Triangulate)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"mesher"})->Unit(benchmark::kMicrosecond);

// Surface, context and line style are set up once; building the path is timed along with stroking
// it, since cairo_stroke consumes the path and each iteration has to lay it again. The surface
// isn't cleared in between, so later strokes land on the earlier ones.
void BM_CairoStrokeA8(benchmark::State& state)
{
    const std::vector<Vec2f> points = curve(kPoints);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kCanvas, kCanvas);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, kWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) {
            cairo_line_to(cr, points[i].x, points[i].y);
        }
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["us_per_point"] = benchmark::Counter(double(state.iterations()) * kPoints,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::OneK::kIs1000);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStrokeA8)->Unit(benchmark::kMicrosecond);

// Raw pen samples at 240 per second, with pressure, as the interpreter holds them.
struct Samples {
    std::vector<Vec2f> positions;
    std::vector<float> times, pressures;
    explicit Samples(int count)
    {
        const std::vector<Vec2f> points = curve(kPoints);
        for (int i = 0; i < count; ++i) {
            // Takes every second point of the curve. 5,000 samples, the most asked for here, end
            // at point 9998 and go round once; more would wrap to the start.
            positions.push_back(points[std::size_t(i) * 2 % points.size()]);
            // Milliseconds: samples lie about 4.17 apart, and sample 240 falls at 1000.
            times.push_back(float(i) * 1000 / 240);
            // Swings between 50 and 450.
            pressures.push_back(250 + 200 * std::sin(float(i) / 20));
        }
    }
};

// The output arrays of the filter steps. Clearing keeps each vector's capacity, so after the first
// iteration the buffers are mostly reused and allocation hardly enters the timing.
struct Filtered {
    std::vector<Vec2f> positions, spares, controls;
    std::vector<float> speeds, pressures, offsets;
    std::vector<ColorRGBA8> colors;
    void clear()
    {
        positions.clear();
        spares.clear();
        controls.clear();
        speeds.clear();
        pressures.clear();
        offsets.clear();
        colors.clear();
    }
};

// 0 Filter, 1 RemoveShortLineSegmentsInPlace, 2 ToCubicSpline, 3 all three as the interpreter runs them.
void BM_InputStroke(benchmark::State& state)
{
    const Samples samples(int(state.range(1)));
    const Input input;
    // `out` is refilled in every iteration; `filtered` is prepared once, before the timing, as the
    // input of step 2. It goes through the same filter and 0.5 threshold as step 3, so the spline
    // gets the same points in both.
    Filtered out, filtered;
    input.Filter(samples.positions, samples.times, samples.pressures, {}, {}, {}, filtered.positions, filtered.speeds,
                 filtered.pressures, filtered.spares, filtered.colors, filtered.offsets);
    Input::RemoveShortLineSegmentsInPlace(0.5f, filtered.positions, filtered.speeds, filtered.pressures,
                                          filtered.spares, filtered.colors, filtered.offsets);
    const int step = int(state.range(0));
    for (auto _ : state) {
        out.clear();
        if (step == 0 || step == 3) {
            input.Filter(samples.positions, samples.times, samples.pressures, {}, {}, {}, out.positions, out.speeds,
                         out.pressures, out.spares, out.colors, out.offsets);
        }
        if (step == 1) {
            // Includes copying the arrays in, which is what BM_MemcpyStroke measures on its own.
            out.positions = samples.positions;
            // The times only fill the speeds' place with an array of the right length; their
            // values are not speeds. Spares, colours and offsets stay empty in this step.
            out.speeds = samples.times;
            out.pressures = samples.pressures;
        }
        if (step == 1 || step == 3) {
            Input::RemoveShortLineSegmentsInPlace(0.5f, out.positions, out.speeds, out.pressures, out.spares,
                                                  out.colors, out.offsets);
        }
        // Reads the prepared points, so the spline is timed alone and out.positions stays empty.
        if (step == 2) {
            Input::ToCubicSpline(1, filtered.positions, out.controls);
        }
        if (step == 3) {
            Input::ToCubicSpline(1, out.positions, out.controls);
        }
        // Both arrays are kept alive because no single one serves all steps: steps 0 and 1 leave
        // the controls empty, step 2 the positions.
        benchmark::DoNotOptimize(out.controls.data());
        benchmark::DoNotOptimize(out.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
// Four steps by three sample counts, twelve runs in all.
BENCHMARK(BM_InputStroke)
    ->ArgsProduct({{0, 1, 2, 3}, {100, 1000, 5000}})
    ->ArgNames({"step", "samples"})
    ->Unit(benchmark::kMicrosecond);

// The floor: copying the same arrays (positions, times and pressures) once.
void BM_MemcpyStroke(benchmark::State& state)
{
    const Samples samples(int(state.range(0)));
    // Sized before the loop, as memcpy needs the storage to exist; the timing then holds no
    // allocation.
    std::vector<Vec2f> positions(samples.positions.size());
    std::vector<float> times(samples.times.size()), pressures(samples.pressures.size());
    for (auto _ : state) {
        std::memcpy(positions.data(), samples.positions.data(), positions.size() * sizeof(Vec2f));
        std::memcpy(times.data(), samples.times.data(), times.size() * sizeof(float));
        std::memcpy(pressures.data(), samples.pressures.data(), pressures.size() * sizeof(float));
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(pressures.data());
        // Makes the compiler treat the copied memory as read, so the copies can't be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyStroke)->Arg(100)->Arg(1000)->Arg(5000)->ArgNames({"samples"})->Unit(benchmark::kMicrosecond);

} // namespace
