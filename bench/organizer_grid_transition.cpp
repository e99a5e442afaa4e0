// The home screen while a pinch moves between the project list and the grid: six projects of five cached pages,
// both lists visible around the half-way point; each frame changes the progress a little (only the two views'
// transforms and alphas and the background's alpha move), lets one 60 Hz frame pass on the run loop's clock,
// lays the window out and composites it at scale 2; the median frame as a ratio to one full-window blit.
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/OrganizerView.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "engine/renderer/GPUTargetFactory.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Fills a temporary store with small projects, gives their pages ready-made pictures, and shows
// them in an organizer view held part-way between its two layouts. The shared model has to hold
// the asset context, the renditions and a current project before the view is created. After an
// untimed first picture, the loop swings the transition progress back and forth around the middle
// and records how long each frame takes. The median of those times is set against a blit measured
// on the same GPU target.
constexpr int kProjects = 6;
constexpr int kPagesEach = 5;
constexpr int kFrames = 120;

// Fills an opaque picture with one flat colour. With alpha at 255 the premultiplied values equal
// the plain ones, so the channels can be written directly. The pixels are walked as a single run,
// which relies on rows of 4,096 bytes with no padding between them.
cg::Image gridPagePicture(std::uint8_t shade)
{
    auto image = cg::Image::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < 1024 * 768; ++i) {
        p[4 * i] = shade;
        p[4 * i + 1] = std::uint8_t(255 - shade);
        p[4 * i + 2] = 180;
        p[4 * i + 3] = 255;
    }
    return image;
}

// Expects to be called several times in one process, so it starts from an empty directory and puts
// the shared instances back to null before it returns from a full run.
void BM_GridTransitionFrame(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    // The blit and its timing need a current GL context, so without one the benchmark is skipped
    // before any store or window is made.
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullSurfaceBlit blit(factory.mainTarget(), *factory.mainTarget().renderContext());
    blit.medianMilliseconds();

    const auto dir = std::filesystem::temp_directory_path() / ("pelloc-bench-grid-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        ui::testing::ApplicationScope scope;
        // The file roots and the store both lie under the temporary directory, so one removal at
        // the end takes them all.
        ns::testing::FileRoots::use((dir / "roots").string());
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        ns::ErrorPtr error;
        auto context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                            "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                            "voruzapelloc", "pelloc", {}, &error);
        auto model = std::make_shared<Model>();
        model->setAssetContext(TWKAssetContextHandle(context));
        model->setPageRenditions(PageRenditionManager::create());
        Model::setInstance(model);
        std::shared_ptr<TWKProjectAsset> focused;
        for (int p = 0; p < kProjects; ++p) {
            auto project = TWKProjectAsset::createProjectWithName("Bench", context->rootCollection(), &error);
            // Counts up to the target instead of adding a fixed number, so a project that already
            // starts with a page still ends with five.
            while (project->documentCount() < kPagesEach)
                project->addDocument();
            // Cached renditions at the sizes the list's and the grid's cells ask for.
            for (std::int64_t i = 0; i < project->documentCount(); ++i) {
                auto rendition = model->pageRenditions()->getRendition(project->documentAtIndex(i));
                // The shade is 40 times the project plus the page, from 0 to 204, so it fits a
                // byte and no two of the thirty pages have the same colour.
                rendition->setImage(std::make_shared<const cg::Image>(gridPagePicture(std::uint8_t(40 * p + i))));
                for (double width : {666.0, 333.0, 221.0, 55.0})
                    benchmark::DoNotOptimize(rendition->getImageForViewWidth(width));
            }
            // Overwritten on each pass, so the project created last becomes the model's current
            // one.
            focused = project;
        }
        model->setProject(TWKProjectAssetHandle(focused));

        auto window = ui::Window::create({0, 0, 1024, 768});
        auto organizer = OrganizerView::initWithFrame({0, 0, 1024, 768});
        window->addSubview(organizer);
        window->makeKeyAndVisible();
        // Called once the view is in a visible window and the model is complete; the layout after
        // it then has projects to show.
        organizer->projectsLoaded();
        window->layoutIfNeeded();
        // A whole second of run-loop time lets work started by the first layout play out before
        // the mode changes. The same is done after the change, so neither falls into the measured
        // frames.
        scope.advance(1);
        organizer->setGridTransitionMode(OrganizerView::Transitioning);
        window->layoutIfNeeded();
        scope.advance(1);
        // The point is (537.5, 164.5) in the window. It stays the same for all frames, so the
        // progress is the one input that changes.
        const ui::Point centre{427 + 110.5, 41 + 123.5};
        organizer->setCollectionViewStatesForGridTransitionProgress(0.5, centre);
        // This picture is thrown away. It takes the cost of compositing the half-way state for the
        // first time, which would otherwise land on the first measured frame.
        benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

        std::vector<double> frames;
        for (auto _ : state) {
            for (int f = 0; f < kFrames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                // Both lists show between 0.25 and 0.75.
                const double p = 0.5 + 0.2 * std::sin(f * 0.1);
                // The sine keeps the progress between 0.3 and 0.7, inside the range where both
                // lists show. It starts at 0.5, comes close to 0.7 at frame 16 and to 0.3 at frame
                // 47, and moves by no more than 0.02 a frame.
                organizer->setCollectionViewStatesForGridTransitionProgress(p, centre);
                scope.advance(1.0 / 60);
                window->layoutIfNeeded();
                auto picture = ca::Compositor::renderImage(*window->layer(), 2);
                benchmark::DoNotOptimize(picture);
                // The time covers the state change, the clock step, the layout and the compositing
                // together.
                frames.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        std::sort(frames.begin(), frames.end());
        const double frame = frames.empty() ? 0 : frames[frames.size() / 2];
        const double blitMs = blit.medianMilliseconds();
        state.counters["frame_ms"] = frame;
        state.counters["blit_ms"] = blitMs;
        // A blit time of 0 would make the division meaningless, so the ratio is then reported as
        // 0.
        state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
        organizer->removeFromSuperview();
        // The view is released while the shared model is still set, so whatever its teardown looks
        // up there can still be found. The local pointer keeps the model itself alive until the
        // block ends.
        organizer = nullptr;
        Model::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Runs after the block, when the locals that use the store have been destroyed.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GridTransitionFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
