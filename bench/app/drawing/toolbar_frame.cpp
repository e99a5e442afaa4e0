// The drawing screen while a pen stroke runs at 240 Hz: one 120 Hz frame is two samples into the stroke, the
// engine's drawing of them and the window composited as the desktop host composites it, with the opened tool
// bar over the page and, alternating in the same run, with the bar hidden. Their ratio is the tool bar's cost
// on a frame during a stroke, to stay at most 1.15. The same frames composited into a damage-tracking backing, as
// the desktop host composites its window (only what changed since the last frame is drawn again), in runs of frames
// with the bar and without it, the first frame after each showing or hiding left out, give the second figure.
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/model/ViewConstants.h"
#include "app/page/PageContents.h"
#include "app/tools/PellocToolsView.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "bench/app/drawing/drawing_bench_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 240;
constexpr double kFrame = 1.0 / 120;
constexpr int kFramesPerStroke = 240;

struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
    std::shared_ptr<STYStylus> activeStylus() const override { return pen; }
    std::shared_ptr<STYStylus> pen = std::make_shared<STYStylus>();
};

ns::Clock::Duration span(double seconds)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds));
}

// An open, empty page in a 1024 x 768 window with the opened tool bar over it.
struct Screen {
    Screen()
    {
        model = bench_drawing::openModel("bench_toolbar", stylus, root);
        if (!model)
            return;
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        auto page = bench_drawing::openEmptyPage(*model);
        artworkView = page.artworkView;
        contents = page.contents;
        editState = page.editState;
        container = page.container;
        window = ui::Window::create({0, 0, 1024, 768});
        window->addSubview(container);
        bar = PellocToolsView::initWithFrame({0, 0, 1024, 768}, nullptr);
        window->addSubview(bar);
        window->makeKeyAndVisible();
        container->canvasView()->setContentsAreReady(true);
        bar->enterPellocMode();
        pass(1);
        context = cg::BitmapContext::create(1024, 768, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
        ready = bar->isHeaderBarOpen();
    }
    ~Screen()
    {
        bar.reset();
        window.reset();
        container.reset();
        ns::testing::SharedInstance<ui::Application>::drop();
        bench_drawing::closeModel(model, root);
    }
    void pass(double seconds)
    {
        clock.clock().advance(span(seconds));
        ns::RunLoop::main().runUntilIdle();
    }
    cg::Point at(int sample) const
    {
        const double t = double(sample % (2 * kFramesPerStroke)) / (2 * kFramesPerStroke);
        return container->canvasView()->viewToTarget({112 + 800 * t, 400 + 150 * std::sin(6.28 * t)});
    }
    // Two samples of the running stroke, the engine's turn and the window composited, into the backing when
    // asked; whether anything was drawn.
    bool frame(bool intoBacking = false)
    {
        for (int k = 0; k < 2; ++k, ++sample) {
            const StrokeData data = StrokeDataMake(true, 0.5, -1, false, 0);
            if (sample % (2 * kFramesPerStroke) == 0) {
                if (sample > 0)
                    StrokeCommands::end(sample / kRate, data);
                StrokeCommands::begin(at(sample), sample / kRate, 1, data);
            } else {
                StrokeCommands::addPoint(at(sample), sample / kRate, data);
            }
        }
        pass(kFrame);
        if (intoBacking)
            return !backing.update({{window->layer(), {0, 0}}}, 1024, 768, 1).empty();
        ca::Compositor::renderInContext(*window->layer(), *context);
        return true;
    }

    ns::testing::ManualClockScope clock;
    bool ready = false;
    int sample = 0;
    std::string root;
    std::shared_ptr<QuietStylusManager> stylus = std::make_shared<QuietStylusManager>();
    std::shared_ptr<Model> model;
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<PellocContainerView> container;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PellocToolsView> bar;
    std::unique_ptr<cg::BitmapContext> context;
    ca::Backing backing;
};

double since(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void StrokeFrameWithTheToolBarAgainstWithout(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("the drawing screen did not come up");
        return;
    }
    double with = 0, without = 0;
    long frames = 0;
    for (auto _ : state) {
        screen.bar->setHidden(false);
        auto start = Clock::now();
        (void)screen.frame(); // composited whole, so always drawn
        with += since(start);
        screen.bar->setHidden(true);
        start = Clock::now();
        (void)screen.frame(); // the same
        without += since(start);
        ++frames;
    }
    state.counters["with_bar_ms"] = with * 1e3 / double(frames);
    state.counters["without_bar_ms"] = without * 1e3 / double(frames);
    state.counters["with_over_without"] = with / without;
    // Then into a backing, as many frames in runs of 16 with and without the bar.
    constexpr int kRun = 16;
    double backedWith = 0, backedWithout = 0;
    long backedFrames = 0, redrawn = 0;
    const auto run = [&](bool hidden, double& total) {
        screen.bar->setHidden(hidden);
        (void)screen.frame(true); // the showing or hiding, left out
        for (int i = 1; i < kRun; ++i) {
            const auto start = Clock::now();
            redrawn += screen.frame(true);
            total += since(start);
        }
    };
    for (long done = 0; done < frames; done += kRun - 1) {
        run(false, backedWith);
        run(true, backedWithout);
        backedFrames += kRun - 1;
    }
    state.counters["backing_with_bar_ms"] = backedWith * 1e3 / double(backedFrames);
    state.counters["backing_without_bar_ms"] = backedWithout * 1e3 / double(backedFrames);
    state.counters["backing_with_over_without"] = backedWith / backedWithout;
    // The stroke's frames redraw its part of the page: none would be no stroke frame.
    state.counters["backing_frames_redrawn"] = double(redrawn) / double(2 * backedFrames);
    state.SetLabel("one 120 Hz frame of a 240 Hz stroke, with and then without the tool bar");
}
BENCHMARK(StrokeFrameWithTheToolBarAgainstWithout)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
