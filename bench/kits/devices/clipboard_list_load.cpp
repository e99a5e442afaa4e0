// The clipboard browser opened on a linked pen with 20 clippings at the loopback clipboard server, until every
// cell on screen shows its thumbnail: cold (the pen's thumbnail cache emptied first, so each comes from the
// server) and warm (opened again, the cache answering). Each against the 20 clippings' thumbnail GETs (same
// paths and headers, one after the other) sent straight through platform/net in the same repetition; "ratio_cold"
// and "ratio_warm" are the openings over those GETs. The browser asks only for the thumbnails it shows:
// "browser_gets" counts them and "ratio_cold_same" holds the cold opening against just those GETs. Read the
// medians.
#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/VoruzaCloudClipboardDataService.h"
#include "device/clipboard/testing/ClipboardTestServer.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/testing/ConnectedPen.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ui/VoruzaDevicePopoverBackgroundView.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/Reachability.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClippings = 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A page-sized clipping of its own colour, as a pen copy uploads it.
std::string clippingPNG(int index)
{
    auto context = cg::BitmapContext::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied);
    context->setFillColor(cg::Color{index / double(kClippings), 0.5, 1 - index / double(kClippings), 1});
    context->fillRect(cg::Rect{0, 0, 1024, 768});
    context->setFillColor(cg::Color{1, 1, 1, 1});
    context->fillRect(cg::Rect{100.0 + 20 * index, 200, 300, 200});
    const auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The browser in the pen menu's popover over a 1024 x 768 window, its pen linked to the signed-in account
// and owned by it, the server holding a clipping for each of the pen's 20 links.
class ListLoad {
public:
    ListLoad()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability_);
        server_.start();
        auto config =
            ns::Dictionary::create({{ns::AppConfiguration::kStorageServiceProductionURL, ns::Value(server_.url("/"))}});
        ready_ = ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir_ / "Configuration.plist",
                                                                  ns::PropertyListFormat::XML);
        ns::testing::ConfigurationFile::use(dir_ / "Configuration.plist");
        auth_.signIn("U1@VoruzaID", "token-1");
        auto profile = std::make_shared<VoruzaAuthUserProfile>();
        profile->email = "ada@example.org";
        auth_.auth().setUserProfile(profile);
        hub_.setPenManager(pen_.manager);
        pen_.plugin->cirraneCompatible = true;
        pen_.plugin->memoryWritable = true;
        pen_.connect();
        app_.advance(0.6); // the pen reads its owner link half a second on
        VoruzaCloudClipboardDataService::install();
        pen()->resetService();
        ready_ = ready_ && linkAndOwn();

        for (int i = 0; i < kClippings; ++i) {
            clipboard_testing::ClipboardTestServer::Item item;
            item.name = "clip" + std::to_string(i) + ".png";
            item.contentType = "image/png";
            item.bytes = clippingPNG(i);
            item.deviceLink = "link-" + std::to_string(100 + i);
            server_.addItem(item);
            links_.push_back(item.deviceLink);
        }
        pen_.plugin->setClipboardLinks(links_);

        ui::Screen::mainScreen()->setScale(2);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        VoruzaDeviceFont::loadVoruzaFonts();
        window_ = ui::Window::create({0, 0, 1024, 768});
        root_ = ui::ViewController::create();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        browser_ = VoruzaDeviceCloudClipboardViewController::create();
    }
    ~ListLoad()
    {
        close();
        browser_.reset();
        window_.reset();
        VoruzaClipboardDataService::installFactory({});
        pen_.disconnect();
        hub_.setPenManager(nullptr);
        server_.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Bundle::setMainBundlePath("");
    }
    ListLoad(const ListLoad&) = delete;
    ListLoad& operator=(const ListLoad&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }

    void emptyThumbnailCache()
    {
        for (const auto& link : links_)
            VoruzaClipboardCacheService::removeItem(link);
    }

    // Opens the browser as the pen menu does and waits until the list holds the 20 clippings and every cell
    // on screen shows its thumbnail; false on a time-out.
    [[nodiscard]] bool openUntilShown()
    {
        popover_ = ui::PopoverController::create(browser_);
        popover_->setPopoverBackgroundViewClass(VoruzaDeviceTransparentPopoverBackgroundView::viewClass());
        const auto m = popover_->popoverLayoutMargins();
        popover_->setPopoverLayoutMargins({-m.top, -m.left, -m.bottom, -m.right});
        popover_->setPopoverContentSize(browser_->preferredContentSize());
        popover_->presentPopoverFromRect(root_->view()->bounds(), root_->view(), 0, false);
        return ns::testing::runMainUntil(
            [&] {
                window_->layoutIfNeeded();
                return everyShownCellHasItsThumbnail();
            },
            std::chrono::seconds(60));
    }

    void close()
    {
        if (popover_)
            popover_->dismissPopoverAnimated(false);
        popover_.reset();
        app_.advance(0);
        window_->layoutIfNeeded();
    }

    // The thumbnail GETs the server has seen since the last call.
    std::vector<std::string> takeThumbnailPaths()
    {
        std::vector<std::string> paths;
        for (const auto& r : server_.log())
            if (r.method == "GET" && r.path.find(":rendition") != std::string::npos)
                paths.push_back(r.path);
        server_.clearLog();
        return paths;
    }

    std::vector<std::string> allThumbnailPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& link : links_)
            paths.push_back("/device-links/" + link + "/:rendition;size=512");
        return paths;
    }

    // The GETs of `paths` one after the other through platform/net alone, with the client's headers; the
    // seconds they took, or a negative figure when one failed.
    double plainGets(const std::vector<std::string>& paths)
    {
        const auto start = Clock::now();
        for (const auto& path : paths) {
            ns::URLRequest request(*ns::URL::URLWithString(server_.url(path)));
            request.setValue("image/png", "Accept");
            request.setValue("Bearer token-1", "Authorization");
            request.setValue("PellocTestClient", "x-api-key");
            auto answer = ns::sendSynchronousRequest(request);
            if (!answer.response || answer.response->statusCode() != 200 || answer.body.empty())
                return -1;
        }
        return secondsSince(start);
    }

private:
    std::shared_ptr<VoruzaDevicePen> pen() const { return pen_.manager->connectedPen(); }

    // Registered at the server, and the owner match run: the cells carry their badges as for a real owner.
    bool linkAndOwn()
    {
        auto service = VoruzaCloudClipboardDataService::create();
        bool done = false;
        service->cirraneAccountRegistrationWithPen(
            pen(), "", [&] { done = true; }, [&](const ns::ErrorPtr&) { done = true; });
        if (!ns::testing::runMainUntil([&] { return done; }) || !pen()->isPenCirraneAccountConfigured())
            return false;
        bool matched = false;
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, VoruzaDevicePenOwnerMatchCirraneUserStateDidChange, nullptr,
                           [&](const ns::Notification&) { matched = true; });
        pen()->executePenOwnerMatchWithQJUser();
        const bool ok = ns::testing::runMainUntil([&] { return matched; });
        center.removeObserver(this);
        return ok && pen()->isPenOwnerMatchCirraneUser();
    }

    bool everyShownCellHasItsThumbnail() const
    {
        const auto& items = browser_->clipboardItems();
        if (items.size() != std::size_t(kClippings) || !items.back()->hasDeviceLink())
            return false;
        const auto cells = browser_->collectionView()->visibleCells();
        if (cells.empty())
            return false;
        for (const auto& cell : cells) {
            const auto path = browser_->collectionView()->indexPathForCell(*cell);
            if (!path || path->item >= long(items.size()) || !items[std::size_t(path->item)]->imageIsLoaded())
                return false;
        }
        return true;
    }

    // Folder roots first: the pen makes its thumbnail cache on disk as it connects.
    kittest::TempDir roots_;
    struct RootsIn {
        explicit RootsIn(const std::string& dir) { ns::testing::FileRoots::use(dir); }
        ~RootsIn() { ns::testing::FileRoots::use(""); }
    } rootsIn_{roots_.path()};
    kittest::TempDir dir_;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability_ =
        std::make_shared<ns::SettableReachabilityProvider>();
    device_testing::TemporaryDefaults defaults_;
    ui::testing::ApplicationScope app_;
    voruza::testing::AuthScope auth_;
    device_testing::RecordingDeviceHub hub_;
    device_testing::ConnectedPen pen_;
    clipboard_testing::ClipboardTestServer server_;
    std::vector<std::string> links_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<VoruzaDeviceCloudClipboardViewController> browser_;
    std::shared_ptr<ui::PopoverController> popover_;
    bool ready_ = false;
};

void BM_ClipboardListLoad(benchmark::State& state)
{
    ListLoad load;
    if (!load.ready()) {
        state.SkipWithError("the pen could not be linked");
        return;
    }
    // One opening first, so the first repetition's figures are not the process's first requests and decodes.
    load.emptyThumbnailCache();
    if (!load.openUntilShown()) {
        state.SkipWithError("the thumbnails did not show");
        return;
    }
    load.close();
    load.takeThumbnailPaths();

    for (auto _ : state) {
        load.emptyThumbnailCache();
        auto start = Clock::now();
        const bool cold = load.openUntilShown();
        const double coldSeconds = secondsSince(start);
        load.close();
        const auto asked = load.takeThumbnailPaths();

        start = Clock::now();
        const bool warm = load.openUntilShown();
        const double warmSeconds = secondsSince(start);
        load.close();
        const auto askedWarm = load.takeThumbnailPaths();

        const double plain = load.plainGets(load.allThumbnailPaths());
        const double plainSame = load.plainGets(asked);
        load.takeThumbnailPaths();
        if (!cold || !warm || plain <= 0 || plainSame <= 0) {
            state.SkipWithError("an opening or a plain GET failed");
            break;
        }
        state.SetIterationTime(coldSeconds);
        state.counters["cold_ms"] = coldSeconds * 1000;
        state.counters["warm_ms"] = warmSeconds * 1000;
        state.counters["plain_20_ms"] = plain * 1000;
        state.counters["plain_same_ms"] = plainSame * 1000;
        state.counters["browser_gets"] = double(asked.size());
        state.counters["warm_gets"] = double(askedWarm.size());
        state.counters["ratio_cold"] = coldSeconds / plain;
        state.counters["ratio_warm"] = warmSeconds / plain;
        state.counters["ratio_cold_same"] = coldSeconds / plainSame;
    }
}

BENCHMARK(BM_ClipboardListLoad)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

} // namespace
