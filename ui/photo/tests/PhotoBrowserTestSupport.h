/*
 * Gives photo browser tests a loopback photo service, a window and an asset browser whose outcome
 * is recorded. Construction sets up process-wide state and reports the network online; a test then
 * fills the catalog, calls present(), and moves the clock and the main loop with until() or
 * turn(). What the user picked comes back through the success and dismiss blocks into selections
 * and steps, and the server's list of requests shows what was asked. The destructor waits for the
 * traffic to settle before it drops the shared session and resets the globals.
 */
#pragma once

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/PhotoServiceServer.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOneUpViewController.h"
#include "ui/photo/VoruzaPhotoAssetsViewController.h"
#include "ui/photo/VoruzaPhotoCollectionsViewController.h"
#include "ui/photo/VoruzaUXPhotoBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace phototest {

inline const std::string kCatalog = "0123456789abcdef0123456789abcdef";
// Built from kCatalog, so it must stay below it: these variables are initialised in the order of
// their definitions.
inline const std::string kCatalogPath = "/v1.0/catalogs/" + kCatalog;

// The asset browser on a tablet offering the photo source only, its cloud's photo service the loopback server,
// presented over a root screen in a 768 × 1024 window, on the manual clock.
class PhotoBrowserTest : public assetstest::CloudAssetsTest {
protected:
    PhotoBrowserTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        // Only the production address leads to the loopback server. The other two use the reserved
        // "invalid" top-level domain, which never resolves, so a session that chose one of them
        // would fail instead of reaching a real host.
        auto config = ns::Dictionary::create(
            {{VoruzaPhotoSession::kProductionURLSetting, ns::Value(server.url("/"))},
             {VoruzaPhotoSession::kStagingURLSetting, ns::Value("https://photos-stage.invalid/")},
             {VoruzaPhotoSession::kDevelopmentURLSetting, ns::Value("https://photos-dev.invalid/")}});
        const std::string plist = dir.path() + "/Configuration.plist";
        // EXPECT because gtest's ASSERT macros return from the function, which a constructor does
        // not allow; set-up goes on after a failed write.
        EXPECT_TRUE(
            ns::PropertyListSerialization::writePropertyList(ns::Value(config), plist, ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(plist);
        auth.auth().setReauthenticateAnswer(false);
        VoruzaPhotoSession::registerSessionClass();
        // present() makes its controller by scene identifier, so the scenes are registered before
        // a test body can call it.
        VoruzaAssetBrowserContainerViewController::registerScenes();
        VoruzaCommonAssetOneUpViewController::registerScenes();
        VoruzaPhotoCollectionsViewController::registerScenes();
        server.addCatalog(kCatalog, "Lumaro", "lumaro");
        ui::Application::sharedApplication()->screenDidChangeSize({768, 1024}, ns::Device::Orientation::Portrait);
        window = ui::Window::create({0, 0, 768, 1024});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        setOnline(true);
        // The online notice lands before the browser can hear it.
        app.advance(0.1);
        ns::RunLoop::main().runUntilIdle();
    }
    ~PhotoBrowserTest() override
    {
        // Held answers go out first: the loop below counts requests only, and would take a
        // download still waiting for its answer as quiet.
        server.release();
        // The downloads still on their way (the off-screen ones among them) end against this server, not a gone
        // one whose port the next test's requests would queue behind.
        std::size_t seen = 0;
        // Ends after three rounds in a row without a new request. Counts of 5, 5, 6, 6, 6, 6 take
        // six rounds, as the sixth request sets quiet back to 0. The cap of 100 rounds bounds the
        // 50 ms waits at about five seconds in total.
        for (int quiet = 0, round = 0; quiet < 3 && round < 100; ++round) {
            turn(0.2);
            (void)ns::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
            const std::size_t now = server.requests().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        ns::RunLoop::main().runUntilIdle();
        // The session is shared by the process while each test has its own server, so the next
        // test must not find this one.
        ns::testing::SharedInstance<VoruzaPhotoSession>::drop();
        ns::testing::ConfigurationFile::use("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ui::Screen::mainScreen()->setScale(2);
    }

    static bool isOnlineNow() { return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline(); }
    void setOnline(bool online)
    {
        // The flags change before the handler is called by hand, so the handler runs with the new
        // state already in place.
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
    }

    // The catalog's albums "Album 00" … in name order, each with a cover photo of its own colour.
    void addAlbums(int count, bool covers = true)
    {
        for (int i = 0; i < count; ++i) {
            // 28 fixed characters and four digits make 32, plus the terminator. Indexes must stay
            // below 10000, where the cut-off digits would repeat those of 1000; name order holds
            // only below 100, as "Album 100" sorts before "Album 11".
            char guid[33], photo[33], name[32];
            std::snprintf(guid, sizeof guid, "a0a0a0a0a0a0a0a0a0a0a0a0a0a0%04d", i);
            std::snprintf(photo, sizeof photo, "b0b0b0b0b0b0b0b0b0b0b0b0b0b0%04d", i);
            std::snprintf(name, sizeof name, "Album %02d", i);
            server.addAlbum(kCatalog, guid, name);
            voruza::testing::PhotoPicture picture;
            picture.width = picture.height = 222;
            // 20, 27, 34 and so on. Album 34 wraps from 258 to 2, but steps of 7 repeat no value
            // before 256 albums.
            picture.red = std::uint8_t(20 + i * 7);
            picture.sized = true;
            server.addPhoto(kCatalog, photo, std::string("cover ") + name + ".jpg", picture);
            server.addToAlbum(kCatalog, guid, {photo});
            // Without covers the photo is still in its album; it is just not named as the cover.
            if (covers)
                server.setAlbumCover(kCatalog, guid, photo);
        }
    }

    // The browser presented with the photo source; the main loop turned once.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> present()
    {
        navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
            VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
        EXPECT_TRUE(navigation);
        // Filter, cloud and blocks are all in place before the presentation below, which can
        // already load views that use them.
        navigation->setDataSourceFilter(filter);
        navigation->setCloud(cloud);
        navigation->setHostingViewController(root);
        navigation->setSuccessBlock([this](const std::vector<std::shared_ptr<VoruzaSelection>>& picked) {
            selections = picked;
            steps.push_back("success " + std::to_string(picked.size()));
        });
        navigation->setDismissBlock([this] {
            steps.push_back("dismiss");
            // The root presented the browser, so the root dismisses it. The dismissal is animated
            // and needs the clock moved on to finish.
            root->dismissViewControllerAnimated(true);
        });
        root->presentViewController(navigation, false);
        app.advance(0.5);
        return navigation;
    }
    // Needs present() first. It looks at the bottom of the navigation stack, so it still finds the
    // albums with an album's page pushed on top. Null means the container has no photo component
    // yet, which lets a test poll it with until().
    std::shared_ptr<VoruzaPhotoCollectionsViewController> albums() const
    {
        auto container =
            std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(navigation->viewControllers().front());
        if (!container || !container->assetBrowserComponents().count(VoruzaAssetDataSourcePhotos))
            return nullptr;
        return std::dynamic_pointer_cast<VoruzaPhotoCollectionsViewController>(
            container->assetBrowserComponents().at(VoruzaAssetDataSourcePhotos));
    }
    // Turns the main loop and the clock until `done`; real time only bounds a failure. The clock runs ahead of real
    // time by less than the network's idle time-out, which runs on it: on a busy machine a clock racing further
    // would time out loopback answers still on their way.
    bool until(const std::function<bool()>& done, int seconds = 30)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        double moved = 0;
        while (std::chrono::steady_clock::now() < end) {
            const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Each turn adds 0.05 s of clock for about 2 ms of real waiting, so the lead soon
            // reaches 20 s. With 21 s moved after 1 s of real time the step is 0, and from then on
            // the clock only keeps pace. A 30-second wait therefore covers about 50 s of clock.
            const double step = moved - real < 20 ? 0.05 : 0.0;
            app.advance(step);
            moved += step;
            window->layoutIfNeeded();
            // Asked after the layout, so a condition on visible cells sees current ones. Even a
            // condition that already holds costs one step of the clock.
            if (done())
                return true;
            // Answers arrive from the network threads meanwhile.
            (void)ns::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
        }
        return false;
    }
    // Lets the answers on their way land.
    void turn(double seconds = 0.5)
    {
        // Ten small steps, 0.05 s each by default, with the loop drained after each, so that work
        // started by one step can go on in the next. There is no timed wait for network threads
        // here; a result that must have arrived needs until().
        for (int i = 0; i < 10; ++i) {
            app.advance(seconds / 10);
            ns::RunLoop::main().runUntilIdle();
        }
        window->layoutIfNeeded();
    }
    std::string sentLog() const
    {
        std::string all;
        for (const auto& request : server.requests())
            all += request.method + " " + request.target() +
                   " auth=" + request.header("authorization").value_or("-").substr(0, 20) +
                   " ua=" + request.header("user-agent").value_or("-").substr(0, 30) + "\n";
        return all;
    }
    std::vector<voruza::testing::PhotoRequest> requestsTo(const std::string& fragment) const
    {
        std::vector<voruza::testing::PhotoRequest> found;
        // The fragment matches anywhere in the target: one ending in "/assets" also finds the
        // requests for "/assets/count".
        for (const auto& request : server.requests())
            if (request.target().find(fragment) != std::string::npos)
                found.push_back(request);
        return found;
    }
    // Scrolls to the bottom of the grid, where the next page is asked for.
    static void scrollToEnd(ui::CollectionView& grid)
    {
        grid.layoutIfNeeded();
        const double bottom = grid.contentSize().height - grid.bounds().height();
        // Content shorter than the view would give a negative offset, such as 600 - 1024 = -424,
        // so the top is the least. The layout before makes the content size current; the one after
        // brings in the cells at the new offset.
        grid.setContentOffset({0, std::max(bottom, 0.0)});
        grid.layoutIfNeeded();
    }
    void picture(const std::string& name)
    {
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }

    // Members are destroyed in reverse order, so the server outlives the browser that sends it
    // requests, and the application scope outlives the window and controllers. Keep these two
    // first, in this order.
    voruza::testing::PhotoServiceServer server;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
    std::vector<std::shared_ptr<VoruzaSelection>> selections;
    // The blocks' calls in the order they came; picking one photo adds "success 1".
    std::vector<std::string> steps;
    // Read when present() runs, so a test that wants another filter sets it before.
    std::shared_ptr<VoruzaAssetDataSourceFilter> filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourcePhotos}, 1);
};

} // namespace phototest
