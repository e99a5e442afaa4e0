// A fling through 300 community-gallery tiles whose pages and covers come from the portfolio network on the
// loopback address: the grid is first walked to its end so every page has arrived and every cover has been
// fetched once, then each measured frame moves the offset a decaying step, lets the run loop's clock pass one
// 60 Hz frame (cells that come in fetch their covers from the image cache), lays the window out and composites
// it at scale 2; the median frame as a ratio to one full-surface blit on the GPU target.
#include "app/model/Model.h"
#include "app/organizer/gallery/GalleryCollectionData.h"
#include "app/organizer/gallery/GalleryProjectCollectionView.h"
#include "app/organizer/gallery/GalleryProjectCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionViewGalleryCell.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/ImageView.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include "bench/app/screens/organizer_bench_support.h"

#include <cmath>

namespace {

constexpr int kPages = 10;
constexpr int kPerPage = 30;
constexpr int kFrames = 120;

bool visibleCoversShown(GalleryProjectCollectionView& grid)
{
    for (const auto& cell : grid.visibleCells())
        if (auto tile = std::dynamic_pointer_cast<GalleryProjectCollectionViewCell>(cell))
            if (!tile->imageView()->image())
                return false;
    return true;
}

void BM_GalleryFling(benchmark::State& state)
{
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    organizer_bench::ScratchFolder folder("pelloc-bench-gallery");
    ui::testing::ApplicationScope scope;
    organizer_bench::QuietFileRoots roots(folder);
    publish_testing::PortfolioServer server;
    for (int p = 1; p <= kPages; ++p) {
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
        window->layoutIfNeeded();
        (void)ns::testing::runMainUntil([&] { return visibleCoversShown(*grid); }, std::chrono::seconds(10));
    };
    for (int guard = 0; guard < 400; ++guard) {
        (void)ns::testing::runMainUntil([&] { return !grid->networkRequestInProgress(); }, std::chrono::seconds(10));
        scope.advance(0.05);
        auto data = model->galleryCollectionData();
        const double end = grid->contentSize().height - grid->bounds().height();
        settle();
        if (data && data->assetCount() >= kPages * kPerPage && grid->contentOffset().y >= end)
            break;
        grid->setContentOffset({0, std::min(end, grid->contentOffset().y + grid->bounds().height() / 2)});
    }
    const auto data = model->galleryCollectionData();
    if (!data || data->assetCount() < kPages * kPerPage) {
        state.SkipWithError("the gallery's pages did not all arrive");
    }
    const double end = grid->contentSize().height - grid->bounds().height();

    organizer_bench::FrameTimes frames;
    for (auto _ : state) {
        grid->setContentOffset({0, 0});
        settle();
        // A decaying step that covers the whole grid in kFrames frames.
        const double decay = 0.975;
        double step = end * (1 - decay) / (1 - std::pow(decay, kFrames));
        double y = 0;
        for (int f = 0; f < kFrames; ++f) {
            frames.time([&] {
                y = std::min(end, y + step);
                step *= decay;
                grid->setContentOffset({0, y});
                organizer_bench::compositeFrame(scope, *window);
            });
        }
    }
    state.counters["tiles"] = double(data ? data->assetCount() : 0);
    state.counters["covers_served"] = server.coversServed();
    frames.report(state, surface.blit());
    card->removeFromSuperview();
    ns::testing::settleURLConnections();
    ns::testing::ConfigurationFile::use("");
    Model::setInstance(nullptr);
    TWKAccountModel::setInstance(nullptr);
}
BENCHMARK(BM_GalleryFling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
