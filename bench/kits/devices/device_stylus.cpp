// 1,000 touch moves through the application's event delivery, the device kit's hooks, the stroke
// recogniser and the active stylus, beside the same moves through a plain application and a window
// with no hooks or recognisers (the floor). Each case prints its cost per move and its ratio to the
// floor measured earlier in the same run; a 120 Hz frame is 8.3 ms.
#include "device/STYStylusApplication.h"
#include "device/STYStylusManager.h"
#include "device/STYStylusManagerDelegate.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/kit/VoruzaDevice.h"
#include "device/plugins/VoruzaDeviceSimulatedPenFeed.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Times only the moves of a touch that is put down before the timed stretch and lifted after it,
// so the per-move figures leave out set-up, touch-down and touch-up. Every case builds its own
// application, window and canvas; all but the floor add the device kit, the stylus manager and a
// stroke recogniser whose callback asks for a filtered pressure. The floor case leaves its cost in
// a global that later cases divide by, so it has to run first in the process.
constexpr int kMoves = 1000;
// Stays 0 until the floor case has run; a run filtered to other cases therefore reports x_floor as
// 0 instead of dividing by zero.
double gFloorNsPerMove = 0;

struct Host : STYStylusManagerDelegate {
    bool allowStylusBrand(std::int32_t) override { return true; }
};

// The values travel as the benchmark's first argument and are cast back from state.range(0).
enum Mode { Floor = 0, Finger = 1, Pen = 2 };

void BM_StylusMoves(benchmark::State& state)
{
    const auto mode = Mode(state.range(0));
    const bool palm = state.range(1) != 0;
    const auto observers = state.range(2);

    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope bluetooth;
    VoruzaDeviceSimulatedPenFeed::useDesktopModelIdentifier();
    // The shared device and manager outlive a single case, so both are dropped here and again at
    // the end; otherwise a case would inherit the previous one's plug-in and connection.
    ns::testing::SharedInstance<VoruzaDevice>::drop();
    STYStylusManager::setInstance(nullptr);
    auto host = std::make_shared<Host>();
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin;
    if (mode != Floor) {
        // Order matters: the stylus application and the plug-in's factory entry are in place
        // before the shared device is built, and the plug-in is fetched only after that.
        ui::Application::installSharedApplication(STYStylusApplication::create());
        VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry();
        VoruzaDevice::sharedInstance();
        plugin = VoruzaDeviceSimulatedPenPlugin::installed();
        auto manager = STYStylusManager::instance();
        manager->setEnablePalmRejectionIfSupported(palm);
        manager->setShouldConnectToFirstAvailableStylus(true);
        ns::RunLoop::main().runUntilIdle();
        manager->initiateWithDelegate(host);
        ns::RunLoop::main().runUntilIdle();
        if (mode == Pen) {
            // Finger mode stops short of this: it has the kit, manager and recogniser, but no
            // connected pen.
            plugin->connect();
            ns::RunLoop::main().runUntilIdle();
        }
    }
    auto window = ui::Window::create({0, 0, 1200, 1200});
    window->makeKeyAndVisible();
    auto canvas = ui::View::create({0, 0, 1200, 1200});
    window->addSubview(canvas);
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> stroke;
    double pressureSum = 0;
    if (mode != Floor) {
        // The callback captures stroke by reference because the pointer is assigned only when
        // create returns; a copy would be null, and a later strong copy would keep the recogniser
        // alive through its own callback.
        stroke = STYUIStylusStrokeGestureRecognizer::create(&pressureSum, "draw", [&](ui::GestureRecognizer&) {
            pressureSum += stroke->getFilteredPressure(stroke->locationInView(canvas.get()),
                                                       stroke->currentTouchTimestamp(), false, true);
        });
        // Recognising the stroke must not cancel the canvas's touch, so the moves keep their full
        // delivery path.
        stroke->setCancelsTouchesInView(false);
        canvas->addGestureRecognizer(stroke);
    }
    static const char* const paths[] = {"instance.activeStylus.isApplyingPressure", "instance.activeStylus.rawPressure",
                                        "instance.activeStylus.touchTypeChangedCounter",
                                        "instance.palmRejectionEnabled"};
    // Only the addresses of these ints matter, as observer identities. The vector is never
    // resized, so removal below finds the same addresses.
    std::vector<int> observerIds(static_cast<std::size_t>(observers));
    long notices = 0;
    auto cls = ns::ClassObject::named("STYStylusManager");
    // Paths are dealt out in turn: 3 observers leave the fourth path unwatched, while 10 give the
    // first two paths three observers and the other two paths two.
    for (std::size_t i = 0; i < observerIds.size(); ++i)
        cls->addObserver(&observerIds[i], paths[i % 4], [&notices](const std::string&, ns::Object&) { ++notices; });

    ui::testing::TouchDriver touches(window);
    ui::testing::TouchDetails details;
    details.location = {10, 10};
    if (mode == Pen) {
        details.type = ui::TouchType::Stylus;
        details.force = 0.3;
        details.maximumPossibleForce = 1;
    }
    double total = 0;
    for (auto _ : state) {
        int f = touches.downWith(details);
        auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= kMoves; ++i) {
            touches.advance(0.001);
            // Move 3 goes to (13, 13), with force 0.45 in Pen mode; move 1000 wraps x back to 10.
            // The other modes pass -1 as the force.
            touches.move(f, {10 + i % 1000 * 1.0, 10 + i % 7 * 1.0}, mode == Pen ? 0.3 + 0.5 * (i % 10) / 10 : -1);
        }
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        touches.up(f);
    }
    // The callbacks refer to the local notices, so they must be gone before this function returns.
    for (auto& id : observerIds)
        cls->removeObserver(&id);
    // Averages over iterations and moves: 8,000,000 ns over 2 iterations is 4,000 ns per move.
    double perMove = total / double(state.iterations()) / kMoves;
    if (mode == Floor)
        gFloorNsPerMove = perMove;
    state.counters["ns_per_move"] = perMove;
    state.counters["x_floor"] = gFloorNsPerMove > 0 ? perMove / gFloorNsPerMove : 0;
    state.counters["ms_per_1000"] = perMove * kMoves / 1e6;
    benchmark::DoNotOptimize(pressureSum);
    benchmark::DoNotOptimize(notices);
    stroke = nullptr;
    canvas = nullptr;
    window = nullptr;
    STYStylusManager::setInstance(nullptr);
    ns::testing::SharedInstance<VoruzaDevice>::drop();
    ns::Device::reset();
}
// Cases run in the order they are added, which puts the floor ahead of those that divide by it.
BENCHMARK(BM_StylusMoves)
    ->ArgNames({"mode", "palm", "observers"})
    ->Args({Floor, 0, 0})
    ->Args({Finger, 0, 0})
    ->Args({Finger, 0, 3})
    ->Args({Finger, 0, 10})
    ->Args({Finger, 1, 0})
    ->Args({Pen, 0, 0})
    ->Args({Pen, 0, 3})
    ->Args({Pen, 0, 10})
    ->Args({Pen, 1, 0})
    ->Args({Pen, 1, 3})
    ->Args({Pen, 1, 10})
    ->Unit(benchmark::kMillisecond);

} // namespace
