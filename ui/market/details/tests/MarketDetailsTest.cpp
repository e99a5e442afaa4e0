#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/market/details/VoruzaMarketAssetDetailsViewController.h"
#include "ui/market/details/VoruzaMarketAssetOneUpViewController.h"
#include "ui/market/tests/MarketTestSupport.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace {

using Details = VoruzaMarketAssetDetailsViewController;
using Info = VoruzaMarketAssetInfoViewController;

// The details screen of an asset of the loopback market, in a navigation controller in a window, in en_US.
class MarketDetailsTest : public markettest::MarketRecordTest {
protected:
    explicit MarketDetailsTest(ns::Device::Idiom idiom = ns::Device::Idiom::Pad)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        Details::registerScenes();
    }
    ~MarketDetailsTest() override
    {
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    // The server's first asset with these fields in place of its own.
    VoruzaMarketAsset::Ptr assetWith(const nlohmann::json& fields)
    {
        auto json = nlohmann::json::parse(server.assetJSON(1));
        for (const auto& [key, value] : fields.items())
            json[key] = value;
        return assetFrom(json.dump());
    }
    std::shared_ptr<Info> infoFor(const VoruzaMarketAsset::Ptr& asset)
    {
        auto info = std::dynamic_pointer_cast<Info>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(Info::kSceneIdentifier));
        info->setAsset(asset);
        (void)info->view();
        return info;
    }
    static std::string infoAt(const Info& info, long row)
    {
        auto userInfo = info.dataSource().userInfoForItemAtIndexPath(ns::IndexPath::indexPathForRow(row, 0));
        if (!userInfo || !userInfo->count(Info::kInfoKey))
            return "<none>";
        return std::any_cast<std::string>(userInfo->at(Info::kInfoKey));
    }
    void show(const VoruzaMarketAsset::Ptr& asset)
    {
        details = std::dynamic_pointer_cast<Details>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(Details::kSceneIdentifier));
        details->setAsset(asset);
        details->setCloud(cloud);
        navigation = ui::NavigationController::create(details);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        app.advance(1);
        window->layoutIfNeeded();
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Details> details;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

class MarketDetailsPhoneTest : public MarketDetailsTest {
protected:
    MarketDetailsPhoneTest() : MarketDetailsTest(ns::Device::Idiom::Phone) {}
};

TEST_F(MarketDetailsTest, SizesGoByKilobyteMegabyteAndGigabyteInTheLocalesShape)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    for (const auto& c : {Case{1048575, "1,024.0 KB"}, Case{1048576, "1.0 MB"}, Case{1073741824, "1.0 GB"},
                          Case{0, "0.0 KB"}, Case{5368709120, "5.0 GB"}, Case{1572864, "1.5 MB"}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(infoAt(*infoFor(assetWith({{"size", c.bytes}})), 0), c.text);
    }
}

TEST_F(MarketDetailsTest, TheRowsGiveTheDateAndTheTagsInOrderAndTheTagsRowGrowsWithItsText)
{
    const std::string longTags(12, 'x');
    std::vector<std::string> many;
    for (int i = 0; i < 14; ++i)
        many.push_back("Un été café " + std::to_string(i));
    struct Case {
        const char* what;
        nlohmann::json tags;
        const char* text;
    };
    for (const auto& c : {Case{"three", {"brush", "ink", "café"}, "brush, ink, café"}, Case{"one", {"ink"}, "ink"},
                          Case{"none", nlohmann::json::array(), "<none>"}}) {
        SCOPED_TRACE(c.what);
        auto info = infoFor(assetWith({{"tags", c.tags}, {"created", "2026-03-05T10:00:00.000Z"}}));
        EXPECT_EQ(infoAt(*info, 1), "Mar 5, 2026");
        EXPECT_EQ(infoAt(*info, 2), c.text);
        const double tagsRow =
            *info->tableViewHeightForRowAtIndexPath(*info->tableView(), ns::IndexPath::indexPathForRow(2, 0));
        if (c.tags.size() <= 1) {
            EXPECT_NEAR(tagsRow,
                        c.tags.empty() ? 20
                                       : 20 + cg::AttributedString(
                                                  "ink", VoruzaMarketAssetInfoTableViewCell::infoLabelAttributes())
                                                  .size()
                                                  .height,
                        1);
        }
        EXPECT_EQ(info->preferredContentSize().width, 300);
        EXPECT_DOUBLE_EQ(info->preferredContentSize().height, 88 + tagsRow);
    }
    // A long text wraps at 200 points: several lines, and the popover's height follows.
    auto info = infoFor(assetWith({{"tags", many}}));
    const double line =
        cg::AttributedString("x", VoruzaMarketAssetInfoTableViewCell::infoLabelAttributes()).size().height;
    const double tagsRow =
        *info->tableViewHeightForRowAtIndexPath(*info->tableView(), ns::IndexPath::indexPathForRow(2, 0));
    EXPECT_GT(tagsRow, 20 + 5 * line);
    const cg::Rect measured =
        cg::AttributedString(infoAt(*info, 2), VoruzaMarketAssetInfoTableViewCell::infoLabelAttributes())
            .boundingRectWithSize({200, 1e6}, cg::StringDrawingUsesLineFragmentOrigin);
    EXPECT_DOUBLE_EQ(tagsRow, measured.size.height + 20);
    EXPECT_DOUBLE_EQ(info->preferredContentSize().height, 88 + tagsRow);

    // A row's labels draw in the light face at 15 points the rows are measured by, across the row's whole width.
    auto cell = VoruzaMarketAssetInfoTableViewCell::create();
    cell->setFrame({0, 0, 300, tagsRow});
    cell->setTitle("Tags");
    cell->setInfo(infoAt(*info, 2));
    cell->layoutIfNeeded();
    for (const auto& label : {cell->titleLabel, cell->infoLabel}) {
        EXPECT_EQ(label->font().size, 15);
        EXPECT_EQ(label->font(), *VoruzaMarketAssetInfoTableViewCell::infoLabelAttributes().font);
    }
    EXPECT_EQ(cell->contentView()->frame().size.width, 300);
    EXPECT_EQ(cell->infoLabel->frame(),
              (ui::Rect{15, 4 + cell->titleLabel->frame().height(), 200, std::ceil(measured.size.height)}));
}

TEST_F(MarketDetailsTest, TheInfoButtonShowsAPopoverThatATouchOutsideReleasesAndTheNextPressMakesANewOne)
{
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i)
        many.push_back("Un été café " + std::to_string(i));
    show(assetWith({{"tags", many}}));
    ASSERT_TRUE(details->oneUp()) << "the one-up view is embedded";
    EXPECT_EQ(details->navigationItem()->title(), "Details");
    details->moreToolbarButtonHandler();
    app.advance(1);
    auto first = details->infoPopoverController();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPopoverVisible());
    EXPECT_EQ(first->popoverContentSize().width, 300);
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_details_info_long_tags");
    EXPECT_FALSE(details->popoverControllerShouldDismissPopover(*first));
    app.advance(1);
    EXPECT_FALSE(details->infoPopoverController()) << "released";
    EXPECT_FALSE(first->isPopoverVisible());
    details->moreToolbarButtonHandler();
    app.advance(1);
    ASSERT_TRUE(details->infoPopoverController());
    EXPECT_NE(details->infoPopoverController(), first);
}

TEST_F(MarketDetailsTest, ATapOnThePreviewTakesTheTitleBarAndItsInfoButtonAwayAndASecondBringsThemBack)
{
    show(servedAsset(1));
    auto oneUp = details->oneUp();
    ASSERT_TRUE(oneUp);
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        bool asked = false;
        for (const auto& request : server.requests())
            asked = asked || request.path.find("/rendition") != std::string::npos;
        return asked && !oneUp->assetSpinner->isAnimating();
    })) << "the large preview in";
    app.advance(1);
    ui::testing::TouchDriver touches(window);
    for (const char* shot : {"market_details_chrome", "market_details_no_chrome", "market_details_chrome_again"}) {
        SCOPED_TRACE(shot);
        const bool hidden = std::strcmp(shot, "market_details_no_chrome") == 0;
        if (hidden || navigation->isNavigationBarHidden()) {
            touches.tap(oneUp->assetContainerView->convertPointToView(
                {oneUp->assetContainerView->bounds().width() / 2, oneUp->assetContainerView->bounds().height() / 2},
                nullptr));
            app.advance(1);
        }
        window->layoutIfNeeded();
        EXPECT_EQ(navigation->isNavigationBarHidden(), hidden);
        EXPECT_EQ(oneUp->shouldHideStatusBar(), hidden);
        if (!hidden)
            EXPECT_EQ(details->navigationItem()->title(), "Details");
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), shot);
    }
}

TEST_F(MarketDetailsPhoneTest, TheMoreMenusInfoItemPushesTheInfoScreenOnce)
{
    show(assetWith({{"size", 2048}}));
    auto menu = VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::create();
    menu->setDelegate(
        std::static_pointer_cast<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate>(details));
    (void)menu->view();
    menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), ns::IndexPath::indexPathForRow(0, 0));
    app.advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto info = std::dynamic_pointer_cast<Info>(navigation->viewControllers().back());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->asset(), details->asset());
    EXPECT_EQ(infoAt(*info, 0), "2.0 KB");
}

TEST_F(MarketDetailsTest, ATapOnAnAssetOffItsButtonOpensItsDetailsWithTheGridsCloudAndFilter)
{
    using Container = VoruzaMarketAssetContainerViewController;
    auto container = std::dynamic_pointer_cast<Container>(
        VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(Container::kSceneIdentifier));
    auto main = VoruzaMarketAssetMainViewController::create(container);
    main->setCloud(cloud);
    window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    app.advance(1);
    auto grid = container->grid();
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        return grid->collectionView()->numberOfItemsInSection(0) >= 20;
    }));
    window->layoutIfNeeded();
    grid->collectionView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(
        grid->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell && cell->asset());
    const ui::Rect thumb = cell->thumbnailImageView->bounds();
    ui::testing::TouchDriver touches(window);
    touches.tap(cell->thumbnailImageView->convertPointToView({thumb.width() / 2, thumb.height() / 2}, nullptr));
    app.advance(1);
    auto shown = std::dynamic_pointer_cast<Details>(main->topViewController());
    ASSERT_TRUE(shown) << "the details screen is pushed";
    EXPECT_EQ(shown->asset(), cell->asset());
    EXPECT_EQ(shown->cloud(), cloud);
    EXPECT_EQ(shown->isFilterInclusive(), grid->isFilterInclusive());
    window->layoutIfNeeded();
    ASSERT_TRUE(shown->oneUp());
    EXPECT_EQ(shown->oneUp()->asset(), cell->asset());
    (void)ns::testing::runMainUntil([&] { return !container->dataSource()->loadingItems(); }); // no page in flight
}

} // namespace
