// One move of the ruler as the device reports it: the ruler view placed on the new midpoint and angle, the
// active shape snapped to the host's angles and redrawn, as a ratio to the 8.3 ms of a 120 Hz frame:
//   bench_ruler_snapping --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// The "ratio" counter's median is the figure.
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrameSeconds = 1.0 / 120;

// The host's snapping: two angles a quarter turn apart, as the drawing screen asks.
class Host : public VoruzaDeviceStravenDelegate {
public:
    bool voruzaStravenShouldSnapToAngles(VoruzaDeviceStraven&) override { return true; }
    long voruzaStravenNumSnappingAngles(VoruzaDeviceStraven&) override { return 2; }
};

struct Scene {
    explicit Scene(const char* shapeID)
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window->makeKeyAndVisible();
        window->addSubview(canvas);
        straven->setDelegate(host);
        straven->addStravenGestureToView(canvas, canvas);
        straven->switchToStravenPack(VoruzaDeviceStravenPackBasic::basicStravenPack(), ns::UUID::fromString(shapeID),
                                     VoruzaDeviceStraven::Animated::No);
    }
    ~Scene()
    {
        straven->unregisterViews();
        ns::Bundle::setMainBundlePath("");
    }

    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    ns::LogCapture quiet{[](ns::LogLevel, std::string_view) {}};
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ui::View> canvas = ui::View::create({0, 0, 1024, 768});
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<VoruzaDeviceStraven> straven = VoruzaDeviceStraven::create();
};

void moveRuler(benchmark::State& state, const char* shapeID)
{
    Scene scene(shapeID);
    const auto ruler = scene.straven->stravenView();
    const auto shape = scene.straven->currentShape();
    if (!shape) {
        state.SkipWithError("no active shape");
        return;
    }
    std::size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Wandering about the screen, now and then within a snap angle of level.
        const double a = (i % 7) * 0.013 + (i % 3 == 0 ? 0 : 0.4);
        const double x = 400 + (i % 11) * 9, y = 380 + (i % 5) * 7;
        ++i;
        ruler->setTransform(ui::AffineTransform::rotation(-a).concat(ui::AffineTransform::translation(x, y)));
        scene.straven->showStravenView(true);
        // The redraw the move asks of the shape, as the compositor would draw it.
        const cg::Image drawn = ca::Compositor::renderImage(*shape->layer());
        benchmark::DoNotOptimize(drawn.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void BM_MoveWithTheStraightEdge(benchmark::State& state)
{
    moveRuler(state, kVoruzaDeviceStravenPackBasicLineShapeID);
}

void BM_MoveWithTheTriangle(benchmark::State& state)
{
    moveRuler(state, kVoruzaDeviceStravenPackBasicTriangleShapeID);
}

} // namespace

BENCHMARK(BM_MoveWithTheStraightEdge);
BENCHMARK(BM_MoveWithTheTriangle);
