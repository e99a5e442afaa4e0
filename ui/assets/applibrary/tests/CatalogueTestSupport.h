/*
 * Builds the surroundings in which the catalogue tests run: a tablet window, a loopback server
 * with twelve applications, a temporary cache and settings, and doubles for clouds, sign-in and
 * the store. The constructor puts these behind the process-wide instances before a test opens
 * anything, and the destructor undoes it so the next test starts afresh. Tests open the catalogue
 * through the helpers, which find its controllers by walking from the root and so return null
 * while it is not up. Time passes when a test advances the clock, while server answers are awaited
 * on the main loop.
 */
#pragma once

#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/assets/testing/CatalogueServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/StoreProductLoaderDouble.h"
#include "ui/assets/applibrary/VoruzaAppLibraryContainerViewController.h"
#include "ui/assets/applibrary/VoruzaAppLibraryLists.h"
#include "ui/assets/applibrary/VoruzaAppLibraryMainViewController.h"
#include "ui/assets/applibrary/VoruzaUXAppLibrary.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cataloguetest {

using voruza::testing::CatalogueApp;
using voruza::testing::CatalogueServer;

// Titles as people name their applications: long, accented and in other scripts.
inline std::vector<CatalogueApp> apps(const CatalogueServer& server, int count)
{
    // Six titles for any count: they repeat in turn and the number added below keeps them
    // distinct.
    static const char* const titles[] = {"Sketch Studio — Édition Spéciale pour Tablettes",
                                         "Ñandú Crème Brûlée",
                                         "Ζωγραφική Τέχνη",
                                         "Рисование",
                                         "فنان",
                                         "Lumen"};
    std::vector<CatalogueApp> made;
    for (int i = 0; i < count; ++i) {
        CatalogueApp app;
        // Everything follows from the index. For i = 7 the identifier is 107, the title is the
        // second one with 8 after it, the publisher is "Voruza Labs", the category is drawing and
        // the scheme is voruzaapp7.
        app.appId = std::to_string(100 + i);
        app.title = std::string(titles[i % 6]) + " " + std::to_string(i + 1);
        app.artistName = i % 2 ? "Voruza Labs" : "Studio Ünal";
        app.bundleId = "com.voruza.app" + std::to_string(i);
        app.categoryId = i % 2 ? "IDS_APPLIBRARY_CATEGORY_DRAWING" : "IDS_APPLIBRARY_CATEGORY_PHOTOGRAPHY";
        app.urlScheme = "voruzaapp" + std::to_string(i);
        app.artwork = server.iconURL(app.appId);
        made.push_back(app);
    }
    return made;
}

// A tablet window over a root controller, the loopback catalogue in the settings, the catalogue cache in a fresh
// folder, a signed-out user with one default cloud, the store card's double, and the manual clock.
class CatalogueTest : public ::testing::Test {
public:
    CatalogueTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The provider must be in place before the shared reachability object starts listening on
        // the next line, or it would listen to the machine's real network.
        ns::setReachabilityProvider(reachability);
        (void)VoruzaNetworkReachability::sharedNetworkReachability()->startNotifier(); // as the network client does
        setOnline(true); // its notice comes before the catalogue is up
        // The old cache is dropped before the file root changes, so the next use creates one in
        // this test's own folder and finds nothing stored by another test.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::FileRoots::use(roots.path());
        // Production and staging both point at the loopback server, so whichever the code picks,
        // no request for the catalogue leaves the machine.
        auto config = ns::Dictionary::create({{VoruzaAppLibraryProductionURLSetting, ns::Value(server.catalogueURL())},
                                              {VoruzaAppLibraryStagingURLSetting, ns::Value(server.catalogueURL())},
                                              {VoruzaAppStoreLookupURLSetting, ns::Value(server.url("/"))}});
        (void)ns::PropertyListSerialization::writePropertyList(
            ns::Value(config), settings.path() + "/Configuration.plist", ns::PropertyListFormat::XML);
        ns::testing::ConfigurationFile::use(settings.path() + "/Configuration.plist");
        auto service = VoruzaNetworkHTTPService::initWithUrl(std::nullopt, "com.voruza.pelloc", {});
        service->setRetryOn5xxDelays({}); // an error page is answered at once
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::set(
            VoruzaAppLibrarySession::initWithHTTPService(service));
        // A library object left by an earlier test would carry its state over; the next use makes
        // a new one.
        ns::testing::SharedInstance<VoruzaUXAppLibrary>::drop();
        cloud->setGUID("cloud-1");
        // A current cloud is the ordinary state. Tests that need none set this to null before they
        // open.
        manager->current = cloud;
        manager->list = {cloud};
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        server.setApps(apps(server, 12));
        // At scale 1 a point is a pixel, so rounded positions are whole points. It is set before
        // the window takes the screen's bounds.
        ui::Screen::mainScreen()->setScale(1);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        store = ui::testing::StoreProductLoaderDouble::install();
    }
    ~CatalogueTest() override
    {
        // Takes the catalogue down while the server, the doubles and the shared objects still
        // exist, since its closing may use them.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        ui::testing::StoreProductLoaderDouble::uninstall();
        // A test may end with an answer still held. Letting it go and then draining the main loop
        // runs the remaining callbacks before the objects they reach are dropped.
        server.release();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaUXAppLibrary>::drop();
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        // The paths are reset here in the body; the temporary folders themselves go later, when
        // the members are destroyed.
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        // Scale 2 and the phone idiom are what the process is left with, whatever the test had
        // set.
        ui::Screen::mainScreen()->setScale(2);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    void open()
    {
        VoruzaUXAppLibrary::sharedLibrary()->popupAppLibrary(
            [this] { ++closes; }, [this](const ns::ErrorPtr& error) { errors.push_back(error); });
        // Presentation and errors come on a later turn, so callers can look at the result as soon
        // as this returns.
        app.advance(1);
    }
    std::shared_ptr<VoruzaAppLibraryMainViewController> shown() const
    {
        // Null when nothing is presented or when it is some other controller. A catalogue that is
        // still being dismissed is returned too, so tests that care must ask it.
        return std::dynamic_pointer_cast<VoruzaAppLibraryMainViewController>(root->presentedViewController());
    }
    std::shared_ptr<VoruzaAppLibraryContainerViewController> container() const
    {
        auto main = shown();
        return main ? main->container() : nullptr;
    }
    // Opens the catalogue and waits for its first load to end.
    std::shared_ptr<VoruzaAppLibraryContainerViewController> openLoaded()
    {
        open();
        auto shownContainer = container();
        EXPECT_TRUE(shownContainer);
        // EXPECT does not stop a helper that returns a value, so null is handed back and the
        // caller's ASSERT ends the test.
        if (!shownContainer)
            return nullptr;
        // The spinner stops on failure as well as on success, so this means the load has ended and
        // not that there is a list.
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !shownContainer->spinner->isAnimating(); }));
        app.advance(1);
        return shownContainer;
    }
    std::shared_ptr<VoruzaAppLibraryCollectionViewController> grid() const
    {
        // Null while nothing is embedded or when the embedded controller is not the collection
        // list.
        auto shownContainer = container();
        return shownContainer ? std::dynamic_pointer_cast<VoruzaAppLibraryCollectionViewController>(
                                    shownContainer->currentEmbeddedViewController())
                              : nullptr;
    }
    // The network as the reachability monitor hears it; the monitor tells of the change on the main queue.
    void setOnline(bool online)
    {
        // The flags are set before the monitor is told, because it is to find the new state when
        // it handles the change.
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        // Runs the notice that was queued on the main queue, so a test can check its effect right
        // after the call.
        ns::RunLoop::main().runUntilIdle();
    }

    // What the screen shows, into $PELLOC_TEST_PNG_DIR.
    static void snapshot(const std::string& name)
    {
        // Drawn at scale 2 whatever the screen's own scale, which the fixture sets to 1.
        ui::testing::writeTestPng(
            ui::Application::sharedApplication()->compositeVisibleWindows(ui::Screen::mainScreen()->bounds(), 2), name);
    }

    // Declared first, so it is built before the other members and destroyed after them; the window
    // and the controllers never outlive the application.
    ui::testing::ApplicationScope app;
    kittest::TempDir roots, settings;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    CatalogueServer server;
    voruza::testing::AuthScope auth;
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    // A refresh stays open until a test answers it, and no notice of a default cloud is sent on
    // its own, so each test decides when and how the cloud arrives.
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::testing::StoreProductLoaderDouble> store;
    int closes = 0;
    // Filled by the failure blocks of all openings in a test, in order. A test that opens
    // repeatedly and counts must clear it first.
    std::vector<ns::ErrorPtr> errors;
};

} // namespace cataloguetest
