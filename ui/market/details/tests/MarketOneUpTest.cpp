#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetSave.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "ui/market/details/VoruzaMarketAssetOneUpViewController.h"
#include "ui/market/tests/MarketTestSupport.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace {

using OneUp = VoruzaMarketAssetOneUpViewController;
using FirstUse = VoruzaMarketDesignLibraryFirstUseViewController;
const char kCopy[] = "/api/v1/market/assets/asset-1/copy";
const char kAdd[] = "/api/v1/market/assets/asset-1/addtolibrary/library-1";

// The one-up view of the server's first asset in a navigation controller in a window, with one design library
// in a scripted manager.
class MarketOneUpTest : public markettest::MarketRecordTest {
protected:
    explicit MarketOneUpTest(ns::Device::Idiom idiom = ns::Device::Idiom::Pad, bool withLibrary = true)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        OneUp::registerScenes();
        if (withLibrary)
            library = libraries.manager().addLibrary("library-1");
        facade()->setLibrariesLoaded(true);
        // A 500 answers at once, without the service's retries on the clock.
        session()->service()->setRetryOn5xxDelays({});
        asset = servedAsset(1);
    }
    ~MarketOneUpTest() override
    {
        facade()->setLibrariesLoaded(false);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    static std::shared_ptr<VoruzaMarketDesignLibrary> facade()
    {
        return VoruzaMarketDesignLibrary::sharedDesignLibrary();
    }
    void show(const VoruzaMarketAsset::Ptr& shown)
    {
        oneUp = std::dynamic_pointer_cast<OneUp>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(OneUp::kSceneIdentifier));
        ASSERT_TRUE(oneUp);
        oneUp->setAsset(shown);
        oneUp->setCloud(cloud);
        navigation = ui::NavigationController::create(oneUp);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        app.advance(1);
        window->layoutIfNeeded();
    }
    std::vector<std::string> sent(const std::string& part)
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests())
            if (request.path.find(part) != std::string::npos)
                found.push_back(request.target());
        return found;
    }
    // What shows over the screen: presented by it, or by the navigation controller it is in.
    std::shared_ptr<ui::ViewController> presented()
    {
        if (auto shown = oneUp->presentedViewController())
            return shown;
        return navigation->presentedViewController();
    }
    std::shared_ptr<ui::AlertController> alert() { return std::dynamic_pointer_cast<ui::AlertController>(presented()); }
    // Both answers in (or the first failure), then the spin's end on the manual clock.
    [[nodiscard]] bool settled(std::size_t requests)
    {
        const bool answered =
            ns::testing::runMainUntil([&] { return sent("/copy").size() + sent("/addtolibrary/").size() >= requests; });
        for (int step = 0; step < 21 && oneUp->isSpinning(); ++step)
            app.advance(0.1);
        // The answers come on the network's threads.
        (void)ns::testing::runMainUntil([&] { return !oneUp->isSpinning(); }); // judged below
        if (!answered || oneUp->isSpinning())
            ADD_FAILURE() << "copies " << sent("/copy").size() << ", adds " << sent("/addtolibrary/").size();
        return answered && !oneUp->isSpinning();
    }
    // Whether the button's image is the market image of that name, pixel for pixel.
    bool buttonShows(const char* name)
    {
        const cg::Image shown = oneUp->downloadButton->imageForState(ui::ControlStateNormal);
        const cg::Image wanted = marketImage(name);
        if (shown.isNull() || wanted.isNull() || shown.width() != wanted.width() || shown.height() != wanted.height() ||
            shown.bytesPerRow() != wanted.bytesPerRow())
            return false;
        return std::memcmp(shown.data(), wanted.data(), shown.bytesPerRow() * std::size_t(shown.height())) == 0;
    }
    static cg::Image marketImage(const char* name)
    {
        return VoruzaUXMarketAssetBrowserImpl::imageNamed(name).value_or(cg::Image());
    }

    ui::testing::ApplicationScope app;
    voruza::testing::LibraryManagerScope libraries;
    std::shared_ptr<voruza::testing::LibraryDouble> library;
    VoruzaMarketAsset::Ptr asset;
    std::shared_ptr<OneUp> oneUp;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

class MarketOneUpPhoneTest : public MarketOneUpTest {
protected:
    explicit MarketOneUpPhoneTest(bool withLibrary = true) : MarketOneUpTest(ns::Device::Idiom::Phone, withLibrary) {}
};

class MarketOneUpFirstUserTest : public MarketOneUpPhoneTest {
protected:
    MarketOneUpFirstUserTest() : MarketOneUpPhoneTest(false) {}
};

TEST_F(MarketOneUpTest, ADownloadedAssetOpensAtOnceWithoutAChooserAndRefusesThePopoverSegue)
{
    asset->setDownloaded(true);
    show(asset);
    EXPECT_TRUE(oneUp->isDownloaded());
    const void* opened = nullptr;
    int chooserAsks = 0;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto open = center.addObserver(VoruzaMarketAssetDidOpenAssetNotification, nullptr,
                                   [&](const ns::Notification& n) { opened = n.object; });
    auto chooser = center.addObserver(ShowVoruzaMarketDesignLibraryPopover, nullptr,
                                      [&](const ns::Notification&) { ++chooserAsks; });
    auto first = center.addObserver(ShowVoruzaMarketDesignLibraryFirstUseDialog, nullptr,
                                    [&](const ns::Notification&) { ++chooserAsks; });
    oneUp->downloadButtonPressed();
    app.advance(1);
    EXPECT_EQ(opened, asset.get());
    EXPECT_EQ(chooserAsks, 0);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(oneUp->shouldPerformSegueWithIdentifier(OneUp::kLibraryPopoverSegue, oneUp->downloadButton.get()));
    EXPECT_TRUE(oneUp->shouldPerformSegueWithIdentifier(OneUp::kProfileSegue, oneUp->creatorNameButton.get()));
}

TEST_F(MarketOneUpTest, OnATabletTheButtonsTapOpensTheChooserOrWithoutALibraryListTheFirstUseDialog)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "a library" : "no list yet");
        facade()->setLibrariesLoaded(listed);
        show(asset);
        oneUp->downloadButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        app.advance(1);
        auto chooser = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryPopoverViewController>(presented());
        EXPECT_EQ(bool(chooser), listed);
        if (chooser)
            EXPECT_GT(chooser->view()->bounds().height(), 100) << "the popover has the chooser's rows' size";
        EXPECT_EQ(bool(std::dynamic_pointer_cast<FirstUse>(presented())), !listed);
        if (auto shown = presented())
            shown->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketOneUpFirstUserTest, NoLibrariesOrNoListLeadToTheFirstUseDialogAndOneOrMoreToTheChooser)
{
    show(asset);
    struct Case {
        const char* what;
        bool loaded;
        const char* added;
        bool chooser;
    };
    // Libraries on disk with names, so the chooser's picture shows what a person reads.
    libraries.manager().setRootFolder(dir + "/libraries");
    for (const auto& c : {Case{"no libraries", true, nullptr, false}, Case{"no list yet", false, "Mood Board", false},
                          Case{"one library", true, nullptr, true},
                          Case{"two libraries", true, "\u03a3\u03ba\u03af\u03c4\u03c3\u03b1 Ink Studies", true}}) {
        SCOPED_TRACE(c.what);
        if (c.added) {
            ns::ErrorPtr error;
            auto named = VoruzaLibraryComposite::libraryWithName(c.added, &error);
            ASSERT_TRUE(named) << (error ? error->description() : c.added);
            libraries.manager().addLibrary(named);
        }
        facade()->setLibrariesLoaded(c.loaded);
        oneUp->downloadButtonPressed();
        app.advance(1);
        EXPECT_EQ(bool(oneUp->designLibPopoverView()), c.chooser);
        EXPECT_EQ(bool(oneUp->designLibFirstUsePopoverView()), !c.chooser);
        if (c.chooser) {
            // Never taller than the window less 70, always 70 narrower.
            const ui::Rect chooser = oneUp->designLibController()->view()->frame();
            EXPECT_LE(chooser.size.height, window->bounds().size.height - 70);
            EXPECT_DOUBLE_EQ(chooser.size.width, window->bounds().size.width - 70);
            window->layoutIfNeeded();
            ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_oneup_phone_chooser");
            oneUp->designLibPopoverView()->dismiss(false);
        } else {
            // The dialog stands in the middle of the window.
            auto dialog = oneUp->designLibFirstUsePopoverView();
            const ui::Rect content = dialog->contentView()->convertRectToView(dialog->contentView()->bounds(), nullptr);
            EXPECT_NEAR(content.minY() + content.height() / 2, window->bounds().height() / 2, 1);
            EXPECT_NEAR(content.minX() + content.width() / 2, window->bounds().width() / 2, 1);
            oneUp->firstUseDialogCancelled();
        }
        app.advance(1);
        EXPECT_FALSE(oneUp->designLibPopoverView());
        EXPECT_FALSE(oneUp->designLibFirstUsePopoverView());
    }
}

TEST_F(MarketOneUpPhoneTest, AChosenLibraryGetsTheCopyAndTheAddClosesTheChooserAndOpensAfterTwoSeconds)
{
    show(asset);
    oneUp->downloadButtonPressed();
    app.advance(1);
    ASSERT_TRUE(oneUp->designLibPopoverView());
    oneUp->compositeSelected(library);
    EXPECT_FALSE(oneUp->designLibPopoverView()) << "the floating chooser closes";
    EXPECT_TRUE(oneUp->isSpinning());
    EXPECT_FALSE(oneUp->downloadButton->isEnabled());
    EXPECT_TRUE(oneUp->downloadButton->imageView()->layer()->animationForKey(OneUp::kSpinKey));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return oneUp->save() && oneUp->save()->isAnswered(); }));
    app.advance(1.5);
    EXPECT_FALSE(oneUp->isDownloaded()) << "both answered, but the spin has not run its two seconds";
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(sent("/copy"), std::vector<std::string>{std::string(kCopy) + "?"});
    EXPECT_EQ(sent("/addtolibrary/"), std::vector<std::string>{kAdd});
    EXPECT_TRUE(oneUp->isDownloaded());
    EXPECT_TRUE(asset->isDownloaded());
    EXPECT_TRUE(oneUp->downloadButton->isEnabled());
    EXPECT_TRUE(buttonShows("open"));
    EXPECT_FALSE(alert());
}

TEST_F(MarketOneUpTest, AFailedCopyOrAddShowsOneAlertAndTheDownloadLookAgain)
{
    show(asset);
    struct Case {
        const char* what;
        bool copyFails, addFails;
    };
    for (const auto& c :
         {Case{"copy 500, add 202", true, false}, Case{"add 500", false, true}, Case{"both 500", true, true}}) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        server.clearAnswers();
        if (c.copyFails)
            server.setAnswer(kCopy, voruza::testing::MarketAnswer::of(500));
        if (c.addFails)
            server.setAnswer(kAdd, voruza::testing::MarketAnswer::of(500));
        oneUp->compositeSelected(library);
        ASSERT_TRUE(settled(2));
        // The second answer of "both" comes after the first one settled the button.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return oneUp->save() && oneUp->save()->isAnswered(); }));
        app.advance(1);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        EXPECT_FALSE(oneUp->isDownloaded());
        EXPECT_FALSE(asset->isDownloaded());
        EXPECT_TRUE(oneUp->downloadButton->isEnabled());
        EXPECT_TRUE(buttonShows("download"));
        auto shown = alert();
        ASSERT_TRUE(shown) << "the error alert";
        EXPECT_TRUE(oneUp->isShowingAlert());
        shown->chooseAction(*shown->actions().front());
        app.advance(1);
        EXPECT_FALSE(oneUp->isShowingAlert());
        EXPECT_FALSE(presented()) << "one alert, however many failures";
    }
}

TEST_F(MarketOneUpTest, AnInterruptedSpinOnlyRemovesTheRotation)
{
    show(asset);
    libraries.manager().setSyncing(true); // the add stays back: nothing settles meanwhile
    oneUp->compositeSelected(library);
    auto layer = oneUp->downloadButton->imageView()->layer();
    auto spin = layer->animationForKey(OneUp::kSpinKey);
    ASSERT_TRUE(spin);
    oneUp->animationDidStop(*spin, false);
    EXPECT_FALSE(layer->animationForKey(OneUp::kSpinKey));
    EXPECT_FALSE(oneUp->isDownloaded());
    EXPECT_FALSE(oneUp->downloadButton->isEnabled());
    EXPECT_TRUE(buttonShows("collection-view-cell-download-button-spinner"));
    libraries.manager().setSyncing(false);
    app.advance(0.2);
    (void)ns::testing::runMainUntil([&] { return sent("/addtolibrary/").size() == 1; }); // let the save end
}

TEST_F(MarketOneUpTest, TheAddWaitsForARunningSyncOnTheClockWhileTheMainThreadServesTimers)
{
    show(asset);
    libraries.manager().setSyncing(true);
    int ticks = 0;
    auto other = ns::Timer::scheduledTimer(std::chrono::milliseconds(100), true, [&ticks](ns::Timer&) { ++ticks; });
    const int before = libraries.manager().syncStatusReads();
    oneUp->compositeSelected(library);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !sent("/copy").empty(); }));
    app.advance(4.95);
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_TRUE(sent("/addtolibrary/").empty()) << "before the fiftieth pause";
    EXPECT_EQ(libraries.manager().syncStatusReads() - before, 50) << "the first read and one after each pause so far";
    EXPECT_GE(ticks, 40) << "the main thread kept serving";
    app.advance(0.1);
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return !sent("/addtolibrary/").empty(); }));
    EXPECT_EQ(libraries.manager().syncStatusReads() - before, 51) << "51 reads and 50 pauses in all";
    other->invalidate();
    libraries.manager().setSyncing(false);
    ASSERT_TRUE(settled(2));
    EXPECT_TRUE(oneUp->isDownloaded());
}

TEST_F(MarketOneUpTest, ACreatorWithoutADisplayNameFillsTheByArtistTextWithNothing)
{
    auto json = nlohmann::json::parse(server.assetJSON(1));
    json["_embedded"]["creators"][0].erase("display_name");
    show(assetFrom(json.dump()));
    const std::string format = VoruzaUXAppLibraryImpl::frameworkBundle()->localizedString("IDS_APPLIBRARY_BY_ARTIST");
    const std::string expected = format.substr(0, format.find("%@")) + format.substr(format.find("%@") + 2);
    EXPECT_EQ(oneUp->creatorNameButton->titleForState(ui::ControlStateNormal).value_or("?"), expected);
}

// Margins and bars by idiom, orientation and chrome.
TEST_F(MarketOneUpTest, MarginsAndBarsFollowTheOrientationTheChromeAndTheIdiom)
{
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    struct Case {
        ns::Device::Idiom idiom;
        ui::InterfaceOrientation orientation;
        bool hideChrome;
        double margin, bottomBar;
    };
    using O = ui::InterfaceOrientation;
    for (const auto& c : {Case{ns::Device::Idiom::Pad, O::LandscapeLeft, false, 128, 70},
                          Case{ns::Device::Idiom::Pad, O::LandscapeRight, false, 128, 70},
                          Case{ns::Device::Idiom::Pad, O::Portrait, false, 20, 70},
                          Case{ns::Device::Idiom::Pad, O::LandscapeLeft, true, 0, 0},
                          Case{ns::Device::Idiom::Phone, O::Portrait, false, 20, 135}}) {
        SCOPED_TRACE(std::to_string(int(c.orientation)) + (c.hideChrome ? " hidden" : " shown"));
        ns::Device::setUserInterfaceIdiom(c.idiom);
        show(asset);
        if (c.hideChrome) {
            oneUp->toggleChrome();
            oneUp->toggleChrome();
        }
        if (c.hideChrome)
            oneUp->toggleChrome();
        oneUp->willRotateToInterfaceOrientation(c.orientation, 0);
        EXPECT_DOUBLE_EQ(oneUp->topViewLeadingConstraint->constant(), c.margin);
        EXPECT_DOUBLE_EQ(oneUp->topViewTrailingConstraint->constant(), c.margin);
        EXPECT_DOUBLE_EQ(oneUp->bottomViewHeightConstraint->constant(), c.bottomBar);
        EXPECT_DOUBLE_EQ(oneUp->topViewHeightConstraint->constant(), c.hideChrome ? 0 : 70);
    }
}

TEST_F(MarketOneUpTest, ATapOnThePreviewHidesTheBarsAndTellsTheViewerAndASecondShowsThem)
{
    show(asset);
    // The large preview in, its spinner stopped.
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        return !sent("/rendition").empty() && !oneUp->assetSpinner->isAnimating();
    }));
    app.advance(1);
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_oneup_chrome");
    // The preview spans the width between the bars; the bottom bar spans it too; "Download" is the market's blue.
    const double width = oneUp->view()->bounds().width();
    EXPECT_EQ(oneUp->assetContainerView->frame().minX(), 0);
    EXPECT_EQ(oneUp->assetContainerView->frame().width(), width);
    EXPECT_EQ(oneUp->assetContainerView->frame().maxY(), oneUp->bottomView->frame().minY());
    EXPECT_EQ(oneUp->bottomView->frame().minX(), 0);
    EXPECT_EQ(oneUp->bottomView->frame().width(), width);
    const auto blue = oneUp->downloadButton->titleColorForState(ui::ControlStateNormal);
    EXPECT_EQ(std::lround(blue.red * 255), 32);
    EXPECT_EQ(std::lround(blue.green * 255), 152);
    EXPECT_EQ(std::lround(blue.blue * 255), 245);
    ui::testing::TouchDriver touches(window);
    std::vector<bool> told;
    auto notice = ns::NotificationCenter::defaultCenter().addObserver(
        AssetBrowserOneUpViewHideChromeNotification, nullptr, [&](const ns::Notification& n) {
            told.push_back(n.userInfo && n.userInfo->objectForKey("hideChrome").boolValue());
        });
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hide" : "show");
        touches.tap(oneUp->assetContainerView->convertPointToView(
            {oneUp->assetContainerView->bounds().width() / 2, oneUp->assetContainerView->bounds().height() / 2},
            nullptr));
        app.advance(1);
        window->layoutIfNeeded();
        EXPECT_EQ(oneUp->shouldHideStatusBar(), hidden);
        EXPECT_EQ(oneUp->topView->isHidden(), hidden);
        EXPECT_EQ(oneUp->topView->frame().size.height, hidden ? 0 : 70);
        EXPECT_EQ(oneUp->bottomView->frame().size.height, hidden ? 0 : 70);
        EXPECT_EQ(navigation->isNavigationBarHidden(), hidden);
        EXPECT_EQ(oneUp->assetViewController()->view()->isUserInteractionEnabled(), hidden);
        if (hidden) {
            const cg::Image shown = ca::Compositor::renderImage(*window->layer(), 1);
            ui::testing::writeTestPng(shown, "market_oneup_no_chrome");
            // Along the window's foot, only the dark background: the bar of no height takes its button along.
            const cg::Image rgba = shown.converted(cg::PixelFormat::RGBA8Premultiplied);
            int lit = 0;
            for (int y = rgba.height() - 20; y < rgba.height(); ++y)
                for (int x = 0; x < rgba.width(); ++x)
                    lit += rgba.row(y)[4 * x + 2] > 100;
            EXPECT_EQ(lit, 0);
        }
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
