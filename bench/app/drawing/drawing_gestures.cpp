// The gesture path of a pen stroke: 1,000 stylus moves at 240 Hz sent to a 1024 x 768 window through the
// platform's event delivery, the recognisers, the gesture controller and the canvas gesture handlers into
// the stroke commands, against the same samples (in artwork coordinates, with their timestamps) fed to the
// stroke commands directly. Both run in one benchmark, so their ratio compares like with like; the
// overhead per event is also given as a share of one 120 Hz frame (8.33 ms), where it should sit far below 1.
#include "app/drawing/GestureController.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/page/PageContents.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/operators/pen/PenStroker.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"
#include "bench/app/drawing/drawing_bench_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 1000;
constexpr double kRate = 240;
constexpr double kFrameMs = 1000.0 / 120;

// The canvas registers with the stylus manager; nothing connects, and the finger stylus stands for the pen.
struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
    std::shared_ptr<STYStylus> activeStylus() const override { return pen; }
    std::shared_ptr<STYStylus> pen = std::make_shared<STYStylus>();
};

ui::Point along(int i)
{
    const double t = double(i) / kMoves;
    return {112 + 800 * t, 384 + 150 * std::sin(6.28 * t)};
}

// The drawing screen on an open, empty page, in a window the driver sends touches to.
struct Screen {
    Screen()
    {
        model = bench_drawing::openModel("bench_gestures", stylus, root);
        if (!model)
            return;
        auto page = bench_drawing::openEmptyPage(*model);
        artworkView = page.artworkView;
        contents = page.contents;
        editState = page.editState;
        container = page.container;
        window = ui::Window::create({0, 0, 1024, 768});
        window->addSubview(container);
        window->makeKeyAndVisible();
        container->canvasView()->setContentsAreReady(true);
        driver = std::make_unique<ui::testing::TouchDriver>(window);
        driver->advance(1);
        ready = container->gestureController() != nullptr;
    }
    ~Screen()
    {
        driver.reset();
        window.reset();
        container.reset();
        bench_drawing::closeModel(model, root);
    }

    // One pen drag through the window: down, 1,000 moves, up.
    void drag()
    {
        ui::testing::TouchDetails d{along(0), ui::TouchType::Stylus, 0.8, 4};
        const int pen = driver->downWith(d);
        for (int i = 1; i <= kMoves; ++i) {
            clock.advance(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(1 / kRate)));
            driver->move(pen, along(i), 0.8 + 2.4 * i / kMoves);
        }
        clock.advance(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(1 / kRate)));
        driver->up(pen);
    }

    // The same samples straight into the stroke commands.
    void direct(const std::vector<cg::Point>& targets, const std::vector<double>& times)
    {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const double t = double(i) / kMoves;
            const StrokeData data = StrokeDataMake(true, 0.2 + 0.6 * t, -1, false, 0);
            if (i == 0)
                StrokeCommands::begin(targets[i], times[i], 1, data);
            else
                StrokeCommands::addPoint(targets[i], times[i], data);
        }
        StrokeCommands::end(times.back() + 1 / kRate, StrokeDataMake(true, 0.8, -1, false, 0));
    }

    ns::testing::ManualClockScope clock;
    bool ready = false;
    std::string root;
    std::shared_ptr<QuietStylusManager> stylus = std::make_shared<QuietStylusManager>();
    std::shared_ptr<Model> model;
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<PellocContainerView> container;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> driver;
};

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void PenDragGesturePathAgainstDirectStrokeCommands(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("the drawing screen did not come up");
        return;
    }
    std::vector<cg::Point> targets;
    std::vector<double> times;
    for (int i = 0; i <= kMoves; ++i) {
        targets.push_back(screen.container->canvasView()->viewToTarget(along(i)));
        times.push_back(i / kRate);
    }
    artwork::Layer& drawing = *screen.editState->drawingLayer();
    double gesture = 0, direct = 0;
    for (auto _ : state) {
        const std::size_t before = drawing.numChildren();
        auto start = Clock::now();
        screen.drag();
        gesture += seconds(start);
        if (drawing.numChildren() != before + 1) {
            state.SkipWithError("the drag did not commit one stroke");
            return;
        }
        start = Clock::now();
        screen.direct(targets, times);
        direct += seconds(start);
    }
    const double events = double(state.iterations()) * (kMoves + 2);
    const double overheadMs = (gesture - direct) * 1e3 / events;
    state.counters["gesture_us_per_event"] = gesture * 1e6 / events;
    state.counters["direct_us_per_event"] = direct * 1e6 / events;
    state.counters["gesture_over_direct"] = gesture / direct;
    state.counters["overhead_us_per_event"] = overheadMs * 1e3;
    state.counters["overhead_over_120Hz_frame"] = overheadMs / kFrameMs;
    state.SetLabel("1,000 pen moves per iteration, each path");
}
BENCHMARK(PenDragGesturePathAgainstDirectStrokeCommands)->Unit(benchmark::kMillisecond);

} // namespace
