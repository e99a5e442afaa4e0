// The photo grid of an album of 1,000 photos of mixed proportions from the loopback photo service, scrolled from top
// to bottom on the manual clock, frame by frame (an offset step, one 60 Hz frame of the clock, the window laid out
// and composited at scale 2). A first pass pages the album in and brings every thumbnail into the photo cache; the
// measured pass takes them from there, as a warm grid does. The median frame and its ratio to 16.7 ms, in one run.
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/testing/PhotoServiceServer.h"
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
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"
#include "ui/photo/VoruzaPhotoAssetsViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPhotos = 1000;
// The frame budget at 60 Hz, about 16.67 ms; the reported ratio is the median over this, so a
// median of 8.3 ms gives about 0.5, and above 1 a frame misses its slot.
constexpr double kFrameMs = 1000.0 / 60;
// The served fixtures and the client's catalog and album both take these ids, which is how the
// grid's requests meet the album the server holds.
const std::string kCatalog = "0123456789abcdef0123456789abcdef";
const std::string kAlbum = "e0e0e0e0e0e0e0e0e0e0e0e0e0e01000";

// Takes a copy, so the sort leaves the caller's frame order alone. An even count gives the upper
// of the two middle values: {1, 2, 3, 4} gives 3. An empty list gives 0 instead of reading past
// the end.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_PhotoGridScroll(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pelloc-photo-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ui::testing::ApplicationScope scope;
    voruza::testing::PhotoServiceServer server;
    server.addCatalog(kCatalog, "Lumaro", "lumaro");
    server.addAlbum(kCatalog, kAlbum, "A thousand photos");
    std::vector<std::string> members;
    for (int i = 0; i < kPhotos; ++i) {
        // Five shapes in turn (4:3, 2:3, square, 3:1 and 3:5), 200 photos of each, so the grid has
        // rows of mixed widths to lay out.
        static const int sizes[][2] = {{120, 90}, {90, 135}, {96, 96}, {144, 48}, {72, 120}};
        char guid[33];
        // Zero padding keeps the guids at one length, so photo 7 ends in 0007; the buffer holds 32
        // characters and the terminator.
        std::snprintf(guid, sizeof guid, "f0f0f0f0f0f0f0f0f0f0f0f0f0f0%04d", i);
        voruza::testing::PhotoPicture picture;
        picture.width = sizes[i % 5][0];
        picture.height = sizes[i % 5][1];
        // The odd multipliers take each channel through all 256 values before it repeats. Photo
        // 256 has photo 0's colour but another shape, and a pair of colour and shape would first
        // return at photo 1280, so no two of the thousand are alike.
        picture.red = std::uint8_t(i * 53 % 256);
        picture.green = std::uint8_t(i * 97 % 256);
        picture.blue = std::uint8_t(i * 31 % 256);
        picture.sized = true;
        server.addPhoto(kCatalog, guid, "photo.jpg", picture);
        members.push_back(guid);
    }
    server.addToAlbum(kCatalog, kAlbum, members);
    auto config = ns::Dictionary::create({{VoruzaPhotoSession::kProductionURLSetting, ns::Value(server.url("/"))}});
    (void)ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                           ns::PropertyListFormat::XML); // read back below
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    {
        // The block ends the window, the grid and the sign-in before the configuration and the
        // file roots are changed back below.
        voruza::testing::AuthScope auth;
        auth.signIn("bench@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        VoruzaPhotoSession::registerSessionClass();
        VoruzaAssetBrowserCollectionViewController::registerNibs();
        auto cloud = VoruzaCloud::create();
        auto manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
            kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
            kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
        manager->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        auto catalog = VoruzaPhotoCatalog::initWithName(std::string("Lumaro"), kCatalog, cloud);
        auto album = VoruzaPhotoCollection::initWithName(std::string("A thousand photos"), kAlbum, catalog);

        auto grid = VoruzaPhotoAssetsViewController::create();
        grid->setCollection(album);
        auto window = ui::Window::create({0, 0, 1024, 768});
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The containment order is UIKit's: the child is adopted, its view framed and added, and
        // only then is it told of its parent.
        root->addChildViewController(grid);
        grid->view()->setFrame(root->view()->bounds());
        root->view()->addSubview(grid->view());
        grid->didMoveToParentViewController(root.get());
        auto& view = *grid->collectionView();
        // Every page, before the run.
        bool listed = false;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             !listed && std::chrono::steady_clock::now() < until;) {
            // The manual clock moves only when it is advanced, while the answers take real time;
            // so each turn does both, and the 120 s limit is on the steady clock. The run loop's
            // condition is never true, so it is given its full 2 ms.
            scope.advance(0.05);
            window->layoutIfNeeded();
            if (grid->queryForMoreData() && grid->assets() && grid->assets()->size() < std::size_t(kPhotos))
                grid->loadNextPageOfData();
            // The count alone does not end the loop: queryForMoreData() has to hold as well, the
            // same condition that lets a next page be asked for.
            listed = grid->assets() && grid->assets()->size() >= std::size_t(kPhotos) && grid->queryForMoreData();
            // Answers arrive from the network threads meanwhile.
            (void)ns::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
        }
        window->layoutIfNeeded();
        // The furthest offset, with the last row at the bottom edge; the layout just before brings
        // the content size up to date. Zero or less means that the photos fit the view and there
        // is nothing to scroll.
        const double end = view.contentSize().height - view.bounds().height();
        if (!listed || end <= 0) {
            state.SkipWithError("the grid did not take the photos");
            return;
        }
        const double step = view.bounds().height() / 4;
        // One scroll from top to bottom. With a null list it is the warm-up, which waits for
        // thumbnails after each frame; with a list it records each frame's milliseconds and waits
        // for nothing.
        const auto pass = [&](std::vector<double>* times) {
            view.setContentOffset({0, 0});
            // Running to end + step and clamping makes the last frame land exactly on the end.
            // With end 500 and step 192 the offsets are 192, 384 and 500; offset 0 is set but
            // never drawn.
            for (double y = step; y < end + step; y += step) {
                const auto start = std::chrono::steady_clock::now();
                view.setContentOffset({0, std::min(end, y)});
                scope.advance(1.0 / 60);
                window->layoutIfNeeded();
                // At scale 2 the 1024 x 768 window becomes 2048 x 1536 pixels. The picture is kept
                // from the optimiser, and the time is read after it is made.
                auto picture = ca::Compositor::renderImage(*window->layer(), 2);
                benchmark::DoNotOptimize(picture);
                if (times)
                    times->push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                else
                    // The warm-up lets each screen's thumbnails arrive and be cached.
                    for (int i = 0; i < 2000 && !grid->requestedThumbnails().empty(); ++i) {
                        // The 2,000 turns bound the wait for a thumbnail that never comes: at most
                        // 20 s of the manual clock and about 4 s of run loop for each offset.
                        scope.advance(0.01);
                        (void)ns::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
                    }
            }
        };
        // Run ahead of the state loop, so the fetching counts neither in the frame times nor in
        // the benchmark's own time.
        pass(nullptr);
        std::vector<double> frames;
        for (auto _ : state)
            pass(&frames);
        // Counts the tiles with a picture at the final offset. A low number tells that the frames
        // drew empty tiles and their times do not stand for a warm grid.
        long shown = 0;
        for (const auto& cell : view.visibleCells())
            if (auto tile = std::dynamic_pointer_cast<VoruzaPhotoAssetViewCell>(cell))
                shown += tile->showsImage() ? 1 : 0;
        const double frameMs = median(frames);
        state.counters["photos"] = double(grid->assets()->size());
        state.counters["frames"] = double(frames.size());
        state.counters["thumbnails_shown"] = double(shown);
        state.counters["frame_ms"] = frameMs;
        state.counters["ratio_to_16_7ms"] = frameMs / kFrameMs;
        (void)VoruzaCommonCache::sharedCache()->removeCache(VoruzaPhotoSessionCacheID); // the folder goes below
        // Both shared instances go while the sign-in and the server are still alive.
        ns::testing::SharedInstance<VoruzaPhotoSession>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    }
    // Both settings point into the temporary folder, so they are changed before it is removed.
    ns::testing::ConfigurationFile::use("");
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir); // a temporary folder; what stays is the system's to clear
}
// One iteration is a whole scroll, so the benchmark's own time is that of the full pass; the
// figures for a frame are in the counters.
BENCHMARK(BM_PhotoGridScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
