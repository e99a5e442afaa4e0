/*
 * Drives the project viewer through its fixture's window, scripted server and recording host, and
 * checks the requests it sends, the host calls it makes and the views it shows. A test makes a
 * screen through the facade, with pushed() or by hand, waits with until() or shown(), and then
 * compares the requests recorded for a project id with the order of calls in host->calls. Scripts
 * have to be in place before the screen that should meet them is made or reloaded. The host and
 * its lists live through a whole test, so tests with several phases clear them in between. The
 * later tests check hold and release of loading, scrolling, overlay rectangles, sizes and insets.
 */
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "publish/viewers/tests/ViewerTest.h"

using viewer_testing::ViewerTest;
using Answer = publish_testing::PortfolioServer::Answer;

namespace {

bool errorShown(VoruzaPublishProjectDisplayViewController& screen)
{
    // Made on first use, the hint waits in the overlay without a configuration until it is shown.
    auto hint = screen.errorView();
    return hint->window() && hint->hintConfiguration();
}

} // namespace

TEST_F(ViewerTest, TheFacadeOpensTheViewerWhichAsksOnlyAfterItRoseAndRecordsTheView)
{
    auto& kit = VoruzaPublish::sharedInstance();
    kit.showProjectWithId(ns::Value(7), presenter, host);
    auto screen = std::dynamic_pointer_cast<Screen>(kit.currentComponentController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isPresentedFromSDK());
    EXPECT_EQ(screen->delegate(), host);
    scope.advance(0.1);
    EXPECT_TRUE(screen->showsTransitionalHeader());
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_spinner_header");
    ASSERT_TRUE(until([&] { return true; }));
    EXPECT_TRUE(html(7).empty()) << "nothing is asked while the viewer rises";
    // The two explicit advances add up to 0.25; the request is due after the second one, not after
    // the first.
    scope.advance(0.15);
    ASSERT_TRUE(shown(*screen));
    ASSERT_EQ(html(7).size(), 1u);
    EXPECT_EQ(html(7)[0].method, "GET");
    // Nothing has set the talent search flag on this screen, so the parameter must be absent, not
    // just empty.
    EXPECT_EQ(html(7)[0].query.count("talent"), 0u);
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    EXPECT_EQ(views(7).size(), 1u);
    EXPECT_EQ(views(7)[0].method, "POST");
    EXPECT_TRUE(screen->isAppreciated());
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectLoadDidComplete"});
    // The layout is shown by becoming the table's header, so this identity is what tells that the
    // project is on screen.
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->projectView());
    EXPECT_FALSE(screen->tableView()->isHidden());

    // A click on the backdrop closes it through the facade: the host hears will and did.
    kit.dismissPublishComponent();
    scope.advance(0.5);
    // The list still holds the load's entry, so comparing all of it proves the order of the
    // closing calls and also that the load was not reported twice.
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{"projectLoadDidComplete", "componentWillClose", "componentDidClose"}));
}

TEST_F(ViewerTest, APushedViewerLoadsFromViewDidLoadAndSignedOutRecordsNoView)
{
    struct Case {
        const char* name;
        long id;
        bool talent;
        bool signedIn;
    };
    // The signed-out case has to come last: it signs out and nothing signs in again, so the rest
    // of the test runs signed out too. Separate ids keep the request counts of the two cases
    // apart.
    for (const Case& c : {Case{"talent search", 7, true, true}, Case{"signed out", 8, false, false}}) {
        SCOPED_TRACE(c.name);
        if (!c.signedIn)
            auth->signOut();
        auto screen = pushed(ns::Value(c.id), [&](Screen& s) { s.setIsTalentSearch(c.talent); });
        ASSERT_TRUE(shown(*screen));
        ASSERT_EQ(html(c.id).size(), 1u);
        // The count guards at(), which throws for a missing key. An absent parameter reads as
        // empty, so talent search must send "1" and the other case no value.
        EXPECT_EQ(html(c.id)[0].query.count("talent") ? html(c.id)[0].query.at("talent") : "", c.talent ? "1" : "");
        EXPECT_EQ(views(c.id).size(), c.signedIn ? 1u : 0u);
        EXPECT_EQ(screen->isAppreciated(), c.signedIn);
    }

    // Made from a project, it fetches that project's id anew and shows the fetched one.
    auto given = std::make_shared<VoruzaPublishProject>();
    given->projectId = ns::Value(9);
    // A marker title: if it were still there after loading, the screen would be showing the object
    // it was given.
    given->title = "Not this one";
    auto screen = Screen::createWithProject(given);
    screen->view()->setFrame(window->bounds());
    window->setRootViewController(screen);
    ASSERT_TRUE(shown(*screen));
    EXPECT_EQ(html(9).size(), 1u);
    ASSERT_TRUE(screen->project());
    // Comparing pointers rules out that the given object was kept and filled in place.
    EXPECT_NE(screen->project(), given);
    EXPECT_NE(screen->project()->title, given->title);
}

TEST_F(ViewerTest, FailuresReachTheHostOnlyWhenItMustAndTheRestShowTheErrorHint)
{
    struct Case {
        const char* name;
        Answer answer;
        // True where the host must hear projectLoadDidFail; false where the screen shows its own
        // error hint and the host hears nothing.
        bool reported;
    };
    // The unpublished case answers 200 with a readable project, so the status alone cannot decide
    // whether a load failed. Of the two error statuses, 404 goes to the host and 500 stays on the
    // screen.
    const Case cases[] = {
        {"unpublished", {200, R"({"project":{"id":7,"name":"Draft","owners":[]}})"}, true},
        {"missing", {404, R"({"valid":false,"code":0})"}, true},
        {"server error", {500, R"({"valid":false})"}, false},
        {"malformed", publish_testing::PortfolioServer::malformedJSON(), false},
        {"dropped", publish_testing::PortfolioServer::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by the cases, and a call left from the previous one would break the
        // exact comparisons below.
        host->calls.clear();
        host->errors.clear();
        server.clearScripts();
        // The trailing 1 limits this answer to one request, so the retry further down no longer
        // meets it and can succeed.
        server.script("GET", R"(/v2/projects/7/html)", c.answer, 1);
        server.script("POST", R"(/v2/projects/\d+/view)", {200, R"({"appreciated":false})"});
        // Every case loads id 7, so requests are counted from this mark and not from zero.
        const auto before = html(7).size();
        auto screen = pushed(ns::Value(7));
        // Started by hand so that there is a running refresh whose end can be observed once the
        // failed load is over.
        screen->pullToRefreshControl()->beginRefreshing();
        ASSERT_TRUE(until([&] { return html(7).size() == before + 1 && !screen->isLoading(); }));
        EXPECT_FALSE(screen->projectView());
        // The unpublished case is exempt; the other four must end the refresh, whether or not the
        // host is told.
        if (std::string(c.name) != "unpublished")
            EXPECT_FALSE(screen->pullToRefreshControl()->isRefreshing()) << "pull to refresh ended";
        if (c.reported) {
            ASSERT_EQ(host->calls, std::vector<std::string>{"projectLoadDidFail"});
            ASSERT_TRUE(host->errors[0]);
            EXPECT_TRUE(screen->showsTransitionalHeader()) << "the spinner header stays for the host to close";
            EXPECT_FALSE(errorShown(*screen));
            continue;
        }
        EXPECT_TRUE(host->calls.empty());
        EXPECT_FALSE(screen->showsTransitionalHeader());
        EXPECT_TRUE(errorShown(*screen)) << "the error hint in place of the spinner";
        EXPECT_TRUE(screen->tableView()->isHidden());
        if (std::string(c.name) == "server error")
            ui::testing::writeTestPng(ui::testing::render(*window), "viewer_error_hint");
        // The hint's link fetches again, under the spinner header, and lays the project out.
        screen->load();
        EXPECT_TRUE(screen->showsTransitionalHeader());
        EXPECT_FALSE(errorShown(*screen));
        EXPECT_FALSE(screen->tableView()->isHidden());
        ASSERT_TRUE(shown(*screen));
        EXPECT_EQ(html(7).size(), before + 2);
        // The failure was kept from the host, so the successful retry is the first thing it hears.
        EXPECT_EQ(host->calls, std::vector<std::string>{"projectLoadDidComplete"});
    }
}

TEST_F(ViewerTest, TheUnpublishedAndMissingErrorsCarryWhatTheHostShows)
{
    // Served once, so the reload later in this test gets a publishable project.
    server.script("GET", R"(/v2/projects/7/html)", {200, R"({"project":{"id":7,"name":"Draft"}})"}, 1);
    auto screen = pushed(ns::Value(7));
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    ASSERT_EQ(host->errors.size(), 1u);
    const auto& error = *host->errors[0];
    EXPECT_EQ(error.domain(), "VoruzaPublishErrorDomain");
    EXPECT_EQ(error.code(), 4);
    // The host finds a title and a message ready for display under these two keys; the message is
    // the same text as localizedDescription().
    EXPECT_EQ(error.userInfo()->objectForKey("localizedErrorTitle").stringOr(), "Cannot load project");
    EXPECT_EQ(error.userInfo()->objectForKey("localizedErrorMessage").stringOr(),
              "The project may have been unpublished.");
    EXPECT_EQ(error.localizedDescription(), "The project may have been unpublished.");
    EXPECT_TRUE(views(7).empty()) << "no view is recorded for a project that is not published";

    // A refetch that fails under a shown layout keeps it and tells the host nothing.
    host->calls.clear();
    server.clearScripts();
    screen->reload();
    ASSERT_TRUE(shown(*screen));
    // Kept to prove below that the very same view survives the failed reload, since an equal but
    // rebuilt layout would be another object.
    auto layout = screen->projectView();
    server.script("GET", R"(/v2/projects/7/html)", {500, "{}"}, 1);
    const auto before = html(7).size();
    screen->reload();
    ASSERT_TRUE(until([&] { return html(7).size() == before + 1 && !screen->isLoading(); }));
    EXPECT_EQ(screen->projectView(), layout);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), layout);
    EXPECT_FALSE(errorShown(*screen));
    // The calls were cleared before the first reload, so the one entry is that success and the
    // failed reload added none.
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectLoadDidComplete"});
}

TEST_F(ViewerTest, DelaysHoldTheFetchAndTheLayoutUntilTheirEnd)
{
    // The delay starts while the screen is being configured, so the very first fetch is already
    // held.
    auto screen = pushed(ns::Value(7), [](Screen& s) { s.startSetupDelay(); });
    EXPECT_TRUE(screen->isLoading()) << "held, it counts as loading";
    // The layout hold must begin before the setup hold ends; otherwise the answer could be laid
    // out in between.
    screen->startProjectLayoutDelay();
    screen->endSetupDelay();
    // The host hears of the loaded project while the layout is still held, so this waits for the
    // answer and not for the view.
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    EXPECT_EQ(html(7).size(), 1u) << "the held screen asked nothing before its release";
    EXPECT_FALSE(screen->projectView()) << "the layout is held";
    EXPECT_TRUE(screen->showsTransitionalHeader());
    screen->endProjectLayoutDelay();
    // Module pages are measured on later turns: the layout shows once the last has answered.
    ASSERT_TRUE(shown(*screen));
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->projectView());

    // A second release asks nothing: the next request the server sees is the reload's.
    screen->endSetupDelay();
    screen->endProjectLayoutDelay();
    host->calls.clear();
    screen->reload();
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    // One request from the released setup and one from the reload; a third would mean that the
    // repeated release had fetched again.
    EXPECT_EQ(html(7).size(), 2u);
}

TEST_F(ViewerTest, AHostsVerticalMarginTurnsThePullToRefreshWhite)
{
    // Reports a vertical margin of a chosen value, the one customization this test needs.
    struct Margin : VoruzaPublishProjectViewCustomizationDelegate {
        double value = 0;
        bool implementsComponentVerticalMargin() const override { return true; }
        double componentVerticalMargin() override { return value; }
    };
    struct Case {
        double margin;
        std::optional<ui::Color> tint; // none: the control's own
    };
    const ui::Color white{1, 1, 1, 1};
    long id = 30;
    // A margin of 1 already gives white, so what counts is whether there is a margin, not how
    // large it is. Each case takes the next id: 30, 31, 32.
    for (const Case& c : {Case{0, std::nullopt}, Case{1, white}, Case{24, white}}) {
        SCOPED_TRACE(c.margin);
        auto margin = std::make_shared<Margin>();
        margin->value = c.margin;
        auto screen = pushed(ns::Value(id++), [&](Screen& s) { s.setCustomizationDelegate(margin); });
        ASSERT_TRUE(shown(*screen));
        ASSERT_TRUE(screen->pullToRefreshControl());
        EXPECT_EQ(screen->pullToRefreshControl()->refreshTintColor(), c.tint);
    }
}

TEST_F(ViewerTest, TheStateHooksSizesAndInsetsFollowTheScreen)
{
    // The thread's first page fails, so the list is empty whenever its answer comes in: an empty thread is
    // filled with placeholder rows, and the idle overlay below would hang on that answer's moment.
    server.script("GET", R"(/v2/projects/7/comments)", {500, "{}"});
    auto screen = pushed(ns::Value(7));
    ASSERT_TRUE(shown(*screen));
    auto table = screen->tableView();

    // Scrolling stays off while a pull to refresh runs, whatever is asked.
    screen->pullToRefreshControl()->beginRefreshing();
    // The argument does not decide: true leaves scrolling off during the refresh, and false, after
    // its end, leaves it on.
    screen->setScrollingEnabled(true);
    EXPECT_FALSE(table->isScrollEnabled());
    screen->pullToRefreshControl()->endRefreshing();
    screen->setScrollingEnabled(false);
    EXPECT_TRUE(table->isScrollEnabled());
    // The table hides exactly when it has no header.
    screen->setViewHidden(true);
    EXPECT_FALSE(table->isHidden());
    auto layout = screen->projectView();
    // Taking the header away by hand reaches the hidden state without a failed load; it is put
    // back for the checks that follow.
    table->setTableHeaderView(nullptr);
    screen->setViewHidden(false);
    EXPECT_TRUE(table->isHidden());
    table->setTableHeaderView(layout);

    // The overlay's rectangle: empty and idle; loading on its own; loading under a navigation bar.
    const double width = screen->view()->bounds().width();
    EXPECT_EQ(screen->rectForOverlayView(), (ui::Rect{0, 0, width, 100}));
    // Sets the state directly, without a request, so the rectangle can be read with no answer
    // arriving in between.
    screen->setIsLoading(true);
    const double height = screen->view()->bounds().height();
    // The rectangle starts 20 down and is 20 shorter, so its lower edge still meets the bottom of
    // the view.
    EXPECT_EQ(screen->rectForOverlayView(), (ui::Rect{0, 20, width, height - 20}));
    auto inBar = Screen::createWithProjectId(ns::Value(8));
    auto navigation = ui::NavigationController::create(inBar);
    window->setRootViewController(navigation);
    inBar->setIsLoading(true);
    const double bar = navigation->navigationBar()->frame().height();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(inBar->rectForOverlayView().minY(), bar + 20);
    presenter = ui::ViewController::create();
    window->setRootViewController(presenter);
    auto presented = Screen::createWithProjectId(ns::Value(9));
    presenter->presentViewController(presented, false);
    presented->setIsLoading(true);
    // The qualified call skips the screen's own override: a presented screen must use the base
    // class's rectangle unchanged.
    EXPECT_EQ(presented->rectForOverlayView(), presented->GXNetworkTableController::rectForOverlayView());

    // 825 wide in landscape whatever the container; the container's width in portrait.
    auto container = ui::View::create({0, 0, 1000, 700});
    // Just the width is replaced, 1000 by 825; the height stays the container's 700.
    EXPECT_EQ(screen->componentSizeInContainerView(*container), (ui::Size{825, 700}));
    setScreen({0, 0, 768, 1024});
    EXPECT_EQ(screen->componentSizeInContainerView(*container), (ui::Size{1000, 700}));
    // Landscape again, so the portrait bounds do not outlast this check.
    setScreen({0, 0, 1024, 768});
}

TEST_F(ViewerTest, TheBottomInsetMakesRoomForTheBarTheKeyboardAndTheMargin)
{
    // A pad in landscape: the default margin of 40 and a table footer of 60 + 40.
    auto screen = pushed(ns::Value(7));
    ASSERT_TRUE(shown(*screen));
    auto table = screen->tableView();
    ASSERT_TRUE(table->tableFooterView());
    EXPECT_EQ(table->tableFooterView()->frame().height(), 100);
    screen->updateInsets();
    // This comes to 34, the figure that appears again in the indicator's bottom inset: 40 + 34 +
    // 60 - 14 = 120.
    EXPECT_EQ(table->contentInset().bottom, 14 + 60 - 40);
    EXPECT_EQ(table->scrollIndicatorInsets().top, 40 + table->contentInset().top);
    EXPECT_EQ(table->scrollIndicatorInsets().bottom, 40 + 34 + 60 - 14);
    {
        ui::testing::SoftwareKeyboard keyboard(300);
        // updateInsets() is not called here: the screen has to follow the keyboard by itself, and
        // the inset grows from 34 to 274.
        ui::keyboard::show();
        EXPECT_EQ(table->contentInset().bottom, 14 + 60 + 300 - 100);
        ui::keyboard::hide();
    }

    // A phone: no margin, no footer.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    setScreen({0, 0, 320, 568});
    auto phone = pushed(ns::Value(8));
    ASSERT_TRUE(shown(*phone));
    EXPECT_FALSE(phone->tableView()->tableFooterView());
    // Nothing is taken off for a margin, so the inset is 74 against the pad's 34.
    EXPECT_EQ(phone->tableView()->contentInset().bottom, 14 + 60);
}
