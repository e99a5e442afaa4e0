/*
 * Runs the viewer's layer extraction end to end on a generated two-layer PSD: a notification goes
 * in, the viewer asks the image service for a preview, and either the extraction scene appears or
 * the viewer goes back to idle. The fixture sets up process-wide state first, then the servers,
 * the file and the viewer, and its destructor takes them down again. Each test queues a held fault
 * before it posts the notification, so it can look at the spinner and the blocked touches while
 * the request waits, and then releases the answer.
 */
#include "ui/assets/oneup/VoruzaCommonAssetOneUpViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"

#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaCommonPopupViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>

using voruza::testing::ImageServiceFault;
using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;

namespace {

// Binary mode keeps the PSD's bytes unchanged. A file that cannot be opened gives an empty string
// and no error, which is why the fixture checks the status of the convert run before it stores the
// result.
std::string layeredReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The layered file as a browser's adapter hands it to the viewer.
class LayeredAdapter : public VoruzaAssetFileViewAdapter {
public:
    // The base class gets the cloud file, while the name, GUID and type below are fixed strings
    // that don't depend on what the storage answers.
    explicit LayeredAdapter(std::shared_ptr<VoruzaAssetFile> file) { setAsset(std::move(file)); }
    std::optional<std::string> name() override { return std::string("layers.psd"); }
    std::optional<std::string> GUID() override { return std::string("urn:layers"); }
    std::optional<std::string> mimeType() override { return std::string(kVoruzaMimeTypeTamsor); }
    // Completes before it returns, with a plain 400 x 300 view, and leaves the error callback
    // alone. The adapter fetches no rendition itself, so showing the page adds none of its own
    // requests to the one the tests count.
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError) override
    {
        auto view = ui::View::create({0, 0, 400, 300});
        view->setBackgroundColor(cg::Color{0.3, 0.5, 0.7, 1});
        completion(view, true, true);
        return nullptr;
    }
};

class LayeredSource : public VoruzaAssetBrowserViewDataSource {
public:
    explicit LayeredSource(std::shared_ptr<VoruzaAssetFile> file) : file_(std::move(file)) {}
    std::size_t numberOfAssetsInAssetBrowserView() override { return 1; }
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override
    {
        // Each call makes a new adapter over the same file, so the file's identity can be compared
        // in a test but the adapter's cannot.
        return index == 0 ? std::make_shared<LayeredAdapter>(file_) : nullptr;
    }

private:
    std::shared_ptr<VoruzaAssetFile> file_;
};

// Stands in for the extraction screen: keeps what the viewer handed it and whether it was shown.
class RecordingExtractionScene : public ui::ViewController, public VoruzaPSDExtractionScene {
public:
    static std::shared_ptr<RecordingExtractionScene> create() { return make<RecordingExtractionScene>(); }
    // Locks the weak pointer on arrival: a browser that is already gone shows up as null, and a
    // live one is kept alive until the recorder lets go.
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> b) override
    {
        browser = b.lock();
    }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> p) override { preview = std::move(p); }
    void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> a) override { asset = a.lock(); }
    void viewWillAppear(bool animated) override
    {
        ui::ViewController::viewWillAppear(animated);
        ++appearances;
    }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> browser;
    std::shared_ptr<VoruzaPSDPreview> preview;
    std::shared_ptr<VoruzaAssetPSDFile> asset;
    // The test waits for this count and not just for the scene to exist, because the factory
    // stores the scene before the viewer has handed anything over or shown it.
    int appearances = 0;

protected:
    friend class ui::ViewController;
    RecordingExtractionScene() = default;
};

// A two-layer PSD in the scripted storage, the image service over it, and the viewer on that file over an
// asset browser in a 1024 x 768 window, with layer extraction on.
class OneUpLayeredFileTest : public ::testing::Test {
protected:
    OneUpLayeredFileTest()
    {
        // The bundle path, reachability, file root, defaults, idiom and scale are shared by the
        // whole process, so they are set before the cloud objects and the viewer are made.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::setReachabilityProvider(reachability);
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        storage.enableStore();
        storage.storeDirectory("/files");
        endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // The four schema ids lead to the same scripted server.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        service.start();
        // Only the production address leads to the test service. The other two lie under the
        // reserved .invalid domain, which never resolves, so a request to the wrong environment
        // fails instead of reaching a real host.
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        // EXPECT is used throughout this constructor because gtest's fatal ASSERT checks cannot be
        // used in one; a failed step is reported and the setup goes on.
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(roots / "Configuration.plist");
        // The key is the service type given to the endpoint above.
        cloud->endpoints()[4] = endpoint;
        VoruzaStorageSession::registerSessionClass();
        VoruzaImageSession::registerSessionClass();
        VoruzaCommonAssetOneUpViewController::registerScenes();
        // The factory runs when the extraction screen is asked for, so a null scene member means
        // that the screen was not created. The failure test relies on this.
        VoruzaUXFileBrowser::registerScene(VoruzaUXFileBrowser::kPSDExplorerScene, [this] {
            scene = RecordingExtractionScene::create();
            return scene;
        });
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(true);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
        ns::UserDefaults::standardUserDefaults()->setBool(true, "canExtractAssetLayers");

        // Starts at -1 so that a run that sets no status fails the check as well.
        int status = -1;
        // The white 200 x 100 image is the merged picture, and the two after it become the layers.
        // Red covers x 10 to 50 and y 20 to 50, blue x 120 to 150 and y 50 to 80, so they lie
        // inside the canvas and do not overlap.
        ns::testing::run("convert-im6.q16 -size 200x100 xc:white \\( -size 40x30 xc:red -set label Red -repage +10+20 "
                         "\\) \\( -size 30x30 xc:blue -set label Blue -repage +120+50 \\) '" +
                             dir / "layers.psd" + "' 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        // The path has to match the href of the resource item below, through which the file is
        // found.
        storage.storeFile("/files/layers.psd", layeredReadFile(dir / "layers.psd"), "e1");
        auto item = VoruzaStorageResourceItem::resourceFromHref("/files/layers.psd");
        item->setName("layers.psd");
        file = VoruzaAssetPSDFile::initWithResourceItem(item, nullptr);
        file->setCloud(cloud);
        // With no retry delays a 5xx answer ends the request at once. With a retry, the failure
        // test's single queued fault would be spent on the first try and the next could succeed.
        for (const auto& [id, http] : file->imageSession()->httpServices())
            http->setRetryOn5xxDelays({});

        viewer = std::dynamic_pointer_cast<VoruzaCommonAssetOneUpViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(
                VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier));
        EXPECT_TRUE(viewer);
        source = std::make_shared<LayeredSource>(file);
        browser = VoruzaAssetBrowserNavigationController::create(ui::ViewController::create());
        // The source, index and browser are in place before the push, which brings the viewer on
        // screen and makes it load its page.
        viewer->setDataSource(source);
        viewer->setStartingIndex(0);
        viewer->setAssetBrowserNavigationController(browser);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(browser);
        window->makeKeyAndVisible();
        browser->pushViewController(viewer, false);
        window->layoutIfNeeded();
        app.advance(0.5);
    }
    ~OneUpLayeredFileTest() override
    {
        // Alerts and popups go without animation, and the app then advances a second, so that
        // nothing is still on screen when the controllers are released.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        if (browser)
            VoruzaCommonPopupViewController::dismissPopupViewControllerAnimated(*browser,
                                                                                VoruzaPopupAnimation::Immediate);
        app.advance(1);
        viewer.reset();
        window.reset();
        browser.reset();
        scene.reset();
        // Runs what is still queued while the servers and the fixture's members exist.
        ns::RunLoop::main().runUntilIdle();
        // The shared manager and image session were set up with this test's endpoint and
        // configuration; dropping them makes the next test start with its own.
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        service.stop();
        VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
        // The temporary directories are members and outlive this body, so the global paths are
        // reset before the directories behind them go away.
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    void inspect()
    {
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonAssetInspectAndExtractNotification);
    }
    // The indicator's running fade: over half a second, from `from` to `to`, starting at once.
    void expectFade(double from, double to)
    {
        // The cast gives null when no opacity animation is attached, so call this while the fade
        // runs, before half a second of app time has passed.
        auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(
            viewer->extractionSpinner()->layer()->animationForKey("opacity"));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration(), 0.5);
        EXPECT_EQ(fade->beginTimeOffset(), 0) << "without a delay";
        ASSERT_TRUE(std::holds_alternative<double>(fade->fromValue()));
        EXPECT_EQ(std::get<double>(fade->fromValue()), from);
        // The view's alpha holds the end value from the start and the animation only covers the
        // way there: for expectFade(0, 1) the animation begins at 0 while alpha already reads 1.
        EXPECT_EQ(viewer->extractionSpinner()->alpha(), to) << "towards its model value";
    }

    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // Two directories: this one is the app's file root and holds the configuration, the other
    // holds the generated PSD.
    kittest::TempDir roots;
    kittest::TempDir dir;
    VoruzaCloudEndpointPtr endpoint;
    ScriptedStorageServer storage;
    // Takes the storage, so it is declared after it; members are destroyed in reverse order, and
    // the service goes first.
    ImageServiceTestServer service{storage};
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    std::shared_ptr<VoruzaAssetPSDFile> file;
    std::shared_ptr<LayeredSource> source;
    std::shared_ptr<VoruzaCommonAssetOneUpViewController> viewer;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> browser;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingExtractionScene> scene;
};

TEST_F(OneUpLayeredFileTest, InspectAndExtractFadesAGreySpinnerInAtOnceAndPresentsTheSceneWithThePreviewAndTheFile)
{
    // Held without an error status: the request waits at the service until release() and is then
    // answered normally.
    ImageServiceFault held;
    held.held = true;
    service.failNext("introspect", held);
    inspect();
    ASSERT_TRUE(service.waitUntilHeld());
    auto spinner = viewer->extractionSpinner();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(viewer->view()->isUserInteractionEnabled()) << "no touches while the preview comes";
    // Constraints are resolved only by a layout pass, so the spinner's frame is read after one.
    window->layoutIfNeeded();
    const ui::Rect f = spinner->convertRectToView(spinner->bounds(), viewer->view().get());
    const ui::Rect root = viewer->view()->bounds();
    EXPECT_EQ(f.minX() + f.width() / 2, root.minX() + root.width() / 2);
    EXPECT_EQ(f.minY() + f.height() / 2, root.minY() + root.height() / 2);
    // Checked before the app advances, while the fade is still attached; the 0.6 seconds that
    // follow then outlast its 0.5.
    expectFade(0, 1);
    app.advance(0.6);

    const auto asked = service.requestsTo("introspect");
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].body.find("layerCompId"), std::string::npos) << "no layer comp applied";
    service.release();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return scene && scene->appearances > 0; }));
    // These compare pointers: the scene must get the very browser and file the fixture made, not
    // equal copies.
    EXPECT_EQ(scene->browser, browser);
    EXPECT_EQ(scene->asset, file);
    ASSERT_TRUE(scene->preview);
    EXPECT_EQ(scene->preview->name(), "layers.psd");
    EXPECT_TRUE(viewer->view()->isUserInteractionEnabled());
    app.advance(0.6);
    EXPECT_FALSE(spinner->isAnimating()) << "faded out";
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(OneUpLayeredFileTest, AFailedPreviewFadesTheSpinnerOutAndLeavesTheViewerAsItWasWithoutAMessage)
{
    // Held and failing together: the spinner can be seen first, and the 500 arrives only after
    // release().
    ImageServiceFault failing;
    failing.held = true;
    failing.status = 500;
    service.failNext("introspect", failing);
    inspect();
    ASSERT_TRUE(service.waitUntilHeld());
    // Lets the half-second fade-in finish, so that the fade-out checked below starts from 1.
    app.advance(0.5);
    auto spinner = viewer->extractionSpinner();
    ASSERT_TRUE(spinner && spinner->isAnimating());
    service.release();
    // Touches coming back is the sign that the failure has reached the viewer. The app is not
    // advanced before the next check, so the fade-out is still running there.
    const bool back = ns::testing::runMainUntil([&] { return viewer->view()->isUserInteractionEnabled(); });
    ASSERT_TRUE(back);
    expectFade(1, 0);
    app.advance(0.6);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(scene) << "no extraction screen";
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "no message";
    EXPECT_TRUE(viewer->openButton()->isEnabled());
}

} // namespace
