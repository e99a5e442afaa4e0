// The full-screen pager and its pages on the manual clock, reached through a tapped zoomable image: the double
// tap, the pinch limits, a page that leaves the screen, turning, the list rules, the change notice and the
// status-bar requests.
#include "publish/viewers/zoom/tests/ZoomTestSupport.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/kit/base/GXViewUtilities.h"

#include <algorithm>

using zoom_testing::ScriptedDataSource;
using zoom_testing::ZoomScreenTest;

namespace {

// Puts three covers behind the tapped image, which shows the first of them, so that opening lands
// on page 0 with two pages after it. The observers log the change notices and status-bar requests
// for the tests to compare.
class GXImagesViewControllerTest : public ZoomScreenTest {
protected:
    void SetUp() override
    {
        // Runs first, since the server and the zoomable image used below come from the base
        // fixture.
        ZoomScreenTest::SetUp();
        urls = {server.coverURL(21, 202), server.coverURL(22, 202), server.coverURL(23, 202)};
        // The tapped image has to be loaded, because a tap on an unloaded one opens nothing.
        load(urls[0]);
        source->urls = urls;
        source->index = 0;
        zoomable->setZoomDataSource(source);
        auto& center = ns::NotificationCenter::defaultCenter();
        changes = center.addObserver(GXZoomableImageDidChangeNotification, nullptr,
                                     [this](const ns::Notification& n) { changed.push_back(n.object); });
        hides = center.addObserver(GXStatusBarShouldHideNotification, nullptr,
                                   [this](const ns::Notification&) { statusBar.push_back("hide"); });
        shows = center.addObserver(GXStatusBarShouldShowNotification, nullptr,
                                   [this](const ns::Notification&) { statusBar.push_back("show"); });
    }
    ui::Point middle() const { return {screen().width() / 2, screen().height() / 2}; }
    // Two fingers 200 points apart moved to `scale` of that distance, then lifted.
    void pinch(double scale)
    {
        const ui::Point m = middle();
        auto fingers = touches->downAll({{m.x - 100, m.y}, {m.x + 100, m.y}});
        for (int step = 1; step <= 10; ++step) {
            // Half the distance between the fingers, changed evenly over ten steps: for a scale of
            // 5 it goes 140, 180 and on to 500, for 0.1 it goes 91, 82 and on to 10.
            const double half = 100 * (1 + (scale - 1) * step / 10.0);
            touches->move({{fingers[0], {m.x - half, m.y}}, {fingers[1], {m.x + half, m.y}}});
            scope.advance(0.02);
        }
        touches->up(fingers);
        scope.advance(0.5);
    }
    // A sideways drag of `dx` points across the middle.
    void drag(double dx)
    {
        const ui::Point m = middle();
        // Starts half the distance to one side of the middle: -600 runs from 300 points right of
        // it to 300 left, which turns to the next page.
        touches->drag({m.x - dx / 2, m.y}, {m.x + dx / 2, m.y}, 10, 0.5);
        scope.advance(0.5);
    }

    std::vector<std::string> urls;
    std::shared_ptr<ScriptedDataSource> source = std::make_shared<ScriptedDataSource>();
    std::vector<const void*> changed;
    std::vector<std::string> statusBar;
    // Declared last and so destroyed first, before the vectors that the callbacks write to.
    ns::Connection changes, hides, shows;
};

TEST_F(GXImagesViewControllerTest, ADoubleTapTogglesBetweenOneAndTwoAndASecondOneInsideTheAnimationIsIgnored)
{
    open();
    auto p = page();
    ASSERT_TRUE(p);
    auto scroll = p->zoomingScrollView();
    struct Case {
        double from, to;
    };
    // The starts at 3 and 1.5 show that every zoomed scale goes back to 1, not just the 2 that a
    // double tap sets.
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{3, 1}, Case{1.5, 1}}) {
        SCOPED_TRACE(c.from);
        // Set directly, so that no case depends on where the one before it ended.
        scroll->setZoomScale(c.from);
        touches->tap(middle(), 2);
        EXPECT_TRUE(p->isZooming());
        touches->tap(middle(), 2); // within the 0.3 s
        scope.advance(0.5);
        EXPECT_FALSE(p->isZooming());
        EXPECT_EQ(scroll->zoomScale(), c.to);
    }
    EXPECT_TRUE(root->presentedViewController()) << "no double tap was taken for a closing tap";
}

TEST_F(GXImagesViewControllerTest, APinchZoomsBetweenOneAndThreeWithoutBouncing)
{
    open();
    auto scroll = page()->zoomingScrollView();
    // Asks for five times the size and is held at the maximum of 3.
    pinch(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_FALSE(scroll->isZoomBouncing());
    // From 3 this would reach 0.3 and is held at 1. It also ends far below the 0.65 that closes a
    // page, but the closing pinch may not begin while the page is zoomed.
    pinch(0.1);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_TRUE(root->presentedViewController()) << "a zoomed page's pinch only zooms";
}

TEST_F(GXImagesViewControllerTest, TurnsPostTheChangeAndAPageThatLeftIsBackAtOne)
{
    open();
    auto first = page();
    ASSERT_TRUE(first);
    drag(-600);
    auto second = page();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->imageUrl(), urls[1]);
    // The notice carries the image view of the page that was left, not of the one now showing.
    EXPECT_EQ(changed, std::vector<const void*>{first->imageView().get()});

    drag(-60); // let go early: the page falls back, and the notice still comes
    EXPECT_EQ(page(), second);
    ASSERT_EQ(changed.size(), 2u);
    // No page was left this time, so the notice names the page that was dragged and stayed.
    EXPECT_EQ(changed[1], second->imageView().get());

    // A zoomed page that leaves the screen is back at 1 (a zoomed page's drag scrolls it, so it leaves by code).
    second->zoomingScrollView()->setZoomScale(2);
    pager()->setViewControllers({pager()->viewControllerAtIndex(0)}, ui::PageViewControllerNavigationDirection::Reverse,
                                true);
    scope.advance(0.5);
    // The reset comes from viewDidDisappear, which runs for a turn by code as well.
    EXPECT_EQ(second->zoomScale(), 1);
    EXPECT_EQ(page()->imageUrl(), urls[0]);
    EXPECT_EQ(changed.size(), 2u) << "a turn by code posts nothing";
    drag(600); // nothing before the first
    EXPECT_EQ(page()->imageUrl(), urls[0]);
}

TEST_F(GXImagesViewControllerTest, TheStatusBarIsAskedToHideOnceOpenAndToShowOnceClosed)
{
    open();
    EXPECT_EQ(statusBar, std::vector<std::string>{"hide"});
    touches->tap(middle());
    scope.advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(statusBar, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(GXImagesViewControllerTest, ARotationPutsThePageBackAtOneAndTheOriginWithinATenthOfASecond)
{
    open();
    auto p = page();
    auto scroll = p->zoomingScrollView();
    scroll->setZoomScale(2.5);
    scroll->setContentOffset({120, 80});
    // Called directly, as nothing turns the screen here; the page only hands the orientation on to
    // its base class.
    p->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    // Exactly the length of the reset animation, so a longer one would fail the checks.
    scope.advance(0.1);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(p->imageView()->frame(), p->view()->frame());
}

TEST_F(GXImagesViewControllerTest, APathListedTwiceIsPlacedAtItsFirstAndPathsDecideOverImages)
{
    auto pager = GXImagesViewController::create();
    pager->setImageUrls(std::vector<std::string>{urls[0], urls[1], urls[0]});
    // One image against three paths: position 2 exists only in the path list, so getting a page
    // there shows that the paths decide.
    pager->setImages(std::vector<cg::Image>{zoomable->image()});
    auto last = pager->viewControllerAtIndex(2);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->imageUrl(), urls[0]);
    // The page was made for position 2, but it is looked up by its path, which is first found at
    // 0. That is why the page after it is the one at 1 and there is none before it.
    EXPECT_EQ(pager->indexOfViewController(*last), 0u);
    auto next = std::dynamic_pointer_cast<GXZoomedImageViewController>(pager->pageViewControllerAfter(*pager, *last));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->imageUrl(), urls[1]) << "paging on continues after the first occurrence";
    EXPECT_FALSE(pager->pageViewControllerBefore(*pager, *last));
    // Three paths fill positions 0 to 2, so 3 is the first one past the end and gives no page.
    EXPECT_FALSE(pager->viewControllerAtIndex(3));

    auto alone = GXImagesViewController::create();
    EXPECT_EQ(alone->indexOfViewController(*last), GXImagesViewController::kNotFound);
    // Asking for the view makes the pager load it, which with no list must leave it without a
    // page.
    alone->view();
    EXPECT_TRUE(alone->viewControllers().empty()) << "no list, no page";
}

} // namespace
