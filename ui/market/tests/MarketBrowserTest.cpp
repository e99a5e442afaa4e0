/*
 * Drives the market browser from the host's side: a test opens it over a window's root controller,
 * answers the sign-in, then acts through buttons, notifications or cloud changes and looks at what
 * the host heard. The fixture collects picks and errors, where an empty pick means that the
 * browser closed without a choice. Time moves only when a test advances the application, so checks
 * made without an advance prove that something happened at once. Other tests cover the filter, the
 * private cloud overlay, the bars and the layout after a turn.
 */
#include "model/network/VoruzaCloudManager.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/market/browser/VoruzaMarketUnsupportedOverlayViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/market/testing/ScriptedMarketBrowser.h"

#include "MarketTestSupport.h"

namespace {

using markettest::detailsOf;
using Auth = voruza::testing::VoruzaAuthDouble;
using Main = VoruzaMarketAssetMainViewController;

// The market's own presenter over a window's root controller, the auth double answering sign-ins when told,
// and the server's cloud as the default one.
class MarketBrowserTest : public markettest::MarketRecordTest {
protected:
    // The base fixture is built first, so its cloud and manager can be used here. Sign-ins are
    // left pending, which lets a test change clouds or inspect the presenter between opening and
    // presenting.
    MarketBrowserTest()
    {
        // The idiom is process-wide state; the destructor puts the phone back for the tests that
        // follow.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        manager->list = {cloud};
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auth.auth().setSignInAnswer(Auth::SignInAnswer::WhenAnswered);
    }
    ~MarketBrowserTest() override
    {
        // A page still on its way when the server goes would wait out its time-out.
        for (const auto& container : containers)
            if (auto source = container->dataSource())
                (void)ns::testing::runMainUntil([&] { return !source->loadingItems(); });
        // The browser is reached through one shared object, so a presentation left open would
        // still be there for the next test. The advance lets the dismissal finish while the window
        // lives.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // Opens the browser with blocks that record into the fixture. Without a parent the root is
    // used; turning the last argument off passes the missing parent on as it is, which makes the
    // presenter find one itself.
    void open(VoruzaUXMarketAssetBrowserConfiguration configuration = {},
              std::shared_ptr<ui::ViewController> parent = nullptr, bool useRoot = true)
    {
        VoruzaUXMarketAssetBrowser::sharedBrowser()->popupMarketAssetBrowserWithParent(
            useRoot && !parent ? root : parent, configuration,
            [this](const std::shared_ptr<VoruzaMarketAsset>& asset) { picks.push_back(asset); },
            [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    }
    // Answers the pending sign-in with success and lets a second of application time pass, so the
    // browser is presented on return. A sign-in must be waiting, so a test opens first.
    void answerSignIn()
    {
        auth.auth().answer(true);
        app.advance(1);
    }
    // Looked up afresh at each call; null when nothing is presented or when it is some other
    // controller.
    std::shared_ptr<Main> shown() const { return std::dynamic_pointer_cast<Main>(root->presentedViewController()); }
    // Besides returning the container it remembers it, so the destructor can wait for pages still
    // loading. Reach containers through this method, or such a page goes unnoticed. A missing
    // browser gives null.
    std::shared_ptr<VoruzaMarketAssetContainerViewController> containerOf(const std::shared_ptr<Main>& main)
    {
        auto container = main ? main->rootViewController() : nullptr;
        if (container)
            containers.push_back(container);
        return container;
    }

    // Members are destroyed in reverse order, so the window and its root go before the application
    // scope they live in. Keep the scope first.
    ui::testing::ApplicationScope app;
    voruza::testing::MarketBrowserScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    // The length tells how often the host was called, and a null entry is a close without a
    // choice, so both matter in the checks.
    std::vector<std::shared_ptr<VoruzaMarketAsset>> picks;
    std::vector<ns::ErrorPtr> errors;
    std::vector<std::shared_ptr<VoruzaMarketAssetContainerViewController>> containers;
};

TEST_F(MarketBrowserTest, AnOpenedAssetReachesTheHostOnceAndTheBrowserCloses)
{
    open();
    answerSignIn();
    auto main = shown();
    ASSERT_TRUE(main);
    ASSERT_TRUE(containerOf(main));
    auto asset = servedAsset(3);
    // The notice carries a plain pointer, yet the host must get a shared one to the same object.
    // The local variable keeps the asset alive meanwhile.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketAssetDidOpenAssetNotification,
                                                                 asset.get());
    app.advance(1);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], asset);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(errors.empty());
    // A notice without an asset chooses nothing.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketAssetDidOpenAssetNotification);
    app.advance(1);
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(MarketBrowserTest, CloseAndADetailsScreensDismissGiveNoneOnce)
{
    open();
    answerSignIn();
    auto container = containerOf(shown());
    ASSERT_TRUE(container);
    // The container is held in a local variable, so it outlives the closing and can be tapped
    // again below, where the second tap must add no further pick.
    container->closeButtonTapped();
    app.advance(1);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_FALSE(picks[0]);
    EXPECT_FALSE(root->presentedViewController());
    container->closeButtonTapped();
    app.advance(1);
    EXPECT_EQ(picks.size(), 1u);

    picks.clear();
    open();
    answerSignIn();
    ASSERT_TRUE(shown());
    // The second round ends through a notification instead of the button, and the host must not be
    // able to tell the two apart.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketAssetDidDismissNotification);
    app.advance(1);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_FALSE(picks[0]);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(MarketBrowserTest, TheFilterTypeSetsInclusiveness)
{
    // Of the three types, 2 makes the listed categories the ones left out; 0 and 1 both make them
    // the ones shown.
    for (const auto& [type, inclusive] : std::vector<std::pair<int, bool>>{{2, false}, {0, true}, {1, true}}) {
        VoruzaUXMarketAssetBrowserConfiguration configuration;
        configuration.setCategories({"brushes"});
        configuration.setCategoryFilterType(type);
        open(configuration);
        // The sign-in is still pending here, so this checks that the main controller has its
        // filter before it is presented.
        auto presenter = VoruzaUXMarketAssetBrowser::sharedBrowser()->marketAssetBrowser();
        ASSERT_TRUE(presenter);
        EXPECT_EQ(presenter->mainController()->filterIsInclusive(), inclusive) << type;
        EXPECT_EQ(presenter->mainController()->filter(), std::vector<std::string>{"brushes"});
        // The grid of the presented browser reads the same filter, and so does the listing.
        answerSignIn();
        auto container = containerOf(shown());
        ASSERT_TRUE(container && container->grid());
        EXPECT_EQ(container->grid()->isFilterInclusive(), inclusive) << type;
        EXPECT_EQ(container->grid()->categoryFilter(), std::vector<std::string>{"brushes"});
        // The data source takes it once the categories came.
        auto source = container->dataSource();
        // Either state will do: a page under way or one already loaded shows that the categories
        // have arrived, and a quick answer may skip past the first between two looks.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return source->loadingItems() || source->firstPageLoaded(); }));
        EXPECT_EQ(source->isCategoryFilterInclusive(), inclusive) << type;
        // The next round opens over the same root, which must not be presenting anything by then.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketBrowserTest, ParentsAndErrorsBeforePresenting)
{
    // No parent: the controller of the key window's first view.
    open({}, nullptr, false);
    auto presenter = VoruzaUXMarketAssetBrowser::sharedBrowser()->marketAssetBrowser();
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->parentController(), root);
    // A refused sign-in: its code, 7, has to reach the host unchanged, and nothing may be
    // presented.
    auth.auth().answer(false, 7);
    app.advance(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->code(), 7);
    EXPECT_FALSE(root->presentedViewController());

    // A parent that is no controller: asset error 2, on the next turn.
    errors.clear();
    // The inner method is called because it accepts a view where the public one is given a
    // controller.
    VoruzaUXMarketAssetBrowser::sharedBrowser()->internalPopupMarketAssetBrowserWithParent(
        ui::View::create(), {}, [this](const std::shared_ptr<VoruzaMarketAsset>& a) { picks.push_back(a); },
        [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    // The error must not arrive inside the call itself, so a host can rely on its own call having
    // returned before its block runs.
    EXPECT_TRUE(errors.empty());
    app.advance(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->domain(), "VoruzaAssetErrorDomain");
    EXPECT_EQ(errors[0]->code(), 2);
    EXPECT_EQ(detailsOf(errors[0]), "Could not get parent View Controller.");

    // No cloud anywhere with a valid token: the clouds are refreshed first, and their error is the host's.
    errors.clear();
    manager->current = nullptr;
    manager->list = {};
    // Earlier parts of this test have already caused sign-ins, so the count is compared with its
    // value just before opening. An unchanged count shows that the valid token was used.
    const auto loginsBefore = auth.auth().animatedLogins().size();
    open();
    EXPECT_EQ(manager->refreshes.size(), 1u);
    EXPECT_EQ(auth.auth().animatedLogins().size(), loginsBefore);
    // The refresh fails here, and the browser must end with that error instead of waiting for a
    // cloud that does not come.
    manager->answerRefresh(false);
    app.advance(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->domain(), "VoruzaNetworkErrorDomain");
    EXPECT_EQ(errors[0]->code(), 1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(picks.empty());
}

// A user signed out at the opening who signs in there: the default cloud the sign-in brought, without a notice of it.
TEST_F(MarketBrowserTest, ASignInAtTheOpeningOpensOnTheCloudItBrought)
{
    manager->current = nullptr;
    manager->list = {};
    auth.auth().signOut();
    open();
    EXPECT_TRUE(manager->refreshes.empty()) << "no token to ask the clouds with";
    // The clouds are set before the sign-in is answered, and no notification is posted. The
    // presenter therefore has to ask the manager again after the sign-in and cannot rely on what
    // it saw at the opening.
    manager->list = {cloud};
    manager->current = cloud;
    answerSignIn();
    auto main = shown();
    ASSERT_TRUE(main) << "the browser opens once signed in";
    EXPECT_EQ(main->cloud(), cloud);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MarketBrowserTest, ASignOutWhileOpenClosesAtOnceAndSignsInAgain)
{
    VoruzaUXMarketAssetBrowserConfiguration configuration;
    configuration.setCategories({"brushes"});
    configuration.setCategoryFilterType(2);
    configuration.setInitialCategory(std::string("icons"));
    open(configuration);
    answerSignIn();
    auto first = shown();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->initialCategory(), std::optional<std::string>("icons"));
    auth.auth().postLoggedOut();
    // No time has been advanced since the sign-out, so the browser must already be gone within the
    // notification itself.
    EXPECT_FALSE(root->presentedViewController());
    // The first login belongs to the opening and the second to the sign-out; the second runs
    // without animation at either end.
    ASSERT_EQ(auth.auth().animatedLogins().size(), 2u);
    EXPECT_FALSE(auth.auth().animatedLogins()[1].animateOnStart);
    EXPECT_FALSE(auth.auth().animatedLogins()[1].animateOnComplete);
    answerSignIn();
    auto second = shown();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The initial category serves the first opening only, while the filter and its kind are
    // carried over to the new browser.
    EXPECT_FALSE(second->initialCategory());
    EXPECT_EQ(second->filter(), std::vector<std::string>{"brushes"});
    EXPECT_FALSE(second->filterIsInclusive());
    EXPECT_EQ(second->cloud(), first->cloud()) << "the market of the same cloud";
    // Two missing clouds would also compare equal, so the presence of one is checked as well.
    EXPECT_TRUE(second->cloud());
    containerOf(second)->closeButtonTapped();
    app.advance(1);
    // A single pick after both browsers: the forced close was not reported to the host, and the
    // reopened browser still answers to the same blocks.
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_FALSE(picks[0]);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(MarketBrowserTest, ACloudsUpdatedNoticeKeepsAListedCloudElseTakesTheDefaultElseTheFirst)
{
    // Clouds are matched by this id and not by object, so it must be set before the opening.
    cloud->setGUID(std::string("cloud-1"));
    open();
    answerSignIn();
    auto presenter = VoruzaUXMarketAssetBrowser::sharedBrowser()->marketAssetBrowser();
    auto refreshed = VoruzaCloud::create();
    refreshed->setGUID(std::string("cloud-1"));
    auto other = VoruzaCloud::create();
    other->setGUID(std::string("other"));
    auto third = VoruzaCloud::create();
    third->setGUID(std::string("third"));
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<VoruzaCloud>> list;
        std::shared_ptr<VoruzaCloud> current, expected;
    };
    // Each case starts from the cloud the one before left.
    for (const auto& c : std::vector<Case>{{"still listed: the list's instance", {other, refreshed}, other, refreshed},
                                           {"gone: the default", {third, other}, other, other},
                                           {"gone, no default: the first", {third}, nullptr, third}}) {
        // The manager must hold the new state before the notice goes out, since the presenter
        // reads it while handling that notice.
        manager->list = c.list;
        manager->current = c.current;
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification);
        // The three checks follow the cloud down from the presenter to the main controller and to
        // the container on screen. No time passes before them, so the change must reach all three
        // at once.
        EXPECT_EQ(presenter->cloud(), c.expected) << c.what;
        EXPECT_EQ(presenter->mainController()->cloud(), c.expected) << c.what;
        EXPECT_EQ(containerOf(shown())->cloud(), c.expected) << c.what;
    }
}

} // namespace

namespace {

TEST_F(MarketBrowserTest, APrivateCloudShowsTheOverlayWhoseCloseEndsTheBrowserWithNone)
{
    // The flag has to be set before opening, because the market decides on the overlay when it is
    // shown.
    cloud->setPrivateCloud(true);
    open();
    answerSignIn();
    auto container = containerOf(shown());
    ASSERT_TRUE(container);
    app.advance(1);
    // Either the container or the main controller may be the one presenting, so both are asked,
    // the container first.
    auto overlay = std::dynamic_pointer_cast<VoruzaMarketUnsupportedOverlayViewController>(
        container->presentedViewController() ? container->presentedViewController()
                                             : shown()->presentedViewController());
    ASSERT_TRUE(overlay) << "the overlay covers the market";
    EXPECT_EQ(container->grid()->columnCount(), 1);
    EXPECT_FALSE(container->dataSource()) << "nothing is listed on a private cloud";
    EXPECT_FALSE(overlay->mainDescriptionLabel->text().empty());
    window->layoutIfNeeded();
    // At scale 1 a point is a pixel, so rectangles in window coordinates can index the picture
    // directly. The layout pass before it gives the title its final place.
    const auto shot = ca::Compositor::renderImage(*window->layer(), 1);
    ui::testing::writeTestPng(shot, "market_unsupported_overlay");
    // The close button's title is drawn in the market's blue: its solid strokes are that blue exactly.
    const auto title = overlay->closeButton->titleLabel();
    ASSERT_TRUE(title);
    const auto close = title->convertRectToView(title->bounds(), nullptr);
    // Smoothed edges blend with the background and do not match, so the check asks for at least
    // one pixel of the exact colour and not for a fixed number.
    int blue = 0;
    for (int y = int(close.minY()); y < int(close.maxY()); ++y)
        for (int x = int(close.minX()); x < int(close.maxX()); ++x)
            blue += ui::testing::pixel(shot, x, y) == std::array<int, 4>{32, 152, 245, 255};
    EXPECT_GT(blue, 0);
    overlay->closeButtonTouchUpInside();
    app.advance(1);
    EXPECT_EQ(picks, (std::vector<std::shared_ptr<VoruzaMarketAsset>>{nullptr})) << "none, once";
    EXPECT_FALSE(shown());
    cloud->setPrivateCloud(false);
}

TEST_F(MarketBrowserTest, TheAccountButtonShowsOnlyWhereAccountsMaySwitch)
{
    // With 0 the account button stands beside the search item, making two on the right; with 1 the
    // search item is alone. The close button is there in both cases.
    for (std::int64_t switchability : {0, 1}) {
        SCOPED_TRACE(switchability);
        auth.auth().setAccountSwitchability(switchability);
        open();
        answerSignIn();
        auto container = containerOf(shown());
        ASSERT_TRUE(container);
        EXPECT_EQ(bool(container->accountButton()), switchability == 0);
        EXPECT_EQ(container->navigationItem()->rightBarButtonItems().size(), switchability == 0 ? 2u : 1u)
            << "the search item stands beside it";
        EXPECT_TRUE(container->closeButton());
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST(MarketSearchHeaderTest, TheTermStandsBelowThirtyFivePointsWithinTheHeader)
{
    ui::testing::ApplicationScope app;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    for (auto idiom : {ns::Device::Idiom::Pad, ns::Device::Idiom::Phone}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        auto header = VoruzaMarketAssetCollectionViewSearchHeaderCell::create({0, 0, 300, 77});
        // Text outside ASCII shows that the term passes into the label byte for byte; the escapes
        // expected below spell the same word inside curly quotes.
        header->setSearchTerm("кисти");
        EXPECT_EQ(header->textLabel->text(), "Results for \u201c\u043a\u0438\u0441\u0442\u0438\u201d");
        const auto frame = header->textLabel->frame();
        // The label starts at the left edge on a pad and 15 points in on a phone.
        EXPECT_EQ(frame.origin.x, idiom == ns::Device::Idiom::Pad ? 0 : 15);
        EXPECT_EQ(frame.origin.y, 35);
        // The header is 77 points high and the label begins at 35, which leaves 42 points for the
        // text.
        EXPECT_LE(frame.size.height, 77 - 35);
        EXPECT_GT(frame.size.width, 0);
        // At 200 letters the text is far wider than the header, so the label must be cut to the
        // header's 300 points.
        header->setSearchTerm(std::string(200, 'w'));
        EXPECT_EQ(header->textLabel->frame().size.width, 300) << "no wider than the header";
    }
    // Both settings are process-wide and would carry over into later tests if they stayed.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ns::Bundle::setMainBundlePath("");
}

} // namespace

TEST_F(MarketBrowserTest, TheBarsTakeTheMarketsFontsImagesAndSlate)
{
    open();
    answerSignIn();
    auto main = shown();
    ASSERT_TRUE(main);
    // The application registers the kit fonts; a test process may name the face without having it.
    const auto light = cg::Font::fontWithName("VoruzaClean-Light", 23).value_or(cg::Font::systemFont(23));
    const cg::Color slate{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    auto bar = main->navigationBar();
    ASSERT_TRUE(bar->titleTextAttributes());
    EXPECT_EQ(bar->titleTextAttributes()->font, light);
    EXPECT_EQ(bar->titleTextAttributes()->foregroundColor, slate);
    EXPECT_EQ(bar->barTintColor(), slate);
    EXPECT_TRUE(bar->shadowImage());
    EXPECT_TRUE(bar->backIndicatorImage());
    EXPECT_TRUE(bar->backIndicatorTransitionMaskImage());
    auto close = containerOf(main)->closeButton();
    ASSERT_TRUE(close);
    const auto items = close->titleTextAttributesForState(ui::ControlStateNormal);
    ASSERT_TRUE(items);
    // The bar button uses the title's face at 18 points instead of 23.
    EXPECT_EQ(items->font, light.fontWithSize(18));

    // Bars elsewhere keep their own look.
    auto other = ui::NavigationController::create(ui::ViewController::create());
    // A new navigation controller without title attributes shows that the look was set on the
    // market's own bar and not as a default for every bar.
    EXPECT_FALSE(other->navigationBar()->titleTextAttributes());
}

TEST_F(MarketBrowserTest, ATurnOfTheDeviceLaysTheBrowserOutAtOnce)
{
    open();
    answerSignIn();
    auto main = shown();
    auto container = containerOf(main);
    ASSERT_TRUE(container && container->grid());
    // A width of 768 gives two columns and 1024 gives three; the layout pass settles the first
    // count before the turn.
    main->view()->setFrame({0, 0, 768, 1024});
    main->view()->layoutIfNeeded();
    ASSERT_EQ(container->grid()->columnCount(), 2);

    // The turned frame alone waits for the next pass; the device's notice lays it out now.
    main->view()->setFrame({0, 0, 1024, 768});
    // Still the old count, because changing a frame only marks the view for a later layout pass.
    EXPECT_EQ(container->grid()->columnCount(), 2);
    ns::NotificationCenter::defaultCenter().postNotificationName(ns::DeviceOrientationDidChangeNotification, nullptr);
    // Nothing advances the application or asks for layout after the notice, so the third column
    // must come from the notice's own handling.
    EXPECT_EQ(container->grid()->columnCount(), 3);
}
