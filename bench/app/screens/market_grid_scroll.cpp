// The market grid of 1,000 assets from the loopback market, scrolled from top to bottom on the manual clock, frame by
// frame (an offset step, one 60 Hz frame of the clock, the window laid out and composited at scale 2). A first pass
// brings every thumbnail into the market cache; the measured pass takes them from there, as a warm grid does. The
// median frame and its ratio to 16.7 ms, in one run.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/testing/MarketServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kAssets = 1000;
constexpr double kFrameMs = 1000.0 / 60;

// The vector is taken by value, so sorting leaves the caller's frames in the order they were
// measured. An even count gives the upper of the two middle values: 10, 12, 14 and 20 give 14. No
// values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_MarketGridScroll(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pelloc-market-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ui::testing::ApplicationScope scope;
    voruza::testing::MarketServer server;
    server.setCatalogue(kAssets, voruza::testing::MarketServer::Titles::LongAndNonLatin);
    auto config = ns::Dictionary::create({{VoruzaMarketSession::kProductionURLSetting, ns::Value(server.url("/"))}});
    (void)ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                           ns::PropertyListFormat::XML); // read back below
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    {
        // Everything local to this block, the window, the grid and the data source among them, is
        // destroyed at its closing brace, before the temporary folder is removed. The server and
        // the application scope are declared outside it and outlive them all.
        voruza::testing::AuthScope auth;
        auth.signIn("bench@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        VoruzaMarketSession::registerSessionClass();
        auto cloud = VoruzaCloud::create();
        auto manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
            kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
            kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
        // The cloud is put in place before the manager becomes the shared instance, so whoever
        // asks the shared manager finds a current cloud from the start.
        manager->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        (void)VoruzaCommonCache::sharedCache()->configureCache(
            VoruzaMarketSessionCacheID, VoruzaMarketSession::kMemoryCacheSize, VoruzaMarketSession::kDiskCacheSize,
            VoruzaCommonCacheEvictionLRU); // a cache that cannot be made shows as a cold pass below

        auto source = VoruzaMarketDataSource::create();
        source->setCloud(cloud);
        auto grid = VoruzaMarketAssetCollectionViewController::create();
        grid->setColumnCount(3);
        grid->setCloud(cloud);
        grid->setDataSource(source);
        auto window = ui::Window::create({0, 0, 1024, 768});
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The usual containment order: the child controller is added first, its view is sized and
        // inserted next, and didMoveToParentViewController closes the sequence.
        root->addChildViewController(grid);
        grid->view()->setFrame(root->view()->bounds());
        root->view()->addSubview(grid->view());
        grid->didMoveToParentViewController(root.get());
        auto& view = *grid->collectionView();
        // Every page, before the run.
        (void)source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                           std::nullopt, std::nullopt);
        // The condition also drives the loading: each time it is polled it may ask for the next
        // page. It ends on the grid's own item count and not the source's, so the collection view
        // has taken all 1,000 assets by then. After 120 seconds the wait gives up and listed is
        // false.
        const bool listed = ns::testing::runMainUntil(
            [&] {
                // A new page is requested only while none is loading, which keeps requests from
                // overlapping, and only until the source holds 1,000 items.
                if (!source->loadingItems() && source->count() < std::size_t(kAssets))
                    (void)source->loadNextPage();
                return view.numberOfItemsInSection(0) >= kAssets;
            },
            std::chrono::seconds(120));
        window->layoutIfNeeded();
        // The largest useful offset, read after the layout so that the content height covers the
        // loaded items. Content 20,000 high in a view of 768 gives 19,232; zero or less means
        // there is nothing to scroll.
        const double end = view.contentSize().height - view.bounds().height();
        if (!listed || end <= 0) {
            state.SkipWithError("the grid did not take the assets");
            return;
        }
        // A quarter of the view per frame, so a row stays in sight for several frames: a view 768
        // high moves by 192.
        const double step = view.bounds().height() / 4;
        // Scrolls once from top to bottom. With a null pointer it is the warm-up, which records
        // nothing and gives the main loop a turn after each frame; otherwise each frame's
        // milliseconds are appended.
        const auto pass = [&](std::vector<double>* times) {
            view.setContentOffset({0, 0});
            // The bound runs one step past the end and the offset is clamped, so the last frame
            // lands exactly on the bottom. With end 500 and step 192 the offsets are 192, 384 and
            // 500.
            for (double y = step; y < end + step; y += step) {
                const auto start = std::chrono::steady_clock::now();
                view.setContentOffset({0, std::min(end, y)});
                scope.advance(1.0 / 60);
                window->layoutIfNeeded();
                auto picture = ca::Compositor::renderImage(*window->layer(), 2);
                benchmark::DoNotOptimize(picture);
                if (times)
                    times->push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                else
                    // The warm-up lets each screen's thumbnails arrive and be cached.
                    (void)ns::testing::runMainUntil([] { return false; }, std::chrono::seconds(0));
            }
        };
        // The warm-up has to come before the measured loop, and it stays outside the time the
        // library reports.
        pass(nullptr);
        std::vector<double> frames;
        for (auto _ : state)
            pass(&frames);
        // The grid still stands at the bottom after the last pass, so this counts the thumbnails
        // of the final screen alone. A number below the visible cells tells that images were
        // missing while frames were timed.
        long shown = 0;
        for (const auto& cell : view.visibleCells())
            if (auto marketCell = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(cell))
                shown += bool(marketCell->thumbnail()) ? 1 : 0;
        const double frameMs = median(frames);
        state.counters["assets"] = kAssets;
        state.counters["frames"] = double(frames.size());
        state.counters["thumbnails_shown"] = double(shown);
        state.counters["frame_ms"] = frameMs;
        // A ratio of 1 means the median frame uses the whole 60 Hz interval; 8.33 ms gives about
        // 0.5.
        state.counters["ratio_to_16_7ms"] = frameMs / kFrameMs;
        (void)VoruzaCommonCache::sharedCache()->removeCache(VoruzaMarketSessionCacheID); // the folder goes below
        ns::testing::SharedInstance<VoruzaMarketSession>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(VoruzaMarketSession::kServiceType);
    }
    ns::testing::ConfigurationFile::use("");
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir); // a temporary folder; what stays is the system's to clear
}
BENCHMARK(BM_MarketGridScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
