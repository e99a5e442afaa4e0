// A two-second fling through the page list of a 200-page project whose renditions are cached: each frame
// moves the offset a decaying step, lets the run loop's clock pass one 60 Hz frame (the deferred loads and
// fades of the cells that come in), lays the window out and composites it at scale 2; the median frame as a
// ratio to one full-window blit on the GPU target.
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/PageCollectionView.h"
#include "app/organizer/PageCollectionViewLayout.h"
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
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "full_surface_blit.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Creates one long project in a temporary store, loads a picture into each page's rendition, and
// scrolls a page list over it while timing every frame. Project, model and renditions are joined
// through the shared model, which must be in place before the list is created and given its
// project. The first layout and the first picture are done before timing starts, so the recorded
// frames show the cost of scrolling. The result is the median frame time, also given relative to a
// blit on the GPU target.
constexpr int kPages = 200;
constexpr int kFrames = 120;

// The shade goes into red and its complement into green, so pages with different shades can be
// told apart. Alpha is full, which makes the premultiplied format the same as plain colour.
cg::Image pagePicture(std::uint8_t shade)
{
    auto image = cg::Image::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < 1024 * 768; ++i) {
        p[4 * i] = shade;
        p[4 * i + 1] = std::uint8_t(255 - shade);
        p[4 * i + 2] = 200;
        p[4 * i + 3] = 255;
    }
    return image;
}

// A run goes through GPU target, store, model, pictures, window, fling and teardown in that order.
// Most steps use something set by an earlier one, so they can't be moved freely.
void BM_PageListFling(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    // Uses the context made current just above, and is measured again after the frames for the
    // figure that is reported.
    FullSurfaceBlit blit(factory.mainTarget(), *factory.mainTarget().renderContext());
    blit.medianMilliseconds();

    const auto dir = std::filesystem::temp_directory_path() / ("pelloc-bench-pages-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The scope provides the clock that the frames advance, and outlives everything declared
        // after it in this block.
        ui::testing::ApplicationScope scope;
        ns::testing::FileRoots::use((dir / "roots").string());
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        ns::ErrorPtr error;
        auto context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                            "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                            "voruzapelloc", "pelloc", {}, &error);
        auto project = TWKProjectAsset::createProjectWithName("Bench", context->rootCollection(), &error);
        for (int i = 0; i < kPages; ++i)
            project->addDocument();
        auto model = std::make_shared<Model>();
        model->setAssetContext(TWKAssetContextHandle(context));
        model->setPageRenditions(PageRenditionManager::create());
        Model::setInstance(model);
        model->setProject(TWKProjectAssetHandle(project));
        // Cached renditions: every page's picture is in memory, at the sizes the cells ask for.
        for (std::int64_t i = 0; i < project->documentCount(); ++i) {
            // The loop runs to the project's own page count, not to the constant, so a page the
            // project had before the additions gets a picture too.
            auto rendition = model->pageRenditions()->getRendition(project->documentAtIndex(i));
            // Page indexes up to 199 fit in a byte, so the cast loses nothing and each page has
            // its own shade. Past 256 pages the shades would repeat.
            rendition->setImage(std::make_shared<const cg::Image>(pagePicture(std::uint8_t(i))));
            // 666 is the width of the list created below and 333 is half of it. If the list's
            // width changes, these two must follow, or the first cells to ask for a new width will
            // do that scaling inside a timed frame.
            benchmark::DoNotOptimize(rendition->getImageForViewWidth(666));
            benchmark::DoNotOptimize(rendition->getImageForViewWidth(333));
        }

        auto window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
        auto layout = PageCollectionViewLayout::create();
        layout->setScrollingSpeed(600);
        layout->setScrollingTriggerEdgeInsets({100, 100, 100, 100});
        // Centred in the window, with 179 points left on each side of the 666.
        auto list = PageCollectionView::initWithFrame({179, 0, 666, 768}, layout);
        list->setProject(project);
        window->addSubview(list);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Lets timed work from the first layout, such as fades, finish before the untimed picture
        // is made.
        scope.advance(1);
        benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

        std::vector<double> frames;
        for (auto _ : state) {
            double y = 0, step = 160;
            // Every iteration starts from the top. With the single iteration registered below the
            // list is already there, but a higher count would depend on this.
            list->setContentOffset({0, 0});
            for (int f = 0; f < kFrames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                y += step;
                // The steps shrink from 160 to about 8 and add up to roughly 6,093 points over 120
                // frames. The offset is not capped, so the content has to be at least that much
                // taller than the view.
                step *= 0.975;
                list->setContentOffset({0, y});
                // This moves the run loop's clock and not the one used for measuring, so a frame
                // is charged for the work that falls due in those 16.7 ms and not for waiting
                // through them.
                scope.advance(1.0 / 60);
                window->layoutIfNeeded();
                auto picture = ca::Compositor::renderImage(*window->layer(), 2);
                // Keeps the compiler from dropping a picture that nothing else reads.
                benchmark::DoNotOptimize(picture);
                frames.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        // Sorting loses the order of the frames, which is fine because only the middle value is
        // used. The median keeps a few slow frames from deciding the result.
        std::sort(frames.begin(), frames.end());
        const double frame = frames.empty() ? 0 : frames[frames.size() / 2];
        const double blitMs = blit.medianMilliseconds();
        state.counters["frame_ms"] = frame;
        state.counters["blit_ms"] = blitMs;
        state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
        // The list leaves the window before the shared model is cleared, so it is no longer on
        // screen when the instance becomes null.
        list->removeFromSuperview();
        Model::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    std::filesystem::remove_all(dir);
}
// Wall time is used for the library's own figure, and each of the five repetitions builds the 200
// pages again.
BENCHMARK(BM_PageListFling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
