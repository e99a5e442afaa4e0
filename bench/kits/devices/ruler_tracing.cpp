// The ruler's work on every pen sample, as a ratio to the 4.17 ms a 240 Hz pen leaves between samples:
//   bench_ruler_tracing --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// The "ratio" counter's median is the figure.
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenGestureRecognizer.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/testing/StravenShapeDoubles.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Times two jobs against the gap between pen samples: cutting out the piece of path between two
// neighbouring samples, and looking for a ruler among ten held touches. Each benchmark builds a
// Scene, puts simulated fingers down through its driver and hands the call under test to measure,
// which keeps the clock. Building the scene, computing the samples and lifting the fingers
// therefore stay out of the ratio.
constexpr double kSampleSeconds = 1.0 / 240;

// A window, a canvas and the ruler on it, its active shape the given one.
struct Scene {
    explicit Scene(std::shared_ptr<VoruzaDeviceVectorShape> shape)
    {
        // The pack's list must hold the shape before the switch below: that call names no shape
        // ID, and this leaves the pack a single shape to offer.
        pack->shapes = {std::move(shape)};
        window->makeKeyAndVisible();
        window->addSubview(canvas);
        straven->setStravenOn(true);
        straven->addStravenGestureToView(canvas, canvas);
        straven->switchToStravenPack(pack, std::nullopt, VoruzaDeviceStraven::Animated::No);
    }
    // Runs before the members are destroyed, so the views are unregistered while the window,
    // canvas and ruler still exist.
    ~Scene() { straven->unregisterViews(); }

    // Members are built in this order and destroyed in reverse. The defaults and the application
    // scope thus outlive the views, and driver has to follow window, from which it is built.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    ns::LogCapture quiet{[](ns::LogLevel, std::string_view) {}};
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ui::View> canvas = ui::View::create({0, 0, 1024, 768});
    std::shared_ptr<device_testing::TwoShapeStravenPack> pack = std::make_shared<device_testing::TwoShapeStravenPack>();
    std::shared_ptr<VoruzaDeviceStraven> straven = VoruzaDeviceStraven::create();
    ui::testing::TouchDriver driver{window};
};

template <class Work> void measure(benchmark::State& state, Work work)
{
    // Timing the whole loop gives a mean that includes the loop's own overhead. A mean of 0.5 ms
    // gives 0.0005 * 240 = 0.12, and a ratio of 1 would use up the whole interval.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        work();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / kSampleSeconds;
}

void traceAlong(benchmark::State& state, std::shared_ptr<VoruzaDeviceVectorShape> shape)
{
    Scene scene(std::move(shape));
    // The two fingers are 480 apart and stay down until the measuring is over. The trace path is
    // asked for only once drawing has begun.
    const auto fingers = scene.driver.downAll({{260, 500}, {740, 500}});
    scene.driver.advance(0.3);
    scene.straven->beginDrawingUsingStravenAtPoint({500, 250}, scene.canvas.get());
    const auto path = scene.straven->currentTracePath();
    if (!path) {
        state.SkipWithError("no trace path");
        return;
    }
    // Consecutive pen samples along the path, a little off it.
    std::vector<cg::Point> samples;
    for (int i = 0; i <= 64; ++i) {
        // The integer division stays below the segment count because i stops at 64: with 200
        // segments, 64 * 200 / 65 = 196. The second argument steps through eighths, from 0 to
        // 0.875.
        const auto offset =
            VoruzaDevicePathOffsetMake(static_cast<std::uint32_t>(i * path->segments().size() / 65), (i % 8) / 8.0);
        const cg::Point p = path->pointForPathOffset(offset);
        samples.push_back({p.x + (i % 3) - 1, p.y + (i % 2)});
    }
    std::size_t i = 0;
    measure(state, [&] {
        // 65 samples make 64 neighbouring pairs. The first index ends at 63, so the second never
        // passes 64, and the wrap restarts at samples 0 and 1 instead of joining the last sample
        // to the first.
        const auto piece = scene.straven->pathTracedFromPoint(samples[i % 64], samples[i % 64 + 1]);
        benchmark::DoNotOptimize(piece);
        ++i;
    });
    scene.straven->endDrawingUsingStraven();
    scene.driver.up(fingers);
}

void BM_TraceCircle(benchmark::State& state)
{
    traceAlong(state, device_testing::PathShapeView::circle());
}

void BM_TracePathOf200Segments(benchmark::State& state)
{
    // A wavy closed outline of 200 cubic and straight segments.
    std::string text = "M 50 5";
    for (int k = 1; k <= 200; ++k) {
        // The radius swings between 42 and 48 around (50, 50), so coordinates stay within 2 to 98;
        // k = 50 gives r = 48 and the point (98, 50). At k = 200 the radius is 45 again and the
        // point is (50, 5), the start, which closes the outline.
        const double a = 2 * std::numbers::pi * k / 200, r = 45 + 3 * std::sin(9 * a);
        const double x = 50 + r * std::sin(a), y = 50 - r * std::cos(a);
        // Odd k adds a line and even k a cubic, 100 of each. Both control points of a cubic equal
        // its end point, so it looks straight but is still a curve segment to the path code.
        text += (k % 2 ? " L "
                       : " C " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x) + " " +
                             std::to_string(y) + " ") +
                std::to_string(x) + " " + std::to_string(y);
    }
    traceAlong(state, VoruzaDeviceVectorShape::shapeFromCoordString(text));
}

void BM_CheckForRulerWithTenTouches(benchmark::State& state)
{
    Scene scene(device_testing::PathShapeView::square());
    auto detection = VoruzaDeviceStravenGestureRecognizer::create();
    // Attached before the touches go down, so that it receives them.
    scene.canvas->addGestureRecognizer(detection);
    std::vector<ui::Point> points;
    for (int i = 0; i < 10; ++i) {
        points.push_back({100.0 + 37 * i, 200.0 + 23 * (i % 4)}); // no two a ruler apart
    }
    const auto fingers = scene.driver.downAll(points);
    // With fewer touches the loop would time a lighter search and still report a ratio.
    if (detection->currentTouches().size() != 10) {
        state.SkipWithError("the touches did not arrive");
        return;
    }
    measure(state, [&] {
        // Called directly on the same held touches each time, so no event delivery is timed.
        detection->checkForRuler();
        benchmark::DoNotOptimize(detection->rulerDetected());
    });
    scene.driver.up(fingers);
}

} // namespace

BENCHMARK(BM_TraceCircle);
BENCHMARK(BM_TracePathOf200Segments);
BENCHMARK(BM_CheckForRulerWithTenTouches);
