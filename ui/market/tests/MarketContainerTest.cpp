/*
 * Drives the market browser's container screen like a user on a changing network, and compares
 * what it shows with what it asked the server. open() brings the browser up through its public
 * popup call; tapRow(), search() and choose() act on it, and settle() waits for loads and
 * animations before a check. listings() then reads the recorded requests, so many tests pair a
 * selection with the exact query sent. Tablet tests go through the side table, phone tests through
 * the button bar and its list popup. Idiom, bar setting and clock are shared state, so each
 * browser is closed before the next opens.
 */
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/containers/Toolbar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAssetContainerCells.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"
#include "ui/market/testing/ScriptedMarketBrowser.h"

#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"

#include "MarketTestSupport.h"
#include "platform/net/testing/RecordedRequests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using Container = VoruzaMarketAssetContainerViewController;
using Idiom = ns::Device::Idiom;
using Ids = std::vector<std::string>;
using voruza::testing::MarketAnswer;
using voruza::testing::MarketRequest;

// Section 0 holds the sort rows and section 1 all categories, so the category at index i sits in
// section i + 2: icons, at index 2, is section 4.
constexpr long kAll = 1; // the all-categories section

// The eight categories of the server, sorted by name: their sections in the side table.
constexpr long kBrushes = 2, kLettering = 3, kIcons = 4, kPatterns = 7, kTextures = 9;

// The browser on the server's cloud, opened by the host's configuration in a window of either idiom, with every
// listing the server saw.
class MarketContainerTest : public markettest::MarketRecordTest {
protected:
    // The cloud is in the manager's list before any browser opens, so the browser has one to work
    // on.
    MarketContainerTest() { manager->list = {cloud}; }
    ~MarketContainerTest() override
    {
        // A page still loading is waited for while the screen and the server exist; the browser is
        // dismissed after that, and the clock runs on to end the dismissal. The null checks
        // matter: a test may have released container and root itself, and a private cloud has no
        // data source.
        if (container)
            if (auto source = container->dataSource())
                (void)ns::testing::runMainUntil([&] { return !source->loadingItems(); });
        if (root)
            root->dismissViewControllerAnimated(false);
        app.advance(1);
        // Both settings are static and were changed by open() or by a test; the next test would
        // start with them.
        VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(false);
        ns::Device::setUserInterfaceIdiom(Idiom::Phone);
    }

    // Opens a browser and keeps its container in the member that the other helpers use. Pass false
    // for waitForGrid when no grid will load: settle() asks the data source, which is null for a
    // private cloud.
    std::shared_ptr<Container> open(Idiom idiom, Ids filter = {}, int filterType = 0,
                                    std::optional<std::string> initial = std::nullopt, bool waitForGrid = true)
    {
        // Set before any window or controller exists, so the screens are built for this idiom from
        // the start.
        ns::Device::setUserInterfaceIdiom(idiom);
        const ui::Rect bounds = idiom == Idiom::Pad ? ui::Rect{0, 0, 1024, 768} : ui::Rect{0, 0, 320, 568};
        window = ui::Window::create(bounds);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        VoruzaUXMarketAssetBrowserConfiguration configuration;
        configuration.setCategories(filter);
        configuration.setCategoryFilterType(filterType);
        // Without an initial category the configuration keeps its own default.
        if (initial)
            configuration.setInitialCategory(*initial);
        // The sign-in waits for an answer given by hand. The popup call returns with it pending,
        // answer(true) lets the browser go on, and the second on the clock ends the presentation.
        auth.auth().setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
        VoruzaUXMarketAssetBrowser::sharedBrowser()->popupMarketAssetBrowserWithParent(
            root, configuration, [](const std::shared_ptr<VoruzaMarketAsset>&) {}, [](const ns::ErrorPtr&) {});
        auth.auth().answer(true);
        app.advance(1);
        // A browser that did not come up leaves container null. That is reported as a failed
        // expectation, and settle() is then skipped because it would use the null pointer.
        auto main = std::dynamic_pointer_cast<VoruzaMarketAssetMainViewController>(root->presentedViewController());
        container = main ? main->rootViewController() : nullptr;
        EXPECT_TRUE(container);
        if (container && waitForGrid)
            settle();
        return container;
    }
    // Until the categories came and no page is on its way.
    void settle()
    {
        // Both conditions have to hold in the same pass, since the categories can arrive while a
        // page of assets is still on its way.
        EXPECT_TRUE(ns::testing::runMainUntil(
            [&] { return !container->isLoadingCategories() && !container->dataSource()->loadingItems(); }));
        // Work queued by the last answer runs before the clock moves, so that the animations it
        // starts also get their half second.
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        app.advance(0.5); // the animations of the table and the banner
        // Frames are brought up to date here because tapRow() and the frame checks read them
        // directly.
        window->layoutIfNeeded();
    }
    // Counts by path alone, whatever the query, and includes requests that were answered with an
    // error.
    int categoriesAsked() const
    {
        int n = 0;
        for (const auto& request : server.requests())
            n += request.path == "/api/v1/market/categories";
        return n;
    }
    // The listings the grid asked, as sent: the catalogue's and the downloads'.
    std::vector<MarketRequest> listings() const
    {
        std::vector<MarketRequest> out;
        for (const auto& request : server.requests())
            if (request.path == "/api/v1/market/assets" || request.path == "/api/v1/market/downloads")
                out.push_back(request);
        return out;
    }
    // Gives an empty text when nothing was listed, so a comparison fails readably instead of
    // reading the end of an empty vector.
    std::string lastListing() const
    {
        auto all = listings();
        return all.empty() ? "" : all.back().target();
    }
    // Taps through the window, so hit testing and the table's own selection take part. The
    // arguments are row, then section, while an index path is section, then row: tapRow(0, kIcons)
    // taps {4, 0}. The point lies 60 points from the row's left edge at half its height and is
    // taken without scrolling, so the row has to be on screen.
    void tapRow(long row, long section)
    {
        auto table = container->tableView();
        const ui::Rect r = table->convertRectToView(table->rectForRowAtIndexPath({section, row}), nullptr);
        touches->tap({r.minX() + 60, r.minY() + r.height() / 2});
    }
    // Gives null when the table has no cell for the row or the cell is of another kind, such as
    // the heading of a category with sub-categories.
    std::shared_ptr<VoruzaMarketAssetContainerFilterCell> filterCell(long row, long section) const
    {
        return std::dynamic_pointer_cast<VoruzaMarketAssetContainerFilterCell>(
            container->tableView()->cellForRowAtIndexPath({section, row}));
    }
    // The sort rows as their marks show: the marked row's text.
    std::string markedSort() const
    {
        // Row number and text are returned together, as in "2 Best Match", so that a check sees
        // both a moved row and a wrong mark. The search stops at the first marked row.
        auto table = container->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto cell = filterCell(row, 0); cell && cell->isCellSelected())
                return std::to_string(row) + " " + cell->textLabel()->text();
        return "none";
    }
    // Enters search mode, types the term, submits it and waits for the result. The ASSERT in here
    // leaves this helper alone; the calling test runs on after it.
    void search(const std::string& term)
    {
        container->searchToolbarButtonHandler();
        window->layoutIfNeeded();
        auto field = container->navigationBarSearchField();
        ASSERT_TRUE(field);
        field->insertText(term);
        field->pressKey(ui::EditingKey::Return);
        settle();
    }
    // Draws the window's layers at scale 1 into a picture for looking at; no check in these tests
    // reads it back.
    void render(const std::string& name)
    {
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }
    // The network's monitor hears the change first (requests follow it), then the screens get the notice.
    void setOnline(bool online)
    {
        // The flags are set before the change is fired, so that the change is reported with the
        // new state. Zero stands for no connection.
        reachability->setFlags(online ? ns::kReachabilityFlagsReachable : 0);
        reachability->fireChange();
        auto monitor = VoruzaNetworkReachability::sharedNetworkReachability();
        (void)monitor->startNotifier(); // it may run already
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return monitor->isOnline() == online; }));
        ns::NotificationCenter::defaultCenter().postNotificationName(
            online ? VoruzaNetworkReachabilityOnlineNotification : VoruzaNetworkReachabilityOfflineNotification);
    }
    void goOffline() { setOnline(false); }
    void goOnline() { setOnline(true); }

    // Declared before the window, the touches and the controllers. Members are destroyed in
    // reverse order, so the application scope outlives them all.
    ui::testing::ApplicationScope app;
    voruza::testing::MarketBrowserScope scope;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::shared_ptr<ui::ViewController> root;
    // The container of the latest open(); settle(), tapRow() and the destructor all work on this
    // one.
    std::shared_ptr<Container> container;
};

// Keeps the order of the categories, so a comparison covers sorting as well as filtering.
std::vector<std::string> idsOf(const VoruzaMarketCategory::Categories& categories)
{
    std::vector<std::string> ids;
    for (const auto& category : categories)
        ids.push_back(category->categoryID().value_or("?"));
    return ids;
}

TEST_F(MarketContainerTest, TheHostsFilterKeepsOrDropsCategoriesAndNoneLeftShowsTheExcludedState)
{
    // This is the order of the display names, not of the ids: for_placement stands fourth because
    // it is shown as "Images", between "Icons" and "Interface Kits".
    const Ids all = {"brushes",         "lettering", "icons",         "for_placement",
                     "user_interfaces", "patterns",  "vector_shapes", "textures"};
    struct Case {
        Ids filter;
        int type; // 2 excludes the listed ones
        Ids kept;
    };
    // An empty filter keeps everything under either type. A filter selects but does not sort:
    // icons and brushes are asked for in that order and come back as brushes, icons. Leaving out
    // six of the eight keeps two.
    const std::vector<Case> cases = {
        {{}, 0, all},
        {{}, 2, all},
        {{"icons", "brushes"}, 0, {"brushes", "icons"}},
        {{"brushes", "lettering", "textures", "patterns", "icons", "for_placement"},
         2,
         {"user_interfaces", "vector_shapes"}},
        {{"no_such_category"}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.filter) + " type " + std::to_string(c.type));
        server.clearRequests();
        open(Idiom::Pad, c.filter, c.type);
        EXPECT_EQ(idsOf(container->categories()), c.kept);
        // Two sections come on top of the categories, for sorting and for all categories: eight
        // kept give 10, two give 4. With none kept the table has no sections, not even those two.
        EXPECT_EQ(container->tableView()->numberOfSections(), c.kept.empty() ? 0 : long(c.kept.size()) + 2);
        if (c.kept.empty()) {
            EXPECT_FALSE(container->emptyStateView()->isHidden());
            EXPECT_TRUE(container->collectionContainerView()->isHidden());
            EXPECT_EQ(container->emptyStateImageName(), "empty-collection-excluded-categories");
            EXPECT_EQ(container->emptyStateTitleLabel()->text(), "These assets cannot be used here.");
            EXPECT_EQ(container->emptyStateLeftConstraint(), 0);
            // A filter that matches nothing must not turn into a request without a filter, which
            // would list everything.
            EXPECT_TRUE(listings().empty()) << lastListing();
            render("market_container_excluded_categories");
        } else {
            ASSERT_EQ(listings().size(), 1u);
            EXPECT_EQ(listings()[0].params.count("sort"), 1u);
            EXPECT_EQ(listings()[0].params.find("sort")->second, "featured");
            EXPECT_TRUE(container->emptyStateView()->isHidden());
        }
        // The next open() replaces window and root, so this browser is closed and its dismissal
        // finished first.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketContainerTest, AnInitialCategoryOpensItsSectionAndOneOutsideTheFilteredOnesActsAsNone)
{
    // In a category with sub-categories row 0 is the heading and row 1 the whole category, so
    // opening on icons selects {4, 1}.
    open(Idiom::Pad, {}, 0, "icons");
    EXPECT_TRUE(container->tableView()->isSectionExpanded(kIcons));
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 1}));
    EXPECT_EQ(container->selectedSortType(), 1) << "a category opens with the newest first";
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons");
    // One request in all: the grid must not ask for the featured page first and for icons
    // afterwards.
    EXPECT_EQ(listings().size(), 1u);
    render("market_container_tablet_expanded");
    root->dismissViewControllerAnimated(false);
    app.advance(1);

    for (auto idiom : {Idiom::Pad, Idiom::Phone}) {
        SCOPED_TRACE(int(idiom));
        server.clearRequests();
        // The same id is excluded by the filter and named as the initial category, so there is no
        // section left to open.
        open(idiom, {"icons"}, 2, "icons");
        EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kAll, 0}));
        EXPECT_EQ(container->selectedSortType(), 0);
        ASSERT_EQ(listings().size(), 1u);
        EXPECT_EQ(listings()[0].params.find("sort")->second, "featured");
        // Leaving a category out is sent as a list of the known ones that remain, 6 - 1 = 5
        // parameters. Lettering and textures are not among the six and are not named in the
        // request.
        EXPECT_EQ(listings()[0].params.count("category_id"), 5u) << "the six known ones less the excluded one";
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketContainerTest, EachIdiomHasItsBarItemsAndCancelRestoresOnlyTheItemsThatExist)
{
    struct Case {
        Idiom idiom;
        // Takes away the close button, and that on the tablet alone: the phone case with it set
        // still has the button.
        bool hide;
        // At 0 the account button is there; at 1 it is gone on both idioms.
        std::int64_t switchability;
        bool close;
        std::vector<std::string> right; // from the right edge inwards
    };
    const std::vector<Case> cases = {
        {Idiom::Pad, false, 0, true, {"account", "search"}},
        {Idiom::Pad, true, 0, false, {"account", "search"}},
        {Idiom::Pad, false, 1, true, {"search"}},
        {Idiom::Phone, true, 0, true, {"search", "account"}},
        {Idiom::Phone, false, 1, true, {"search"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.idiom)) + " hide " + std::to_string(c.hide) + " switch " +
                     std::to_string(c.switchability));
        VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(c.hide);
        auth.auth().setAccountSwitchability(c.switchability);
        open(c.idiom);
        auto item = container->navigationItem();
        // Read through a lambda because the bar is examined twice, before search mode and after it
        // has ended.
        auto names = [&] {
            std::vector<std::string> out;
            for (const auto& bar : item->rightBarButtonItems())
                out.push_back(bar == container->accountButton()  ? "account"
                              : bar == container->searchButton() ? "search"
                                                                 : "other");
            return out;
        };
        EXPECT_EQ(names(), c.right);
        EXPECT_EQ(bool(container->closeButton()), c.close);
        EXPECT_EQ(item->leftBarButtonItems().size(), c.close ? 1u : 0u);
        container->searchToolbarButtonHandler();
        // Search mode takes the title away, so the check after Cancel shows that it is put back
        // and did not just stay.
        EXPECT_EQ(item->titleView(), nullptr);
        container->cancelSearch();
        EXPECT_EQ(names(), c.right);
        // Where no close button existed, Cancel must leave the left side empty and not put a null
        // item there.
        EXPECT_EQ(item->leftBarButtonItems().size(), c.close ? 1u : 0u);
        EXPECT_EQ(item->titleView(), container->navigationBarTitleView());
        EXPECT_FALSE(container->navigationBarSearchField());
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

namespace {

// The same picture: its size and its bytes; never a null one.
bool sameBytes(const cg::Image& shown, const std::optional<cg::Image>& expected)
{
    // The order of the conditions matters: the optional is tested before it is read, and the byte
    // counts are compared before std::equal, which takes its length from the first picture and
    // would otherwise run past a shorter second one.
    return !shown.isNull() && expected && shown.width() == expected->width() && shown.height() == expected->height() &&
           shown.byteCount() == expected->byteCount() &&
           std::equal(shown.data(), shown.data() + shown.byteCount(), expected->data());
}

} // namespace

// The bar's title: on a tablet the dark logo with the market's title 6 points after it, the logo centred on the
// taller of the two; on a phone the grey logo alone.
TEST_F(MarketContainerTest, TheTitleIsTheLogoAndTheMarketsNameOnATabletAndTheLogoOnAPhone)
{
    for (Idiom idiom : {Idiom::Pad, Idiom::Phone}) {
        SCOPED_TRACE(int(idiom));
        open(idiom);
        // The title view is one image view on the phone but a view holding logo and label on the
        // tablet, so each branch casts it differently.
        auto title = container->navigationBarTitleView();
        ASSERT_TRUE(title);
        EXPECT_EQ(container->navigationItem()->titleView(), title);
        if (idiom == Idiom::Phone) {
            auto logo = std::dynamic_pointer_cast<ui::ImageView>(title);
            ASSERT_TRUE(logo);
            EXPECT_TRUE(sameBytes(logo->image(), VoruzaUXCommon::imageNamed("navbar-qjlogo-gray")));
        } else {
            ASSERT_EQ(title->subviews().size(), 2u);
            auto logo = std::dynamic_pointer_cast<ui::ImageView>(title->subviews()[0]);
            auto name = std::dynamic_pointer_cast<ui::Label>(title->subviews()[1]);
            ASSERT_TRUE(logo && name);
            // A logo that cannot be loaded becomes a null image here, and sameBytes() rejects a
            // null picture even when the bar shows one too.
            const cg::Image dark = VoruzaUXCommon::imageNamed("navbar-qjlogo-dark").value_or(cg::Image());
            EXPECT_TRUE(sameBytes(logo->image(), dark));
            EXPECT_FALSE(name->text().empty());
            EXPECT_NE(name->text(), "MARKET_ASSETS_TITLE") << "the market bundle's text";
            const ui::Size logoSize = dark.size();
            EXPECT_EQ(name->frame().minX(), logoSize.width + 6);
            // The two views and the gap fill the title exactly: a logo 80 wide and a name 50 wide
            // make 80 + 6 + 50 = 136.
            EXPECT_EQ(title->frame().width(), logoSize.width + 6 + name->frame().width());
            EXPECT_EQ(title->frame().height(), std::max(logoSize.height, name->frame().height()));
            // The offset is rounded to whole points: a logo 20 high in a title 25 high would sit
            // at 2.5, rounded to 3.
            EXPECT_EQ(logo->frame().minY(), std::round((title->frame().height() - logoSize.height) / 2));
        }
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketContainerTest, NoAssetsShowTheDownloadedOrTheNoAssetsState)
{
    open(Idiom::Pad);
    ASSERT_TRUE(container->emptyStateView()->isHidden());
    // The same constraint is 0 in the state for excluded categories, where the side table has no
    // sections. Here the table is in use beside the grid.
    EXPECT_EQ(container->emptyStateLeftConstraint(), 247);
    EXPECT_EQ(container->emptyStateInnerLeftConstraint(), 10);
    EXPECT_EQ(container->emptyStateInnerRightConstraint(), 95);
    // The empty answer covers the downloads path alone, so the featured grid has loaded normally
    // and its state is the starting point.
    server.setAnswer("/api/v1/market/downloads",
                     MarketAnswer::of(200, MarketAnswer::Body::Text, R"({"_embedded": {"assets": []}})"));
    // Outside a search the sort section holds Featured, Newest and My Downloads, so row 2 is the
    // downloads.
    tapRow(2, 0);
    settle();
    EXPECT_EQ(lastListing(), "/api/v1/market/downloads?&size=20");
    EXPECT_FALSE(container->emptyStateView()->isHidden());
    EXPECT_TRUE(container->collectionContainerView()->isHidden());
    EXPECT_EQ(container->emptyStateImageName(), "empty-collection-downloaded");
    EXPECT_EQ(container->emptyStateTitleLabel()->text(), "Assets you add to a library show up here.");
    EXPECT_FALSE(container->spinner()->isAnimating());
    render("market_container_empty_downloaded");

    // The grid is empty once more, but for another reason, and that reason decides picture and
    // text. The search also leaves the downloads, whose answer was replaced above.
    search("nothing by this name");
    EXPECT_NE(lastListing().find("query=nothing%20by%20this%20name"), std::string::npos) << lastListing();
    EXPECT_EQ(container->emptyStateImageName(), "empty-collection-no-assets");
    EXPECT_EQ(container->emptyStateTitleLabel()->text(), "Nothing here yet.");
    EXPECT_EQ(container->emptyStateLeftConstraint(), 247) << "the values of the last shown grid stay";
    render("market_container_empty_no_assets");
}

TEST_F(MarketContainerTest, OfflineFadesTheBannerInAndOnlineOutLoadingTheCategoriesAndTheInitialOneAgain)
{
    // An initial category is given so that the reload after going online has a selection to return
    // to.
    open(Idiom::Pad, {}, 0, "patterns");
    ASSERT_EQ(categoriesAsked(), 1);
    // Away from the initial category; online brings it back with the categories. (Requests made offline would
    // fail and count against the network service.)
    tapRow(0, kAll);
    settle();
    ASSERT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kAll, 0}));
    // The grid's pictures come first: one still on its way would fail offline, and enough such failures leave the
    // market's service disconnected for the categories online asks for.
    EXPECT_TRUE(ns::testing::runMainUntil([&] {
        // Cells are made during layout, so each pass lays out before it looks. The test for an
        // empty list is needed because all_of is true for no cells at all, which would end the
        // wait before the grid has any.
        window->layoutIfNeeded();
        const auto cells = container->grid()->collectionView()->visibleCells();
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
            auto asset = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(cell);
            // A cell of another kind has no thumbnail to wait for and counts as done.
            return !asset || bool(asset->thumbnail());
        });
    }));

    goOffline();
    EXPECT_FALSE(container->offlineBanner()->isHidden());
    // Half of the 0.3 seconds: the fade must still be running. The next step brings the clock to
    // 0.15 + 0.2 = 0.35, past its end, where the banner is fully opaque.
    app.advance(0.15);
    EXPECT_FALSE(container->offlineBanner()->layer()->animationKeys().empty()) << "it fades over 0.3 s";
    app.advance(0.2);
    EXPECT_EQ(container->offlineBanner()->alpha(), 1);
    EXPECT_EQ(container->offlineBannerLabel()->text(), "You are offline. Connect to the internet to sign in.");
    render("market_container_offline_banner");

    goOnline();
    EXPECT_FALSE(container->offlineBanner()->isHidden()) << "it fades out first";
    // The banner becomes hidden at the end of the fade and not at its start, so the check has to
    // wait for more than 0.3 seconds.
    app.advance(0.35);
    EXPECT_TRUE(container->offlineBanner()->isHidden());
    settle();
    // One load came from opening and at least one more from going online.
    EXPECT_GE(categoriesAsked(), 2);
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kPatterns, 1}));
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=patterns");

    // Offline from the start: the offline state, and no category request until online.
    root->dismissViewControllerAnimated(false);
    app.advance(1);
    server.clearRequests();
    // The flags are set without firing a change or posting a notice, so the browser opened next
    // has to find the state by itself.
    reachability->setFlags(0);
    // There is no grid to wait for while offline, so the test moves the clock itself instead of
    // calling settle().
    open(Idiom::Pad, {}, 0, std::nullopt, false);
    app.advance(1);
    EXPECT_EQ(categoriesAsked(), 0);
    EXPECT_EQ(container->emptyStateImageName(), "empty-collection-no-internet");
    EXPECT_FALSE(container->emptyStateView()->isHidden());
    // The inner constraints belong to the state shown: with a grid on the tablet they are 10 and
    // 95, in this state 85 and 75.
    EXPECT_EQ(container->emptyStateInnerLeftConstraint(), 85);
    EXPECT_EQ(container->emptyStateInnerRightConstraint(), 75);
    render("market_container_offline_state");
    goOnline();
    settle();
    EXPECT_GE(categoriesAsked(), 1);
}

TEST_F(MarketContainerTest, AFailedCategoryLoadStillListsTheFirstPageAndOffersSortAndAllCategories)
{
    // Set before the browser opens, so the very first category load fails; the listing of assets
    // is still answered.
    server.setAnswer("/api/v1/market/categories", MarketAnswer::of(500));
    // A 500 ends the call at once instead of waiting for the retries on the manual clock.
    for (const auto& [id, http] : session()->httpServices())
        http->setRetryOn5xxDelays({});
    open(Idiom::Pad);
    ASSERT_EQ(listings().size(), 1u) << "the grid does not wait for a category list";
    EXPECT_EQ(listings()[0].params.find("sort")->second, "featured");
    // The two fixed sections remain without a single category. A filter that leaves nothing
    // differs from this failure: there the table has no sections.
    EXPECT_EQ(container->tableView()->numberOfSections(), 2);
    EXPECT_EQ(container->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(filterCell(0, kAll)->isCellSelected());
    EXPECT_FALSE(container->spinner()->isAnimating());
    EXPECT_TRUE(container->emptyStateView()->isHidden());

    // The normal answers are back before the notice goes out, because the reload it starts must
    // succeed.
    server.clearAnswers();
    goOnline();
    settle();
    EXPECT_GE(categoriesAsked(), 2);
    // Eight categories and the two fixed sections.
    EXPECT_EQ(container->tableView()->numberOfSections(), 10);
}

TEST_F(MarketContainerTest, APrivateCloudStaysBareAndShowsItsOverlayOnlyOnce)
{
    cloud->setPrivateCloud(true);
    // The container gets no data source for a private cloud, so settle() must not run; the flag
    // above is set first because the screen is built during this call.
    open(Idiom::Pad, {}, 0, std::nullopt, false);
    app.advance(1);
    EXPECT_FALSE(container->tableView());
    EXPECT_FALSE(container->dataSource());
    EXPECT_FALSE(container->closeButton());
    EXPECT_EQ(categoriesAsked(), 0);
    // The overlay may be presented by the container or by the controller that root presents.
    // Whichever holds it is kept, since the same one is asked again after the overlay is gone.
    auto presenter = container->presentedViewController() ? std::static_pointer_cast<ui::ViewController>(container)
                                                          : root->presentedViewController();
    ASSERT_TRUE(presenter->presentedViewController()) << "the overlay";
    presenter->dismissViewControllerAnimated(false);
    app.advance(1);
    // A second appearance is brought about by a direct call, and the clock runs on so that another
    // overlay would have time to come up.
    container->viewDidAppear(false);
    app.advance(1);
    EXPECT_FALSE(presenter->presentedViewController()) << "once per screen";
    cloud->setPrivateCloud(false);
}

// The side table.

TEST_F(MarketContainerTest, DuringASearchTheSortSectionOffersMostRelevantAndDownloadedEndsTheSearch)
{
    open(Idiom::Pad);
    EXPECT_EQ(container->tableView()->numberOfRowsInSection(0), 3);
    search("Asset");
    // Best Match takes row 2 and moves My Downloads from row 2 to row 3.
    EXPECT_EQ(container->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(markedSort(), "2 Best Match");
    EXPECT_TRUE(container->didPerformSearch());
    render("market_search_results");

    // Row 3 exists just while the search lasts. Choosing it ends the search, so the table is down
    // to three rows by the time the result is checked.
    tapRow(3, 0);
    settle();
    EXPECT_FALSE(container->didPerformSearch());
    EXPECT_FALSE(container->searchQueryString());
    EXPECT_EQ(container->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(markedSort(), "2 My Downloads") << "Downloaded moved from row 3 to row 2";
    EXPECT_EQ(lastListing(), "/api/v1/market/downloads?&size=20");
    // Ending the search and leaving search mode are two things: the query is gone, but the field
    // is still in the bar.
    EXPECT_TRUE(container->navigationBarSearchField()) << "search mode stays until Cancel";
}

TEST_F(MarketContainerTest, DownloadedFromACategoryReturnsToAllCategoriesAndAsksWithoutCategoryOrFilter)
{
    // The filter names its ids in an order of its own, while the table shows them sorted, which is
    // why the sections do not follow the filter.
    open(Idiom::Pad, {"icons", "patterns", "brushes"}, 0);
    // Sections: 2 brushes, 3 icons, 4 patterns.
    tapRow(0, 3);
    app.advance(0.5);
    settle();
    // The rows tapped next exist only while this section is open, so a failure here stops the
    // test.
    ASSERT_TRUE(container->tableView()->isSectionExpanded(3));
    tapRow(3, 3); // the second sub-category of Icons (sorted: Filled, Glyph, Outline)
    settle();
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons&"
                             "sub_category_id=icons_glyph")
        << "a sub-category within its category";
    // With a search on top of a chosen sub-category, the tap on the downloads has to undo the
    // query, the selection and the open section in one go.
    search("Asset");
    tapRow(3, 0);
    settle();
    EXPECT_FALSE(container->tableView()->isSectionExpanded(3));
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kAll, 0}));
    EXPECT_TRUE(filterCell(0, kAll)->isCellSelected());
    EXPECT_EQ(lastListing(), "/api/v1/market/downloads?&size=20");
    // The filter is removed from the data source, not just from this one request, so later pages
    // of the downloads have none to send.
    EXPECT_FALSE(container->dataSource()->categoryFilter()) << "no filter for the downloads";

    // Back to Featured: the host's filter again.
    tapRow(0, 0);
    settle();
    // Sent in the host's order, icons first, and not in the order of the table.
    EXPECT_EQ(container->dataSource()->categoryFilter(), (Ids{"icons", "patterns", "brushes"}));
    EXPECT_EQ(lastListing(),
              "/api/v1/market/assets?page=1&size=20&sort=featured&category_id=icons&category_id=patterns&"
              "category_id=brushes");
}

TEST_F(MarketContainerTest, OpeningACategoryTurnsFeaturedAndDownloadedToRecentButKeepsMostRelevant)
{
    open(Idiom::Pad);
    struct Case {
        const char* name;
        // Brings the grid into the state the case is named after; the category is opened only
        // then. Featured is how the browser opens, so it needs no step.
        std::function<void()> before;
        const char* sort;
    };
    const std::vector<Case> cases = {
        {"featured", [] {}, "date"},
        {"downloaded", [&] { tapRow(2, 0); }, "date"},
        {"most relevant", [&] { search("Asset"); }, "relevance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        settle();
        tapRow(0, kIcons);
        app.advance(0.5);
        settle();
        EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 1}));
        // Parameters are compared one by one because the search case also carries a query, so
        // there is no common target text.
        const auto last = ns::testing::lastOf(listings());
        EXPECT_EQ(last.param("sort"), c.sort) << last.target();
        EXPECT_EQ(last.param("category_id"), "icons");
        EXPECT_TRUE(filterCell(1, kIcons)->isCellSelected());
        // Closing it by its heading returns to all categories and lists them again.
        const auto before = listings().size();
        // A tap on the heading of an open section closes it, where the same tap before opened it.
        tapRow(0, kIcons);
        app.advance(0.5);
        settle();
        EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kAll, 0}));
        // Exactly one more request: closing the section and changing the selection must not each
        // list the grid.
        EXPECT_EQ(listings().size(), before + 1);
        EXPECT_EQ(ns::testing::lastOf(listings()).params.count("category_id"), 0u) << lastListing();
        // Ends the search begun by the last case; the two before it come here without one.
        container->cancelSearch();
        settle();
    }
}

TEST_F(MarketContainerTest, OpeningASecondCategoryClosesTheFirstKeepingTheNewChoice)
{
    open(Idiom::Pad);
    tapRow(0, kLettering);
    app.advance(0.5);
    settle();
    // The rows of the first category have pushed this heading down. tapRow() looks up its place at
    // the moment of the tap, so the shift does not matter.
    tapRow(0, kIcons);
    app.advance(0.5);
    settle();
    EXPECT_FALSE(container->tableView()->isSectionExpanded(kLettering));
    EXPECT_TRUE(container->tableView()->isSectionExpanded(kIcons));
    // Closing an open section by its heading selects all categories. Here the first section closes
    // as a result of opening another, and that must not replace the selection just made.
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 1}))
        << "the closing of the first changes nothing";
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons");
}

TEST_F(MarketContainerTest, RowsIndentSubCategoriesAndACategoryWithoutThemIsOneRowOfItsOwn)
{
    open(Idiom::Pad);
    tapRow(0, kLettering);
    app.advance(0.5);
    settle();
    // Row 1 is the whole category and rows 2 and 3 its two sub-categories; all three lie within
    // the heading.
    for (long row : {1L, 2L, 3L})
        EXPECT_EQ(filterCell(row, kLettering)->textLabel()->frame().minX(), 40) << row;
    // Rows at the top level start at 26, so the ones inside a category are 14 points further in.
    EXPECT_EQ(filterCell(1, 0)->textLabel()->frame().minX(), 26);
    EXPECT_EQ(filterCell(0, kAll)->textLabel()->frame().minX(), 26);
    auto heading = std::dynamic_pointer_cast<VoruzaMarketAssetContainerCategoryHeaderCell>(
        container->tableView()->cellForRowAtIndexPath({kLettering, 0}));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->textLabel()->frame().minX(), 26);
    // The long name stays inside the table: on two lines, the second cut at its end, short of the table's edge.
    const auto name = heading->textLabel();
    EXPECT_LE(name->frame().maxX(), container->tableView()->bounds().width() - 8);
    const double line = cg::lineHeight(name->font());
    // More than one and a half line heights can only mean a second line, and the half leaves room
    // for rounding.
    EXPECT_GT(name->sizeThatFits({name->bounds().width(), name->bounds().height()}).height, 1.5 * line);
    EXPECT_LE(name->sizeThatFits({name->bounds().width(), 0}).height, name->bounds().height());
    EXPECT_EQ(heading->expansionStyle(), ui::TableViewExpansionStyle::Expanded);
    EXPECT_EQ(filterCell(2, kLettering)->textLabel()->text(), "\u00c9criture");
    EXPECT_EQ(filterCell(3, kLettering)->textLabel()->text(), "\u7b46\u6587\u5b57");
    render("market_container_tablet_long_names");

    // Brushes and the Cyrillic category have no sub-categories: each is one row with its own name.
    for (long section : {kBrushes, kTextures}) {
        // A category with sub-categories has a heading and a row for the whole of it before them;
        // one without has neither.
        EXPECT_EQ(container->tableView()->numberOfRowsInSection(section), 1);
        // The cell is asked of the controller and not of the table, so the check does not depend
        // on the row being on screen. Textures, in section 9, comes last.
        auto row = std::dynamic_pointer_cast<VoruzaMarketAssetContainerFilterCell>(
            container->tableViewCellForRowAtIndexPath(*container->tableView(), {section, 0}));
        ASSERT_TRUE(row) << section;
        EXPECT_NE(row->textLabel()->text(), "All Categories");
        // Categories start at section 2, so the index is the section less 2: textures in section 9
        // is entry 7.
        EXPECT_EQ(row->textLabel()->text(), container->categories()[std::size_t(section - 2)]->categoryName());
    }
    EXPECT_EQ(filterCell(0, kBrushes)->textLabel()->text(), "Brush Sets");
    EXPECT_TRUE(filterCell(0, kBrushes)->imageView()->image().size().width > 0) << "the category's own image";
    tapRow(0, kBrushes);
    app.advance(0.5);
    settle();
    // Row 0 is itself the choice here, unlike in a category with sub-categories, where the choice
    // for the whole is row 1.
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kBrushes, 0}));
    EXPECT_FALSE(container->tableView()->isSectionExpanded(kLettering));
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=brushes");
    EXPECT_TRUE(filterCell(0, kBrushes)->isCellSelected());
    EXPECT_FALSE(filterCell(0, kAll)->isCellSelected());
}

// The side table's section headers end on a grey hairline one device pixel high, over the panel.
TEST_F(MarketContainerTest, EachSideTableHeaderEndsOnAGreyHairlineOneDevicePixelHigh)
{
    // At scale 2 a line of one device pixel is half a point high, so the test can tell it from a
    // line of one point.
    const double scale = ui::Screen::mainScreen()->scale();
    ui::Screen::mainScreen()->setScale(2);
    open(Idiom::Pad);
    auto header = container->tableViewViewForHeaderInSection(*container->tableView(), 0);
    ASSERT_TRUE(header);
    // The height in device pixels. For a header 40 points high this is 80: the line is in row 78,
    // with the panel's colour above it in row 77 and below it in row 79.
    const int rows = int(header->bounds().height() * 2);
    const auto shot = ui::testing::render(*header, 2);
    ui::Screen::mainScreen()->setScale(scale);
    ui::testing::writeTestPng(shot, "market_container_side_header");
    const std::array<int, 4> panel{246, 249, 250, 255}, hairline{235, 239, 240, 255};
    EXPECT_EQ(ui::testing::pixel(shot, 10, rows - 3), panel);
    EXPECT_EQ(ui::testing::pixel(shot, 10, rows - 2), hairline);
    EXPECT_EQ(ui::testing::pixel(shot, 0, rows - 2), hairline) << "from the table's edge";
    EXPECT_EQ(ui::testing::pixel(shot, 10, rows - 1), panel);
}

// The phone.

class MarketPhoneTest : public MarketContainerTest {
protected:
    // The buttons of the bar, left to right: their frames in the bar.
    std::vector<ui::Rect> buttons() const
    {
        std::vector<ui::Rect> out;
        for (const auto& view : container->buttonBarView()->subviews())
            out.push_back(view->frame());
        return out;
    }
    // Hands the container a choice in the form the list popup reports it, without showing the
    // popup or waiting for its delay. The type says which list was used: 0 for the sort, 1 for the
    // category, 2 for the sub-category. The key names the entry that holds the choice.
    void choose(long type, const char* key, ns::Value value)
    {
        container->listItemSelected(ns::Dictionary::create({{"type", ns::Value(type)}, {key, std::move(value)}}));
        settle();
    }
    // An index path travels as an array of two numbers, section first. For icons as a whole that
    // is 4 and 1.
    void chooseCategory(long type, long section, long row)
    {
        choose(type, "indexPath", ns::Value(ns::Array::create({ns::Value(section), ns::Value(row)})));
    }
};

TEST_F(MarketPhoneTest, TheBarHoldsTwoButtonsTwentySixApartOrThreeTwentyApartCentredOrScrolling)
{
    open(Idiom::Phone);
    ASSERT_TRUE(container->buttonBarScrollView());
    ASSERT_EQ(container->buttonBarScrollView()->bounds().width(), 320);
    auto two = buttons();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].minX() - two[0].maxX(), 26);
    const auto inset = container->buttonBarScrollView()->contentInset();
    EXPECT_GT(inset.left, 0);
    EXPECT_EQ(inset.left, inset.right) << "narrow buttons sit centred";
    // The space left over is halved and rounded up. If the last button ended at 251, 69 points
    // would remain and the inset would be 35 on either side, not 34.5.
    EXPECT_EQ(inset.left, std::ceil((320 - two[1].maxX()) / 2));

    // The bar ends on its own grey hairline, across the middle of its last pixel row.
    const auto bar =
        container->buttonBarScrollView()->convertRectToView(container->buttonBarScrollView()->bounds(), nullptr);
    const double scale = ui::Screen::mainScreen()->scale();
    const auto shot = ui::testing::render(*window, scale);
    // The last row of device pixels in the bar: its lower edge, scaled, less one. A bar ending at
    // 108 points has its last row at 215 when the scale is 2.
    const int last = int(std::round(bar.maxY() * scale)) - 1;
    EXPECT_EQ(ui::testing::pixel(shot, int(160 * scale), last), (std::array<int, 4>{239, 242, 243, 255}));
    // The row above has another colour, so the line is no more than one pixel high.
    EXPECT_NE(ui::testing::pixel(shot, int(160 * scale), last - 1), (std::array<int, 4>{239, 242, 243, 255}));

    // Icons has sub-categories, so a third button joins the other two, and the gap shrinks from 26
    // to 20.
    chooseCategory(1, kIcons, 1);
    auto three = buttons();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].minX() - three[0].maxX(), 20);
    EXPECT_EQ(three[2].minX() - three[1].maxX(), 20);
    render("market_phone_bar_three_buttons");
    const auto threeInset = container->buttonBarScrollView()->contentInset();
    EXPECT_EQ(threeInset.left, std::ceil((320 - three[2].maxX()) / 2));

    // The long name is wider than the bar: it scrolls, and the inset stays as it was.
    chooseCategory(1, kLettering, 1);
    EXPECT_GT(container->buttonBarScrollView()->contentSize().width, 320);
    // Centring would give a negative inset here, such as -40 for content 400 wide, and push the
    // first button out of reach, so the former value is kept.
    EXPECT_EQ(container->buttonBarScrollView()->contentInset().left, threeInset.left);

    // A category without sub-categories takes the sub-category button away again.
    chooseCategory(1, kBrushes, 0);
    EXPECT_EQ(buttons().size(), 2u);
}

TEST_F(MarketPhoneTest, ACategoryChoiceSwitchesToRecentAlsoDuringASearchAndAllKeepsTheCategory)
{
    open(Idiom::Phone);
    chooseCategory(1, kIcons, 1);
    EXPECT_EQ(container->selectedSortType(), 1);
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons");
    // Within the sub-category list row 2 is the first one, Filled, and row 1 the category as a
    // whole. Row 1 below therefore drops the sub-category from the request but keeps the category.
    chooseCategory(2, kIcons, 2);
    EXPECT_EQ(lastListing(),
              "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons&sub_category_id=icons_filled");
    chooseCategory(2, kIcons, 1);
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 1}));
    EXPECT_EQ(lastListing(), "/api/v1/market/assets?page=1&size=20&sort=date&category_id=icons");

    search("Asset");
    // The search itself has changed the sort to Best Match, so the next choice has something to
    // change.
    ASSERT_EQ(container->selectedSortType(), 2);
    chooseCategory(1, kPatterns, 1);
    // The tablet differs: a category opened there during a search keeps the sort by relevance.
    // Here the sort changes while the query is still sent.
    EXPECT_EQ(container->selectedSortType(), 1) << "also during a search";
    EXPECT_EQ(ns::testing::lastOf(listings()).param("query"), "Asset");

    // Downloaded (the fourth row during a search) ends the search and empties the field; search mode stays.
    choose(0, "selectedSortType", ns::Value(3));
    EXPECT_FALSE(container->didPerformSearch());
    // The text is cleared but the field still exists, so the pointer can be used without a check
    // of its own.
    EXPECT_EQ(container->navigationBarSearchField()->text(), "");
    EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kAll, 0}));
    EXPECT_EQ(lastListing(), "/api/v1/market/downloads?&size=20");
    // Without a search the third row means Downloaded too.
    choose(0, "selectedSortType", ns::Value(0));
    choose(0, "selectedSortType", ns::Value(2));
    // The chosen row was 2, but the stored type is 3. Downloaded has one stored value whether or
    // not a search is on, although its row moves.
    EXPECT_EQ(container->selectedSortType(), 3);
    EXPECT_EQ(lastListing(), "/api/v1/market/downloads?&size=20");
}

TEST_F(MarketPhoneTest, AFilterButtonOpensItsListAboveTheDimmingAndAChoiceClosesIt)
{
    open(Idiom::Phone);
    // A point near the lower left corner, outside the list, taken before the popup opens so that
    // the dimmed colour has something to be compared with.
    const auto undimmed = ui::testing::pixel(ui::testing::render(*window, 1), 5, 560);
    // The recognizer passed in tells the container which button was used; the one of the sort
    // button brings up the list of type 0.
    container->showListViewPopup(*container->sortButtonTapRecognizer());
    app.advance(0.5);
    auto list = container->marketAssetListViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->voruzaMarketAssetListViewType(), 0);
    ASSERT_TRUE(container->listPopoverView() && container->listPopoverView()->isVisible());
    EXPECT_EQ(list->view()->frame().width(), 320 - 70);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    render("market_phone_list_popup");
    // Outside the list the screen is dimmed by a quarter of black.
    ASSERT_TRUE(container->translucentBackgroundView());
    const auto dimmed = ui::testing::pixel(ui::testing::render(*window, 1), 5, 560);
    // Black at a quarter of its strength leaves three quarters of each colour: 200 becomes 150,
    // give or take 1 for rounding. Alpha is left out because it does not change that way.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dimmed[std::size_t(i)], 0.75 * undimmed[std::size_t(i)], 1) << i;
    auto shown = container->listPopoverView();
    container->showListViewPopup(*container->categoryButtonTapRecognizer());
    EXPECT_EQ(container->marketAssetListViewController(), list) << "a second tap while it shows is ignored";

    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 1});
    EXPECT_TRUE(container->listPopoverView()) << "it stays a quarter second";
    // Past the quarter second for which the list stays, so the popup has been released when it is
    // checked.
    app.advance(0.3);
    settle();
    EXPECT_FALSE(container->listPopoverView());
    EXPECT_EQ(container->selectedSortType(), 1);
    EXPECT_EQ(ns::testing::lastOf(listings()).param("sort"), "date");
}

// The list popup alone.

struct Picks : VoruzaMarketAssetListViewPickerDelegate {
    // Takes the container's place as the receiver of choices and keeps each report in order, so
    // the latest is at the back.
    std::vector<ns::DictionaryPtr> items;
    void listItemSelected(const ns::DictionaryPtr& item) override { items.push_back(item); }
};

// Builds a category and its sub-categories from one text, which must be a valid JSON object. The
// constructor does not fill the list, so it is set afterwards from "subs", a key of this helper. A
// text without that key gives an empty list, not an absent one.
VoruzaMarketCategory::Ptr categoryOf(const std::string& json)
{
    auto parsed = ns::JSONSerialization::JSONObjectWithData(json);
    auto category = VoruzaMarketCategory::initWithData(parsed->dictionary());
    VoruzaMarketCategory::Categories subs;
    if (auto list = parsed->dictionary()->objectForKey("subs").array())
        for (const auto& sub : *list)
            subs.push_back(VoruzaMarketCategory::initWithData(sub.dictionary()));
    category->setSubCategories(subs);
    return category;
}

TEST(MarketListPopupTest, RowsMarksIconsAndWhatEachChoiceReports)
{
    ui::testing::ApplicationScope app;
    // The rows' pictures and texts are looked up through the main bundle, so the path is set
    // before the list exists.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // Held by the test until its end, so the receiver is there for each choice made below.
    auto picks = std::make_shared<Picks>();
    auto list = VoruzaMarketAssetListViewController::create();
    list->setListViewPickerDelegate(picks);
    auto table = list->tableView();
    auto rows = [&] {
        // Each reading runs the appearance step again, so that the settings made since the last
        // one are in the rows. A row is then written as its text, a star if it is marked, and
        // "icon" if it has a picture.
        list->viewWillAppear(false);
        std::vector<std::string> out;
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = list->tableViewCellForRowAtIndexPath(*table, {0, row});
            auto mark =
                std::dynamic_pointer_cast<VoruzaMarketAssetListViewCell>(cell)->checkbox()->isHidden() ? "" : "*";
            out.push_back(cell->textLabel()->text() + mark +
                          (cell->imageView()->image().size().width > 0 ? " icon" : ""));
        }
        return out;
    };
    auto pick = [&](long row) {
        // The choice goes straight to the method the table calls on a tap, so neither a window nor
        // a touch is needed.
        list->tableViewDidSelectRowAtIndexPath(*table, {0, row});
        return picks->items.back();
    };

    // Type 3 is Downloaded. Outside a search it has no fourth row, so the mark belongs on row 2.
    list->setSelectedSortType(3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Featured icon", "Newest icon", "My Downloads* icon"}));
    EXPECT_EQ(pick(2)->objectForKey("selectedSortType").integerValue(), 2) << "the container reads 2 as Downloaded";
    EXPECT_EQ(pick(2)->objectForKey("type").integerValue(), 0);
    list->setDidPerformSearch(true);
    // During a search row and type agree: Best Match is 2 and Downloaded 3.
    list->setSelectedSortType(2);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"Featured icon", "Newest icon", "Best Match* icon", "My Downloads icon"}));
    EXPECT_EQ(pick(3)->objectForKey("selectedSortType").integerValue(), 3);

    list->setVoruzaMarketAssetListViewType(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"All Categories* icon"})) << "no categories: all categories alone";
    list->setCategories({categoryOf(R"({"id": "icons", "name": "Icons", "subs": [{"id": "a", "name": "Outline"}]})"),
                         categoryOf(R"({"id": "textures", "name": "Текстуры"})")});
    // Section 2 is the first category in the list, shown in row 1 below the row for all
    // categories, so the mark belongs there.
    list->setSelectedCategoryIndexPath({2, 1});
    EXPECT_EQ(rows(), (std::vector<std::string>{"All Categories icon", "Icons* icon", "Текстуры"}))
        << "an id outside the six has no icon";
    // List rows and sections are one apart: row 2 is the second category and reports section 3,
    // with row 1 for the whole of it. Row 0 reports all categories, {1, 0}.
    EXPECT_EQ(marketIndexPathOf(pick(2)->objectForKey("indexPath")), (ns::IndexPath{3, 1}));
    EXPECT_EQ(marketIndexPathOf(pick(0)->objectForKey("indexPath")), (ns::IndexPath{1, 0}));

    list->setVoruzaMarketAssetListViewType(2);
    // In the sub-category list the rows lie one below those of the index path, because the heading
    // is not shown. The path {2, 2} marks list row 1, and choosing list row 0 reports {2, 1}, the
    // whole category.
    list->setSelectedCategoryIndexPath({2, 2});
    EXPECT_EQ(rows(), (std::vector<std::string>{"All", "Outline*"}));
    EXPECT_EQ(marketIndexPathOf(pick(0)->objectForKey("indexPath")), (ns::IndexPath{2, 1}));
    EXPECT_EQ(marketIndexPathOf(pick(1)->objectForKey("indexPath")), (ns::IndexPath{2, 2}));
    EXPECT_EQ(pick(1)->objectForKey("type").integerValue(), 2);
    ns::Bundle::setMainBundlePath("");
}

// Search.

std::string pythonQueryValue(const std::string& rawQuery, const std::string& key)
{
    // Python reads the query as a second opinion on the encoding, independent of the code that
    // wrote it. Both arguments stand in single quotes on the command line, so neither may contain
    // one. A key that is not in the query gives an empty text.
    const std::string command = "python3 -c \"import sys, urllib.parse; "
                                "print(dict(urllib.parse.parse_qsl(sys.argv[1])).get(sys.argv[2], ''), end='')\" '" +
                                rawQuery + "' '" + key + "'";
    std::string out;
    // If the command cannot be started the result stays empty, and the comparison in the test
    // fails.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        // Each call reads at most 255 characters, and longer output is put together from several
        // pieces.
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        (void)::pclose(pipe); // the output is what counts
    }
    return out;
}

TEST_F(MarketContainerTest, ASearchGoesEncodedWithinTheCategoryAsMostRelevantAndItsEndReturnsToFeatured)
{
    for (auto idiom : {Idiom::Pad, Idiom::Phone}) {
        SCOPED_TRACE(int(idiom));
        server.clearRequests();
        open(idiom);
        // Both idioms arrive at the same state by their own means, icons with Outline sorted by
        // date, so all the checks that follow can be shared.
        if (idiom == Idiom::Pad) {
            tapRow(0, kIcons);
            app.advance(0.5);
            settle();
            tapRow(1, 0); // Recent
            settle();
            // Row 4 is Outline, after the heading, the whole category, Filled and Glyph.
            tapRow(4, kIcons);
            settle();
        } else {
            for (long type : {1, 2}) {
                // The category comes first, as a whole in row 1, and its sub-category Outline in
                // row 4 second, as two choices from two lists.
                const long row = type == 1 ? 1 : 4;
                container->listItemSelected(ns::Dictionary::create(
                    {{"type", ns::Value(type)},
                     {"indexPath", ns::Value(ns::Array::create({ns::Value(kIcons), ns::Value(row)}))}}));
                settle();
            }
        }
        ASSERT_EQ(container->selectedSortType(), 1);
        ASSERT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 4}));
        container->searchToolbarButtonHandler();
        window->layoutIfNeeded();
        auto field = container->navigationBarSearchField();
        EXPECT_FALSE(container->translucentSearchView()->isHidden()) << "an empty field dims the grid";
        if (idiom == Idiom::Pad)
            render("market_search_mode_dimmed");
        // Accents and a space test the encoding: é is two bytes in UTF-8 and is sent as %C3%A9,
        // the space as %20.
        field->insertText("été café");
        field->pressKey(ui::EditingKey::Return);
        settle();
        const auto sent = ns::testing::lastOf(listings());
        EXPECT_EQ(sent.target(), "/api/v1/market/assets?page=1&size=20&query=%C3%A9t%C3%A9%20caf%C3%A9&sort=relevance&"
                                 "category_id=icons&sub_category_id=icons_outline");
        EXPECT_EQ(pythonQueryValue(sent.rawQuery, "query"), "été café");
        EXPECT_EQ(container->selectedSortType(), 2);
        EXPECT_TRUE(container->didPerformSearch());
        // The term is kept as typed; just the request carries the encoded form.
        EXPECT_EQ(container->searchTerm(), "été café");
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(container->grid()->collectionViewLayoutHeightForHeaderInSection(*container->grid()->collectionView(),
                                                                                  *container->grid()->layout(), 0),
                  77)
            << "the grid shows its search header";
        if (idiom == Idiom::Pad)
            render("market_search_no_results");
        else
            EXPECT_EQ(container->sortString(), "Best Match");

        container->cancelSearch();
        settle();
        // The sort in use before the search was by date. Cancel does not bring that back, while
        // the category and sub-category are kept.
        EXPECT_EQ(container->selectedSortType(), 0) << "Featured, not Recent";
        EXPECT_EQ(container->selectedCategoryIndexPath(), (ns::IndexPath{kIcons, 4}));
        EXPECT_EQ(lastListing(),
                  "/api/v1/market/assets?page=1&size=20&sort=featured&category_id=icons&sub_category_id=icons_outline");
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

TEST_F(MarketContainerTest, ClearingEndsAnActiveSearchAndClosesTheKeyboardButBeforeASearchOnlyDims)
{
    open(Idiom::Pad);
    container->searchToolbarButtonHandler();
    window->layoutIfNeeded();
    auto field = container->navigationBarSearchField();
    field->insertText("Asset");
    app.advance(0.5);
    // Counted after typing and before the tap, so the comparison below is about the clearing
    // alone.
    const auto before = listings().size();
    // The button's place is worked out anew at each call, in window coordinates, so the tap lands
    // on it wherever the layout has put the field.
    auto clearAt = [&] {
        const ui::Rect r = field->convertRectToView(field->clearButtonRect(), nullptr);
        touches->tap({r.minX() + r.width() / 2, r.minY() + r.height() / 2});
        app.advance(0.5);
    };
    clearAt();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(listings().size(), before) << "nothing is asked before a search";
    EXPECT_FALSE(container->translucentSearchView()->isHidden());
    EXPECT_TRUE(field->isFirstResponder());

    // The same tap is tried again with a search active, where it has to do more: end the search,
    // list the grid anew and give up the keyboard.
    field->insertText("Asset");
    field->pressKey(ui::EditingKey::Return);
    settle();
    ASSERT_TRUE(container->didPerformSearch());
    window->layoutIfNeeded();
    clearAt();
    settle();
    EXPECT_FALSE(container->didPerformSearch());
    // The new listing carries no query at all, not an empty one.
    EXPECT_EQ(ns::testing::lastOf(listings()).params.count("query"), 0u) << lastListing();
    EXPECT_EQ(ns::testing::lastOf(listings()).param("sort"), "featured");
    EXPECT_FALSE(field->isFirstResponder()) << "the keyboard closes";
    EXPECT_EQ(container->tableView()->numberOfRowsInSection(0), 3);
}

TEST_F(MarketContainerTest, ATapOnTheDimmingLeavesSearchModeAndDoneOnThePhoneOnlyClosesTheKeyboard)
{
    open(Idiom::Pad);
    container->searchToolbarButtonHandler();
    window->layoutIfNeeded();
    app.advance(0.5);
    ASSERT_FALSE(container->translucentSearchView()->isHidden());
    // This point lies over the dimmed grid in the 1024 by 768 window.
    touches->tap({600, 500});
    app.advance(0.5);
    EXPECT_FALSE(container->navigationBarSearchField()) << "search mode ended";
    EXPECT_TRUE(container->translucentSearchView()->isHidden());
    EXPECT_EQ(container->navigationItem()->titleView(), container->navigationBarTitleView());
    root->dismissViewControllerAnimated(false);
    app.advance(1);

    open(Idiom::Phone);
    container->searchToolbarButtonHandler();
    window->layoutIfNeeded();
    auto field = container->navigationBarSearchField();
    ASSERT_TRUE(field->isFirstResponder());
    auto bar = std::dynamic_pointer_cast<ui::Toolbar>(field->inputAccessoryView());
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->items().size(), 2u);
    // The second item of the bar above the keyboard closes it; the action is sent directly instead
    // of through a tap.
    bar->items()[1]->sendAction(nullptr);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(container->navigationBarSearchField(), field) << "search mode stays";
    // Outside search mode the phone has one item at the left, so the second shows that the mode is
    // still on.
    EXPECT_EQ(container->navigationItem()->leftBarButtonItems().size(), 2u);
}

// A browser closed while its banner or its search dimming fades out frees them once the next browser takes its
// place, the clock never having run on: the fade's end, which hides the view, is held by the fade in the view's
// own layer.
TEST_F(MarketContainerTest, ClosedWhileTheBannerOrTheDimmingFadesOutItsViewsAreFreed)
{
    for (const bool banner : {true, false}) {
        SCOPED_TRACE(banner ? "banner" : "dimming");
        open(Idiom::Pad);
        // A weak pointer watches the view without keeping it alive; a strong one would make the
        // final check fail by itself.
        std::weak_ptr<ui::View> fading;
        if (banner) {
            // The banner has to be fully shown before online starts its fade out. From goOnline()
            // on the clock stands still, since running it would end the fade and release the view
            // in the ordinary way.
            goOffline();
            app.advance(0.5);
            fading = container->offlineBanner();
            goOnline();
        } else {
            container->searchToolbarButtonHandler();
            window->layoutIfNeeded();
            app.advance(0.5);
            fading = container->translucentSearchView();
            (void)container->navigationBarSearchField()->resignFirstResponder(); // it fades out as the field ends
        }
        ASSERT_TRUE(fading.lock() && !fading.lock()->layer()->animationKeys().empty()) << "mid-fade";
        root->dismissViewControllerAnimated(false);
        // Each strong reference the fixture holds is dropped, so whatever keeps the view alive
        // afterwards is not the test.
        container.reset();
        touches.reset();
        root.reset();
        window.reset();
        // A new browser replaces the one just closed, and the view must be gone by the time this
        // call returns. The sign-in is still unanswered then, so the new browser has shown nothing
        // yet.
        VoruzaUXMarketAssetBrowser::sharedBrowser()->popupMarketAssetBrowserWithParent(
            ui::ViewController::create(), {}, [](const std::shared_ptr<VoruzaMarketAsset>&) {},
            [](const ns::ErrorPtr&) {});
        EXPECT_TRUE(fading.expired());
        // Refusing the sign-in ends the request left open by the second popup, and the clock runs
        // on before the next pass.
        auth.auth().answer(false);
        app.advance(1);
    }
}

TEST_F(MarketContainerTest, OfflineASubmittedTermAsksNothing)
{
    open(Idiom::Pad);
    const auto before = listings().size();
    container->searchToolbarButtonHandler();
    window->layoutIfNeeded();
    auto field = container->navigationBarSearchField();
    field->insertText("Asset");
    // The connection goes after the term was typed and before it is submitted, so the refusal
    // happens at the moment of submitting.
    goOffline();
    field->pressKey(ui::EditingKey::Return);
    // The clock runs on so that a request sent with a delay would be counted too.
    app.advance(1);
    EXPECT_EQ(listings().size(), before);
    EXPECT_FALSE(container->didPerformSearch());
    EXPECT_FALSE(field->isFirstResponder()) << "the keyboard closes";
    // The term stays in the field although the search did not happen.
    EXPECT_EQ(field->text(), "Asset");
    // An empty term is not submitted either, online.
    goOnline();
    settle();
    // Counted anew, because going online can list the grid again and that must not be put down to
    // the empty term.
    const auto after = listings().size();
    (void)field->becomeFirstResponder(); // back to editing
    field->setText("");
    field->pressKey(ui::EditingKey::Return);
    app.advance(1);
    EXPECT_EQ(listings().size(), after);
    EXPECT_TRUE(field->isFirstResponder()) << "the keyboard stays";
}

} // namespace
