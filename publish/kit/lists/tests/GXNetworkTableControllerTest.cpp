/*
 * Runs the network table controller against a loopback portfolio server and checks when it asks
 * for pages and what it shows afterwards. Simulated drags or direct calls start a load, the
 * request goes through the client's operation queue, and the reply changes the rows, the footer
 * and the hint in the overlay. `pagesAsked` records what the list wanted and `searchedPages` what
 * reached the server, so comparing them tells a repeated request from a repeated reply. Tests that
 * need to look at a load in progress hold the path at the server and have to release it before
 * they wait for the list to settle.
 */
#include "PagedListFixtures.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXInfiniteScrollFooterView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace lists_testing;

namespace {

// The tab view height given to the list. The ordinary footer is expected to be this plus 14, so
// 63.
constexpr double kTab = 49;

// A 320 x 480 window showing a project list: each drag moves the content 300 points down, slowly, so the
// list sees many scroll events on the way.
class Paging : public ::testing::Test {
protected:
    // With the default height, twelve rows make 3000 points in a window of 480, so the end lies
    // several drags away. The options are set before the list becomes the window's root, so they
    // already hold when its view loads and the first page is asked for.
    void open(GXListMode mode = GXListMode::Table, double rowHeight = 250)
    {
        list = ProjectSearchList::create(mode);
        list->rowHeight = rowHeight;
        list->setInfiniteScrollEnabled(true);
        list->setTabViewHeight(kTab);
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        scope.advance(0);
        settle();
    }
    void settle()
    {
        // A null `list` counts as not settled, so the wait times out instead of crashing. The
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(ns::testing::runMainUntilDrained({portfolio.client->operationQueue().get()},
                                                     [&] { return list && !list->isLoading(); }));
        // What the reply left on the main loop runs before the test looks at rows or footer.
        ns::RunLoop::main().runUntilIdle();
        scope.advance(0);
    }
    // Finger up the screen: the content moves down the list.
    void dragDown(double by = 300) { drag(400, 400 - by); }
    void dragUp(double by = 300) { drag(100, 100 + by); }
    void drag(double from, double to)
    {
        // The finger moves along x 160, the middle of the window. The 3 seconds afterwards let the
        // list coast or spring back to rest, so whatever it asks for on the way is already counted
        // when this returns.
        touches.drag({160, from}, {160, to}, 30, 1.5);
        touches.advance(3);
    }
    GXLoaderState footerState() const { return list->infiniteScrollLoader()->loaderState(); }
    // A test that fails while pages are held lets them go: the client's wait at teardown would otherwise last
    // until its requests time out.
    void TearDown() override { portfolio.server.releasePath("/v2/projects"); }
    // Pages the list has asked for.
    long asked() const { return long(list->pagesAsked.size()); }
    // Drags on until the list asks for a page, at most `limit` drags; how many it took, or -1.
    int dragUntilASearch(int limit = 40)
    {
        // Compares the count before with the count after each whole drag, coasting included. The
        // result is the number of the drag that caused the request, and -1 makes a caller's check
        // for more than 0 fail.
        const long before = asked();
        for (int i = 1; i <= limit; ++i) {
            dragDown();
            if (asked() > before) {
                return i;
            }
        }
        return -1;
    }
    // What the overlay shows, without making any hint: the spinner, the error hint (its configuration has a
    // title) or the empty one.
    std::vector<std::string> overlayHints() const
    {
        // Told apart by type first: a subview that is not a content hint is the spinner. Among the
        // hints, one without a configuration or without a title counts as the empty one.
        std::vector<std::string> shown;
        for (const auto& v : list->overlayView()->subviews()) {
            auto hint = std::dynamic_pointer_cast<GXContentHintView>(v);
            shown.push_back(!hint                                                           ? "loading"
                            : hint->hintConfiguration() && hint->hintConfiguration()->title ? "error"
                                                                                            : "empty");
        }
        return shown;
    }

    // The order matters: the touch driver takes the window, so the window is declared before it.
    // Destruction runs the other way, with the list's pointer first and the scope last.
    ui::testing::ApplicationScope scope;
    PortfolioFixture portfolio;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    ui::testing::TouchDriver touches{window};
    std::shared_ptr<ProjectSearchList> list;
};

} // namespace

TEST_F(Paging, DragsLoadEachNextPageOnceAndTheShortLastPageBringsBackTheOrdinaryFooter)
{
    // 55 projects in pages of twelve make four full pages, 48 rows, and a fifth of 7.
    portfolio.serveProjects(55);
    open();
    ASSERT_EQ(list->items().size(), 12u);
    EXPECT_EQ(list->tableView()->tableFooterView(), list->infiniteScrollFooterView()) << "the spinner footer";
    EXPECT_FALSE(list->infiniteScrollFooterView()->isHidden());
    EXPECT_EQ(footerState(), GXLoaderState::Idle);

    // Page 2 is held at the server: every drag after the crossing scrolls on, and none asks again.
    portfolio.server.holdPath("/v2/projects");
    ASSERT_GT(dragUntilASearch(), 0);
    EXPECT_EQ(footerState(), GXLoaderState::Loading);
    for (int i = 0; i < 3; ++i) {
        dragDown();
    }
    EXPECT_EQ(asked(), 2) << "once per crossing, however many scroll events follow";
    // The list's own count could hide a second request, so the server is asked as well: one
    // request is waiting there.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return portfolio.server.waitingAt("/v2/projects") == 1; }));
    portfolio.server.releasePath("/v2/projects");
    settle();
    EXPECT_EQ(list->items().size(), 24u);
    EXPECT_EQ(footerState(), GXLoaderState::Idle);

    // Pages 3 and 4 bring twelve rows each. Page 5 brings 7, and a page shorter than twelve tells
    // the list that it was the last.
    for (unsigned long expected : {36ul, 48ul, 55ul}) {
        ASSERT_GT(dragUntilASearch(), 0);
        settle();
        EXPECT_EQ(list->items().size(), expected);
    }
    EXPECT_TRUE(list->hitLastPage());
    EXPECT_EQ(list->pagesAsked, (std::vector<unsigned long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(portfolio.searchedPages(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    auto footer = list->tableView()->tableFooterView();
    ASSERT_TRUE(footer);
    EXPECT_NE(footer, list->infiniteScrollFooterView());
    // 49 + 14 = 63: the ordinary footer leaves room for the tab view.
    EXPECT_EQ(footer->frame().height(), kTab + 14);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_TRUE(list->infiniteScrollFooterView()->isHidden());
    dragDown();
    EXPECT_EQ(asked(), 5) << "nothing past the last page";
}

TEST_F(Paging, ADroppedPageKeepsTheRowsScrollingUpNeverLoadsAndTheNextDragAsksForThatPageAgain)
{
    portfolio.serveProjects(55);
    open();
    // Twice: the transfer library tries a dropped request once more on a new connection.
    portfolio.server.script("GET", "/v2/projects", publish_testing::PortfolioServer::dropped(), 2);
    // Held until the drag has come to rest, so the failure does not meet a list still moving down.
    portfolio.server.holdPath("/v2/projects");
    ASSERT_GT(dragUntilASearch(), 0);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return portfolio.server.waitingAt("/v2/projects") == 1; }));
    portfolio.server.releasePath("/v2/projects");
    settle();
    // Whichever of the two drops a retry did not use goes too.
    portfolio.server.clearScripts();
    EXPECT_EQ(list->items().size(), 12u);
    EXPECT_TRUE(overlayHints().empty()) << "no hint over the rows";
    EXPECT_EQ(footerState(), GXLoaderState::Idle) << "the spinner stopped";
    EXPECT_FALSE(list->isLoading());

    // Near the end, moving back up asks nothing.
    const double y = list->tableView()->contentOffset().y;
    // The position alone would allow a load here. What keeps the upward drag from asking is
    // therefore its direction.
    ASSERT_TRUE(GXNetworkTableController::shouldInfiniteScrollLoadNextPage(*list->tableView()));
    dragUp(200);
    EXPECT_LT(list->tableView()->contentOffset().y, y);
    // Two so far: page 1 and the page 2 that was dropped.
    EXPECT_EQ(asked(), 2);

    ASSERT_EQ(dragUntilASearch(), 1) << "the next downward drag loads again";
    settle();
    EXPECT_EQ(list->items().size(), 24u);
    // The failed page did not move the list on, so the third request is for 2 and not for 3.
    EXPECT_EQ(list->pagesAsked, (std::vector<unsigned long>{1, 2, 2})) << "no page is skipped";
    EXPECT_EQ(portfolio.searchedPages().back(), "2");
}

TEST_F(Paging, ContentShorterThanTheScreenLoadsOnTheFirstDownwardDrag)
{
    portfolio.serveProjects(30);
    open(GXListMode::Table, 20);
    // Twelve rows of 20 make 240 points, half the window, so there is no real distance to scroll
    // and the drag only stretches the list.
    ASSERT_LT(list->tableView()->contentSize().height, 480);
    // Held until the drag and its spring back are over: landing while the content is still below where the drag
    // began, page 2 leaves less than four screens to go, and the next scroll event rightly asks for page 3.
    portfolio.server.holdPath("/v2/projects");
    // The limit of 1 is the point of the test: the very first drag has to ask.
    ASSERT_EQ(dragUntilASearch(1), 1);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return portfolio.server.waitingAt("/v2/projects") == 1; }));
    portfolio.server.releasePath("/v2/projects");
    settle();
    EXPECT_EQ(list->items().size(), 24u);
    EXPECT_EQ(list->pagesAsked, (std::vector<unsigned long>{1, 2}));
}

// Loading lends the table to a passing table controller for the refresh control made so far: the list stays the
// table's data source and delegate, so its rows show and a drag still pages, and the control sits in the table
// once.
TEST_F(Paging, TheTableLentForTheRefreshControlStillAnswersToTheList)
{
    portfolio.serveProjects(30);
    list = ProjectSearchList::create();
    list->rowHeight = 250;
    list->setInfiniteScrollEnabled(true);
    list->setPullToRefreshEnabled(true);
    // The control is made here, before the list's view has loaded and there is a table to put it
    // in. Loading then has to adopt this same control and not make another, which the checks below
    // confirm.
    const auto early = list->pullToRefreshControl();
    ASSERT_TRUE(early);
    window->setRootViewController(list);
    window->makeKeyAndVisible();
    scope.advance(0);
    settle();
    auto table = list->tableView();
    // The casts pick the base part of the list that the table points to. With several base
    // classes, its address can differ from that of the list itself.
    EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(list.get()));
    EXPECT_EQ(table->tableDelegate().get(), static_cast<ui::TableViewDelegate*>(list.get()));
    // Nothing of the passing table controller is left behind as the table's view delegate.
    EXPECT_EQ(table->viewDelegate(), nullptr);
    EXPECT_EQ(list->pullToRefreshControl(), early);
    EXPECT_EQ(std::count(table->subviews().begin(), table->subviews().end(), early), 1);
    ASSERT_FALSE(table->visibleCells().empty());
    // A `ProjectCell` comes from the list's own answers, so the rows show who the data source is
    // in practice too.
    EXPECT_TRUE(std::dynamic_pointer_cast<ProjectCell>(table->visibleCells().front()));
    EXPECT_GT(dragUntilASearch(), 0) << "the list's own scroll answers still page";
}

TEST_F(Paging, ARefreshReplacesTheRowsAndAnEmptyRefreshShowsTheEmptyHint)
{
    portfolio.serveProjects(12);
    open();
    ASSERT_TRUE(list->pullToRefreshControl());
    EXPECT_EQ(list->pullToRefreshControl()->superview(), list->tableView().get());

    // Page 1 now holds five projects from id 100. Five rows afterwards mean that the twelve were
    // replaced; adding to them would give 17.
    portfolio.server.setProjectsPage(1, 100, 5);
    // Sends the control's event directly in place of a pull, so no drag can set off paging at the
    // same time.
    list->pullToRefreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    settle();
    ASSERT_EQ(list->items().size(), 5u);
    EXPECT_EQ(std::static_pointer_cast<ProjectRow>(list->items()[0])->title(), "Project 100");
    EXPECT_TRUE(overlayHints().empty());

    portfolio.server.setProjectsPage(1, {200, R"({"projects":[]})"});
    list->pullToRefreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    settle();
    EXPECT_TRUE(list->items().empty());
    EXPECT_EQ(overlayHints(), (std::vector<std::string>{"empty"}));

    // Turned off, the control leaves the table.
    auto control = list->pullToRefreshControl();
    list->setPullToRefreshEnabled(false);
    EXPECT_EQ(control->superview(), nullptr);
}

namespace {

// Compares an image with a picture of the kit's bundle, byte for byte. A missing resource gives an
// empty image and so false, as does an empty `a` or a different size.
bool samePicture(const cg::Image& a, const char* name)
{
    auto path = GXKitBundle::bundle()->pathForResource(name, "png");
    const cg::Image b = path ? ui::imageWithContentsOfFile(*path) : cg::Image{};
    if (!a || !b || a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    // Row by row, at 4 bytes a pixel, so that padding between the rows, if there is any, is not
    // compared.
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(Paging, AFailedFirstLoadShowsTheErrorsPictureAndTextAndOfflineShowsTheNetworksOwn)
{
    // Queued before `open`, because opening the list starts the load that has to fail.
    portfolio.server.failNextSearches({500, R"({"valid":false,"code":0})"});
    open();
    ASSERT_EQ(overlayHints(), (std::vector<std::string>{"error"}));
    // Fetched once and used for both failures: the second load has to change the picture and text
    // of this same view.
    auto hint = list->errorView();
    EXPECT_TRUE(samePicture(hint->imageView()->image(), "empty_icon_alert"));
    // No "Reload" line here, because the switch for the network's own application is off. The next
    // test turns it on.
    EXPECT_EQ(hint->textView()->text(), "Sorry, there was an error.");
    EXPECT_FALSE(list->isLoading());

    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability);
    reachability->setFlags(0);
    list->load();
    settle();
    // Back online before the provider is taken away, and only after the load has failed, so the
    // offline answer covers just this one load.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    ns::setReachabilityProvider(nullptr);
    EXPECT_TRUE(samePicture(hint->imageView()->image(), "icon_wifi"));
    EXPECT_EQ(hint->textView()->text(), "No Internet Connection");
}

TEST_F(Paging, InTheNetworksOwnApplicationReloadRunsTheFirstLoadAgain)
{
    // Needed while the hint is made, since its text and link depend on it. It is turned off before
    // the first expectation, and the hint keeps the link it was given.
    GXKitBundle::setIsFolivoApp(true);
    portfolio.serveProjects(12);
    portfolio.server.failNextSearches({500, R"({"valid":false,"code":0})"});
    open();
    auto hint = list->errorView();
    const std::string text = hint->textView()->text();
    GXKitBundle::setIsFolivoApp(false);
    EXPECT_EQ(text, "Sorry, there was an error.\n\n\nReload");
    EXPECT_EQ(*hint->hintConfiguration()->linkURL, "folivo://load");

    // An ordinary link is left to the text view, so the answer is true and no page is asked for.
    // The list's own load link gives false, because the list handles it and starts page 1 again.
    EXPECT_TRUE(list->textViewShouldInteractWithURL(*hint->textView(), "https://example.com/", {0, 1}));
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(list->textViewShouldInteractWithURL(*hint->textView(), "folivo://load", {0, 1}));
    settle();
    // Both requests are for page 1: the one that failed and the one from the link.
    EXPECT_EQ(portfolio.searchedPages(), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(list->items().size(), 12u);
    EXPECT_TRUE(overlayHints().empty());
}

TEST_F(Paging, ACancelledFirstLoadKeepsItsSpinner)
{
    portfolio.serveProjects(12);
    portfolio.server.holdPath("/v2/projects");
    // Built by hand and not with `open`, which settles and would wait here for a page that is
    // held.
    list = ProjectSearchList::create();
    window->setRootViewController(list);
    window->makeKeyAndVisible();
    scope.advance(0);
    // The request has to be at the server first, so that the cancelling meets an operation already
    // running.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return portfolio.server.waitingAt("/v2/projects") == 1; }));
    portfolio.client->cancelAllHTTPOperationsWithMethod("GET", "/v2/projects");
    portfolio.server.releasePath("/v2/projects");
    // Waits for the queue alone. The list goes on saying that it is loading after a cancel, so
    // `settle` would time out here.
    ASSERT_TRUE(ns::testing::runMainUntilDrained({portfolio.client->operationQueue().get()}));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(list->isLoading());
    EXPECT_EQ(overlayHints(), (std::vector<std::string>{"loading"}));
    EXPECT_TRUE(list->items().empty());
}

TEST_F(Paging, An401PostsTheSessionExpiredNoticeOnceAndA401OfAnotherDomainDoesNot)
{
    int notices = 0;
    // The observation is kept in a local for the whole test, so both failures fall within it.
    auto observation = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaPublishSessionExpiredNotification, nullptr, [&](const ns::Notification& notice) {
            ++notices;
            EXPECT_EQ(notice.object, nullptr);
        });
    portfolio.server.failNextSearches({401, R"({"valid":false,"code":0})"});
    open();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(overlayHints(), (std::vector<std::string>{"error"}));

    // The same code 401 handed over directly, under another domain. The count stays at 1, so the
    // list looks at the domain as well as the code.
    list->didFailToLoadWithResponse(VoruzaPublishNetworkResponse::responseWithSuccess(
        false, {}, nullptr, {}, ns::Error::create("OtherDomain", 401)));
    EXPECT_EQ(notices, 1);
}

namespace {

// An empty screen to push on top of the list.
class Detail : public ui::ViewController {
public:
    static std::shared_ptr<Detail> create() { return make<Detail>(); }
};

} // namespace

TEST_F(Paging, DeletingTheChosenRowFromThePushedScreenEmptiesTheLastPageOrAsksForPageOneAgain)
{
    for (bool morePages : {false, true}) {
        SCOPED_TRACE(morePages ? "more pages" : "last page");
        // A new server for each pass, so its count of requests starts at zero. `settle` watches
        // the queue of the other fixture, which is why this test waits for the list itself.
        PortfolioFixture fresh;
        // Twelve projects are a full page, after which more may follow. A single one is a short
        // page and therefore the last.
        fresh.server.setProjectsPage(1, 1, morePages ? 12 : 1);
        list = ProjectSearchList::create();
        list->setInfiniteScrollEnabled(true);
        auto navigation = ui::NavigationController::create(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        scope.advance(0);
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !list->isLoading(); }));
        ns::RunLoop::main().runUntilIdle();
        if (morePages) {
            // Eleven rows go first, as if the person had deleted them already.
            list->items().resize(1);
            list->tableView()->reloadData();
        }
        // Set by hand in place of a tap on the row.
        list->setLastIndexPathChosen(ns::IndexPath{0, 0});
        auto detail = Detail::create();
        navigation->pushViewController(detail, false);
        scope.advance(1);
        // Gets only the pushed screen and finds the list below it on the navigation stack.
        GXNetworkTableController::removeLastSelectedRowOnPreviousController(*detail);
        // Checked before the main loop runs again, so the row has gone at once and not through the
        // reply to the new page 1.
        EXPECT_TRUE(list->items().empty());
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
        if (morePages) {
            EXPECT_EQ(list->pagesAsked, (std::vector<unsigned long>{1, 1})) << "page 1 again";
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return !list->isLoading(); }));
            ns::RunLoop::main().runUntilIdle();
            EXPECT_EQ(fresh.server.requestsTo("/v2/projects").size(), 2u);
        } else {
            EXPECT_EQ(overlayHints(), (std::vector<std::string>{"empty"}));
            EXPECT_EQ(list->pagesAsked, (std::vector<unsigned long>{1}));
        }
        // The list leaves the window, the client's operations finish and their last callbacks run,
        // all before `fresh` is destroyed at the end of the pass.
        window->setRootViewController(nullptr);
        fresh.client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
    }
}

namespace {

// The search reply with `count` projects from `first` and, where given, the cursor of the next page.
publish_testing::PortfolioServer::Answer cursorPage(const PortfolioFixture& portfolio, long first, int count,
                                                    std::optional<long> next)
{
    std::string body = R"({"projects":[)";
    // Ids run from `first` up to but not including `first + count`: 13 and 12 give 13 to 24. Each
    // record after the first is preceded by a comma.
    for (long id = first; id < first + count; ++id) {
        body +=
            (id > first ? "," : "") + publish_testing::PortfolioServer::projectRecord(id, portfolio.server.baseURL());
    }
    body += "]";
    // Without `next` the key is left out altogether, and that absence is how the list learns that
    // there are no more pages.
    if (next) {
        body += R"(,"ordinal":)" + std::to_string(*next);
    }
    return {200, body + "}"};
}

} // namespace

TEST_F(Paging, ADataSourceDrivesTheListInBothPagingModesAndACollectionInsertsLaterPagesUnderItsFooter)
{
    // One pass of the test: the kind of list and whether the source pages by cursor or by number.
    // Two passes cover both lists and both ways of paging, though not every pairing.
    struct Mode {
        const char* name;
        GXListMode list;
        bool cursor;
    };
    for (const Mode& mode :
         {Mode{"collection, pages", GXListMode::Collection, false}, Mode{"table, cursor", GXListMode::Table, true}}) {
        SCOPED_TRACE(mode.name);
        auto source = makeSource();
        source->setUseOrdinalPagination(mode.cursor);
        auto controller = GXNetworkTableController::create(mode.list);
        controller->setInfiniteScrollEnabled(true);
        // Loading by itself is turned off because the cells are registered only after the window
        // is shown. The test calls `load` once they are.
        controller->setAutoloading(false);
        // The source from the start: the list never answers for its own footers.
        controller->setNetworkDataSource(source);
        source->setDataSourceDelegate(controller);
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        scope.advance(0);
        if (mode.list == GXListMode::Collection) {
            controller->collectionView()->registerClass<ProjectItemCell>("Project");
        } else {
            controller->tableView()->registerClass([] { return ProjectCell::create(); }, "Project");
        }
        // Here the source does the fetching, so its state is waited for and not the controller's.
        // The half second lets the insertion of rows finish.
        const auto settleSource = [&] {
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return !source->isFetching(); }));
            ns::RunLoop::main().runUntilIdle();
            scope.advance(0.5);
        };
        // The cursor reply is scripted for one request, ids 1 to 12 with 12 as the next cursor.
        // For numbered pages, 24 projects make two full pages.
        if (mode.cursor) {
            portfolio.server.script("GET", "/v2/projects", cursorPage(portfolio, 1, 12, 12), 1);
        } else {
            portfolio.serveProjects(24);
        }
        controller->load();
        settleSource();
        ASSERT_EQ(source->items().size(), 12u);
        EXPECT_FALSE(controller->hitLastPage());

        if (mode.list == GXListMode::Collection) {
            auto collection = controller->collectionView();
            ASSERT_EQ(collection->numberOfItemsInSection(0), 12);
            auto layout = collection->collectionViewLayout();
            EXPECT_EQ(controller->collectionViewLayoutReferenceSizeForFooterInSection(*collection, *layout, 0),
                      (ui::Size{320, 134}));
            // The footer is put in place only when the end of the content is visible, so the
            // collection is scrolled there and laid out.
            collection->setContentOffset(collection->maximumContentOffset());
            collection->layoutIfNeeded();
            auto carrier = controller->infiniteScrollFooterView()->superviewPtr();
            ASSERT_TRUE(std::dynamic_pointer_cast<ui::CollectionReusableView>(carrier)) << "the footer supplementary";
            EXPECT_EQ(carrier->superview(), collection.get());
            // Back at the top, where item 0 has a live cell. A reload could put another cell in
            // its place, so finding the same pointer after page 2 shows that the rows were
            // inserted.
            collection->setContentOffset({0, 0});
            collection->layoutIfNeeded();
            auto firstCell = collection->cellForItemAtIndexPath({0, 0});
            ASSERT_TRUE(firstCell);
            controller->loadMore();
            settleSource();
            EXPECT_EQ(collection->numberOfItemsInSection(0), 24);
            EXPECT_EQ(collection->cellForItemAtIndexPath({0, 0}), firstCell) << "inserted, not reloaded";
        } else {
            // Ids 13 to 24 without a cursor, so this reply is also the last page.
            portfolio.server.script("GET", "/v2/projects", cursorPage(portfolio, 13, 12, std::nullopt), 1);
            controller->loadMore();
            settleSource();
            EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 24);
        }
        EXPECT_EQ(source->items().size(), 24u);
        ASSERT_EQ(source->sent.size(), 2u);
        const char* key = mode.cursor ? "ordinal" : "page";
        // The first request reads as cursor 0 or page 1. The second carries the 12 that came with
        // the first reply, or page 2.
        EXPECT_EQ(source->sent[0]->objectForKey(key).integerValue(), mode.cursor ? 0 : 1);
        EXPECT_EQ(source->sent[1]->objectForKey(key).integerValue(), mode.cursor ? 12 : 2);
        if (mode.cursor) {
            EXPECT_TRUE(controller->hitLastPage()) << "a reply without a cursor is the last";
        }
        // The controller leaves the window and unused scripts are dropped, so the next pass begins
        // with its own list and its own replies.
        window->setRootViewController(nullptr);
        portfolio.server.clearScripts();
    }
}
