/*
 * Exercises the whole tour as a user meets it: pushed on a navigation controller in a window,
 * scrolled by offset, finger and wheel, and left through its button. Each test starts with show(),
 * which prepares the device, lets the host hold the pages, and pushes the tour that asks the host
 * for them. From then on a scroll offset is the input, and the pages' scroll positions, hidden
 * flags and label centres are the output. The shared TourHost supplies the accent colour and the
 * sign-in state and records what the bar asks for.
 */
#include "sharedui/tour/OGQTourViewController.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/tour/OGQTourCloudPageViewController.h"
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"
#include "sharedui/tour/OGQTourInspirationPageView.h"
#include "sharedui/tour/OGQTourInspirationPageViewController.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/tour/OGQTourPageViewController.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/testing/TourHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace ogq_tour_view_controller_test {

namespace {

using sharedui::testing::fourTourPages;
using sharedui::testing::plainTourPage;
using Host = sharedui::testing::TourHost;

// The point to tap for a frame. The frame must already be in window coordinates, as nothing is
// converted here.
ui::Point middle(const ui::Rect& r)
{
    return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
}

class OGQTourViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
        // The old state is read before WiFi replaces it, or TearDown would have nothing to
        // restore. Being online matters to the test that taps the sign-in button and expects its
        // spinner.
        network = OGQNetwork::instance()->networkState();
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    }
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        OGQNetwork::instance()->setNetworkState(network);
    }
    // The tour pushed over a root in a window of the device's screen.
    // The pages are made once the device is set, as they lay themselves out for it.
    using PageList = std::vector<std::shared_ptr<OGQTourPageViewController>>;
    // The order of the steps matters: device and screen first, then the pages, then the tour,
    // which takes its pages from the host, and last the touch driver, which needs the finished
    // window.
    void show(ns::Device::Idiom kind, ui::Size screen, const std::function<PageList()>& pages)
    {
        ns::Device::setUserInterfaceIdiom(kind);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        // Landscape sizes skip this step. A screen taller than wide, such as 320 by 568, is also
        // announced to the application as a turn to portrait.
        if (screen.height > screen.width)
            ui::Application::sharedApplication()->screenDidChangeSize(screen, ns::Device::Orientation::Portrait);
        ui::Screen::mainScreen()->setScale(2);
        // Taken as a function and called here, so that the caller cannot build the pages too
        // early, before the idiom above is in force.
        host->pages = pages();
        // An empty controller at the bottom of the stack gives the tour something to return to
        // when it is left.
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        navigation->setNavigationBarHidden(true);
        window = ui::Window::create({0, 0, screen.width, screen.height});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        tour = OGQTourViewController::createWithDelegate(host);
        // Pushed without animation, so the short advance that follows is enough before frames are
        // read.
        navigation->pushViewController(tour, false);
        app.advance(0.1);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    std::vector<double> positions() const
    {
        std::vector<double> list;
        for (const auto& page : tour->pages())
            list.push_back(page->scrollPosition());
        return list;
    }
    // Jumps without animation and is also used with offsets outside the content, such as -512, to
    // reach the limits at both ends.
    void scrollTo(double x) { tour->scrollView()->setContentOffset({x, 0}); }
    void writePng(const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OGQTourViewController> tour;
    // Held by pointer because the driver can be made only once show() has a window. As the last of
    // the objects here it is also the first to be destroyed, before the tour and the window.
    std::unique_ptr<ui::testing::TouchDriver> touches;
    ns::Device::Idiom idiom{};
    std::int64_t network = 0;
};

TEST_F(OGQTourViewControllerTest, APadTourStacksPagesOverTheScrollViewBeneathTheDotsAndTheBar)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, fourTourPages);
    EXPECT_EQ(host->pagesAsked, 1);
    // The page area ends 31 points above the bar: 768 - 87 - 31 = 650. The dots start 21 points
    // above it, at 660, and the bar itself at 681.
    EXPECT_EQ(tour->scrollView()->frame(), (ui::Rect{0, 0, 1024, 650}));
    EXPECT_TRUE(tour->scrollView()->isPagingEnabled());
    EXPECT_FALSE(tour->scrollView()->bounces());
    // Four pages side by side, 4 * 1024 = 4096, even though the page views themselves lie stacked
    // at one place over the scroll view.
    EXPECT_EQ(tour->scrollView()->contentSize(), (ui::Size{4096, 650}));
    EXPECT_EQ(tour->pageControl()->frame(), (ui::Rect{0, 660, 1024, 8}));
    EXPECT_EQ(tour->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(tour->signInView()->frame(), (ui::Rect{0, 681, 1024, 87}));
    // Order from the back: scroll view, the last page … the first page, then the dots and the bar, together
    // in the design's width; the way out above them at the window's edge.
    const auto content = tour->scrollView()->superview();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(content->superview(), tour->view().get());
    const auto& views = content->subviews();
    // Must hold before the indexed reads below, which go up to views[6].
    ASSERT_GE(views.size(), 7u);
    EXPECT_EQ(views[0], tour->scrollView());
    for (std::size_t i = 0; i < 4; ++i) {
        // The stacking runs backwards: page 0 is at index 4, in front, and page 3 at index 1, just
        // above the scroll view.
        EXPECT_EQ(views[4 - i], tour->pages()[i]->view()) << i;
        EXPECT_EQ(tour->pages()[i]->view()->frame(), (ui::Rect{0, 0, 1024, 650}));
        EXPECT_EQ(tour->pages()[i]->accentColor(), host->accent);
        EXPECT_EQ(tour->pages()[i]->parentViewController(), tour.get());
    }
    EXPECT_EQ(views[5], tour->pageControl());
    EXPECT_EQ(views[6], tour->signInView());

    // Touches on a page reach the scroll view beneath it.
    EXPECT_EQ(window->hitTest({512, 300}, nullptr), tour->scrollView());

    // The kept way out: a text button in the accent colour at the top right.
    const auto& button = tour->continueButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "Continue without signing in");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), host->accent);
    EXPECT_EQ(button->frame().maxX(), 1024 - 15);
    EXPECT_EQ(button->frame().minY(), 15);
    EXPECT_EQ(button->frame().height(), 44);
    writePng("sharedui_tour_pad_page0.png");

    // A wider window shows the pages whole in its middle, the way out still at its top right.
    window->setFrame({0, 0, 1366, 768});
    tour->view()->setFrame(window->bounds());
    // The extra width is shared between both sides: (1366 - 1024) / 2 = 171. The button follows
    // the window's edge and not this centred content.
    EXPECT_EQ(content->frame(), (ui::Rect{171, 0, 1024, 768}));
    EXPECT_EQ(button->frame().maxX(), 1366 - 15);
    window->setFrame({0, 0, 1024, 768});
    tour->view()->setFrame(window->bounds());
    EXPECT_EQ(content->frame(), (ui::Rect{0, 0, 1024, 768}));
    // The button's frame can be used as a window point because the tour's view fills the window
    // again after the resize above.
    touches->tap(middle(button->frame()));
    app.advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(OGQTourViewControllerTest, PositionsFollowTheOffsetAndStopShortAtTheEnds)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, [] {
        PageList pages;
        for (const char* heading : {"One", "Two", "Three", "Four"})
            pages.push_back(plainTourPage(heading));
        return pages;
    });
    const double w = 1024;
    // The comparison below is exact, and 0.4999 as a float widened to double is not the same
    // number as the double 0.4999. The limit stays just under 0.5, where a page's content would be
    // hidden, so an end page remains visible when pulled outwards.
    const double edge = double(0.4999f);
    // A page's position is its index minus offset / width, held between -1 and 1. At 2.5 widths
    // the pages come to -2.5, -1.5, -0.5 and 0.5, which gives {-1, -1, -0.5, 0.5}.
    struct Case {
        double offset;
        std::vector<double> positions;
    } cases[] = {
        {0, {0, 1, 1, 1}},
        {w / 2, {-0.5, 0.5, 1, 1}},
        {w, {-1, 0, 1, 1}},
        {2.5 * w, {-1, -1, -0.5, 0.5}},
        {3 * w, {-1, -1, -1, 0}},
        {-w / 2, {edge, 1, 1, 1}},       // the first page never lies further right
        {3.75 * w, {-1, -1, -1, -edge}}, // nor the last further left
    };
    for (const Case& c : cases) {
        scrollTo(c.offset);
        EXPECT_EQ(positions(), c.positions) << "offset " << c.offset;
        for (std::size_t i = 0; i < 4; ++i) {
            const double p = c.positions[i];
            auto view = tour->pages()[i]->pageView();
            // Two thresholds: a page is hidden as a whole once it is a full page away, its content
            // already from half a page. At an offset of w / 2 the first two pages are therefore
            // shown with their content hidden.
            EXPECT_EQ(view->isHidden(), std::fabs(p) >= 1) << c.offset << " page " << i;
            EXPECT_EQ(view->contentView()->isHidden(), std::fabs(p) >= 0.5) << c.offset << " page " << i;
        }
    }

    // Halfway, the labels have moved: the left page's to the left, the right page's to the right, the
    // descriptions further than the headings.
    scrollTo(w / 2);
    auto left = tour->pages()[0]->pageView(), right = tour->pages()[1]->pageView();
    // The heading moves by position times width, -0.5 * 1024 = -512, which brings its centre from
    // 512 to 0. The description goes 75 further, to -75.
    EXPECT_EQ(left->headingLabel()->center().x, 512 - 512);
    EXPECT_EQ(left->descriptionLabel()->center().x, 512 - (512 + 75));
    EXPECT_EQ(right->headingLabel()->center().x, 512 + 512);
    EXPECT_EQ(right->descriptionLabel()->center().x, 512 + 512 + 75);
    // A layout pass leaves the moved labels where they are.
    app.advance(0.1);
    EXPECT_EQ(right->headingLabel()->center().x, 512 + 512);
}

TEST_F(OGQTourViewControllerTest, TheDescriptionRunsAheadOfTheHeadingByAtMostSeventyFive)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, [] { return PageList{plainTourPage("One")}; });
    auto page = tour->pages()[0];
    auto view = page->pageView();
    // Both from the page's middle.
    const double heading = 512, description = 512;
    // A heading moved by 100 puts the description at 135, a lead of 35. The same share of 300
    // would be 105, but the lead stops at 75 and gives 375. The negative pairs check that the
    // limit works to the left as well.
    for (auto [moved, expected] : {std::pair{100.0, 135.0}, {300.0, 375.0}, {-100.0, -135.0}, {-300.0, -375.0}}) {
        // Called on the page directly, past the scroll view, so that the move can be chosen in
        // points: divided by the page width it becomes the position.
        page->updateViewForScrollPosition(moved / 1024);
        EXPECT_NEAR(view->headingLabel()->center().x - heading, moved, 1e-9);
        EXPECT_NEAR(view->descriptionLabel()->center().x - description, expected, 1e-9) << moved;
    }
    // One page: it is both first and last.
    scrollTo(-512);
    // Half a page outwards would be exactly 0.5 or -0.5; the single page is held at the limit in
    // both directions.
    EXPECT_EQ(page->scrollPosition(), double(0.4999f));
    scrollTo(512);
    EXPECT_EQ(page->scrollPosition(), -double(0.4999f));
}

TEST_F(OGQTourViewControllerTest, ADragPagesAndTheDotsChangeOnlyOnceScrollingSettles)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, fourTourPages);
    const int finger = touches->down({800, 300});
    // Fifteen moves of 40 points carry the finger from 800 to 200, one per frame at 60 frames a
    // second. The y differs by 2 points from the start, so the drag is nearly but not perfectly
    // level.
    for (int x = 760; x >= 200; x -= 40) {
        touches->move(finger, {double(x), 302});
        touches->advance(1.0 / 60);
    }
    // Of the 600 points dragged, more than 550 must arrive. That is past half of 1024, so page 1
    // is nearer than page 0 and yet the dots still show page 0.
    EXPECT_GT(tour->scrollView()->contentOffset().x, 550);
    EXPECT_LT(tour->pages()[1]->scrollPosition(), 0.5);
    EXPECT_EQ(tour->pageControl()->currentPage(), 0) << "not while dragging";
    app.advance(0.4);
    EXPECT_EQ(tour->pageControl()->currentPage(), 0) << "a held finger settles nothing";
    touches->up(finger);
    app.advance(1);
    // Letting go past the middle settles on the next page boundary, and the dots change with it.
    EXPECT_EQ(tour->scrollView()->contentOffset().x, 1024);
    EXPECT_EQ(tour->pageControl()->currentPage(), 1);
    EXPECT_EQ(positions(), (std::vector<double>{-1, 0, 1, 1}));
    writePng("sharedui_tour_pad_page1.png");

    // The wheel pages too: a notch turns to the next page.
    tour->scrollView()->scrollByWheel({40, 0});
    app.advance(1);
    EXPECT_EQ(tour->scrollView()->contentOffset().x, 2048);
    EXPECT_EQ(tour->pageControl()->currentPage(), 2);
}

TEST_F(OGQTourViewControllerTest, EachPageAtRestAndHalfwayIsRendered)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, fourTourPages);
    for (int page = 0; page < 4; ++page) {
        // Through the positions between, as paging goes: the feedback page fades in on the way.
        tour->scrollView()->setContentOffset({1024.0 * page, 0}, true);
        app.advance(3);
        writePng("sharedui_tour_pad_rest_" + std::to_string(page) + ".png");
        if (page < 3) {
            scrollTo(1024.0 * page + 512);
            app.advance(3);
            writePng("sharedui_tour_pad_half_" + std::to_string(page) + ".png");
        }
    }
}

TEST_F(OGQTourViewControllerTest, APhoneTourHasAShorterBarAndItsOwnLayouts)
{
    show(ns::Device::Idiom::Phone, {320, 568}, fourTourPages);
    EXPECT_EQ(tour->signInHeight(), 50);
    // The same distances as on a pad, measured from a bar of 50: the pages end 31 points above it,
    // at 487, and the dots start 21 points above it, at 497.
    EXPECT_EQ(tour->scrollView()->frame(), (ui::Rect{0, 0, 320, 568 - 31 - 50}));
    EXPECT_EQ(tour->pageControl()->frame(), (ui::Rect{0, 568 - 21 - 50, 320, 8}));
    EXPECT_EQ(tour->signInView()->frame(), (ui::Rect{0, 518, 320, 50}));
    for (int page = 0; page < 4; ++page) {
        tour->scrollView()->setContentOffset({320.0 * page, 0}, true);
        app.advance(3);
        writePng("sharedui_tour_phone_" + std::to_string(page) + ".png");
    }
}

TEST_F(OGQTourViewControllerTest, TheBarAsksTheHostThroughTheTour)
{
    // No pages at all is a valid tour: the content has no width and the dots count zero, while the
    // bar must work as before.
    show(ns::Device::Idiom::Pad, {1024, 768}, [] { return PageList{}; });
    EXPECT_EQ(tour->scrollView()->contentSize().width, 0);
    EXPECT_EQ(tour->pageControl()->numberOfPages(), 0);
    auto bar = tour->signInView();
    // The buttons sit deep inside the bar, so their bounds are converted to window coordinates,
    // which is what the touch driver takes.
    const ui::Rect in = bar->signInButton()->convertRectToView(bar->signInButton()->bounds(), nullptr);
    const ui::Rect up = bar->signUpButton()->convertRectToView(bar->signUpButton()->bounds(), nullptr);
    touches->tap(middle(in));
    touches->tap(middle(up));
    EXPECT_EQ(host->told, (std::vector<std::string>{"signIn", "createVoruzaID"}));

    // The host's word on the sign-in reaches the bar's spinner.
    host->inProgress = true;
    // Goes to the tour and not to the bar, so it tests that the tour passes the news on. The
    // spinner may start because the sign-in button was tapped online just before.
    tour->authenticationStateChanged();
    EXPECT_TRUE(bar->signInActivityIndicator()->isAnimating());
    host->inProgress = false;
    tour->authenticationStateChanged();
    EXPECT_FALSE(bar->signInActivityIndicator()->isAnimating());
    EXPECT_FALSE(bar->signInButton()->isSelected());

    // Without a host the tour is empty and the bar asks nothing of anyone.
    auto alone = OGQTourViewController::createWithDelegate(nullptr);
    EXPECT_TRUE(alone->pages().empty());
    EXPECT_TRUE(alone->view());
    EXPECT_FALSE(alone->isAuthenticationInProgress());
}

} // namespace

} // namespace ogq_tour_view_controller_test
