/*
 * Drives a creator's profile screen from an asset's one-up view to the end of its grid, on a
 * tablet idiom against a test server. The fixture builds the window and the one-up view; both
 * fixture tests press the creator's name, take the pushed controller into the shared profile
 * member and run the main loop until the grid has items. Checks on the grid come after those
 * waits, because its assets arrive while the loop runs. A separate plain test covers the joining
 * of place names and needs no window.
 */
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ca/Compositor.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/market/details/VoruzaMarketAssetDetailsViewController.h"
#include "ui/market/details/VoruzaMarketAssetOneUpViewController.h"
#include "ui/market/details/VoruzaMarketAssetProfileViewController.h"
#include "ui/market/testing/MarketServer.h"
#include "ui/market/tests/MarketTestSupport.h"

#include <algorithm>

namespace {

using Profile = VoruzaMarketAssetProfileViewController;
using OneUp = VoruzaMarketAssetOneUpViewController;

// An absent part and an empty one are both dropped together with their separator: Berlin, an empty
// state and Germany give one comma, not two, and three absent parts give an empty text.
TEST(MarketProfilePlaceTest, ThePlaceJoinsTheGivenPartsWithACommaAndABlank)
{
    struct Case {
        std::optional<std::string> city, state, country;
        const char* text;
    };
    for (const auto& c : {Case{"Berlin", "", "Germany", "Berlin, Germany"}, Case{{}, {}, "Germany", "Germany"},
                          Case{{}, "Bavaria", {}, "Bavaria"},
                          Case{"Lisbon", "Lisboa", "Portugal", "Lisbon, Lisboa, Portugal"}, Case{{}, {}, {}, ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Profile::locationText(c.city, c.state, c.country), c.text);
    }
}

// The one-up view of the server's second asset in a navigation controller in a window, on a tablet.
class MarketProfileTest : public markettest::MarketRecordTest {
protected:
    // The asset and the cloud are set before the window shows the controller, and the clock then
    // moves on so that a first layout is done before a test presses anything.
    MarketProfileTest()
    {
        // The idiom is set on the class, not on an object, so the destructor puts Phone back for
        // the tests that follow.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaMarketAssetDetailsViewController::registerScenes();
        ui::testing::turnDevice(ns::Device::Orientation::Portrait);
        oneUp = std::dynamic_pointer_cast<OneUp>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(OneUp::kSceneIdentifier));
        oneUp->setAsset(servedAsset(2));
        oneUp->setCloud(cloud);
        navigation = ui::NavigationController::create(oneUp);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        app.advance(1);
        window->layoutIfNeeded();
    }
    // Waits for a load still running while the window and controllers are alive, since members go
    // only after this body. A test that never reached the profile leaves it null and skips the
    // wait; the wait's result is dropped, as nothing is left to check.
    ~MarketProfileTest() override
    {
        if (profile && profile->dataSource())
            (void)ns::testing::runMainUntil([&] { return !profile->dataSource()->loadingItems(); });
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // Declared first, so it is built before the controllers and the window and destroyed after
    // them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<OneUp> oneUp;
    // Null until a test has pushed the profile; kept here and not in the test so that the
    // destructor can wait for its loading.
    std::shared_ptr<Profile> profile;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

TEST_F(MarketProfileTest, TheCreatorsNameOpensTheProfileWithTheNewestAssetsInColumnsByOrientationAndItsLink)
{
    // Thirty of the sixty assets are this creator's: two pages.
    server.setCatalogue(60, voruza::testing::MarketServer::Titles::Plain);
    oneUp->creatorNameButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    app.advance(1);
    // The cast gives null for any other kind of controller, so the assertion covers both the push
    // and its type.
    profile = std::dynamic_pointer_cast<Profile>(navigation->topViewController());
    ASSERT_TRUE(profile) << "the profile is pushed";
    ASSERT_TRUE(profile->creator());
    EXPECT_EQ(profile->creator()->creatorID(), "creator-2");
    EXPECT_EQ(profile->cloud(), cloud);
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        return profile->collectionViewController()->collectionView()->numberOfItemsInSection(0) > 0;
    }));
    bool asked = false;
    for (const auto& request : server.requests())
        asked = asked || request.target().find("sort=date&creator_id=creator-2") != std::string::npos;
    EXPECT_TRUE(asked) << "the creator's assets, newest first";
    EXPECT_EQ(
        profile->locationButton->titleForState(ui::ControlStateNormal),
        "\u0398\u03b5\u03c3\u03c3\u03b1\u03bb\u03bf\u03bd\u03af\u03ba\u03b7, \u0395\u03bb\u03bb\u03ac\u03b4\u03b1");
    // A first page shorter than the portrait grid leaves nothing to scroll: the second comes at once, by its
    // link, still the creator's.
    auto grid = profile->collectionViewController()->collectionView();
    // Both conditions are needed: thirty items are all this creator has, half of the sixty, and an
    // idle source alone could also be seen between the two pages.
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        return grid->numberOfItemsInSection(0) == 30 && !profile->dataSource()->loadingItems();
    })) << grid->numberOfItemsInSection(0)
        << " assets";
    for (const auto& listed : profile->dataSource()->assetsToDisplay().value_or(VoruzaMarketDataSource::Assets{}))
        EXPECT_EQ(listed->creator() ? listed->creator()->creatorID().value_or("") : "", "creator-2")
            << listed->assetID().value_or("");
    // Waits until no visible market cell lacks its thumbnail, then writes the window as a picture.
    // The layout in each round brings in the cells for the current offset. A failed assertion
    // leaves just this lambda: the picture is not written and the test goes on.
    const auto shownWithThumbnails = [&](const char* name) {
        ASSERT_TRUE(ns::testing::runMainUntil([&] {
            window->layoutIfNeeded();
            for (const auto& visible : grid->visibleCells())
                if (auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(visible);
                    cell && !cell->thumbnail())
                    return false;
            return true;
        })) << name;
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    };
    shownWithThumbnails("market_creator_profile");
    // The furthest offset that still fills the grid: content 3000 high in a grid of 1000 gives
    // 2000. New cells come into view, so the wait for thumbnails is repeated.
    grid->setContentOffset({0, grid->contentSize().height - grid->bounds().size.height});
    shownWithThumbnails("market_creator_profile_end");

    EXPECT_EQ(profile->collectionViewController()->columnCount(), 3);
    ui::testing::turnDevice(ns::Device::Orientation::LandscapeLeft);
    app.advance(1);
    window->layoutIfNeeded();
    EXPECT_EQ(profile->collectionViewController()->columnCount(), 4);

    auto application = ui::Application::sharedApplication();
    for (const char* scheme : {"http", "https", "mailto"})
        application->registerURLScheme(scheme);
    // Counted before the press so that links opened earlier do not matter; the assertion on one
    // more also guarantees that back() has an entry.
    const std::size_t opened = application->openedURLs().size();
    profile->folivoLinkButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back(), "https://folivo.invalid/creator-2");

    // The link's button is as wide as its title in the title's own font, two points to each side.
    const auto link = profile->folivoLinkButton;
    ASSERT_TRUE(link->titleLabel());
    cg::TextAttributes own;
    own.font = link->titleLabel()->font();
    EXPECT_DOUBLE_EQ(link->frame().width(),
                     cg::AttributedString(link->titleForState(ui::ControlStateNormal).value_or(""), own).size().width +
                         4);
    // The top ends on a hairline one device pixel high, at either scale, in the separator grey; the creator's name
    // is in the dark ink.
    const double was = ui::Screen::mainScreen()->scale();
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ui::Screen::mainScreen()->setScale(scale);
        // With the old line gone, the one asserted below was made by this call of viewDidAppear at
        // this scale: 1 point high at scale 1, 0.5 at scale 2.
        if (profile->horizontalSeparator)
            profile->horizontalSeparator->removeFromSuperview();
        profile->horizontalSeparator = nullptr;
        profile->viewDidAppear(false);
        ASSERT_TRUE(profile->horizontalSeparator);
        EXPECT_EQ(profile->horizontalSeparator->frame().height(), 1 / scale);
        EXPECT_EQ(profile->horizontalSeparator->frame().maxY(), profile->topView->bounds().height());
    }
    ui::Screen::mainScreen()->setScale(was);
    const auto ink = profile->displayName->textColor();
    EXPECT_EQ(std::lround(ink.red * 255), 63);
    EXPECT_EQ(std::lround(ink.green * 255), 76);
    EXPECT_EQ(std::lround(ink.blue * 255), 86);

    // Its close tells the browser to go.
    int dismissals = 0;
    // The observer captures the local counter by reference, so it is removed before the counter
    // goes out of scope.
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaMarketAssetDidDismissNotification, nullptr,
                                                        [&](const ns::Notification&) { ++dismissals; });
    profile->dismissFileBrowser();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(MarketProfileTest, ACellsFirstDownloadOnATabletPresentsTheFirstUseDialog)
{
    oneUp->creatorNameButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    app.advance(1);
    profile = std::dynamic_pointer_cast<Profile>(navigation->topViewController());
    ASSERT_TRUE(profile);
    auto grid = profile->collectionViewController()->collectionView();
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        return grid->numberOfItemsInSection(0) > 0;
    }));
    grid->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(
        grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    // Calls the button's handler directly; the dialog is then looked for on the navigation
    // controller, not on the profile.
    cell->downloadOpenButtonTouchUpInside();
    app.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(
        navigation->presentedViewController()))
        << "the dialog over the profile";
}

} // namespace
