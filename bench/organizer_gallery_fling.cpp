// A fling through 300 community-gallery tiles whose pages and covers come from the portfolio network on the
// loopback address: the grid is first walked to its end so every page has arrived and every cover has been
// fetched once, then each measured frame moves the offset a decaying step, lets the run loop's clock pass one
// 60 Hz frame (cells that come in fetch their covers from the image cache), lays the window out and composites
// it at scale 2; the median frame as a ratio to one full-surface blit on the GPU target.
#include "app/model/Model.h"
#include "app/organizer/GalleryCollectionData.h"
#include "app/organizer/GalleryProjectCollectionView.h"
#include "app/organizer/GalleryProjectCollectionViewCell.h"
#include "app/organizer/ProjectCollectionViewGalleryCell.h"
#include "engine/renderer/GPUTargetFactory.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include "full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Serves a made-up gallery from a local portfolio server, scrolls a real grid through it until the
// covers have been loaded, and then times a simulated fling over the same tiles. Control runs from
// the server and its settings, through the shared client, model and account, to the window and
// grid, and the teardown clears the shared instances again. Each frame's wall time goes into one
// list, whose median is divided by the time of a plain blit. The network is waited for between
// measurements, not inside a timed frame.
constexpr int kPages = 10;
constexpr int kPerPage = 30;
constexpr int kFrames = 120;

// Cells of another class are passed over, so a grid that shows no gallery tiles counts as done and
// a wait on this ends at once.
bool visibleCoversShown(GalleryProjectCollectionView& grid)
{
    for (const auto& cell : grid.visibleCells())
        if (auto tile = std::dynamic_pointer_cast<GalleryProjectCollectionViewCell>(cell))
            if (!tile->imageView()->image())
                return false;
    return true;
}

// The setup, walk, fling and teardown all happen in one call. What is set process-wide here must
// be cleared before the end, because the next repetition runs in the same process.
void BM_GalleryFling(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    renderer::GPUTargetFactory factory;
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The blit is built on the factory's target and context, so the factory is declared first and
    // destroyed after it.
    FullSurfaceBlit blit(factory.mainTarget(), *factory.mainTarget().renderContext());
    // The result is dropped. The reading used for the ratio is taken after the frames, and this
    // call means it is not the blit's first run.
    blit.medianMilliseconds();

    const auto dir = std::filesystem::temp_directory_path() / ("pelloc-bench-gallery-" + std::to_string(::getpid()));
    // Repetitions share a process id and so a directory name; clearing it first keeps one run's
    // files out of the next.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Declared first in the block, so it is destroyed last, after the window, the model and
        // the server. The block itself ends before the directory is removed.
        ui::testing::ApplicationScope scope;
        ns::testing::FileRoots::use((dir / "roots").string());
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        publish_testing::PortfolioServer server;
        for (int p = 1; p <= kPages; ++p) {
            // Pages count from 1 and their numbering runs on: page 2 starts at 31 and page 10
            // covers 271 to 300. The owners below use the same numbers, so page 2 brings owner31
            // to owner60.
            server.setProjectsPage(p, (p - 1) * kPerPage + 1, kPerPage);
            for (int i = 0; i < kPerPage; ++i)
                server.setUser("owner" + std::to_string((p - 1) * kPerPage + 1 + i), "Owner");
        }
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        auto model = std::make_shared<Model>();
        Model::setInstance(model);
        auto account = TWKAccountModel::create();
        TWKAccountModel::setInstance(account);
        account->setNetworkState(1);

        auto window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
        auto card = ProjectCollectionViewGalleryCell::initWithFrame({174, 0, 676, 768});
        window->addSubview(card);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        auto grid = card->galleryProjectCollectionView();

        // Walk to the end until all pages are in, each stop waiting for its covers.
        const auto settle = [&] {
            // The layout comes first so that the cells for the new offset exist before their
            // covers are checked. A wait that reaches ten seconds is not treated as an error; the
            // walk just goes on.
            window->layoutIfNeeded();
            (void)ns::testing::runMainUntil([&] { return visibleCoversShown(*grid); }, std::chrono::seconds(10));
        };
        // The guard bounds the walk at 400 stops, so pages that never arrive end in the asset
        // count check below and not in an endless loop.
        for (int guard = 0; guard < 400; ++guard) {
            (void)ns::testing::runMainUntil([&] { return !grid->networkRequestInProgress(); },
                                            std::chrono::seconds(10));
            scope.advance(0.05);
            auto data = model->galleryCollectionData();
            // Worked out again at each stop, because the content grows as pages come in and an
            // earlier end would be too short.
            const double end = grid->contentSize().height - grid->bounds().height();
            settle();
            // Both conditions are needed: the assets can all be in while covers further down have
            // not been asked for, and the offset can reach the end of a grid that still lacks
            // pages.
            if (data && data->assetCount() >= kPages * kPerPage && grid->contentOffset().y >= end)
                break;
            // Moving by half the visible height makes neighbouring stops overlap, so no row is
            // jumped over. The minimum keeps the last move from passing the end.
            grid->setContentOffset({0, std::min(end, grid->contentOffset().y + grid->bounds().height() / 2)});
        }
        const auto data = model->galleryCollectionData();
        if (!data || data->assetCount() < kPages * kPerPage) {
            // There is no return here, so the teardown still runs. The benchmark loop is not
            // entered after this call, which leaves the frame list empty and the median at 0.
            state.SkipWithError("the gallery's pages did not all arrive");
        }
        const double end = grid->contentSize().height - grid->bounds().height();

        std::vector<double> frames;
        for (auto _ : state) {
            grid->setContentOffset({0, 0});
            settle();
            // A decaying step that covers the whole grid in kFrames frames.
            const double decay = 0.975;
            // The steps form a geometric series, and this first one makes 120 of them add up to
            // the end offset. With an end of 10,000 the first step is about 263 and the last about
            // 13.
            double step = end * (1 - decay) / (1 - std::pow(decay, kFrames));
            double y = 0;
            for (int f = 0; f < kFrames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                // Rounding in the summed steps could carry the offset slightly past the end, so it
                // is capped.
                y = std::min(end, y + step);
                step *= decay;
                grid->setContentOffset({0, y});
                scope.advance(1.0 / 60);
                window->layoutIfNeeded();
                auto picture = ca::Compositor::renderImage(*window->layer(), 2);
                benchmark::DoNotOptimize(picture);
                frames.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        std::sort(frames.begin(), frames.end());
        // With 120 frames this takes index 60, the upper of the two middle values.
        const double frame = frames.empty() ? 0 : frames[frames.size() / 2];
        const double blitMs = blit.medianMilliseconds();
        state.counters["tiles"] = double(data ? data->assetCount() : 0);
        state.counters["covers_served"] = server.coversServed();
        state.counters["frame_ms"] = frame;
        state.counters["blit_ms"] = blitMs;
        state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
        card->removeFromSuperview();
        // Connections are settled while the server is still alive and the shared services are
        // still set; both go away after this.
        ns::testing::settleURLConnections();
        VoruzaPublishContentService::setShared(nullptr);
        VoruzaPublishUserService::setShared(nullptr);
        ns::testing::ConfigurationFile::use("");
        Model::setInstance(nullptr);
        TWKAccountModel::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        ns::testing::FileRoots::use("");
    }
    ns::Bundle::setMainBundlePath("");
    std::filesystem::remove_all(dir);
}
// One iteration already yields 120 frames. The five repetitions each repeat the whole setup, and
// the time the library reports also includes the return to the top, so the counters are the
// figures to read.
BENCHMARK(BM_GalleryFling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
