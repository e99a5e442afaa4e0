// The tour's drawing page scrolled from its place to half a page away over 30 frames, on a scratch drawing of
// 100 strokes: each frame gives the page its position (the journal rolls back its share of the strokes), lets
// the run loop's clock pass one 60 Hz frame and waits for the drawing view's sequence to draw; the median
// frame as a ratio to one full-surface blit on the GPU target. Each scroll starts from the settled page, its
// tiles drawn, as a person finds it: the drawing's first rendering and the replay back at 0 are not frames of
// the scroll.
#include "app/drawing/views/PellocDrawingView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/drawing/state/StrokeData.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/tour/TourPellocPageView.h"
#include "app/organizer/tour/TourPellocPageViewController.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStrokes = 100;
// Frame f puts the page at 0.5 * f / 30, so frame 15 stands at 0.25 and the last lands exactly on
// 0.5.
constexpr int kFrames = 30;

// The mark is taken after the clock has moved and before the pending render groups are notified,
// so reaching it means the view has got past this frame's request and not an earlier one. The
// comparison is "at least", since a later mark also proves this one passed.
void drawFrame(ui::testing::ApplicationScope& scope, IOSLayeredGraphicView& view)
{
    scope.advance(1.0 / 60);
    const std::int32_t mark = view.createRenderMark();
    renderer::RenderGroup::Coordinator::instance().notifyPending();
    ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
}

// Until the tiles' worker has drawn everything asked of it and the sequence has shown it.
void settle(ui::testing::ApplicationScope& scope, IOSLayeredGraphicView& view)
{
    // Drawing a frame can queue more tile work, so waiting once is not enough: each later round
    // waits for what the frame before it asked for.
    for (int i = 0; i < 3; ++i) {
        // The cast is there to call the volatile-qualified wait_empty.
        static_cast<volatile base::AsynchronousJobQueue&>(renderer::job_queue()).wait_empty();
        drawFrame(scope, view);
    }
}

void BM_TourDrawingPageScrub(benchmark::State& state)
{
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    // Static, so the initializer is built once per process even if the benchmark library enters
    // this function again.
    static artwork::ZintelPellocLibraryInitializer media(true);
    artwork::ZintelPellocLibraryInitializer::initializePellocLibrary();
    renderer::TexturedContextGroup::instance();
    renderer::PenStroker::configure(1, renderer::PenParameters::default_pen());

    // The process id keeps runs at the same time in separate folders; the removal clears what an
    // earlier process with the same id left.
    const auto dir = std::filesystem::temp_directory_path() / ("pelloc-bench-tour-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // This block closes before the folder is removed, so the model, the coordinator and the
        // scope are gone by then. Locals die in reverse order, which leaves the scope until last.
        ui::testing::ApplicationScope scope;
        auto loop = IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(),
                                                    view::ViewCoordinator::instance());
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::UserDefaults::resetStandardUserDefaults();
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        ns::ErrorPtr error;
        auto model =
            Model::createWithStoragePath((dir / "storage").string(), 1, "bench", std::nullopt, nullptr, &error);
        Model::setInstance(model);
        auto& appState = *model->appData()->appState();
        // The marking type serves as an index here, so the list of available tools has to keep the
        // order of the enum.
        appState.setCurrentMarkingTool(appState.availableMarkingTools().at(std::uint32_t(kMarkingTypePen)));

        auto controller = TourPellocPageViewController::pellocPageControllerWithHeadingText("Pelloc", "Draw.");
        auto window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        auto page = controller->pellocPageView();
        controller->updateViewForScrollPosition(0);
        window->layoutIfNeeded();
        artwork::Layer* layer = page->drawingLayer();
        for (int s = 0; s < kStrokes; ++s) {
            // Strokes lie 4 apart, from y = -200 to 196, each running from x = -400 to 400 in
            // steps of 40. Stroke s starts at second s, has its last point at s + 20/120 and ends
            // at s + 0.2, so times never run backwards within or between strokes.
            const double y = -200 + 4 * s;
            const StrokeData data = StrokeDataMake(false, 0.5, 0.5, false, 0);
            StrokeCommands::beginTourStroke({-400, y}, s, 1, data, layer);
            for (int i = 1; i <= 20; ++i)
                StrokeCommands::addTourStrokePoint({-400.0 + 40 * i, y + 10 * std::sin(i * 0.7)}, s + i / 120.0, data,
                                                   layer);
            StrokeCommands::endTourStroke(s + 0.2, data, layer);
        }
        // Counted from the layer before any scrolling, so the counter reports what was really
        // recorded and not kStrokes.
        const double strokes = double(layer->numChildren());
        IOSLayeredGraphicView& view = *page->drawingView()->presenter();
        benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 1));
        settle(scope, view);

        std::vector<double> frames;
        for (auto _ : state) {
            // Going back to 0 and settling stay outside the start and stop readings below, but
            // inside the library's own loop. Its reported time therefore includes them, and
            // frame_ms is the figure to read.
            controller->updateViewForScrollPosition(0);
            settle(scope, view);
            for (int f = 1; f <= kFrames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                controller->updateViewForScrollPosition(0.5 * f / kFrames);
                drawFrame(scope, view);
                frames.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        std::sort(frames.begin(), frames.end());
        // With 90 samples this takes index 45, the upper of the two middle values.
        const double frame = frames.empty() ? 0 : frames[frames.size() / 2];
        const double blitMs = surface.blit().medianMilliseconds();
        state.counters["strokes"] = strokes;
        state.counters["frame_ms"] = frame;
        state.counters["blit_ms"] = blitMs;
        // A ratio of 0 means the blit gave no usable time, not that the frame was free.
        state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
        // The views and their controller are released while the model instance is still set; the
        // local model pointer lasts until the block closes.
        page.reset();
        window.reset();
        controller.reset();
        Model::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        ns::testing::FileRoots::use("");
    }
    std::filesystem::remove_all(dir);
}
// The count is fixed at three scrolls, giving 3 * 30 frames for the median.
BENCHMARK(BM_TourDrawingPageScrub)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
