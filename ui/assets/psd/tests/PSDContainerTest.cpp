/*
 * Exercises the PSD extraction popup, its grids and its cells end to end: a fixture builds a small
 * PSD, serves it from local storage and image service servers, and signs in a session. Tests then
 * act as a user would, through notifications, button events and touches, and run the main loop
 * until the pulls and renders they wait for have answered. The picks reach the fixture through the
 * browser's success block, while alerts, cache folders and the requests recorded by the servers
 * show what happened on the way. Selection state, sessions, the cache and user defaults are shared
 * by the whole process, so the fixture sets them up in its constructor and takes them down in a
 * fixed order. A test that lets go of a container or grid early hands over its operation queue
 * first, so that the queue can be drained before the servers stop.
 */
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "platform/ui/controls/BezierPath.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/runloop/OperationQueue.h"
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
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/TextField.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaCommonPopupViewController.h"

#include "platform/graphics/testing/DecodeThreads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;
using Xfer = VoruzaPSDCompositeXfer;

namespace {

// Reads in binary so PSD and PNG bytes survive unchanged. A file that can't be opened gives an
// empty string and no error, so a caller that compares contents first has to check that its text
// isn't empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A layer of the preview with its id and bounds, as the list hands it over.
std::shared_ptr<VoruzaPSDLayerImage> layerImage(const ns::Value& id, const cg::Rect& bounds)
{
    // The service's form of bounds holds edges, not sizes: Red at (10, 20), 40 x 30, becomes left
    // 10, top 20, right 50, bottom 50.
    auto box = ns::Dictionary::create({{"left", ns::Value(bounds.minX())},
                                       {"top", ns::Value(bounds.minY())},
                                       {"right", ns::Value(bounds.maxX())},
                                       {"bottom", ns::Value(bounds.maxY())}});
    // The node gets an id and bounds alone, with no name or type. Names in the results therefore
    // come from the pulled composite, not from this picture.
    auto dict = ns::Dictionary::create({{"layerId", id}, {"bounds", ns::Value(box)}});
    return std::make_shared<VoruzaPSDLayerImage>(std::make_shared<VoruzaPSDPreviewLayerNode>(dict, 0, std::nullopt));
}

// Takes the same route as a tap in a grid: the layer is named by the "layerId" entry of the user
// info, and there is no sender. Tests look at the container's pulls right after this returns,
// without running the main loop in between.
void postLayerNotice(const char* name, const ns::Value& id)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                 ns::Dictionary::create({{"layerId", id}}));
}

// A PSD of three layers made by ImageMagick in the scripted storage, the image service over it, a signed-in
// storage session, and the extraction popup over an asset browser in a 1024 x 768 window.
class PSDContainerTest : public ::testing::Test {
protected:
    // The order matters: file roots and sign-in come first, then the storage session, then the
    // image service and its configuration, then the image session that is made while that
    // configuration is in use. The checks here are EXPECT, because ASSERT needs a function
    // returning void; storePSD is such a function, and a fatal failure in it keeps the test body
    // from running.
    PSDContainerTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::setReachabilityProvider(reachability);
        // The caches directory is looked up under this fixture's own temporary folder, which lets
        // manifestFolders be compared with exact counts.
        ns::testing::FileRoots::use(roots.path());
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // At scale 1 points and pixels are the same number, so the sizes expected in render
        // requests and cache keys (185, 105, 400) can be written as they are.
        ui::Screen::mainScreen()->setScale(1);
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        storage.enableStore();
        storage.storeDirectory("/assets/psd");
        storage.storeDirectory("/files");
        endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // Every schema id leads to the one scripted server, so whichever service the code picks,
        // the request is answered and recorded there.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        storageSession = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
        // Without delays to go through, a scripted 5xx answer reaches the code under test as a
        // failure instead of being asked again. fileAt does the same for the image session of each
        // file.
        for (const auto& [id, service] : storageSession->httpServices())
            service->setRetryOn5xxDelays({});
        // Started before the configuration is written, since the configuration carries the
        // server's base URL.
        service.start();
        // Just the production entry leads to the local server. The other two use the reserved
        // "invalid" domain, which never resolves, so a request sent to the wrong environment fails
        // instead of leaving the machine.
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(roots / "Configuration.plist");
        imageSession = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
        cloud->endpoints()[4] = endpoint;
        VoruzaStorageSession::registerSessionClass();
        VoruzaImageSession::registerSessionClass();
        // The shared cache is configured here if it doesn't exist yet, and the destructor drops
        // it, so renditions cached by one test can't answer the requests another test counts.
        if (!VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaStorageSessionCacheID))
            EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 20, 1 << 22,
                                                                         VoruzaCommonCacheEvictionLRU));
        // The picks are static state of the process. They are cleared here and again in the
        // destructor, so a test that ends early can't leave picks for the next one.
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        // Comes last because it already pulls a composite, for which both sessions and both
        // servers have to be ready.
        storePSD();
    }
    // Work is ended before what it uses is taken away: queues are drained, alerts and the popup
    // dismissed, controllers released, sessions dropped, and then the global settings go back to
    // their empty values. Moving the service's stop ahead of the drains would leave running pulls
    // without a server.
    ~PSDContainerTest() override
    {
        // Pulls still under way end before the services they talk to go.
        if (container)
            EXPECT_TRUE(ns::testing::runMainUntilDrained({container->opQueue().get()}));
        // These belong to containers and grids that are already gone. The fixture's shared
        // pointers are what still allows their operations to be waited for.
        for (const auto& queue : leftQueues)
            EXPECT_TRUE(ns::testing::runMainUntilDrained({queue.get()}));
        // Alerts are held outside the fixture, and alertTexts reads whatever is visible, so one
        // left open would show up in the next test's expectations.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        // The popup goes with its presenter's stack, not with the test's references.
        if (browser)
            VoruzaCommonPopupViewController::dismissPopupViewControllerAnimated(*browser,
                                                                                VoruzaPopupAnimation::Immediate);
        // Gives the dismissal its time before the controllers are released.
        app.advance(1);
        main.reset();
        container.reset();
        window.reset();
        browser.reset();
        // Blocks already posted to the main loop run now, while the sessions and the service are
        // still there.
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        // The image service stops after the image session is dropped and before the storage
        // session is let go, since it works over the storage server.
        service.stop();
        storageSession->stopOngoingConnectionTimer();
        storageSession.reset();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // Seven grey 4 x 4 layers "F1" to "F7" along the top, then "Red" 40 x 30 at (10, 20), "Blue" 30 x 30 at
    // (120, 50) and "Green" 20 x 20 at (60, 60), bottom first.
    void storePSD()
    {
        // Filler i sits at x = 5 * i, y = 2: F1 at 5 and F7 at 35. With a width of 4 and a step of
        // 5 they don't touch, and F1's place matches the bounds given in image().
        std::string fillers;
        for (int i = 1; i <= 7; ++i)
            fillers += "\\( -size 4x4 xc:gray -set label F" + std::to_string(i) + " -repage +" + std::to_string(5 * i) +
                       "+2 \\) ";
        int status = -1;
        // The white 200 x 100 canvas comes first and counts as the document's picture, not as a
        // layer, which leaves 7 + 3 = 10 layers. The labels become the layer names that ids is
        // keyed by, and each repage offset places its layer on the canvas.
        ns::testing::run("convert-im6.q16 -size 200x100 xc:white " + fillers +
                             "\\( -size 40x30 xc:red -set label Red -repage +10+20 \\) "
                             "\\( -size 30x30 xc:blue -set label Blue -repage +120+50 \\) "
                             "\\( -size 20x20 xc:lime -set label Green -repage +60+60 \\) '" +
                             dir / "im.psd" + "' 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        storage.storeFile("/files/im.psd", readFile(dir / "im.psd"), "e1");
        // The layers as a pull sees them, for their ids.
        reference = VoruzaPSDComposite::compositeWithPSDHref(std::string("/files/im.psd"), dir / "reference");
        ns::ErrorPtr error;
        // This pull runs to its end before returning, in a folder of its own, so it leaves nothing
        // in the cache folder that manifestFolders lists. It does send a manifest request, which
        // is why tests compare with a count taken beforehand.
        auto branch = Xfer::pullMinimalPSDComposite(reference, imageSession, storageSession, 4, &error);
        ASSERT_TRUE(branch);
        auto layers = branch->getLayersOf(nullptr);
        ASSERT_TRUE(layers);
        // Ids are taken from a real pull and not assumed, because the service assigns them from
        // the file. A layer without a name would be stored under the empty string.
        for (const auto& layer : *layers)
            if (layer)
                ids[layer->name().value_or("")] = layer->layerId();
        // Also catches two layers with the same name, which would share one entry and make the map
        // smaller than ten.
        ASSERT_EQ(ids.size(), 10u);
    }
    // Makes a new file object on each call, even for the same href, so two files can be told apart
    // by pointer. The name is independent of the href and is the one a failed download shows in
    // its alert.
    std::shared_ptr<VoruzaAssetPSDFile> fileAt(const std::string& href, const std::string& name)
    {
        auto item = VoruzaStorageResourceItem::resourceFromHref(href);
        item->setName(name);
        auto made = VoruzaAssetPSDFile::initWithResourceItem(item, nullptr);
        made->setCloud(cloud);
        for (const auto& [id, http] : made->imageSession()->httpServices())
            http->setRetryOn5xxDelays({});
        return made;
    }
    // Builds the popup as the asset browser would. The browser and the asset are set before the
    // presentation, because presenting calls the appearance method and the composite's pull starts
    // from there. A second call replaces the members, so the earlier container's queue has to be
    // put in leftQueues first.
    void open(const std::string& href = "/files/im.psd", const std::string& name = "im.psd")
    {
        file = fileAt(href, name);
        window = ui::Window::create({0, 0, 1024, 768});
        browser = VoruzaAssetBrowserNavigationController::create(ui::ViewController::create());
        // Appends instead of overwriting, so a pick delivered twice shows as two entries, which
        // pickedNames reports. The block holds a raw pointer to the fixture, so the browser must
        // not outlive it.
        browser->setSuccessBlock(
            [this](const VoruzaAssetBrowserNavigationController::Selections& picked) { results.push_back(picked); });
        window->setRootViewController(browser);
        window->makeKeyAndVisible();
        container = VoruzaStoragePSDContainerViewController::create();
        main = VoruzaStoragePSDMainViewController::create(container);
        main->setAssetBrowserNavigationController(browser);
        main->setCurrentAsset(file);
        VoruzaCommonPopupViewController::presentPopupViewControllerCallViewWillAppear(*browser, main,
                                                                                      VoruzaPopupWillAppear::Called);
        app.advance(1);
    }
    // Runs the main loop until the condition holds. Answers arrive on other threads and are handed
    // to the main thread, so a plain loop that checks the condition would never see them. The
    // condition is asked again and again and should do no more than look.
    bool settle(const std::function<bool()>& done) { return ns::testing::runMainUntil(done); }
    // The grids' cells read their own icons from the bundle the first time one of a kind is made, then keep them:
    // made once before a count of decodes, so the count sees the thumbnails alone.
    static void readCellIcons()
    {
        (void)VoruzaStoragePSDMainCollectionAssetCell::create();
        (void)VoruzaStoragePSDMainCollectionFilterCell::create();
        (void)VoruzaStoragePSDCollectionViewAssetViewCell::create();
    }
    // Until the pull of the manifest ends, the container's composite is null and pull notices are
    // ignored. Tests that count pulls therefore wait here after open().
    bool compositeArrived()
    {
        return settle([&] { return container->psdComposite() != nullptr; });
    }
    // Knows four of the ten layers, with the bounds storePSD gave them. Another name, such as F2,
    // throws std::out_of_range from at(), so tests that need the other fillers call layerImage
    // themselves.
    std::shared_ptr<VoruzaPSDLayerImage> image(const std::string& name)
    {
        const std::map<std::string, cg::Rect> bounds{
            {"F1", {5, 2, 4, 4}}, {"Red", {10, 20, 40, 30}}, {"Blue", {120, 50, 30, 30}}, {"Green", {60, 60, 20, 20}}};
        return layerImage(ids.at(name), bounds.at(name));
    }
    // The single layer route: the request carries its layer itself and doesn't need the shared
    // selection. The other route is the Open button, which takes whatever was added to the
    // selection state.
    void sendSingle(const std::string& name)
    {
        VoruzaStoragePSDSendRequest request;
        request.layerId = ids.at(name);
        request.layerImage = image(name);
        request.post();
    }
    // The names of the layers of the one posted record, in its order.
    std::vector<std::string> pickedNames()
    {
        // Problems come back as bracketed texts instead of failing here, so the caller's
        // comparison prints what was found in place of the names.
        std::vector<std::string> names;
        // Asks for exactly one delivery holding exactly one record; a pick sent twice fails as
        // surely as none.
        if (results.size() != 1 || results.front().size() != 1)
            return {"(not one record)"};
        auto record = std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(results.front().front());
        if (!record || !record->layerSelections())
            return {"(no layers)"};
        for (const auto& layer : *record->layerSelections())
            names.push_back(layer->layer() ? layer->layer()->name().value_or("?") : "(none)");
        return names;
    }
    std::vector<std::string> alertTexts()
    {
        std::vector<std::string> texts;
        for (const auto& alert : ui::AlertView::visibleAlerts())
            texts.push_back(alert->title() + ": " + alert->message());
        return texts;
    }
    // Lists the folders that pulls keep under the caches directory. A root that was never created
    // gives an empty list, and since directory order isn't defined, callers use just the size.
    std::vector<std::string> manifestFolders()
    {
        std::vector<std::string> names;
        const std::string root =
            ns::FileManager::defaultManager()->cachesDirectory() + "/com.voruza.qj.storage/psd-manifest-files";
        if (std::filesystem::exists(root))
            for (const auto& entry : std::filesystem::directory_iterator(root))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Members are made in this order and destroyed in the reverse one, so a member that uses
    // another has to stand below it.
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    kittest::TempDir roots;
    kittest::TempDir dir;
    VoruzaCloudEndpointPtr endpoint;
    ScriptedStorageServer storage;
    // Holds a reference to the storage server, so storage has to be declared above it.
    ImageServiceTestServer service{storage};
    std::shared_ptr<VoruzaStorageSession> storageSession;
    VoruzaImageSession::Ptr imageSession;
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    // Layer name to the id the service gave it, filled once by storePSD. It is ordered by name, so
    // a walk through it goes Blue, F1 to F7, Green, Red, which isn't the order of the layers in
    // the file.
    std::map<std::string, ns::Value> ids;
    std::shared_ptr<VoruzaPSDComposite> reference;

    std::shared_ptr<VoruzaAssetPSDFile> file;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> browser;
    std::shared_ptr<VoruzaStoragePSDContainerViewController> container;
    std::shared_ptr<VoruzaStoragePSDMainViewController> main;
    // One entry for each call of the browser's success block. It isn't emptied by open(), so a
    // test that opens twice clears it in between.
    std::vector<VoruzaAssetBrowserNavigationController::Selections> results;
    // The queues of containers a test let go of early.
    std::vector<std::shared_ptr<ns::OperationQueue>> leftQueues;
};

// Separates the two ways of asking before the composite is there: a pull notice is dropped for
// good, while a send is remembered and completes, with its spinner turning meanwhile, once the
// manifest arrives.
TEST_F(PSDContainerTest, ATapBeforeTheCompositeStartsNoPullAndTheSendWaitsForIt)
{
    // The service holds the manifest, so the composite is surely not there yet.
    const std::size_t manifestsBefore = service.requestsTo("manifest").size();
    // With held set, the request is received and recorded but its answer stays back until
    // release(). That pins the pull in the middle without depending on timing.
    service.failNext("manifest", {.held = true});
    open();
    // Waits for the new request to reach the service, so what follows surely happens while the
    // pull is under way and not before it starts.
    ASSERT_TRUE(settle([&] { return service.requestsTo("manifest").size() > manifestsBefore; }));
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Blue"));
    EXPECT_TRUE(container->pullComponentOpsDictionary().empty());
    sendSingle("Blue");
    EXPECT_TRUE(container->spinner()->isAnimating());
    // Gives a record that is sent too early the time to show up before its absence is checked.
    app.advance(0.5);
    EXPECT_TRUE(results.empty()) << "the record waits for the composite";
    service.release();
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_EQ(pickedNames(), std::vector<std::string>{"Blue"});
    EXPECT_FALSE(container->spinner()->isAnimating());
    auto record = std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(results.front().front());
    EXPECT_EQ(record->selectedItem(), file);
    // The record shares the container's composite instead of a second pull of it, so the picked
    // layer's files are found through the same object.
    EXPECT_EQ(record->composite(), container->psdComposite());
    EXPECT_EQ(record->layerSelections()->front()->bounds(), (cg::Rect{120, 50, 30, 30})) << "the preview's bounds";
}

// Pins the rules of the pull dictionary: at most one operation for a layer, removed by a cancel,
// and left alone by both kinds of notice once a send has begun to build its record.
TEST_F(PSDContainerTest, PullsAreOncePerLayerUntilCancelledAndIgnoredWhileAssembling)
{
    open();
    ASSERT_TRUE(compositeArrived());
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Red"));
    ASSERT_EQ(container->pullComponentOpsDictionary().size(), 1u);
    // Keeping the first operation alive matters for the later comparison: a new operation can't be
    // given the address of one that still exists.
    auto first = container->pullComponentOpsDictionary().begin()->second;
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Red"));
    EXPECT_EQ(container->pullComponentOpsDictionary().begin()->second, first) << "one pull per layer";
    postLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, ids.at("Red"));
    EXPECT_TRUE(container->pullComponentOpsDictionary().empty());
    // The pull runs on another thread and may have ended before the cancel came, so either state
    // is right. What has to hold is that its entry is gone.
    EXPECT_TRUE(first->isCancelled() || first->isFinished());
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Red"));
    ASSERT_EQ(container->pullComponentOpsDictionary().size(), 1u);
    EXPECT_NE(container->pullComponentOpsDictionary().begin()->second, first) << "a second pull after the cancel";
    // A layer the composite lacks, and a cancel without a pull, change nothing.
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ns::Value(987654));
    postLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, ids.at("Green"));
    // The one left is Red's second pull; neither the unknown id nor the cancel for Green added or
    // removed an entry.
    EXPECT_EQ(container->pullComponentOpsDictionary().size(), 1u);

    // While the record is made, pulls and cancels are ignored.
    sendSingle("Red");
    // The turning spinner marks the record as being made. Without this check the next two notices
    // might be tested in the ordinary state, where they do have an effect.
    ASSERT_TRUE(container->spinner()->isAnimating());
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Blue"));
    postLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, ids.at("Red"));
    EXPECT_EQ(container->pullComponentOpsDictionary().size(), 1u);
    // The dictionary is keyed by the layer id as a double, so the id is converted before it is
    // looked up. Had the two notices counted, Red would be missing and Blue present.
    EXPECT_EQ(container->pullComponentOpsDictionary().count(ids.at("Red").doubleValue()), 1u);
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_EQ(pickedNames(), std::vector<std::string>{"Red"});
    // The picked layer's pixels came with it.
    auto record = std::dynamic_pointer_cast<VoruzaSelectionAssetPSDFile>(results.front().front());
    auto branch = record->composite()->current();
    // Follows the way a receiver takes from a picked layer to its file: the layer's node, its
    // components in the branch, then the local path of the first one.
    auto components = branch->dcxBranch()->getComponentsOf(record->layerSelections()->front()->layer()->node());
    ASSERT_FALSE(components.empty());
    ns::ErrorPtr error;
    auto path = branch->dcxBranch()->pathForComponent(*components.front(), &error);
    ASSERT_TRUE(path) << (error ? error->description() : "");
    // Byte for byte the layer image psd-tools gives for that layer.
    std::filesystem::create_directories(dir / "described");
    int status = -1;
    ns::testing::run(ns::testing::python3() + " '" PELLOC_SOURCE_DIR "/tools/psd/psd_describe.py' '" + dir / "im.psd" +
                         "' '" + dir / "described" + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    // The tool names its files by layer id, as in layer<id>.png. This local string hides the
    // fixture's member of the same name for the rest of the test.
    const std::string reference = readFile(dir / "described" + "/layer" + ids.at("Red").description() + ".png");
    ASSERT_FALSE(reference.empty());
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, so a mismatch prints the message instead
    // of two PNG files as text.
    EXPECT_TRUE(readFile(*path) == reference) << "the picked layer's pixels differ from psd-tools'";

    // The record's layer selection as python3's plistlib reads its archive: the layer, and no bounds.
    VoruzaSelectionAssetPSDFile::registerArchiveClasses();
    // Bounds were given with the send, so their absence below shows that archiving leaves them
    // out, not that there were none.
    auto archived =
        ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(record->layerSelections()->front()), &error);
    ASSERT_TRUE(archived);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the script opens it. The script file below relies on the same thing.
    std::ofstream(dir / "picked.plist", std::ios::binary) << archived->toString();
    // Prints the class of the top object and its field names, sorted and joined by commas. A field
    // added to the archive would show up here, as in "bounds,layer".
    std::ofstream(dir / "shape.py") << "import plistlib, sys\n"
                                       "top = plistlib.load(open(sys.argv[1], 'rb'))['$top']\n"
                                       "print(top['$class'], ','.join(sorted(top['$fields'])))\n";
    EXPECT_EQ(
        ns::testing::run(ns::testing::python3() + " '" + dir / "shape.py" + "' '" + dir / "picked.plist" + "' 2>&1"),
        "VoruzaSelectionPSDLayer layer\n");
}

// The route through the Open button: the picks come from the shared selection, are pulled layer by
// layer, and are put into the composite's order when the record is made.
TEST_F(PSDContainerTest, OpenReturnsEachPickOnceInTheCompositesOrder)
{
    open();
    ASSERT_TRUE(compositeArrived());
    // Picked top first, one twice; the ids run past 9, so their texts sort apart from the layers' order.
    for (const char* name : {"Green", "Blue", "F1", "Red", "Blue"}) {
        VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image(name));
        postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at(name));
    }
    // Five notices but four layers, since Blue comes twice.
    EXPECT_EQ(container->pullComponentOpsDictionary().size(), 4u);
    // Sent before any wait, so pulls may still be running when Open is pressed; the record has to
    // wait for them. Meanwhile the panel can't be dismissed and the button takes no second press.
    container->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(main->isDismissDisabled());
    EXPECT_FALSE(container->openButton()->isUserInteractionEnabled());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    // Bottom first, as the composite orders its layers.
    EXPECT_EQ(pickedNames(), (std::vector<std::string>{"F1", "Red", "Blue", "Green"}));
}

// Checks one invariant under arbitrary timing: after any sequence of taps, the layers with an
// entry in the pull dictionary are exactly those picked and not cancelled since. The final Open
// shows that the selection state agrees.
TEST_F(PSDContainerTest, RandomPicksAndCancelsEndWithOnePullPerPickedLayerAndOpenReturnsThem)
{
    // Pulls run on the container's queue while the main thread picks and cancels: the sequences are seeded, so a
    // failure repeats, and the ThreadSanitizer build runs them too.
    open();
    ASSERT_TRUE(compositeArrived());
    // Written bottom first, like the layers in the file, because the expected result is later
    // built by walking this list.
    const std::vector<std::string> names{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "Red", "Blue", "Green"};
    // The generator's output for a given seed is fixed by the C++ standard, and so is the
    // remainder taken of it. A standard distribution could give other picks with another library.
    std::mt19937 random(213);
    std::set<std::string> picked;
    // The picks carry over from one sequence to the next, so later sequences start with pulls that
    // may be finished as well as running ones. In all there are 50 * 12 = 600 taps.
    for (int sequence = 0; sequence < 50; ++sequence) {
        for (int step = 0; step < 12; ++step) {
            const std::string& name = names[random() % names.size()];
            const auto picture = layerImage(ids.at(name), {0, 0, 4, 4});
            // Two of three taps pick and one cancels, so the set stays partly filled. Picking a
            // picked layer and cancelling one that isn't picked both occur and have to change
            // nothing.
            if (random() % 3 != 0) {
                VoruzaStoragePSDLayerImageSelectionState::addLayerImage(picture);
                postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at(name));
                picked.insert(name);
            } else {
                // The picture is a new object in each step, so removal has to find the pick by its
                // layer; going by the object's address would leave it selected and spoil the final
                // list.
                VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(picture);
                postLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, ids.at(name));
                picked.erase(name);
            }
            // Now and then the answers of finished pulls reach the main thread between two taps.
            if (random() % 4 == 0)
                ns::RunLoop::main().runUntilIdle();
        }
        // Turns the dictionary's numeric keys back into names through ids, so a failure prints
        // layer names.
        std::set<std::string> pulling;
        for (const auto& [id, op] : container->pullComponentOpsDictionary())
            for (const auto& [name, layerId] : ids)
                if (layerId.doubleValue() == id)
                    pulling.insert(name);
        // A finished pull keeps its entry; were it removed on completion, this would fail whenever
        // the loop above ran idle.
        ASSERT_EQ(pulling, picked) << "sequence " << sequence;
    }
    // With no picks, Open would have nothing to deliver and the wait below couldn't end well.
    ASSERT_FALSE(picked.empty());
    container->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    std::vector<std::string> expected;
    for (const auto& name : names) // bottom first, as the composite orders its layers
        if (picked.count(name))
            expected.push_back(name);
    EXPECT_EQ(pickedNames(), expected);
    EXPECT_TRUE(alertTexts().empty());
}

// A failed manifest has to undo what Open had already done: stop the spinner, allow closing again,
// close the panel, name the document in one alert and remove the folder of the pull.
TEST_F(PSDContainerTest, AFailedMinimalPullCancelsTellsTheNameAndCloses)
{
    // Open was pressed before the failure: the panel must not stay shut with its spinner turning.
    const std::size_t manifestsBefore = service.requestsTo("manifest").size();
    // The error is held back as well, so Open can be pressed while the pull is pending, and
    // release() then delivers the 500.
    service.failNext("manifest", {.status = 500, .held = true});
    open("/files/im.psd", "im.psd");
    ASSERT_TRUE(settle([&] { return service.requestsTo("manifest").size() > manifestsBefore; }));
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at("Red"));
    // The pick is added directly because the notice above is ignored without a composite; Open
    // works from the selection.
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image("Red"));
    container->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(main->isDismissDisabled());
    service.release();
    ASSERT_TRUE(settle([&] { return !alertTexts().empty(); }));
    EXPECT_EQ(alertTexts(),
              std::vector<std::string>{"Download Failed: The layers of \"im.psd\" could not be downloaded."});
    EXPECT_FALSE(container->spinner()->isAnimating());
    EXPECT_FALSE(main->isDismissDisabled());
    // Lets the dismissal run to its end before the view is checked to have left its window.
    app.advance(1);
    EXPECT_FALSE(main->view()->window()) << "closed";
    EXPECT_TRUE(results.empty());
    // Either the queue is empty already or the operation is done and just about to leave it; both
    // mean nothing still runs.
    EXPECT_TRUE(container->opQueue()->operations().empty() || container->mincompositeOp()->isFinished());
    EXPECT_TRUE(manifestFolders().empty()) << "nothing left of the failed pull";
}

// One bad layer among several doesn't spoil the pick: the record is delivered with the rest, and
// an alert names the missing one.
TEST_F(PSDContainerTest, AFailedLayerIsLeftOutAndASendWithoutLayersPostsNothing)
{
    open();
    ASSERT_TRUE(compositeArrived());
    // The red layer's pixels are not served.
    auto composite = container->psdComposite();
    auto branch = composite->current();
    auto red = branch->getLayer(ids.at("Red"));
    // The address of Red's pixels in storage: the composite's href, then the id of the component
    // that belongs to Red's node. It can be worked out once the composite is there.
    const std::string redPath = "/" + *composite->dcxComposite()->href() + "/" +
                                *branch->dcxBranch()->getComponentsOf(red->node()).front()->componentId();
    // Has to be set before the notices below, which start the pulls. A 404 is a final answer,
    // unlike a server error, and failing this one path leaves Blue's download untouched.
    storage.failOnce("GET", redPath, {404, {}, R"({"error":"gone"})"});
    for (const char* name : {"Red", "Blue"}) {
        VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image(name));
        postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, ids.at(name));
    }
    container->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_EQ(pickedNames(), std::vector<std::string>{"Blue"});
    EXPECT_EQ(alertTexts(),
              std::vector<std::string>{"Some Layers Left Out: These layers could not be downloaded: Red"});
}

// Where all that was asked for is missing, no record is posted, and the panel has to become usable
// again instead of waiting for a result.
TEST_F(PSDContainerTest, ASendWhoseLayerIsMissingPostsNothingAndTellsTheUser)
{
    open();
    ASSERT_TRUE(compositeArrived());
    VoruzaStoragePSDSendRequest request;
    request.layerId = ns::Value(987654);
    request.layerImage = layerImage(ns::Value(987654), {0, 0, 5, 5});
    // A direct send doesn't lock the panel itself, as Open does. Locking it by hand here makes it
    // visible that the failed send unlocks it.
    main->setDismissDisabled(true);
    request.post();
    ASSERT_TRUE(settle([&] { return !alertTexts().empty(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(container->spinner()->isAnimating());
    EXPECT_FALSE(main->isDismissDisabled()) << "the user may close the panel";
    EXPECT_TRUE(container->openButton()->isUserInteractionEnabled());
    EXPECT_TRUE(container->clearButton()->isUserInteractionEnabled()) << "and clear the picks";
}

// The pulled folder belongs to the result: it is deleted with the container if nothing was picked,
// and stays if a record was handed out, since the record's composite still reads from it.
TEST_F(PSDContainerTest, ClosingWithoutAResultLeavesNoManifestFolder)
{
    open();
    ASSERT_TRUE(compositeArrived());
    ASSERT_EQ(manifestFolders().size(), 1u);
    main->dismissPSD();
    app.advance(1);
    // Taken before the container is let go, because the destructor can't reach the queue through
    // the container any more.
    leftQueues.push_back(container->opQueue());
    main.reset();
    container.reset();
    // Runs what the release left for the main loop, so the folder is looked for after the clean-up
    // and not during it.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(manifestFolders().empty());

    // With a result the folder stays, for the record's composite.
    results.clear();
    // Opens a second popup in the same fixture; the first one left no folder, so the single folder
    // counted at the end is this one's.
    open();
    ASSERT_TRUE(compositeArrived());
    sendSingle("Green");
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    leftQueues.push_back(container->opQueue());
    main.reset();
    container.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manifestFolders().size(), 1u);
}

// The document cell of the main grid against the image service and storage.
struct PSDContainerTestNoPreviewParent : VoruzaStoragePSDAssetViewScrollViewDelegate {
    // Counts instead of setting a flag, so a message given twice for the same failure is noticed.
    void scrollViewDidShowNoPreviewView() override { ++told; }
    int told = 0;
};

// The cell takes its first picture from storage and asks the image service when a comp, or none,
// is set later. While a load runs, new input is remembered or ignored, never started beside it.
TEST_F(PSDContainerTest, TheDocumentCellLoadsOneRenditionAtATimeAndShowsNoPreviewForWhatIsNoPicture)
{
    file = fileAt("/files/im.psd", "im.psd");
    // The same stored file but another object and name, so the check of asset() shows which of the
    // two the cell ended with.
    auto second = fileAt("/files/im.psd", "again.psd");
    // Storage answers bytes that are no picture.
    storage.serveStoredRenditions(
        [](const std::string&, std::uint64_t, const std::string&) { return std::string("not a picture"); });
    auto cell = VoruzaStoragePSDMainCollectionAssetCell::create();
    auto parent = std::make_shared<PSDContainerTestNoPreviewParent>();
    // The cell gets a weak reference, so the local shared pointer has to stay in scope for the
    // message to be heard.
    cell->setParent(std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate>(parent));
    cell->setAsset(file);
    EXPECT_TRUE(cell->isLoadingThumbnail());
    EXPECT_TRUE(cell->spinner->isAnimating());
    // During the load a second file is only stored, and a comp picked starts no load either.
    cell->setAsset(second);
    // A text the cell wouldn't set by itself, to show that setting no comp leaves the title alone.
    cell->layerCompsButton->setTitle(std::string("Before"), ui::ControlStateNormal);
    cell->setLayerComp(nullptr);
    EXPECT_EQ(cell->layerCompsButton->titleForState(ui::ControlStateNormal), std::optional<std::string>("Before"))
        << "no comp leaves the title";
    ASSERT_TRUE(settle([&] { return !cell->isLoadingThumbnail(); }));
    // One request although two files were set: the second replaced the stored asset without a load
    // of its own.
    EXPECT_EQ(storage.renditionRequests().size(), 1u);
    EXPECT_TRUE(service.requestsTo("render").empty());
    EXPECT_EQ(cell->asset(), second);
    // What is no picture gives the no-preview panel, as an error does, and the parent hears it.
    EXPECT_FALSE(cell->isThumbnailLoaded());
    EXPECT_FALSE(cell->noPreviewView->isHidden());
    EXPECT_TRUE(cell->scrollView->isHidden());
    EXPECT_FALSE(cell->spinner->isAnimating());
    EXPECT_EQ(parent->told, 1);

    // Once idle, no comp asks the service for a rendition of neither a layer nor a comp: the document's picture.
    auto shown = VoruzaStoragePSDMainCollectionAssetCell::create();
    // A fresh cell, whose first load again ends without a picture. This one then goes through the
    // service, which draws the document although storage had nothing usable.
    shown->setAsset(second);
    ASSERT_TRUE(settle([&] { return !shown->isLoadingThumbnail(); }));
    shown->setLayerComp(nullptr);
    ASSERT_TRUE(settle([&] { return !shown->isLoadingThumbnail(); }));
    const auto asked = service.requestsTo("render");
    // The first load went to storage, so the one render recorded comes from setting no comp while
    // idle.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].body.find("layerID"), std::string::npos) << asked[0].body;
    EXPECT_EQ(asked[0].body.find("layerComp"), std::string::npos) << asked[0].body;
    EXPECT_TRUE(shown->isThumbnailLoaded());
    EXPECT_EQ(shown->scrollView->imageView()->image().width(), 460) << "460 points square, at scale 1";
}

// Covers the large preview from both sides: the size asked from the service, chosen by the layer's
// shape, and the controller presented, first through a direct call and then through a real touch.
TEST_F(PSDContainerTest, ALongPressAsksFourHundredPointsOnTheLongerSideAndShowsTheLayerLarge)
{
    file = fileAt("/files/im.psd", "im.psd");
    window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Red as the file holds it, a tall layer 300 x 500 and the background.
    auto layer = [](long id, const char* type, int w, int h) {
        return R"({"layerName": "L)" + std::to_string(id) + R"(", "layerId": )" + std::to_string(id) +
               R"(, "type": ")" + type + R"(", "visible": true, "bounds": {"left": 0, "top": 0, "right": )" +
               std::to_string(w) + R"(, "bottom": )" + std::to_string(h) + "}}";
    };
    const long red = long(ids.at("Red").integerValue());
    auto preview = VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "layerComps": [], "children": [)" +
            layer(1, "backgroundLayer", 200, 100) + "," + layer(99, "layer", 300, 500) + "," +
            layer(red, "layer", 40, 30) + "]}",
        "im.psd", nullptr);
    ASSERT_TRUE(preview);
    auto grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setCurrentAsset(file);
    grid->setPsdPreview(preview);
    grid->view()->setFrame({0, 0, 600, 680});
    root->view()->addSubview(grid->view());
    root->addChildViewController(grid);
    window->layoutIfNeeded();
    grid->viewAndSearchButtonTouchUpInside();
    // Maps a layer id to its place in the list, since the order of the display isn't taken for
    // granted here.
    std::map<long, std::size_t> row;
    for (std::size_t i = 0; i < grid->displayLayers().size(); ++i)
        row[long(grid->displayLayers()[i]->layer()->layerId().integerValue())] = i;
    // The list never holds the background; a press on it would ask nothing either.
    EXPECT_EQ(row.count(1), 0u);
    // The grid's thumbnails are asked meanwhile; the press's render is the one naming the layer at 400.
    auto asked = [&](long id, const char* side) {
        // Both texts have to be in the same body: a thumbnail render may name the layer too, but
        // not at 400 on that side.
        const std::string layer = "\"layerID\":" + std::to_string(id), size = std::string("\"") + side + "\":400";
        for (const auto& request : service.requestsTo("render"))
            if (request.body.find(layer) != std::string::npos && request.body.find(size) != std::string::npos)
                return true;
        return false;
    };
    // For 300 x 500 the height is the longer side, so the request fixes that at 400 and leaves the
    // width open. Red at 40 x 30 below is the opposite case.
    grid->longPressLayerAtIndex(row.at(99));
    EXPECT_TRUE(settle([&] { return asked(99, "height"); })) << "0 x 400 for a tall layer";
    grid->longPressLayerAtIndex(row.at(red));
    EXPECT_TRUE(settle([&] { return asked(red, "width"); })) << "400 x 0 for a wide one";
    // Presented from the screen the grid is part of.
    auto presented = [&] {
        // The grid is a child of the root controller, and either of them may be the one that
        // reports the presentation.
        auto on = grid->presentedViewController() ? grid->presentedViewController() : root->presentedViewController();
        return std::dynamic_pointer_cast<VoruzaStoragePSDLayerPreviewViewController>(on);
    };
    ASSERT_TRUE(settle([&] { return presented() != nullptr; }));
    auto shown = presented();
    EXPECT_FALSE(shown->layerImage().isNull()) << "the layer as the service rendered it";
    EXPECT_FALSE(shown->backgroundImage().isNull()) << "the darkened screen behind it";
    shown->dismissViewControllerAnimated(false);
    app.advance(1);

    // A finger held on a layer shows it once the press is recognised, before the finger lifts.
    auto& view = *grid->collectionView();
    const auto path =
        ns::IndexPath::indexPathForItem(long(row.at(red)), VoruzaStoragePSDMainCollectionViewController::kLayerSection);
    // A collection view has cells just for rows on the screen, so the row is scrolled into view
    // and laid out before its cell is asked for.
    view.scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
    window->layoutIfNeeded();
    auto cell = view.cellForItemAtIndexPath(path);
    ASSERT_TRUE(cell);
    const ui::Rect at = cell->convertRectToView(cell->bounds(), window.get());
    // Two presses were made above, so a second preview may have come up after the first was
    // dismissed. It has to be gone, or the touch check below would find it and pass without a
    // press.
    if (grid->presentedViewController())
        grid->dismissViewControllerAnimated(false);
    if (root->presentedViewController())
        root->dismissViewControllerAnimated(false);
    app.advance(1);
    ASSERT_FALSE(presented());
    ui::testing::TouchDriver touches(window);
    // Touches are given in window coordinates, hence the converted rectangle; its middle keeps
    // clear of neighbouring cells.
    const int finger = touches.down({at.minX() + at.width() / 2, at.minY() + at.height() / 2});
    // Holds the finger still for a second, long enough for the press to be recognised, and the
    // preview is then awaited before the finger lifts.
    touches.advance(1);
    EXPECT_TRUE(settle([&] { return presented() != nullptr; })) << "shown while the finger is down";
    touches.up(finger);
    app.advance(1);
    if (grid->presentedViewController())
        grid->dismissViewControllerAnimated(false);
    if (root->presentedViewController())
        root->dismissViewControllerAnimated(false);
    app.advance(1);
}

// Cuts the layers into runs of the chunk size, the last one taking what is left: 25 by ten gives
// 10, 10, 5, and 23 by four gives five fours and a three.
TEST_F(PSDContainerTest, TheGridAsksItsThumbnailsInBatchesOfTenOrTheChunkSetting)
{
    file = fileAt("/files/im.psd", "im.psd");
    const struct {
        // A chunk of 0 means the setting is absent, in which case batches of ten are expected; it
        // is never stored as 0.
        int layers;
        long chunk;
        std::vector<std::size_t> batches;
    } cases[] = {{25, 0, {10, 10, 5}}, {23, 0, {10, 10, 3}}, {23, 4, {4, 4, 4, 4, 4, 3}}, {9, 4, {4, 4, 1}}};
    for (const auto& c : cases) {
        if (c.chunk)
            ns::UserDefaults::standardUserDefaults()->setInteger(c.chunk, "keyPSDBatchRenderChunkSize");
        else
            ns::UserDefaults::standardUserDefaults()->removeObjectForKey("keyPSDBatchRenderChunkSize");
        std::string children;
        for (int i = 0; i < c.layers; ++i)
            children +=
                (i ? "," : "") + std::string(R"({"layerName": "L", "layerId": )") + std::to_string(100 + i) +
                R"(, "type": "layer", "visible": true, "bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}})";
        auto grid = VoruzaStoragePSDMainCollectionViewController::create();
        grid->setCurrentAsset(file);
        grid->setPsdPreview(VoruzaPSDPreview::psdPreviewFromData(
            R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "children": [)" + children +
                "]}",
            "im.psd", nullptr));
        // Renders add up over the cases, so each case looks at those from this index on.
        const auto before = service.requestsTo("render").size();
        grid->view()->setFrame({0, 0, 600, 680});
        // Appearing is what creates the batches; the grid needs no window for it.
        grid->beginAppearanceTransition(true, false);
        grid->endAppearanceTransition();
        ASSERT_EQ(grid->batchOperations().size(), c.batches.size()) << c.layers << " layers";
        ASSERT_TRUE(settle([&] {
            for (const auto& op : grid->batchOperations())
                if (!op->isFinished())
                    return false;
            return true;
        }));
        // Each batch is one render naming its layers.
        std::vector<std::size_t> sizes;
        const auto renders = service.requestsTo("render");
        for (std::size_t i = before; i < renders.size(); ++i) {
            // Batch renders carry the list of exported ids. Requests for a single layer don't and
            // are passed over.
            const auto at = renders[i].body.find("\"exportLayerIDs\":\"");
            if (at == std::string::npos)
                continue;
            const std::size_t from = at + std::string("\"exportLayerIDs\":\"").size();
            const std::string list = renders[i].body.substr(from, renders[i].body.find('"', from) - from);
            // Ids are separated by commas, so there is one more of them than commas: "100,101,102"
            // has two and counts three.
            sizes.push_back(std::size_t(std::count(list.begin(), list.end(), ',') + 1));
        }
        // The queue runs them side by side: they reach the service in any order.
        std::sort(sizes.begin(), sizes.end());
        std::vector<std::size_t> expected = c.batches;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sizes, expected) << c.layers << " layers, chunk " << c.chunk;
        grid->beginAppearanceTransition(false, false);
        grid->endAppearanceTransition();
    }
}

// A comp changes which layers are visible, so the old area no longer fits, and the grid asks the
// service for a new description. It takes no touches until that is there.
TEST_F(PSDContainerTest, PickingACompClearsTheAreaAndListsTheNewPreviewsTopLayers)
{
    file = fileAt("/files/im.psd", "im.psd");
    const long red = long(ids.at("Red").integerValue());
    // The starting preview has a single layer on purpose: the service describes ten, so the count
    // alone shows later that the list was replaced.
    auto preview = VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "layerComps": [{"id": 7, "name": "Night"}], "children": [{"layerName": "Red", "layerId": )" +
            std::to_string(red) +
            R"(, "type": "layer", "visible": true, "bounds": {"left": 10, "top": 20, "right": 50, "bottom": 50}}]})",
        "im.psd", nullptr);
    ASSERT_TRUE(preview && preview->layerComps() && preview->layerComps()->size() == 1u);
    auto grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setCurrentAsset(file);
    grid->setPsdPreview(preview);
    grid->view()->setFrame({0, 0, 600, 680});
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    ASSERT_EQ(grid->displayLayers().size(), 1u);
    // An area drawn, then the comp picked in the drop-down.
    ui::BezierPath area;
    // A triangle over the upper right half of a 200 point square, large enough to count as a drawn
    // area.
    area.moveToPoint({0, 0});
    area.addLineToPoint({200, 0});
    area.addLineToPoint({200, 200});
    area.closePath();
    grid->scrollViewDidDrawSelectionWithPath(area, {460, 460}, 1);
    ASSERT_TRUE(grid->drawnPath());
    // Taken after the grid has appeared, so just the request caused by the comp is counted.
    const auto described = service.requestsTo("introspect").size();
    const auto comp = (*preview->layerComps())[0];
    // The comp travels as the notification's sender. The pointer is raw, and the shared one above
    // keeps the comp alive during the post.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStorageDidSelectLayerCompNotification,
                                                                 comp.get());
    EXPECT_FALSE(grid->drawnPath()) << "the area goes";
    EXPECT_EQ(grid->selectedLayerComp(), comp);
    EXPECT_FALSE(grid->view()->isUserInteractionEnabled()) << "still while the new preview comes";
    // Touches being allowed again is the sign that the new preview has been taken in, so the list
    // can be read after it.
    ASSERT_TRUE(settle([&] { return grid->view()->isUserInteractionEnabled(); }));
    const auto asked = service.requestsTo("introspect");
    ASSERT_EQ(asked.size(), described + 1);
    EXPECT_NE(asked.back().body.find("\"layerCompId\":7"), std::string::npos) << asked.back().body;
    // The new preview's visible top-level layers: the ten of the stored PSD as the service describes it.
    EXPECT_EQ(grid->displayLayers().size(), 10u);
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    // The thumbnails asked with the comp answer before the service goes.
    ns::testing::settleURLConnections();
}

} // namespace

namespace {

// A layer of the stored PSD under another size, for the side a rendition is asked by.
std::shared_ptr<VoruzaPSDLayerImage> levelGridLayer(const ns::Value& id, const char* type, int w, int h)
{
    auto box = ns::Dictionary::create(
        {{"left", ns::Value(0)}, {"top", ns::Value(0)}, {"right", ns::Value(w)}, {"bottom", ns::Value(h)}});
    // Unlike layerImage this also gives a name and a type, so a background layer can be made. The
    // size is free, which picks the side a thumbnail is asked by without changing the stored file.
    auto dict = ns::Dictionary::create({{"layerId", id},
                                        {"layerName", ns::Value("L" + id.description())},
                                        {"type", ns::Value(type)},
                                        {"bounds", ns::Value(box)}});
    return std::make_shared<VoruzaPSDLayerImage>(std::make_shared<VoruzaPSDPreviewLayerNode>(dict, 0, std::nullopt));
}

// A picture as its size and middle pixel tell it apart.
std::string levelGridPicture(const cg::Image& image)
{
    // A text instead of a failure, so an empty cell prints as "none" in a comparison.
    if (image.isNull())
        return "none";
    // Converted first, so four bytes in the order red, green, blue, alpha can be read whatever
    // format the picture came in.
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    // For 40 x 30 this is row 15, pixel 20, so 80 bytes into the row. The pointer leads into the
    // converted copy, which lives until the text is made.
    const std::uint8_t* p = rgba.row(rgba.height() / 2) + std::size_t(rgba.width() / 2) * 4;
    return std::to_string(rgba.width()) + "x" + std::to_string(rgba.height()) + " " + std::to_string(p[0]) + "," +
           std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Counts the renders from an index on that name one layer by itself. A batch says "exportLayerIDs"
// and doesn't match the quoted key. With no needle given, each such render counts, since an empty
// text is found in any body.
std::size_t levelGridSingles(const ImageServiceTestServer& service, std::size_t from, const std::string& needle = "")
{
    std::size_t count = 0;
    const auto renders = service.requestsTo("render");
    for (std::size_t i = from; i < renders.size(); ++i)
        if (renders[i].body.find("\"layerID\":") != std::string::npos &&
            renders[i].body.find(needle) != std::string::npos)
            ++count;
    return count;
}

} // namespace

// Walks through three ways a thumbnail gets to a cell: through a batch and the cache, alone after
// the batch failed, and alone but too late, when the row already shows another layer.
TEST_F(PSDContainerTest, TheLevelsGridBatchesItsThumbnailsAsksBySideAndDropsALateOneForAnotherLayer)
{
    // The grids below are made by their storyboard identifier, which has to be registered before
    // it is looked up.
    VoruzaStoragePSDMainViewController::registerScenes();
    ns::testing::settleURLConnections();
    file = fileAt("/files/im.psd", "im.psd");
    // Cached renditions hold for the file's version.
    file->setMd5Hash(std::string("im-md5"));
    window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Puts a grid on screen in the order a parent controller would: layers first, then the start
    // of the appearance, the view added, and its end. The batches are made from the layers present
    // at that time, so a grid shown empty has none.
    auto show = [&](const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& layers) {
        auto grid = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionsViewController>(
            VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(
                VoruzaStoragePSDCollectionsViewController::kStoryboardIdentifier));
        grid->setCurrentAsset(file);
        grid->setLayers(layers);
        grid->view()->setFrame({0, 0, 600, 580});
        root->addChildViewController(grid);
        grid->beginAppearanceTransition(true, false);
        root->view()->addSubview(grid->view());
        grid->endAppearanceTransition();
        window->layoutIfNeeded();
        return grid;
    };
    // The reverse of show. The grid's queue is kept for the destructor, because operations may
    // still run after the grid is gone.
    auto leave = [&](const std::shared_ptr<VoruzaStoragePSDCollectionsViewController>& grid) {
        grid->beginAppearanceTransition(false, false);
        grid->view()->removeFromSuperview();
        grid->endAppearanceTransition();
        leftQueues.push_back(grid->opQueue());
    };
    // Gives null for a row that isn't on the screen, so callers check it before they use the cell.
    auto cellAt = [](const VoruzaStoragePSDCollectionsViewController& grid, long row) {
        return std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
            grid.collectionView()->cellForItemAtIndexPath({0, row}));
    };

    // The ten layers in batches of four: three renders, then every thumbnail comes from the cache.
    ns::UserDefaults::standardUserDefaults()->setInteger(4, "keyPSDBatchRenderChunkSize");
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> all;
    // The same wide shape for all, so each thumbnail is asked by its width and shares the kind of
    // key a batch fills.
    for (const auto& [name, id] : ids)
        all.push_back(layerImage(id, {0, 0, 40, 30}));
    std::size_t before = service.requestsTo("render").size();
    readCellIcons();
    // Made after the icons were read and before the grid appears, so it sees all of the grid's
    // decodes and nothing else.
    cg::testing::DecodeThreads decodes;
    auto grid = show(all);
    // Ten layers by four: rows 0 to 3, 4 to 7, and 8 to 9.
    ASSERT_EQ(grid->opsArray().size(), 3u);
    // Row 9 waits for the third batch.
    bool waits = false;
    for (const auto& op : grid->opQueue()->operations())
        for (const auto& dependency : op->dependencies())
            waits = waits || dependency == grid->opsArray()[2];
    // Row 9 is in batch 9 / 4 = 2. If that batch has already ended, the waiting operation may be
    // gone from the queue, which is just as right.
    EXPECT_TRUE(waits || grid->opsArray()[2]->isFinished());
    const bool loaded = settle([&] {
        for (long row = 0; row < 10; ++row)
            if (auto cell = cellAt(*grid, row); !cell || cell->imageView->image().isNull())
                return false;
        return true;
    });
    // Runs just when the wait failed, and prints for each row whether its cell, picture and batch
    // (row / 4) were there, to show which step got stuck.
    for (long row = 0; row < 10 && !loaded; ++row)
        ADD_FAILURE() << row << " cell " << bool(cellAt(*grid, row)) << " image "
                      << (cellAt(*grid, row) && !cellAt(*grid, row)->imageView->image().isNull()) << " singles "
                      << levelGridSingles(service, before) << " finished " << grid->opsArray()[row / 4]->isFinished()
                      << " executing " << grid->opsArray()[row / 4]->isExecuting() << " renders "
                      << service.requestsTo("render").size() - before;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the grid decodes no thumbnail on the main thread";
    // At least one for each of the ten thumbnails; a batch may need more, so the number isn't
    // fixed from above.
    EXPECT_GE(decodes.offMainThread(), 10u);
    std::vector<std::size_t> sizes;
    const auto renders = service.requestsTo("render");
    for (std::size_t i = before; i < renders.size(); ++i)
        if (const auto at = renders[i].body.find("\"exportLayerIDs\":\""); at != std::string::npos) {
            const std::size_t from = at + std::string("\"exportLayerIDs\":\"").size();
            const std::string list = renders[i].body.substr(from, renders[i].body.find('"', from) - from);
            sizes.push_back(std::size_t(std::count(list.begin(), list.end(), ',') + 1));
        }
    std::sort(sizes.begin(), sizes.end());
    // Sorted before comparing, because the batches run side by side and arrive in any order.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 4, 4}));
    EXPECT_EQ(levelGridSingles(service, before), 0u) << "after the batches the cache answers";
    leave(grid);
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey("keyPSDBatchRenderChunkSize");

    // The batch failing, each cell asks alone: 185 wide for a square or wide layer, 105 high for an upright one;
    // a long press asks 400 on the longer side, and nothing for the background.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->clearCache(VoruzaStorageSessionCacheID));
    before = service.requestsTo("render").size();
    // Four layers fit into one batch, so a single failure is enough to send each cell out on its
    // own. The cache was emptied above, or it would have answered instead.
    service.failNext("render", {.status = 500});
    // One layer for each case: square, upright, taller upright and background. They sit in rows 0
    // to 3, which the long presses below refer to.
    grid = show({levelGridLayer(ids.at("Red"), "layer", 300, 300), levelGridLayer(ids.at("Blue"), "layer", 100, 300),
                 levelGridLayer(ids.at("Green"), "layer", 300, 500),
                 levelGridLayer(ids.at("F1"), "backgroundLayer", 200, 100)});
    const std::string red = "\"layerID\":" + ids.at("Red").description(),
                      blue = "\"layerID\":" + ids.at("Blue").description(),
                      green = "\"layerID\":" + ids.at("Green").description(),
                      f1 = "\"layerID\":" + ids.at("F1").description();
    auto asked = [&](const std::string& layer, const std::string& size) {
        for (const auto& request : service.requestsTo("render"))
            if (request.body.find(layer) != std::string::npos && request.body.find(size) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(settle([&] { return asked(red, "\"width\":185") && asked(blue, "\"height\":105"); }));
    // Blue's answer is kept before the grid goes: the held request below finds Blue in the cache.
    const std::string blueKey = VoruzaAssetPSDFile::cacheKeyForLayer(long(ids.at("Blue").integerValue()), std::nullopt,
                                                                     1, VoruzaAssetPSDFile::scaledDimensions({0, 105}));
    ASSERT_TRUE(settle([&] { return file->isCachedForKey(blueKey); }));
    // The background is pressed first, so by the time Green's request is seen, one for the
    // background would have been sent too.
    grid->longPressItemAtIndexPath({0, 3});
    grid->longPressItemAtIndexPath({0, 2});
    EXPECT_TRUE(settle([&] { return asked(green, "\"height\":400"); }));
    EXPECT_FALSE(asked(f1, ":400")) << "the background opens nothing";
    ASSERT_TRUE(settle([&] { return grid->presentedViewController() || root->presentedViewController(); }));
    auto preview = std::dynamic_pointer_cast<VoruzaStoragePSDLayerPreviewViewController>(
        grid->presentedViewController() ? grid->presentedViewController() : root->presentedViewController());
    ASSERT_TRUE(preview) << "the preview, over the darkened screen";
    EXPECT_FALSE(preview->layerImage().isNull());
    EXPECT_FALSE(preview->backgroundImage().isNull());
    preview->dismissViewControllerAnimated(false);
    app.advance(1);
    leave(grid);

    // Red's own request held at the service while its row comes to show Blue (whose thumbnail the cache holds from
    // above, so that nothing waits behind the held request): the late picture is dropped, and the cell keeps Blue's.
    ns::testing::settleURLConnections();
    before = service.requestsTo("render").size();
    // Applies to the next render. The empty grid sends none, so it catches Red's own request.
    service.failNext("render", {.held = true});
    // A grid that appeared empty has no batch: its row asks at once.
    grid = show({});
    // Red is upright now, 30 x 40, so it is asked by its height. Earlier it was a square asked by
    // its width, so the cache has nothing under this key and a request has to go out.
    grid->setLayers({levelGridLayer(ids.at("Red"), "layer", 30, 40)});
    window->layoutIfNeeded();
    // Red's request has to be on its way before the row is given to Blue, or there would be no
    // late answer to drop.
    ASSERT_TRUE(settle([&] { return levelGridSingles(service, before, red) == 1u; }));
    grid->setLayers({levelGridLayer(ids.at("Blue"), "layer", 100, 300)});
    window->layoutIfNeeded();
    ASSERT_TRUE(settle([&] { return cellAt(*grid, 0) && !cellAt(*grid, 0)->imageView->image().isNull(); }));
    // Remembered as size and colour, so a later change to Red's picture shows even though the cell
    // object stays the same.
    const std::string bluePicture = levelGridPicture(cellAt(*grid, 0)->imageView->image());
    EXPECT_EQ(levelGridSingles(service, before, blue), 0u) << "Blue came from the cache";
    service.release();
    // Cached right after its completion ran, on the main thread.
    const std::string redKey = VoruzaAssetPSDFile::cacheKeyForLayer(long(ids.at("Red").integerValue()), std::nullopt, 1,
                                                                    VoruzaAssetPSDFile::scaledDimensions({0, 105}));
    // Red's picture being in the cache proves that its late answer was handled. Without this wait
    // the check below might pass just because nothing had come yet.
    ASSERT_TRUE(settle([&] { return file->isCachedForKey(redKey); }));
    app.advance(1);
    EXPECT_EQ(levelGridPicture(cellAt(*grid, 0)->imageView->image()), bluePicture) << "Red's late picture was dropped";
    leave(grid);
    // Every answer in before the service goes.
    ns::testing::settleURLConnections();
}

// Runs the layer explorer on top of the panel: first an Open that fails and has to leave the panel
// usable, then picking by tap, the bar's place over the keyboard, and the search.
TEST_F(PSDContainerTest, TheExplorerOverThePanelPicksFromAGroupAndAFailedOpenLetsThePanelCloseAgain)
{
    ui::testing::SoftwareKeyboard keyboard(352);
    VoruzaStoragePSDMainViewController::registerScenes();
    // Multiple selection from the start, as the browser's option sets it: the cells show their check marks.
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(true);
    open();
    ASSERT_TRUE(compositeArrived());
    // A group of the stored layers, as the main grid would open it.
    auto member = [&](const std::string& name) {
        return R"({"layerName": ")" + name + R"(", "layerId": )" + ids.at(name).description() +
               R"(, "type": "layer", "visible": true, "bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}})";
    };
    // A group with id 900 holding five of the stored layers under their real ids, so picks made in
    // it can be found in the pulled composite.
    auto preview = VoruzaPSDPreview::psdPreviewFromData(
        std::string(R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "children": [)") +
            R"({"layerName": "Colours", "layerId": 900, "type": "layerSection", "visible": true, )"
            R"("bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}, "children": [)" +
            member("F1") + "," + member("F2") + "," + member("Red") + "," + member("Blue") + "," + member("Green") +
            "]}]}",
        "im.psd", nullptr);
    ASSERT_TRUE(preview);
    auto explorer = std::dynamic_pointer_cast<VoruzaStoragePSDLayerExplorerViewController>(
        VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(
            VoruzaStoragePSDLayerExplorerViewController::kStoryboardIdentifier));
    explorer->setCurrentAsset(file);
    explorer->setPsdPreview(preview);
    explorer->setMainViewController(main);
    // Asks for the direct children of group 900 with no text or area to narrow them, which gives
    // the five members.
    explorer->setLayers(VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
                            preview, ns::Value(900), ns::Value(), std::nullopt, VoruzaPSDPathSelection::Fill,
                            VoruzaPSDRecursion::Shallow)
                            ->allObjects());
    explorer->setTitle("Colours");
    main->pushViewController(explorer, false);
    app.advance(1);
    window->layoutIfNeeded();
    auto grid = explorer->layerCollectionViewController();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->layers().size(), 5u);

    // Open with a pick the composite lacks: the send finds nothing, and the panel may close again.
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(layerImage(ns::Value(987654), {0, 0, 5, 5}));
    // The explorer has its own Open button and spinner, but the send goes through the panel's
    // container. Both therefore have to hear about the failure.
    explorer->selectionOpenButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(main->isDismissDisabled());
    EXPECT_TRUE(explorer->spinner->isAnimating());
    ASSERT_TRUE(settle([&] { return !alertTexts().empty(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(explorer->spinner->isAnimating());
    EXPECT_FALSE(main->isDismissDisabled());
    for (const auto& alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    // Removes the pick that doesn't exist. Left in place, it would be counted in the button's
    // title, which is checked for three.
    explorer->selectionClearButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);

    // Three picks by tap with their thumbnails, the bar over the keyboard.
    ASSERT_TRUE(settle([&] {
        for (long row = 0; row < 5; ++row) {
            auto cell = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
                grid->collectionView()->cellForItemAtIndexPath({0, row}));
            if (!cell || cell->imageView->image().isNull())
                return false;
        }
        return true;
    }));
    // Each tap adds to the picks because multiple selection is on, and the title counts them.
    for (long row : {0, 1, 2})
        grid->tapItemAtIndexPath({0, row}, {100, 50});
    EXPECT_EQ(explorer->selectionOpenButton->currentTitle().value_or(""), "Open 3 Files");
    explorer->searchLayerButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    app.advance(1);
    ASSERT_TRUE(explorer->isKeyboardVisible());
    // The lower edge of the bar meets the upper edge of the keyboard exactly, with no gap and no
    // overlap.
    EXPECT_EQ(explorer->selectionToolbar->frame().maxY(), explorer->keyboardEndFrame().minY());
    // Writes a picture of the window at scale 2 for a look by eye, and just when the environment
    // names a folder. Otherwise it does nothing, so no result depends on it.
    auto render = [&](const std::string& name) {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
            window->layoutIfNeeded();
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(out) / name).string(), cg::ImageType::PNG);
        }
    };
    render("psd_explorer_three_picks.png");
    explorer->searchTextField->setText("re");
    // Setting the text from code isn't an edit by the user, so the event that starts the search is
    // sent by hand.
    explorer->searchTextField->sendActionsForControlEvents(ui::ControlEventEditingChanged);
    // The search ignores case and matches inside a name: "re" is in "Red" and "Green", but not in
    // "F1", "F2" or "Blue".
    ASSERT_EQ(grid->layers().size(), 2u) << "Red and Green";
    render("psd_explorer_search_narrowed.png");
    ASSERT_TRUE(explorer->searchTextField->resignFirstResponder());
    app.advance(1);
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(false);
}

// The main grid over a PSD of 25 layers in batches of ten: row 21's thumbnail waits for the third batch and then
// comes from the cache; a thumbnail asked alone that arrives after its row came to show another layer is dropped.
TEST_F(PSDContainerTest, TheMainGridsRowWaitsForItsBatchAndALateThumbnailSkipsACellShowingAnotherLayer)
{
    std::string layers;
    for (int i = 1; i <= 25; ++i) {
        // Padded to two digits, so the names sort in the same order as the numbers.
        const std::string name = (i < 10 ? "L0" : "L") + std::to_string(i);
        // Each layer gets a colour of its own, so a thumbnail's middle pixel tells whose it is:
        // layer 1 is (37, 91, 207). They lie in rows of ten, 19 apart across and 30 down, so layer
        // 25 is at (81, 65) and none overlap.
        layers += "\\( -size 12x9 'xc:rgb(" + std::to_string(i * 37 % 256) + "," + std::to_string(i * 91 % 256) + "," +
                  std::to_string((200 + i * 7) % 256) + ")' -set label " + name + " -repage +" +
                  std::to_string(5 + (i - 1) % 10 * 19) + "+" + std::to_string(5 + (i - 1) / 10 * 30) + " \\) ";
    }
    int status = -1;
    ns::testing::run("convert-im6.q16 -size 200x100 xc:white " + layers + "'" + dir / "many.psd" + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    storage.storeFile("/files/many.psd", readFile(dir / "many.psd"), "e2");
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(std::string("/files/many.psd"), dir / "many");
    ns::ErrorPtr error;
    auto branch = Xfer::pullMinimalPSDComposite(composite, imageSession, storageSession, 4, &error);
    ASSERT_TRUE(branch);
    std::map<std::string, ns::Value> layerIds;
    std::string children;
    auto all = branch->getLayersOf(nullptr);
    ASSERT_TRUE(all);
    // Goes by the first letter of the name, so only the labelled layers are taken, and writes them
    // into the preview's JSON with the ids of the real file, which the service needs to render
    // them.
    for (const auto& layer : *all) {
        if (!layer || !layer->name() || layer->name()->front() != 'L')
            continue;
        layerIds[*layer->name()] = layer->layerId();
        children +=
            (children.empty() ? "" : ",") + std::string(R"({"layerName": ")") + *layer->name() + R"(", "layerId": )" +
            layer->layerId().description() +
            R"(, "type": "layer", "visible": true, "bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}})";
    }
    ASSERT_EQ(layerIds.size(), 25u);
    file = fileAt("/files/many.psd", "many.psd");
    file->setMd5Hash(std::string("many-md5"));
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey("keyPSDBatchRenderChunkSize");
    window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setCurrentAsset(file);
    grid->setPsdPreview(VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "children": [)" + children +
            "]}",
        "many.psd", nullptr));
    // The three batches are held at the service.
    for (int i = 0; i < 3; ++i)
        service.failNext("render", {.held = true});
    const std::size_t before = service.requestsTo("render").size();
    // Before the grid appears, so that the icons are out of the way when the decodes are counted.
    readCellIcons();
    grid->view()->setFrame({0, 0, 600, 680});
    root->view()->addSubview(grid->view());
    root->addChildViewController(grid);
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    ASSERT_EQ(grid->displayLayers().size(), 25u);
    // 25 layers by ten: rows 0 to 9, 10 to 19, and 20 to 24.
    ASSERT_EQ(grid->batchOperations().size(), 3u);
    cg::testing::DecodeThreads decodes;
    // With all three batches at the service and held, no thumbnail can have come from the cache
    // yet, and the holds set above are used up.
    ASSERT_TRUE(settle([&] { return service.requestsTo("render").size() >= before + 3; }));
    // Lays out first, because after a scroll or a change of layers the cell of a row exists only
    // once the view has been laid out.
    auto cellAt = [&](long row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
            grid->collectionView()->cellForItemAtIndexPath(
                {VoruzaStoragePSDMainCollectionViewController::kLayerSection, row}));
    };
    // Row 21 isn't on the screen at first; scrolling makes its cell, and with it the need for a
    // thumbnail while its batch is still held.
    grid->collectionView()->scrollToItemAtIndexPath({VoruzaStoragePSDMainCollectionViewController::kLayerSection, 21},
                                                    ui::CollectionViewScrollPositionBottom, false);
    ASSERT_TRUE(cellAt(21));
    const std::string row21 = "\"layerID\":" + grid->displayLayers()[21]->layer()->layerId().description();
    // A second in which a cell that didn't wait would have sent its own request or shown
    // something.
    app.advance(1);
    EXPECT_TRUE(cellAt(21)->imageView->image().isNull()) << "row 21 waits for its batch";
    EXPECT_EQ(levelGridSingles(service, before, row21), 0u) << "and asks nothing alone meanwhile";
    // Looks for one batch that names both row 21 and row 20, which shows where the third batch
    // begins.
    bool third = false;
    for (const auto& request : service.requestsTo("render"))
        third = third ||
                (request.body.find("exportLayerIDs") != std::string::npos &&
                 request.body.find(grid->displayLayers()[21]->layer()->layerId().description()) != std::string::npos &&
                 request.body.find(grid->displayLayers()[20]->layer()->layerId().description()) != std::string::npos);
    EXPECT_TRUE(third) << "rows 20 to 24 are one batch";
    service.release();
    // Asks for the cell anew each time, since the view may replace it while the main loop runs.
    ASSERT_TRUE(settle([&] { return cellAt(21) && !cellAt(21)->imageView->image().isNull(); }));
    EXPECT_EQ(levelGridSingles(service, before), 0u) << "after the batches the cache answers";
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the grid's steps decode no thumbnail on the main thread";
    EXPECT_GT(decodes.offMainThread(), 0u);

    // L01 asked alone, upright, so by a key no batch filled: held while its row comes to show L02, whose thumbnail
    // the cache holds. The late picture is dropped and the cell keeps L02's.
    const std::size_t single = service.requestsTo("render").size();
    service.failNext("render", {.held = true});
    // 30 x 40 is upright, so it is asked by height, whereas the batches were filled for the wide
    // 40 x 30 shape.
    grid->setLayers({levelGridLayer(layerIds.at("L01"), "layer", 30, 40)});
    window->layoutIfNeeded();
    grid->collectionView()->scrollToItemAtIndexPath({VoruzaStoragePSDMainCollectionViewController::kLayerSection, 0},
                                                    ui::CollectionViewScrollPositionBottom, false);
    ASSERT_TRUE(cellAt(0));
    const std::string l01 = "\"layerID\":" + layerIds.at("L01").description();
    // Makes sure L01's request is out and held before its row changes hands.
    ASSERT_TRUE(settle([&] { return levelGridSingles(service, single, l01) == 1u; }));
    grid->setLayers({levelGridLayer(layerIds.at("L02"), "layer", 40, 30)});
    ASSERT_TRUE(settle([&] { return cellAt(0) && !cellAt(0)->imageView->image().isNull(); }));
    const std::string l02Picture = levelGridPicture(cellAt(0)->imageView->image());
    service.release();
    const std::string l01Key = VoruzaAssetPSDFile::cacheKeyForLayer(
        long(layerIds.at("L01").integerValue()), std::nullopt, 1, VoruzaAssetPSDFile::scaledDimensions({0, 105}));
    // The picture is cached under its own layer even though no cell shows it, which makes the key
    // a sure sign that the late answer has been through.
    ASSERT_TRUE(settle([&] { return file->isCachedForKey(l01Key); }));
    app.advance(1);
    EXPECT_EQ(levelGridPicture(cellAt(0)->imageView->image()), l02Picture) << "L01's late picture was dropped";
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    // Lets the remaining connections end while the fixture's servers still run.
    ns::testing::settleURLConnections();
}
