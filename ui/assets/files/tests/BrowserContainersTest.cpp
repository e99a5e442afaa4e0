/*
 * Drives the asset browser's container and folder screens against a scripted store, with the app's
 * time advanced by hand. The fixture registers the scenes, fills the store and puts up a window; a
 * test then presents the browser, takes its container and files component from the navigation
 * stack, and waits with settle() for answers that come from another thread. Grid and list are
 * recording presentations, so what the folder screen asks of them is read from their call lists.
 * The device idiom, the learned settings and the selection are shared by the whole process, so
 * they are set before presenting and put back where a later test would notice.
 */
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/ca/Animation.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/TextField.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "model/storage/VoruzaStorageSession.h"
#include "ui/assets/common/VoruzaCommonDisconnectAlert.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/packages/VoruzaAppPackageCells.h"
#include "ui/assets/packages/VoruzaAppPackageCollectionViewController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "ui/assets/testing/RecordingPresentation.h"

#include "platform/ca/Compositor.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One learned setting as python3's plistlib reads it from the defaults file, once the defaults are written.
std::string containersStoredSetting(const std::string& key)
{
    // The value is read by another process, so the file must be written first; without this
    // python3 could print what an earlier run or test left there.
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->synchronize());
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    // The path stands in single quotes and the key in none, so the path must hold no single quote
    // and the key no character special to the shell. Python's print adds a line break that callers
    // must expect, a missing key reads as "None", and 2>&1 puts a Python error into the result,
    // where a comparison shows it.
    return ns::testing::run(
        ns::testing::python3() +
        " -c \"import plistlib, sys; print(plistlib.load(open(sys.argv[1], 'rb')).get(sys.argv[2]))\" '" + path + "' " +
        key + " 2>&1");
}

using voruza::testing::RecordingPresentation;
using Selection = VoruzaFileBrowserAssetSelectionState;
using voruza::testing::RecordedRequest;
using voruza::testing::StorageAnswer;
using Selections = std::vector<std::shared_ptr<VoruzaSelection>>;

// The asset browser over a root screen, its cloud the fixture's scripted store: 62 pictures listed 30 a page and
// three folders in the user's files. The folder screens' grid and list are recording presentations.
class BrowserContainersTest : public assetstest::CloudAssetsTest {
protected:
    // Leaves a tablet with a visible window and an empty root screen; the browser itself is
    // presented by the test, after it has chosen its own idiom, filter and settings.
    BrowserContainersTest()
    {
        // Registered before anything is measured or drawn: the search test looks up
        // VoruzaClean-Light by name and would otherwise fall back on the system font.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaAssetBrowserContainerViewController::registerScenes();
        for (const char* scene : {VoruzaUXFileBrowser::kGridScene, VoruzaUXFileBrowser::kListScene})
            VoruzaUXFileBrowser::registerScene(scene, [this, scene] {
                // The factory holds a bare pointer to the fixture, so it may run only while this
                // fixture lives; the next fixture registers its own under the same two scene
                // names.
                auto made = RecordingPresentation::create(scene);
                presentations.push_back(made);
                return made;
            });
        // At 30 a page the 62 pictures alone need three pages, so a test can ask for a later page
        // and still find something to insert.
        storage.setListingPageSize(30);
        for (int i = 0; i < 62; ++i) {
            char modified[48];
            // Ten pictures share a day and the minute follows the index: picture 9 is March 1 at
            // 12:09, picture 10 March 2 at 12:10, picture 61 March 7 at 12:01. No two times are
            // equal and a higher index is newer, so an order by time is unambiguous.
            std::snprintf(modified, sizeof modified, R"({"modified": "2015-03-%02dT12:%02d:00Z"})", 1 + i / 10, i % 60);
            storage.storeFile("/files/picture " + std::to_string(i) + ".png", "png", kVoruzaMimeTypePNG, modified);
        }
        // Shared is given a file by the retry test, Empty is pushed to look at its layout, and the
        // Greek one carries a path and a title outside ASCII.
        for (const char* folder : {"/files/Shared", "/files/Empty", "/files/Ελληνικά"})
            storage.storeDirectory(folder);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Static state of the selection class, like the active flag some tests set; the destructor
        // turns both off.
        Selection::setIsMultiSelectModeSupported(true);
    }
    // Gives back the process-wide state and takes down whatever browser the test left presented,
    // so the next fixture starts with no selection and no open screen.
    ~BrowserContainersTest() override
    {
        Selection::resetSelectedAssets();
        Selection::setIsMultiSelectModeActive(false);
        Selection::setIsMultiSelectModeSupported(false);
        root->dismissViewControllerAnimated(false);
        // Lets work queued by the dismissal run while the window, the store and the recorded
        // presentations still exist.
        app.advance(1);
        // Comes last, so the dismissal above still runs under the idiom the test was using.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // Presented; the main loop turned for a second unless the test looks before any answer.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> present(bool turn = true)
    {
        auto navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
            VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
        EXPECT_TRUE(navigation);
        // Set before the presentation, so the container already knows its sources and its cloud
        // when it builds its components and asks for the first page. A test changes the offer by
        // replacing the filter member before it calls present().
        navigation->setDataSourceFilter(filter);
        navigation->setCloud(cloud);
        navigation->setHostingViewController(root);
        // Both blocks write to the same list, so a test can compare the order in which the host
        // was told as well as the number of files handed over.
        navigation->setSuccessBlock(
            [this](const Selections& picked) { steps.push_back("success " + std::to_string(picked.size())); });
        navigation->setDismissBlock([this] {
            steps.push_back("dismiss");
            // Dismissing is the host's part, and it is animated here, so the browser is not
            // necessarily gone when the block returns.
            root->dismissViewControllerAnimated(true);
        });
        root->presentViewController(navigation, false);
        // With false the caller gets the browser before the loop has turned, while the first page
        // is still on its way and the spinner runs.
        if (turn)
            app.advance(1);
        return navigation;
    }
    // The container is the bottom of the navigation stack, so it is still found after folders have
    // been pushed on top of it.
    std::shared_ptr<VoruzaAssetBrowserContainerViewController>
    containerOf(const std::shared_ptr<VoruzaAssetBrowserNavigationController>& navigation)
    {
        return std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(
            navigation->viewControllers().front());
    }
    // Looks the component up with at(), so the filter in use must offer the files. The cast gives
    // null for a component of another class.
    std::shared_ptr<VoruzaFileBrowserContainerViewController>
    filesOf(const std::shared_ptr<VoruzaAssetBrowserContainerViewController>& container)
    {
        return std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
            container->assetBrowserComponents().at(VoruzaAssetDataSourceFiles));
    }
    // Copies the requests that list the root folder, in the order of the store's log, so back() is
    // the latest. Requests for subfolders or for single files are left out and do not disturb the
    // page counts.
    std::vector<RecordedRequest> listings() const
    {
        std::vector<RecordedRequest> found;
        for (const auto& r : storage.requests())
            if (r.method == "GET" && (r.path == "/files" || r.path == "/files/"))
                found.push_back(r);

        return found;
    }
    // The window as the compositor draws it, into the test pictures' folder when one is named.
    void picture(const std::string& name) const
    {
        // The compositor draws the layers as they stand, so pending layout is carried out first.
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }
    // Gives the first grid made in this test, or null before there is one. After a second
    // presentation in the same test it would still return the earlier browser's grid.
    std::shared_ptr<RecordingPresentation> grid() const
    {
        for (const auto& made : presentations)
            if (made->name == VoruzaUXFileBrowser::kGridScene)
                return made;
        return nullptr;
    }

    // Declared first and so destroyed last: the window, the screens and the presentations below go
    // while the application scope still exists.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    // Holds strong references, so a test can ask a presentation about its parent or its view after
    // the folder screen has let go of it.
    std::vector<std::shared_ptr<RecordingPresentation>> presentations;
    std::vector<std::string> steps;
    // The sources offered: the files only, whatever other scenes a test registered.
    std::shared_ptr<VoruzaAssetDataSourceFilter> filter =
        std::make_shared<VoruzaAssetDataSourceFilter>(VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles}, 1);
};

// Follows one folder screen through its first page, a later page with a pull in between, and the
// push of a second folder. The layout checks come first, because they need no items.
TEST_F(BrowserContainersTest, TheBrowserOpensOnTheCloudFolderAndListsItPageByPage)
{
    // The stored layout picks the presentation a folder opens with, so it is written before the
    // browser is made; the checks below count on the grid.
    VoruzaCommonLearnedSettings::setLastVisualLayout(2);
    auto navigation = present(false);
    auto container = containerOf(navigation);
    ASSERT_TRUE(container);
    auto files = filesOf(container);
    ASSERT_TRUE(files);
    // The files only: one component, so no assets/libraries toolbar.
    EXPECT_EQ(container->assetBrowserComponents().size(), 1u);
    EXPECT_TRUE(container->libraryBrowserComponents().empty());
    EXPECT_TRUE(container->topToolbarView()->isHidden());
    EXPECT_EQ(container->currentComponent(), files);
    EXPECT_EQ(files->parentViewController(), container.get());
    EXPECT_EQ(container->navigationItem()->leftBarButtonItem(), container->navigationBarCloseBarButtonItem());
    EXPECT_EQ(container->navigationBarCloseBarButtonItem()->title(), "Close");
    ASSERT_TRUE(container->navigationBarTitleView());
    EXPECT_EQ(container->navigationItem()->titleView(), container->navigationBarTitleView());
    // The same view object, not merely an equal one: the files component works on the title view
    // the container made.
    EXPECT_EQ(files->navigationBarTitleView(), container->navigationBarTitleView());
    EXPECT_EQ(container->availableDataSourceTitles().at(VoruzaAssetDataSourceFiles), "Files");
    // The folder area starts at the bar's bottom edge, not under the translucent bar.
    const auto bar = navigation->navigationBar();
    // Converted with a null target, both rectangles are in the window's coordinates, so edges of
    // views under different parents can be compared.
    const double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
    EXPECT_EQ(files->mainViewContainer()->convertRectToView(files->mainViewContainer()->bounds(), nullptr).minY(),
              barBottom);
    EXPECT_EQ(container->mainViewContainer()->frame().minY(), barBottom) << "the browser's own area too";

    // The first page asks for the browser's spinner; it arrives as one refresh of the grid, without a footer.
    EXPECT_TRUE(navigation->spinner() && navigation->spinner()->isAnimating());
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    // Looked at with no further turn of the loop: the spinner must have stopped by the time the
    // first items can be seen.
    EXPECT_FALSE(navigation->spinner()->isAnimating());
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->parentViewController(), files.get());
    // The whole list is compared, so a second refresh, an insert or a loading footer for the first
    // page would fail here.
    EXPECT_EQ(grid()->calls, (std::vector<std::string>{"hide footer", "refresh animated"}));
    ASSERT_EQ(listings().size(), 1u);
    EXPECT_EQ(listings().back().queryPairs()["limit"], "30");
    EXPECT_TRUE(files->dataLoaded());
    const std::size_t first = files->dataSource()->count();

    // A later page shows the loading footer and is inserted; a pull meanwhile sends nothing more.
    grid()->calls.clear();
    files->loadItems();
    // Posted before the loop turns again, so the page asked for on the line above is surely still
    // loading when the pull arrives.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXBeginRefreshNotification, nullptr);
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > first; }));
    EXPECT_EQ(listings().size(), 2u) << "the pull during a page started no request of its own";
    ASSERT_FALSE(grid()->calls.empty());
    EXPECT_EQ(grid()->calls.front(), "loading footer");
    // rfind with position 0 tries the start of the text only, which makes this a prefix test: a
    // call that begins with "insert " gives 0, while "refresh animated" gives npos.
    EXPECT_EQ(grid()->calls.back().rfind("insert ", 0), 0u) << grid()->calls.back();

    // A folder pushed onto the browser lies under the bar as a whole; its folder area starts below it too.
    auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
        VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kContainerScene));
    ASSERT_TRUE(folder);
    // Target and cloud are both given before the push, since the folder starts working once it
    // appears.
    folder->setTargetFolder(VoruzaAssetFolder::folderFromHref("/files/Empty/", cloud));
    folder->setCloud(cloud);
    navigation->pushViewController(folder, false);
    app.advance(1);
    EXPECT_EQ(folder->mainViewContainer()->convertRectToView(folder->mainViewContainer()->bounds(), nullptr).minY(),
              barBottom);
}

// The more menu's two switches: a sort change asks the folder again in the new order (the server's log), and a
// layout change fades the shown presentation out over 0.2 s before the other takes its place.
TEST_F(BrowserContainersTest, ASortChangeAsksTheNewOrderAndALayoutSwitchFadesOverAFifthOfASecond)
{
    // Both stored choices are written before the browser opens. Sort type 0 is the one the first
    // request shows as newest first.
    VoruzaCommonLearnedSettings::setLastVisualLayout(long(VoruzaFileBrowserLayout::Grid));
    VoruzaCommonLearnedSettings::setLastFilesSortType(0);
    auto navigation = present();
    auto files = filesOf(containerOf(navigation));
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    ASSERT_EQ(listings().size(), 1u);
    EXPECT_EQ(listings().back().queryPairs()["orderby"], "modified");
    EXPECT_EQ(listings().back().queryPairs()["order"], "desc");

    struct Case {
        long storedAfter;
        const char* orderBy;
        const char* order;
    };
    // The method takes no argument and flips the stored choice: from 0 it goes to 1 and asks by
    // name ascending, from 1 back to 0 and asks by time descending. The second round shows that
    // the way back works too.
    for (const Case& c : {Case{1, "name", "asc"}, Case{0, "modified", "desc"}}) {
        const std::size_t before = listings().size();
        files->didSelectChangeSortType();
        EXPECT_EQ(VoruzaCommonLearnedSettings::lastFilesSortType(), c.storedAfter);
        // The log grows as soon as the request reaches the store, which is before the page is
        // merged. Waiting for the source as well lets the next change start from an idle folder.
        ASSERT_TRUE(settle([&] { return listings().size() == before + 1 && !files->dataSource()->loadingItems(); }));
        EXPECT_EQ(listings().back().queryPairs()["orderby"], c.orderBy);
        EXPECT_EQ(listings().back().queryPairs()["order"], c.order);
    }

    auto gridShown = grid();
    ASSERT_TRUE(gridShown);
    // The state before the switch: without it, the later check that the view has left its
    // container would prove nothing.
    ASSERT_EQ(gridShown->view()->superview(), files->mainViewContainer().get());
    files->didSelectChangeVisualStyle();
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastVisualLayout(), long(VoruzaFileBrowserLayout::List));
    // Looked up straight after the call, while the animation is still on the layer; a switch made
    // without a fade would have none under this key.
    auto fade = gridShown->view()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    // 0.1 s lies inside the 0.2 s fade; the 0.15 s added below makes 0.25 s, just past its end.
    app.advance(0.1);
    EXPECT_EQ(gridShown->view()->superview(), files->mainViewContainer().get()) << "still fading";
    app.advance(0.15);
    EXPECT_FALSE(gridShown->view()->superview()) << "gone once the 0.2 s fade ended";
    // Removing the view is half of the work: the old presentation must leave its parent controller
    // too, or it would stay a child nobody sees.
    EXPECT_FALSE(gridShown->parentViewController());
    std::shared_ptr<RecordingPresentation> list;
    // The loop runs to the end and so keeps the last list made, which is the one this switch asked
    // for.
    for (const auto& made : presentations)
        if (made->name == VoruzaUXFileBrowser::kListScene)
            list = made;
    ASSERT_TRUE(list);
    EXPECT_EQ(files->currentEmbeddedViewController(), list);
    EXPECT_EQ(list->view()->superview(), files->mainViewContainer().get());
    // The list was stored as the last layout; a later test that looks for grid() needs the grid to
    // be the stored one again.
    VoruzaCommonLearnedSettings::setLastVisualLayout(long(VoruzaFileBrowserLayout::Grid));
}

// A table of errors against the text shown for them. The text depends on the error's domain, its
// code, the HTTP status in its user info and whether the cloud is a private one. The controller
// needs a cloud for this but is not presented.
TEST_F(BrowserContainersTest, ErrorsReadAsTheirMessagesThroughTheCheckedFormatter)
{
    auto files = VoruzaFileBrowserContainerViewController::create();
    files->setCloud(cloud);
    // Builds the user info that carries an HTTP status, under the key the network layer uses for
    // it.
    auto status = [](long code) { return ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, ns::Value(code)}}); };
    struct Case {
        ns::ErrorPtr error;
        bool privateCloud;
        std::string message;
    };
    // 408 and 504 share the timeout text, 503 has its own, and an error of another domain gets the
    // general one. A status is added in parentheses when the error carries it: the same asset
    // error reads "... (418)" with one and ends at the full stop without.
    const std::vector<Case> cases = {
        {ns::Error::create(VoruzaNetworkErrorDomain, 3), false, "You are offline. Connect to the internet to sign in."},
        {ns::Error::create(VoruzaNetworkErrorDomain, 10), false,
         "The cloud cannot be reached. Check your connection and try again."},
        {ns::Error::create(VoruzaNetworkErrorDomain, 10), true,
         "Your organisation's cloud cannot be reached. Check your connection and try again."},
        {ns::Error::create(VoruzaNetworkErrorDomain, 1, status(408)), false,
         "The cloud took too long to answer. Try again. (408)"},
        {ns::Error::create(VoruzaNetworkErrorDomain, 1, status(504)), false,
         "The cloud took too long to answer. Try again. (504)"},
        {ns::Error::create(VoruzaNetworkErrorDomain, 1, status(503)), false,
         "The cloud is unavailable right now. Try again later. (503)"},
        {ns::Error::create("VoruzaAssetErrorDomain", 2, status(418)), false, "Your files could not be loaded. (418)"},
        {ns::Error::create("VoruzaAssetErrorDomain", 2), false, "Your files could not be loaded."},
    };
    for (const auto& c : cases) {
        // The controller holds the same cloud object, so changing its flag before the call is
        // enough. It makes the difference between the two cases with code 10.
        cloud->setPrivateCloud(c.privateCloud);
        EXPECT_EQ(files->errorMessageForError(c.error), c.message) << c.error->domain() << " " << c.error->code();
    }
    cloud->setPrivateCloud(false);
}

// Covers both kinds of failure: with nothing listed yet the error takes the whole folder area, and
// with items on screen it shrinks to a footer.
TEST_F(BrowserContainersTest, AFailedFirstPageShowsTheErrorScreenAndRetryLoadsAgain)
{
    // Arranged before present(), as the first listing goes out during the presentation. It is
    // spent on one request, so the retry further down gets a normal answer.
    storage.failOnce("GET", "/files/", StorageAnswer{503});
    auto navigation = present();
    auto container = containerOf(navigation);
    auto files = filesOf(container);
    ASSERT_TRUE(settle([&] { return files->errorViewController() != nullptr; }));
    auto screen = files->errorViewController();
    EXPECT_EQ(screen->message(), "The cloud is unavailable right now. Try again later. (503)");
    EXPECT_EQ(screen->parentViewController(), files.get());
    EXPECT_TRUE(container->navigationItem()->rightBarButtonItems().empty());
    EXPECT_FALSE(navigation->spinner()->isAnimating());
    // Failing must not count as loading: the folder still reports that it has no data.
    EXPECT_FALSE(files->dataLoaded());
    picture("browser_error_screen_503");
    // A long message in another script wraps inside the screen (the picture shows it).
    const std::string message = screen->message();
    // Put in for the second picture alone; the original text is restored after it.
    screen->setMessage("Το νέφος δεν είναι διαθέσιμο αυτή τη στιγμή και τα αρχεία σας δεν μπόρεσαν να φορτωθούν· "
                       "δοκιμάστε ξανά σε λίγο ή ελέγξτε τη σύνδεσή σας με το δίκτυο. (503)");
    app.advance(0.1);
    picture("browser_error_screen_long_greek");
    screen->setMessage(message);

    ASSERT_TRUE(screen->retryButtonHandler());
    // The first parentheses fetch the handler and the second run it, just as a tap on the button
    // would.
    screen->retryButtonHandler()();
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    // The failed listing and the retry's: a retry that asked twice would make three.
    EXPECT_EQ(listings().size(), 2u);
    EXPECT_FALSE(files->errorViewController()) << "the page took the error screen down";
    // The local pointer keeps the screen alive after it was taken down, which is why it can still
    // be asked for its parent.
    EXPECT_FALSE(screen->parentViewController());

    // A later failure keeps the items and shows only the error footer.
    storage.failOnce("GET", "/files/", StorageAnswer{503});
    // Emptied, so that the footer call waited for below can come from this load only.
    grid()->calls.clear();
    const std::size_t shown = files->dataSource()->count();
    files->loadItems();
    // A failed page changes no count, so the recorded footer call is the sign that the answer has
    // been handled.
    ASSERT_TRUE(settle([&] { return !grid()->calls.empty() && grid()->calls.back() == "error footer"; }));
    EXPECT_EQ(files->dataSource()->count(), shown);
    EXPECT_FALSE(files->errorViewController());
}

// A folder's retry first makes its cloud's files service take requests again: with the failure that disconnects
// it the service would send nothing more, yet the retry's listing reaches the server and lists the folder.
TEST_F(BrowserContainersTest, RetryInAFolderReconnectsTheFilesServiceAndTheBarComesBack)
{
    auto navigation = present();
    // The root folder's first page is let in first, so its request is over before the service is
    // made sensitive to failures.
    ASSERT_TRUE(settle([&] { return filesOf(containerOf(navigation))->dataSource()->count() > 0; }));
    auto session = std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(VoruzaCloudServiceType(4)));
    ASSERT_TRUE(session);
    // Fetched from the cloud's own session, so the threshold set here applies to the folder's
    // requests and the connection state can be read directly.
    auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionFileServiceTag));
    ASSERT_TRUE(service);
    service->setRecentErrorThresholdToDisconnect(1); // one counted failure disconnects it
    // A single file, so a retry that works ends with a count of exactly 1.
    storage.storeFile("/files/Shared/inside.png", "png", kVoruzaMimeTypePNG, "{}");
    StorageAnswer refused;
    refused.status = 403;
    // Applies to the next listing of this folder and no further, so the retry fails only if it is
    // not sent at all.
    storage.failOnce("GET", "/files/Shared/", refused);
    // Counts what reached the store, not what the folder asked for: a request held back by a
    // disconnected service would not appear here.
    const auto sharedListings = [&] {
        std::size_t n = 0;
        for (const auto& r : storage.requests())
            if (r.method == "GET" && (r.path == "/files/Shared/" || r.path == "/files/Shared"))
                ++n;
        return n;
    };
    auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
        VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kContainerScene));
    ASSERT_TRUE(folder);
    auto shared = VoruzaAssetFolder::folderFromHref("/files/Shared/", cloud);
    shared->setName("Shared");
    folder->setTargetFolder(shared);
    folder->setCloud(cloud);
    navigation->pushViewController(folder, false);
    ASSERT_TRUE(settle([&] { return folder->errorViewController() != nullptr; }));
    EXPECT_EQ(sharedListings(), 1u);
    EXPECT_FALSE(service->isConnected()) << "the refusal disconnected the service";
    EXPECT_TRUE(folder->navigationItem()->rightBarButtonItems().empty()) << "the error screen takes the bar items";

    // Called without reconnecting the service by hand, so the count going from 1 to 2 below can
    // come only from the retry's own work.
    folder->errorViewController()->retryButtonHandler()();
    ASSERT_TRUE(settle([&] { return folder->dataSource()->count() == 1; })) << "the retry's listing was sent";
    EXPECT_EQ(sharedListings(), 2u);
    EXPECT_TRUE(service->isConnected());
    EXPECT_FALSE(folder->errorViewController());
    EXPECT_FALSE(folder->navigationItem()->rightBarButtonItems().empty()) << "the bar items come back with the page";
    // A higher limit again, so that one failure no longer cuts off this service for whoever uses
    // it next.
    service->setRecentErrorThresholdToDisconnect(5);
}

// The folder screen is not told about a change by the test: files are added to the shared
// selection, and the toolbar and the button's caption are expected to follow.
TEST_F(BrowserContainersTest, TheMultiSelectionToolbarFollowsTheSharedSelection)
{
    Selection::setIsMultiSelectModeActive(true);
    std::vector<std::shared_ptr<VoruzaAsset>> picked;
    // A hundred files, one more than the caption spells out, with distinct names and guids so that
    // no two can pass for the same file.
    for (int i = 0; i < 100; ++i)
        picked.push_back(std::make_shared<voruza::testing::ListedAssetFile>(
            "p" + std::to_string(i) + ".png", kVoruzaMimeTypePNG, "guid-" + std::to_string(i)));
    // Selected before the browser exists, to cover a toolbar that must be right on appearing and
    // not only after a change.
    Selection::addSelectedAsset(picked[0]);
    auto navigation = present();
    auto files = filesOf(containerOf(navigation));
    // Appearing with a file selected shows the toolbar at once, 56 points on a tablet.
    EXPECT_FALSE(files->bottomToolbarView()->isHidden());
    EXPECT_EQ(files->bottomToolbarHeight(), 56);
    EXPECT_TRUE(files->multiSelectOpenButton()->isEnabled());
    EXPECT_EQ(files->multiSelectOpenButton()->titleForState(ui::ControlStateNormal), "Open");
    EXPECT_EQ(files->multiSelectCancelButton()->titleColorForState(ui::ControlStateNormal),
              (ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}))
        << "Clear's title shows on its white background";
    app.advance(0.3);
    // The first page's answer comes from the loopback store's own thread: the look waits for it and for the
    // spinner it ends, or it shows whichever side of the answer the race left.
    ASSERT_TRUE(settle([&] {
        auto spinner = navigation->spinner();
        // The page is waited for as exactly 30 items, the page size of the store; the spinner is
        // tested for null before it is asked.
        return files->dataSource()->count() == 30 && !(spinner && spinner->isAnimating());
    }));
    picture("browser_multiselect_1");

    struct Case {
        std::size_t count;
        std::string caption;
    };
    // 99 is the last count written out and 100 the first that reads "99+". The case of one file, a
    // plain "Open" without a number, was checked above.
    for (const Case& c :
         std::vector<Case>{{2, "Open 2 Files"}, {7, "Open 7 Files"}, {99, "Open 99 Files"}, {100, "Open 99+ Files"}}) {
        // Adds only what is missing: with one file selected the first case adds picked[1], the
        // next adds picked[2] to picked[6], and so on up to 100.
        for (std::size_t i = Selection::selectedAssetCount(); i < c.count; ++i)
            Selection::addSelectedAsset(picked[i]);
        EXPECT_EQ(files->multiSelectOpenButton()->titleForState(ui::ControlStateNormal), c.caption) << c.count;
        // The spoken label has to change together with the title, or a screen reader would go on
        // reading an earlier count.
        EXPECT_EQ(files->multiSelectOpenButton()->accessibilityLabel(), c.caption);
        if (c.count == 7 || c.count == 100)
            picture("browser_multiselect_" + std::to_string(c.count));
    }

    // Open hands the selection to the navigation controller.
    int opened = 0;
    // The button's effect is a notification, so it is counted instead of looking for a result; a
    // tap that posted twice would give 2.
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetReturnMultipleAssetsNotification, nullptr, [&](const ns::Notification&) { ++opened; });
    files->multiSelectOpenButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Read without turning the loop, so the notification must go out during the tap itself.
    EXPECT_EQ(opened, 1);
}

// The other half of the toolbar's life: it fades in with the first file and out on Clear, and its
// buttons work only while it stands fully shown.
TEST_F(BrowserContainersTest, ClearFadesTheToolbarAwayAndAPhoneToolbarIs49High)
{
    // Changed before the browser is presented, so the toolbar is built as a phone's: 49 points
    // high against a tablet's 56.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    Selection::setIsMultiSelectModeActive(true);
    auto navigation = present();
    auto files = filesOf(containerOf(navigation));
    // Multi-selection is active but nothing is selected yet, and it is the selection that brings
    // the toolbar up.
    EXPECT_TRUE(files->bottomToolbarView()->isHidden());
    EXPECT_FALSE(files->multiSelectOpenButton()->isEnabled());
    Selection::addSelectedAsset(
        std::make_shared<voruza::testing::ListedAssetFile>("a.png", kVoruzaMimeTypePNG, "guid-a"));
    EXPECT_EQ(files->bottomToolbarHeight(), 49);
    EXPECT_FALSE(files->multiSelectOpenButton()->isEnabled()) << "enabled once the fade-in ends";
    app.advance(0.3);
    EXPECT_TRUE(files->multiSelectOpenButton()->isEnabled());

    files->multiSelectCancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The selection is emptied at once and the toolbar follows later, so for a moment it is still
    // visible over an empty selection.
    EXPECT_EQ(Selection::selectedAssetCount(), 0u);
    EXPECT_FALSE(files->bottomToolbarView()->isHidden()) << "still fading";
    // Still shown at 0.2 s and hidden at 0.3 s, so the fade ends between the two looks. Hiding the
    // view at the start would cut the animation off.
    app.advance(0.2);
    EXPECT_FALSE(files->bottomToolbarView()->isHidden());
    app.advance(0.1);
    EXPECT_TRUE(files->bottomToolbarView()->isHidden());
    // Both buttons end up disabled, so a later tap cannot act on an empty selection.
    EXPECT_FALSE(files->multiSelectOpenButton()->isEnabled());
    EXPECT_FALSE(files->multiSelectCancelButton()->isEnabled());
}

// Two promises of the container: the spinner is kept per requester, and Close has the browser
// dismissed before the success block runs.
TEST_F(BrowserContainersTest, TheSpinnerCountsRequestersAndCloseDismissesBeforeTellingTheCaller)
{
    auto navigation = present();
    auto container = containerOf(navigation);
    auto files = filesOf(container);
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    ASSERT_FALSE(navigation->spinner()->isAnimating());

    // A requester is known by its address alone, so any object that lives through the calls will
    // do.
    int requester = 0;
    container->startAnimatingLoadingSpinnerFor(&requester);
    container->startAnimatingLoadingSpinnerFor(&requester);
    EXPECT_TRUE(navigation->spinner()->isAnimating());
    // Two starts by the same requester leave two entries, and the one stop below removes both: 2,
    // then 0.
    EXPECT_EQ(container->viewControllerSpinnerAnimationStartCount().size(), 2u);
    container->stopAnimatingLoadingSpinnerFor(&requester);
    EXPECT_FALSE(navigation->spinner()->isAnimating()) << "one stop ends all of a requester's starts";
    EXPECT_TRUE(container->viewControllerSpinnerAnimationStartCount().empty());

    // Without a cloud there is nothing to load from, so a start must leave the spinner alone; the
    // cloud is given back before Close is tried.
    container->setCloud(nullptr);
    container->startAnimatingLoadingSpinnerFor(&requester);
    EXPECT_FALSE(navigation->spinner()->isAnimating()) << "no cloud, no spinner";
    container->setCloud(cloud);

    container->navigationBarCloseBarButtonItem()->action()();
    // Compared at once, with no turn of the loop. Nothing was picked, so the success block is
    // handed an empty list and writes "success 0", after the dismissal.
    EXPECT_EQ(steps, (std::vector<std::string>{"dismiss", "success 0"}));
}

// The alert is one object shared by the whole process. This checks that a second notice does not
// stack another alert, and that after the retry a new notice is heard again.
TEST_F(BrowserContainersTest, TwoDisconnectNoticesShowOneAlertWhoseButtonReloadsAndLetsItShowAgain)
{
    // Starts from a new shared alert, so that one left showing by an earlier test cannot swallow
    // the first notice; it is dropped again at the end for the same reason.
    ns::testing::SharedInstance<VoruzaCommonDisconnectAlert>::drop();
    auto navigation = present();
    auto files = filesOf(containerOf(navigation));
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    // Walks up the chain of presented screens from the root. The browser is presented first and
    // the alert over it, so looking at the root's own presented screen would find the browser
    // alone.
    auto alertShown = [&]() -> std::shared_ptr<ui::AlertController> {
        for (auto screen = std::static_pointer_cast<ui::ViewController>(root); screen;
             screen = screen->presentedViewController())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen))
                return alert;
        return nullptr;
    };
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.postNotificationName(VoruzaStorageServiceDisconnectedNotification, nullptr);
    centre.postNotificationName(VoruzaStorageServiceDisconnectedNotification, nullptr);
    app.advance(0.5);
    auto alert = alertShown();
    ASSERT_TRUE(alert);
    // A second alert would have been presented over the first, and would be found here.
    EXPECT_FALSE(alert->presentedViewController()) << "one alert for two notices";
    ASSERT_EQ(alert->actions().size(), 1u);

    const std::size_t before = listings().size();
    alert->chooseAction(*alert->actions()[0]);
    // Exactly one more listing: the notice reached the folder once, and the retry reloads it once.
    ASSERT_TRUE(settle([&] { return listings().size() == before + 1 && !files->dataSource()->loadingItems(); }));
    // The shared alert must count itself as gone here, because the notice posted further down has
    // to bring it up again.
    EXPECT_FALSE(VoruzaCommonDisconnectAlert::sharedDisconnectAlert()->isShowing());
    app.advance(0.5);
    EXPECT_FALSE(alertShown());

    centre.postNotificationName(VoruzaStorageServiceDisconnectedNotification, nullptr);
    app.advance(0.5);
    EXPECT_TRUE(alertShown()) << "the alert shows again after its retry";
    ns::testing::SharedInstance<VoruzaCommonDisconnectAlert>::drop();
}

// Scripted photo and library components beside the real files one: which is shown and stored, for a filter.
TEST_F(BrowserContainersTest, ThePackageSourcesEachGetAPackageGridNamedInTheSourceRow)
{
    // Takes the place of the fixture's own filter before present() reads it: the files and three
    // package sources.
    filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceVexel,
                                          VoruzaAssetDataSourceStrelo, VoruzaAssetDataSourcePelloces},
        1);
    auto navigation = present();
    auto container = containerOf(navigation);
    // For each source type, the name shown in the source row and the name of its image.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {VoruzaAssetDataSourceFiles, {"Files", "button-source-selection-files-image"}},
        {VoruzaAssetDataSourceVexel, {"Vexel", "button-source-selection-vexel-image"}},
        {VoruzaAssetDataSourceStrelo, {"Strelo", "button-source-selection-strelo-image"}},
        {VoruzaAssetDataSourcePelloces, {"Pelloc Books", "button-source-selection-pelloc-image"}},
    };
    ASSERT_EQ(container->assetBrowserComponents().size(), 4u);
    for (const auto& [type, texts] : expected) {
        SCOPED_TRACE(type);
        EXPECT_EQ(container->availableDataSourceTitles()[type], texts.first);
        EXPECT_EQ(container->availableDataSourceImageNames()[type], texts.second);
        // The files component is a folder container and not a package grid, so the checks below do
        // not apply to it.
        if (type == VoruzaAssetDataSourceFiles)
            continue;
        auto grid = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewController>(
            container->assetBrowserComponents().at(type));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->dataSourceType(), type);
        EXPECT_EQ(grid->cloud(), cloud);
        // The grid needs its way back to the navigation controller, as what is picked in it is
        // handed over there.
        EXPECT_EQ(grid->assetBrowserNavigationController(), navigation);
    }
    // The book is stored only now, after the browser has opened, so the grid must load when it is
    // shown. Parents are stored before their children.
    storage.storeDirectory("/assets");
    storage.storeDirectory("/assets/voruzapelloc");
    storage.storeDirectory("/assets/voruzapelloc/book");
    // The line breaks in this raw string fall between JSON tokens, where white space is allowed;
    // inside a quoted value they would break the manifest.
    storage.storeFile("/assets/voruzapelloc/book/manifest", R"({"id": "c-1", "name": "Βιβλίο", "type":
        "application/vnd.voruza.pellocbook+dcx", "manifest-format-version": 5, "children": [{"id": "n1", "name": "one",
        "components": [{"id": "book-p1", "name": "p1", "path": "p1", "rel": "rendition", "type": "image/png"}]}]})",
                      "application/vnd.voruza.dcx-manifest+json", "{}");
    container->didSelectSourceType(VoruzaAssetDataSourcePelloces);
    auto books = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewController>(
        container->assetBrowserComponents().at(VoruzaAssetDataSourcePelloces));
    EXPECT_EQ(container->currentComponent(), books);
    // Each look also advances the app by 0.05 s, so timed work of the grid can run while the
    // store's answer is awaited. The loading flag is part of the condition, so the grid is looked
    // at when it is at rest.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return books->dataSource()->count() == 1 && !books->isLoadingData();
    })) << "the grid loads as it appears";
    // The grid makes its cells during layout, so asking for the cell before this could find none.
    window->layoutIfNeeded();
    EXPECT_EQ(books->collectionView()->numberOfItemsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(
        books->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell) << "the book's cell in the grid";
    // The title is the name written in the manifest, not "book", the name of the directory it lies
    // in.
    EXPECT_EQ(cell->title(), "Βιβλίο");
    picture("asset_browser_books");
}

// Each case opens a new browser for one filter, one stored source and one device, then compares
// the component, the toolbar and the title. The photos and the libraries are recorded
// presentations that are told apart by name. The cases without a filter go on to the toolbar's
// layout, the switch between its two sides and the offline banner.
TEST_F(BrowserContainersTest, TheFilterDecidesTheComponentsTheToolbarAndTheSourceShown)
{
    // The photo scene is registered in the tablet's and in the phone's storyboard, because the
    // last case runs on a phone and looks it up there.
    auto photos = ui::Storyboard::registerStoryboard(
        VoruzaAssetBrowserContainerViewController::kPhotoStoryboardPad,
        ns::Bundle::bundleWithPath(VoruzaUXCommon::sdkResourcesBundle()->resourcePath() + "/PhotoBrowser.bundle"));
    photos->addScene(VoruzaAssetBrowserContainerViewController::kPhotoCollectionsScene,
                     [](ui::Storyboard&) { return RecordingPresentation::create("photos"); });
    auto phonePhotos = ui::Storyboard::registerStoryboard(
        VoruzaAssetBrowserContainerViewController::kPhotoStoryboardPhone,
        ns::Bundle::bundleWithPath(VoruzaUXCommon::sdkResourcesBundle()->resourcePath() + "/PhotoBrowser.bundle"));
    phonePhotos->addScene(VoruzaAssetBrowserContainerViewController::kPhotoCollectionsScene,
                          [](ui::Storyboard&) { return RecordingPresentation::create("photos"); });
    VoruzaUXDesignLibraryBrowser::registerScene("VoruzaDesignLibraryCollectionViewController",
                                                [] { return RecordingPresentation::create("libraries"); });
    using Filter = VoruzaAssetDataSourceFilter;
    struct Case {
        // Null means that no filter is given, and then both sides of the toolbar are offered.
        std::shared_ptr<Filter> filter;
        // The source remembered from an earlier visit, written before the browser opens. It need
        // not be one the filter offers.
        std::string stored;
        std::string shown;
        bool toolbar;
        std::string title;
        // Defaults to a tablet, so only the phone's case has to name its device.
        ns::Device::Idiom kind = ns::Device::Idiom::Pad;
    };
    // Handed to the filter with 2, the exclusive mode, these sources are left out and the
    // libraries remain to be shown.
    const std::vector<std::string> five = Filter::allSupportedDataSources();
    // In the first two cases the stored source is the files, which the filter does not offer, so
    // the offered one is shown instead. The toolbar is expected only without a filter: even files
    // and libraries together, when a filter names them, show none.
    const std::vector<Case> cases = {
        {std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourceLibrary}, 1), VoruzaAssetDataSourceFiles,
         "libraries", false, "My Libraries"},
        {std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourcePhotos}, 1), VoruzaAssetDataSourceFiles, "photos",
         false, "My Assets"},
        {std::make_shared<Filter>(Filter::List(five.begin(), five.end()), 2), VoruzaAssetDataSourceFiles, "libraries",
         false, "My Libraries"},
        {std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceLibrary}, 1),
         VoruzaAssetDataSourceFiles, "files", false, "My Assets"},
        {nullptr, VoruzaAssetDataSourcePhotos, "photos", true, "My Assets"},
        {nullptr, VoruzaAssetDataSourcePhotos, "photos", true, "My Assets", ns::Device::Idiom::Phone},
    };
    for (const auto& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.kind);
        // Which side and which source open depends on these two settings, and the case before has
        // changed them, so they are written anew each time.
        VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(false);
        VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(c.stored);
        auto navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
            VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
        // No host or blocks are given to this browser; the case takes it down itself through the
        // root at the end of the loop.
        navigation->setDataSourceFilter(c.filter);
        navigation->setCloud(cloud);
        root->presentViewController(navigation, false);
        app.advance(0.1);
        auto container = containerOf(navigation);
        auto current = container->currentComponent();
        auto recorded = std::dynamic_pointer_cast<RecordingPresentation>(current);
        // A recorded presentation gives its own name, any other component counts as the files, and
        // a missing one reads "none" so that it fails with a readable text.
        const std::string shown = recorded ? recorded->name : (current ? "files" : "none");
        EXPECT_EQ(shown, c.shown) << c.title << " " << c.stored;
        EXPECT_EQ(!container->topToolbarView()->isHidden(), c.toolbar) << c.shown;
        const bool pad = c.kind == ns::Device::Idiom::Pad;
        ASSERT_TRUE(container->navigationBarTitleView());
        // A tablet's title is the logo and a label; a phone's the grey logo alone.
        auto label = pad ? std::dynamic_pointer_cast<ui::Label>(container->navigationBarTitleView()->subviews().back())
                         : nullptr;
        // Compares two truths: a tablet must have the label and a phone must not, so a null label
        // is right in the phone's case.
        ASSERT_EQ(bool(label), pad);
        if (label)
            EXPECT_EQ(label->text(), c.title);
        else
            EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(container->navigationBarTitleView()));
        if (c.shown == "photos") {
            EXPECT_EQ(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType(), VoruzaAssetDataSourcePhotos);
            // Read once more from the written file, to show that the choice would survive a
            // restart. The line break belongs to Python's print.
            EXPECT_EQ(containersStoredSetting("keyLastAssetBrowserDataSourceType"),
                      std::string(VoruzaAssetDataSourcePhotos) + "\n");
        }
        if (c.filter && !c.filter->isInclusive()) {
            // Under the exclusive five a pick of the files falls back on them, and there is no such component.
            container->didSelectSourceType(VoruzaAssetDataSourcePhotos);
            // The photos are not offered under this filter, so the pick must neither change what
            // is shown nor be remembered as the last source.
            EXPECT_EQ(container->currentComponent(), current);
            EXPECT_EQ(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType(), VoruzaAssetDataSourceFiles);
        }
        if (c.toolbar) {
            // The title view: the logo, 6 points, the label rounded up; the underline 2 device pixels above the
            // separator, under the side shown.
            if (label) {
                auto logo = container->navigationBarTitleView()->subviews().front();
                // With a logo 24 wide and a label 90 wide, the label starts at 30 and the whole
                // title view is 120 wide.
                EXPECT_EQ(label->frame().origin.x, logo->frame().width() + 6);
                EXPECT_EQ(container->navigationBarTitleView()->frame().width(),
                          logo->frame().width() + 6 + label->frame().width());
                // A number equals its own ceiling only when it is whole, so this checks that the
                // label's width was rounded up.
                EXPECT_EQ(label->frame().width(), std::ceil(label->frame().width()));
            }
            // The underline's place comes from the button's frame, which is final only after
            // layout.
            container->view()->layoutIfNeeded();
            const auto underline = container->topToolbarSelectionUnderlineView()->frame();
            EXPECT_EQ(underline.height(), 1.0) << "2 pixels at scale 2";
            // At scale 2 a pixel is half a point. In a toolbar 44 high the underline runs from
            // 42.5 to 43.5 and the separator takes the last half point.
            EXPECT_EQ(underline.origin.y, container->topToolbarView()->bounds().height() - (1.0 + 0.5));
            EXPECT_EQ(underline.origin.x, container->myAssetsToolbarButton()->frame().origin.x);
            app.advance(0.3);
            picture(c.kind == ns::Device::Idiom::Pad ? "asset_browser_toolbar_tablet" : "asset_browser_toolbar_phone");

            // Two quick taps on the libraries: one switch, the underline under their button once it ends.
            container->handleMyLibrariesBarButton();
            // All three calls come without a turn of the loop, so the second and third arrive
            // while the first switch is still running. The libraries must stay current and the
            // underline must not turn back.
            container->handleMyAssetsBarButton();
            container->handleMyLibrariesBarButton();
            auto libraries = std::dynamic_pointer_cast<RecordingPresentation>(container->currentComponent());
            ASSERT_TRUE(libraries);
            EXPECT_EQ(libraries->name, "libraries");
            EXPECT_FALSE(VoruzaCommonLearnedSettings::IsShowingDesignLibrary()) << "stored when the spring ends";
            // Long enough for the spring to end, which is when the side is stored and the
            // underline stands under its new button.
            app.advance(0.3);
            EXPECT_TRUE(VoruzaCommonLearnedSettings::IsShowingDesignLibrary());
            EXPECT_EQ(container->topToolbarSelectionUnderlineView()->frame().origin.x,
                      container->myLibrariesToolbarButton()->frame().origin.x);

            // Offline under the one-up viewer's tagged view: no banner of the container's.
            auto oneUp = ui::View::create();
            // The container recognises the viewer by this tag, so a plain view that carries it is
            // enough.
            oneUp->setTag(kVoruzaAssetBrowserOneUpViewTag);
            window->addSubview(oneUp);
            container->showOfflineBannerAnimated(true);
            EXPECT_TRUE(container->offlineBanner()->isHidden());
            oneUp->removeFromSuperview();
            // The same call as before with the tagged view gone: now the banner shows, so it was
            // the tag that held it back.
            container->showOfflineBannerAnimated(true);
            EXPECT_FALSE(container->offlineBanner()->isHidden());
            app.advance(0.5);
            EXPECT_EQ(container->offlineBanner()->frame(), (ui::Rect{0, container->topToolbarView()->frame().maxY(),
                                                                     container->view()->bounds().width(), 30}))
                << "the banner slides out under the toolbar";
        }
        // Taken down before the next round, which presents its own browser from the same root.
        root->dismissViewControllerAnimated(false);
        app.advance(0.1);
    }
    // The last case left a phone and the libraries as the side shown; both are put back.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(false);
}

// The phones' source popup: 230 points wide at the centre of the browser raised by half its height, over the dimming;
// a pick of another source closes it and shows that source.
TEST_F(BrowserContainersTest, ThePhonePopupShowsAtTheCentreAndAPickClosesIt)
{
    auto photos = ui::Storyboard::registerStoryboard(
        VoruzaAssetBrowserContainerViewController::kPhotoStoryboardPhone,
        ns::Bundle::bundleWithPath(VoruzaUXCommon::sdkResourcesBundle()->resourcePath() + "/PhotoBrowser.bundle"));
    photos->addScene(VoruzaAssetBrowserContainerViewController::kPhotoCollectionsScene,
                     [](ui::Storyboard&) { return RecordingPresentation::create("photos"); });
    // The popup belongs to the phone's layout, so the idiom changes before the browser is
    // presented.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // Starts on the files, so that the pick of the photos below is a real change of source.
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(std::string(VoruzaAssetDataSourceFiles));
    filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourcePhotos}, 1);
    auto navigation = present();
    auto container = containerOf(navigation);
    ASSERT_TRUE(filesOf(container));

    // Called directly, in place of a tap on the title.
    container->presentSourceTypeSelectionPopover();
    auto popover = container->sourcePopover();
    auto menu = container->sourceTypeSelectionMenu();
    ASSERT_TRUE(popover && menu);
    EXPECT_TRUE(popover->isVisible());
    // The order matters further down: the photos are the second row, which is the one picked.
    EXPECT_EQ(menu->filteredAndSortedDataSources(),
              (std::vector<std::string>{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourcePhotos}));
    // The browser's whole view is what the popup is centred in, so its bounds give the expected
    // middle.
    const ui::Rect host = navigation->view()->bounds();
    const ui::Rect bubble = popover->bubbleFrame();
    EXPECT_EQ(menu->view()->frame().width(), 230);
    EXPECT_EQ(menu->view()->frame().height(), 88) << "two rows of 44";
    EXPECT_NEAR(bubble.origin.x + bubble.width() / 2, host.width() / 2, 1);
    // In a host 568 high the tip lies at (568 - 88) / 2 = 240, which is 44 above the middle at
    // 284.
    EXPECT_NEAR(popover->tipPoint().y, (host.height() - 88) / 2, 1) << "raised by half its height";
    app.advance(0.3);
    ASSERT_TRUE(container->translucentBackgroundView());
    EXPECT_GT(container->translucentBackgroundView()->alpha(), 0) << "the dimming behind it";
    // Asked for again while it is open: the same popover must come back, not a second one over it.
    container->presentSourceTypeSelectionPopover();
    EXPECT_EQ(container->sourcePopover(), popover) << "one popup at a time";
    picture("browser_source_popup_phone");

    // A pick of the photos: posted, the popup closes, the photos show.
    menu->tableView()->layoutIfNeeded();
    // Section 0, row 1: the photos in the list checked above. The table is laid out first, so its
    // rows exist when the pick arrives.
    menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), {0, 1});
    app.advance(0.5);
    // The local pointer keeps the popover alive after the container drops its menu, so it can
    // still be asked whether it shows.
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(container->sourceTypeSelectionMenu());
    auto shown = std::dynamic_pointer_cast<RecordingPresentation>(container->currentComponent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "photos");
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType(), VoruzaAssetDataSourcePhotos);
    // The dimming view itself stays with the container and is made transparent, ready for the next
    // popup.
    EXPECT_EQ(container->translucentBackgroundView()->alpha(), 0) << "the dimming went with it";
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(std::string(VoruzaAssetDataSourceFiles));
}

// The folder's bar: its right items per device kind, search in the bar with the dimming, Cancel, and the more menu.
TEST_F(BrowserContainersTest, TheBarOffersAccountSearchAndMoreAndSearchFiltersAtOnce)
{
    using Kind = ns::Device::Idiom;
    struct Case {
        Kind kind;
        bool hideAll;
        std::vector<std::string> right; // outermost first
    };
    // The account item is a tablet's alone. The setting that hides the bar's buttons takes account
    // and more away and leaves the search.
    const Case cases[] = {
        {Kind::Pad, false, {"account", "search", "more"}},
        {Kind::Phone, false, {"search", "more"}},
        {Kind::Pad, true, {"search"}},
    };
    for (const Case& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.kind);
        // Read when the bar is filled, so it is set before the browser opens, as is the idiom
        // above it.
        VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(c.hideAll);
        auto navigation = present();
        auto container = containerOf(navigation);
        auto files = filesOf(container);
        ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
        std::vector<std::string> right;
        // The items are compared by identity with the folder's own; one that is none of them is
        // written as "other" and fails the comparison instead of being passed over.
        for (const auto& item : container->navigationItem()->rightBarButtonItems())
            right.push_back(item == files->navigationBarAccountBarButtonItem()  ? "account"
                            : item == files->navigationBarSearchBarButtonItem() ? "search"
                            : item == files->navigationBarMoreBarButtonItem()   ? "more"
                                                                                : "other");
        EXPECT_EQ(right, c.right) << int(c.kind) << c.hideAll;
        root->dismissViewControllerAnimated(false);
        app.advance(0.1);
    }
    VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(false);

    // A phone's search: the field is the bar's width less Cancel and 35 points.
    ns::Device::setUserInterfaceIdiom(Kind::Phone);
    {
        auto navigation = present();
        auto files = filesOf(containerOf(navigation));
        ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
        files->searchToolbarButtonHandler();
        auto field = files->navigationBarSearchField();
        ASSERT_TRUE(field);
        cg::TextStyle cancel;
        // Measures Cancel with the font the bar is expected to use, or with the system font when
        // that one is not registered.
        cancel.font = cg::Font::fontWithName("VoruzaClean-Light", 18).value_or(cg::Font::systemFont(18));
        // The detour through float drops tiny excesses of the double before rounding up:
        // 56.0000000001 becomes 56 and not 57.
        const double cancelWidth = std::ceil(float(cg::measureText("Cancel", cancel).width));
        // On a bar 320 wide with a Cancel of 57, the field is 320 - 57 - 35 = 228 wide.
        EXPECT_EQ(field->frame().width(), navigation->navigationBar()->frame().width() - cancelWidth - 35);
        EXPECT_EQ(field->frame().height(), 35);
        ASSERT_TRUE(field->inputAccessoryView());
        EXPECT_EQ(field->inputAccessoryView()->frame().height(), 44) << "the keyboard's Done bar";
        // Ends the search before the browser goes, so the field is no longer being edited during
        // the dismissal.
        files->resetNavigationBar();
        root->dismissViewControllerAnimated(false);
        app.advance(0.1);
    }

    // A tablet's search: one letter filters at once, an empty field dims the folder, so does the clear button;
    // Cancel brings the close item and the title view back.
    ns::Device::setUserInterfaceIdiom(Kind::Pad);
    auto navigation = present();
    auto container = containerOf(navigation);
    auto files = filesOf(container);
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    auto item = container->navigationItem();
    // Kept for the end of the test: Cancel has to bring back this very view.
    const auto titleView = item->titleView();
    ASSERT_TRUE(titleView);
    files->searchToolbarButtonHandler();
    auto field = files->navigationBarSearchField();
    ASSERT_TRUE(field);
    // The search opens ready for typing, with no tap on the field needed.
    EXPECT_TRUE(field->isEditing());
    // Scaled to 0 to 255, the three parts are 39, 149 and 245; the small tolerance allows for the
    // division by 255.
    EXPECT_NEAR(field->tintColor().red * 255, 0x27, 0.01) << "the caret's blue";
    EXPECT_NEAR(field->tintColor().green * 255, 0x95, 0.01);
    EXPECT_NEAR(field->tintColor().blue * 255, 0xf5, 0.01);
    EXPECT_TRUE(files->searching());
    // The field needs the room, so the title view and the left items are taken off the bar for the
    // length of the search.
    EXPECT_FALSE(item->titleView());
    EXPECT_TRUE(item->leftBarButtonItems().empty());
    const auto dimming = files->translucentSearchView();
    app.advance(0.3);
    EXPECT_FALSE(dimming->isHidden());
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.25) << "an empty field dims the folder";
    field->insertText("9");
    EXPECT_EQ(files->searchText(), std::optional<std::string>("9"));
    EXPECT_EQ(files->dataSource()->filterString(), std::optional<std::string>("9")) << "at once, no delay";
    app.advance(0.3);
    EXPECT_TRUE(dimming->isHidden());
    // With the newest first, a first page of 30 pictures ends at picture 32, so 29, 19 and 9 lie
    // on later pages. The count reaches 6 only when those are in and filtered too.
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() == 6; })) << "9, 19, 29, 39, 49 and 59";
    field->pressKey(ui::EditingKey::Backspace);
    // An emptied field gives an empty text, not a missing one; the clear button below gives none
    // at all. Both dim the folder again.
    EXPECT_EQ(files->searchText(), std::optional<std::string>(""));
    EXPECT_FALSE(dimming->isHidden()) << "emptied: dimmed again";
    app.advance(0.3);
    field->insertText("Ελ");
    // At 0.2 s the fade of 0.25 s is not over; the 0.1 s added below takes it to 0.3 s, and only
    // then is the view hidden.
    app.advance(0.2);
    EXPECT_FALSE(dimming->isHidden()) << "fading out over 0.25 s";
    app.advance(0.1);
    EXPECT_TRUE(dimming->isHidden());
    picture("browser_search_bar_tablet");
    // A real touch sent through the window, so the clear button must be found by hit testing, as
    // it is under a finger.
    ui::testing::TouchDriver touches(window);
    // The button's rectangle is in the field's coordinates, while the touch needs the window's.
    const ui::Rect clear = field->convertRectToView(field->clearButtonRect(), window.get());
    touches.tap({clear.origin.x + clear.width() / 2, clear.origin.y + clear.height() / 2});
    EXPECT_FALSE(files->searchText());
    EXPECT_FALSE(files->dataSource()->filterString()) << "the clear button clears the filter";
    app.advance(0.3);
    EXPECT_FALSE(dimming->isHidden());

    files->resetNavigationBar();
    EXPECT_FALSE(files->searching());
    EXPECT_EQ(item->titleView(), titleView);
    // The close item belongs to the container, yet the folder's search took it off the bar and has
    // to return it.
    EXPECT_EQ(item->leftBarButtonItem(), container->navigationBarCloseBarButtonItem());
    EXPECT_FALSE(files->navigationBarSearchField());

    // The more menu in a popover from its item: every bar item disabled until a tap outside it.
    window->layoutIfNeeded();
    files->moreToolbarButtonHandler();
    ASSERT_TRUE(files->toolbarPopoverController());
    EXPECT_TRUE(files->toolbarPopoverController()->isPopoverVisible());
    // While the menu is open a tap on a bar item must not start a second action behind it.
    for (const auto& barItem : item->rightBarButtonItems())
        EXPECT_FALSE(barItem->isEnabled());
    EXPECT_FALSE(item->leftBarButtonItem()->isEnabled());
    app.advance(0.3);
    picture("browser_more_menu_tablet");
    // A point near the left edge and far below the bar, away from the menu at the right, so it
    // counts as a tap outside.
    touches.tap({20, 700});
    app.advance(0.5);
    // After a tap outside, the controller is still held but no longer visible.
    EXPECT_FALSE(files->toolbarPopoverController()->isPopoverVisible());
    for (const auto& barItem : item->rightBarButtonItems())
        EXPECT_TRUE(barItem->isEnabled());
    // A pick in the menu closes it as well, and the bar is usable again.
    files->moreToolbarButtonHandler();
    ASSERT_TRUE(files->toolbarPopoverController()->isPopoverVisible());
    files->didSelectChangeSortType();
    app.advance(0.5);
    // After a pick the controller may be gone altogether or merely hidden; either counts as
    // closed.
    EXPECT_FALSE(files->toolbarPopoverController() && files->toolbarPopoverController()->isPopoverVisible());
    for (const auto& barItem : item->rightBarButtonItems())
        EXPECT_TRUE(barItem->isEnabled());
    EXPECT_TRUE(item->leftBarButtonItem()->isEnabled());
    // The pick also changed the order and so sent a new listing; it is let in before the test
    // ends. The stored order went from 0 to 1 and is put back below.
    ASSERT_TRUE(settle([&] { return !files->dataSource()->loadingItems(); }));
    VoruzaCommonLearnedSettings::setLastFilesSortType(0);
}

// Inside a folder a phone's search takes the back button's place; Cancel gives the back button and the folder's
// name back.
TEST_F(BrowserContainersTest, CancelInAFolderBringsBackItsBackButtonAndName)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The idiom is already a phone's here, so both the browser and the folder pushed later are
    // laid out as on a phone.
    auto navigation = present();
    ASSERT_TRUE(settle([&] { return filesOf(containerOf(navigation))->dataSource()->count() > 0; }));
    auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
        VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kContainerScene));
    ASSERT_TRUE(folder);
    auto greek = VoruzaAssetFolder::folderFromHref("/files/Ελληνικά/", cloud);
    greek->setName("Ελληνικά"); // as its listing names it
    folder->setTargetFolder(greek);
    folder->setCloud(cloud);
    navigation->pushViewController(folder, false);
    app.advance(1);
    auto bar = navigation->navigationBar();
    auto item = folder->navigationItem();
    // The back button looked at below is the bar's, so the folder's item must be the one on top
    // for it to mean anything.
    ASSERT_EQ(bar->topItem(), item);
    ASSERT_TRUE(bar->backButton());
    EXPECT_FALSE(bar->backButton()->isHidden());
    EXPECT_EQ(item->title(), "Ελληνικά");

    folder->searchToolbarButtonHandler();
    ASSERT_TRUE(folder->navigationBarSearchField());
    // The title is emptied and not merely covered, so its text has to be kept somewhere for Cancel
    // to give back.
    EXPECT_EQ(item->title(), "");
    EXPECT_EQ(item->leftBarButtonItems().size(), 2u) << "the field and Cancel where the back button was";
    // Any of three states will do: the bar has no back button, has a hidden one, or has one that
    // is not placed on it.
    EXPECT_TRUE(!bar->backButton() || bar->backButton()->isHidden() || !bar->backButton()->superview());

    // Called directly, in place of a tap on Cancel.
    folder->resetNavigationBar();
    EXPECT_FALSE(folder->navigationBarSearchField());
    EXPECT_TRUE(item->leftBarButtonItems().empty());
    EXPECT_EQ(item->title(), "Ελληνικά");
    // The controller has a title besides its bar item's, and emptying one must not leave the other
    // without the name.
    EXPECT_EQ(folder->title(), "Ελληνικά");
    ASSERT_TRUE(bar->backButton());
    EXPECT_FALSE(bar->backButton()->isHidden());
    // A button can exist unhidden and still not be on the bar, so its place in a superview is
    // checked as well.
    EXPECT_TRUE(bar->backButton()->superview()) << "the back button is back on the bar";
}

// A phone's more menu: a popover view at the centre of the browser's content, over the dimming.
TEST_F(BrowserContainersTest, APhonesMoreMenuShowsAtTheCentreOverTheDimming)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto navigation = present();
    auto container = containerOf(navigation);
    auto files = filesOf(container);
    ASSERT_TRUE(settle([&] { return files->dataSource()->count() > 0; }));
    files->moreToolbarButtonHandler();
    auto popover = files->toolbarButtonPopover();
    ASSERT_TRUE(popover && files->moreToolbarPopoverMenu());
    EXPECT_TRUE(popover->isVisible());
    const ui::Rect content = container->containerView()->bounds();
    // The popover's frames are in the navigation view's coordinates, so the content's centre is
    // converted into them before it is compared.
    const ui::Point centre = container->containerView()->convertPointToView({content.width() / 2, content.height() / 2},
                                                                            navigation->view().get());
    const ui::Rect bubble = popover->bubbleFrame();
    EXPECT_NEAR(bubble.origin.x + bubble.width() / 2, centre.x, 1);
    const double menuHeight = files->moreToolbarPopoverMenu()->view()->frame().height();
    // The tip lies half the menu's height above the centre: with the centre at 300 and a menu of
    // 88, at 256.
    EXPECT_NEAR(popover->tipPoint().y, centre.y - menuHeight / 2, 1);
    app.advance(0.3);
    ASSERT_TRUE(container->translucentBackgroundView());
    EXPECT_GT(container->translucentBackgroundView()->alpha(), 0);
    picture("browser_more_menu_phone");
    files->showMoreMenu(false);
    // Looked up before the loop turns, while the animation is still on the layer; the cast gives
    // access to it as a basic animation.
    auto lift = std::dynamic_pointer_cast<ca::BasicAnimation>(
        container->translucentBackgroundView()->layer()->animationForKey("opacity"));
    ASSERT_TRUE(lift) << "the dimming fades away with the menu";
    EXPECT_DOUBLE_EQ(lift->duration(), 0.25);
    app.advance(0.5);
    // The popover is let go once its fade is over, while the dimming view stays behind, fully
    // transparent.
    EXPECT_FALSE(files->toolbarButtonPopover());
    EXPECT_EQ(container->translucentBackgroundView()->alpha(), 0);

    // A turn closes the menu; More opens it again (a closed menu is let go only once its popover is gone).
    files->moreToolbarButtonHandler();
    ASSERT_TRUE(files->toolbarButtonPopover() && files->toolbarButtonPopover()->isVisible());
    // The turn is announced by a direct call; the device does not really rotate. The half second
    // below outlasts the 0.3 s given for it.
    files->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.3);
    app.advance(0.5);
    EXPECT_FALSE(files->toolbarButtonPopover());
    files->moreToolbarButtonHandler();
    ASSERT_TRUE(files->toolbarButtonPopover());
    // A menu still held from before the turn would stand in the way of this one, so being asked
    // twice in a row must end in a visible popover.
    EXPECT_TRUE(files->toolbarButtonPopover()->isVisible());
}

} // namespace
