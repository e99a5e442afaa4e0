// The zoomable image against the portfolio server on the loopback address, touched through the window on the
// manual clock: when a tap opens the full screen, what the pager holds, the opening's timing and the closings.
#include "publish/viewers/zoom/tests/ZoomTestSupport.h"

#include "platform/foundation/Device.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/GXGalleryTableItemCell.h"

#include <algorithm>

using zoom_testing::ScriptedDataSource;
using zoom_testing::ZoomScreenTest;

namespace {

class GXZoomableImageViewTest : public ZoomScreenTest {};

TEST_F(GXZoomableImageViewTest, ATapWhileLoadingAfterA404OrWhenNotZoomableOpensNothing)
{
    server.script("GET", "/covers/5_202.png", {404, "", "image/png"});
    // Still loading: the server holds the reply until after the tap.
    zoomable->setUrlPath(server.coverURL(6, 202));
    EXPECT_FALSE(zoomable->isLoaded());
    open();
    EXPECT_FALSE(root->presentedViewController()) << "while loading";

    zoomable->setUrlPath(server.baseURL() + "/covers/5_202.png");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return zoomable->isFailed(); }));
    open();
    EXPECT_FALSE(root->presentedViewController()) << "after a 404";

    load(server.coverURL(7, 202));
    zoomable->setZoomable(false);
    open();
    EXPECT_FALSE(root->presentedViewController()) << "not zoomable";
    EXPECT_TRUE(delegate->events.empty());

    zoomable->setZoomable(true);
    open();
    EXPECT_TRUE(pager()) << "zoomable again";
}

TEST_F(GXZoomableImageViewTest, TheOpeningGrowsTheTappedImageToTheScreenInAThirdOfASecond)
{
    const std::string url = server.coverURL(8, 202);
    load(url);
    touches->tap(tappedCentre());
    // The single tap waits out the double tap's chance before it acts; then the opening starts.
    ASSERT_TRUE(stepUntil([&] { return pager() != nullptr; }));
    auto p = page();
    ASSERT_TRUE(p);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"will begin"});
    EXPECT_EQ(delegate->views.front(), p->imageView().get());
    EXPECT_EQ(p->view()->gestureRecognizers().size(), 5u);
    scope.advance(0.29);
    EXPECT_EQ(delegate->events.size(), 1u) << "still growing";
    scope.advance(0.02);
    EXPECT_EQ(p->imageView()->frame(), (ui::Rect{0, 0, screen().width(), screen().height()}));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will begin", "did end"}));
    EXPECT_EQ(pager()->view()->backgroundColor(), (ui::Color{0, 0, 0, 1}));

    // Without a data source: the loaded picture alone, not asked for again.
    ASSERT_TRUE(pager()->images());
    EXPECT_FALSE(pager()->imageUrls());
    EXPECT_EQ(pager()->images()->size(), 1u);
    EXPECT_EQ(p->imageView()->image().data(), zoomable->image().data());
    EXPECT_FALSE(pager()->pageViewControllerAfter(*pager(), *p));
    EXPECT_FALSE(pager()->pageViewControllerBefore(*pager(), *p));
    EXPECT_EQ(asked(url), 1u);
}

TEST_F(GXZoomableImageViewTest, ADataSourcesPathsDecideThePagesAndABadListShowsTheTappedImageAlone)
{
    auto source = std::make_shared<ScriptedDataSource>();
    const std::vector<std::string> urls = {server.coverURL(11, 202), server.coverURL(12, 202),
                                           server.coverURL(13, 202)};
    load(urls[2]);
    zoomable->setZoomDataSource(source);
    source->urls = urls;
    source->index = 2;
    open();
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->imageUrl(), urls[2]);
    EXPECT_FALSE(pager()->pageViewControllerAfter(*pager(), *page())) << "no page after the third";
    auto second =
        std::dynamic_pointer_cast<GXZoomedImageViewController>(pager()->pageViewControllerBefore(*pager(), *page()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->imageUrl(), urls[1]);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return page()->imageView()->isLoaded(); }));
    EXPECT_EQ(asked(urls[2]), 1u) << "the page's load is served by the image cache";
    root->dismissViewControllerAnimated(false);

    struct Case {
        const char* what;
        std::vector<std::string> urls;
        long index;
    };
    const Case cases[] = {{"index past the end", urls, 3}, {"negative index", urls, -1}, {"empty list", {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source->urls = c.urls;
        source->index = c.index;
        open();
        ASSERT_TRUE(page());
        EXPECT_FALSE(pager()->imageUrls());
        EXPECT_EQ(page()->imageView()->image().data(), zoomable->image().data());
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(GXZoomableImageViewTest, ATapOrASwipeClosesIntoTheDelegatesFrameOrTheTopLeftCorner)
{
    load(server.coverURL(9, 202));
    const ui::Rect given{10, 20, 30, 40};
    struct Case {
        const char* what;
        std::optional<ui::Rect> endingFrame;
        // How the page is closed; the y the image reaches before it flies into the frame, if it moves off first.
        enum class Gesture { Tap, SwipeUp, SwipeDown } gesture;
    };
    const Case cases[] = {
        {"tap, frame given", given, Case::Gesture::Tap},
        {"tap, no frame", std::nullopt, Case::Gesture::Tap},
        {"swipe up", given, Case::Gesture::SwipeUp},
        {"swipe down", given, Case::Gesture::SwipeDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->endingFrame = c.endingFrame;
        open();
        delegate->events.clear();
        delegate->views.clear();
        auto p = page();
        ASSERT_TRUE(p);
        auto image = p->imageView();
        const double h = screen().height();
        if (c.gesture == Case::Gesture::Tap) {
            touches->tap({100, 100});
            ASSERT_TRUE(stepUntil([&] { return !delegate->events.empty(); }));
        } else {
            const double dy = c.gesture == Case::Gesture::SwipeUp ? -150 : 150;
            touches->drag({160, h / 2}, {160, h / 2 + dy}, 5, 0.1);
            ASSERT_TRUE(stepUntil([&] { return !delegate->events.empty() || image->frame().minY() != 0; }));
            EXPECT_TRUE(delegate->events.empty()) << "the image moves off before the closing starts";
            const double off = c.gesture == Case::Gesture::SwipeUp ? -h : h + h;
            EXPECT_EQ(image->frame().minY(), off);
            EXPECT_EQ(image->frame().height(), h);
            ASSERT_TRUE(stepUntil([&] { return !delegate->events.empty(); }));
        }
        ASSERT_FALSE(delegate->events.empty());
        EXPECT_EQ(delegate->events.front(), "will hide");
        scope.advance(0.31);
        EXPECT_EQ(image->frame(), c.endingFrame.value_or(ui::Rect{}));
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(delegate->events.back(), "did hide");
        EXPECT_EQ(std::count(delegate->views.begin(), delegate->views.end(), image.get()),
                  std::ptrdiff_t(delegate->views.size()));
    }
}

TEST_F(GXZoomableImageViewTest, AZoomedPageOnAnOldSystemZoomsBackFirstThenMoves)
{
    const std::string version = ns::Device::systemVersion();
    load(server.coverURL(10, 202));
    struct Case {
        const char* version;
        double zoom;
        double closedAt; // seconds after the closing starts when the page is gone
    };
    const Case cases[] = {{"7.1", 2, 0.6}, {"8.0", 2, 0.3}, {"7.1", 1, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " zoom " + std::to_string(c.zoom));
        ns::Device::setSystemVersion(c.version);
        open();
        auto p = page();
        ASSERT_TRUE(p);
        p->zoomingScrollView()->setZoomScale(c.zoom);
        delegate->events.clear();
        touches->tap({100, 100});
        ASSERT_TRUE(stepUntil([&] { return !delegate->events.empty(); }));
        const ui::Rect full{0, 0, screen().width(), screen().height()};
        scope.advance(0.28);
        EXPECT_EQ(p->imageView()->frame() == full, c.closedAt > 0.5) << "the move waits for the zoom to go back";
        scope.advance(c.closedAt - 0.3);
        EXPECT_TRUE(root->presentedViewController()) << "still closing";
        EXPECT_EQ(p->zoomScale(), 1);
        scope.advance(0.04);
        EXPECT_FALSE(root->presentedViewController());
    }
    ns::Device::setSystemVersion(version);
}

} // namespace

namespace {

TEST_F(GXZoomableImageViewTest, APinchDrivesTheClosingAndClosesOnlyWhenLetGoBelowTwoThirds)
{
    load(server.coverURL(14, 202));
    delegate->endingFrame = ui::Rect{10, 20, 30, 40};
    struct Case {
        const char* what;
        double scale;
        bool cancel;
        bool closes;
    };
    const Case cases[] = {
        {"released at 0.6", 0.6, false, true},
        {"released at 0.7", 0.7, false, false},
        {"taken away", 0.5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        delegate->events.clear();
        auto p = page();
        ASSERT_TRUE(p);
        const ui::Rect full = p->imageView()->frame();
        const double y = screen().height() / 2, mid = screen().width() / 2;
        auto fingers = touches->downAll({{mid - 200, y}, {mid + 200, y}});
        for (int step = 1; step <= 10; ++step) {
            const double half = 200 * (1 - (1 - c.scale) * step / 10.0);
            touches->move({{fingers[0], {mid - half, y}}, {fingers[1], {mid + half, y}}});
            scope.advance(0.02);
        }
        ASSERT_FALSE(delegate->events.empty()) << "the pinch began the closing";
        EXPECT_NE(std::find(delegate->events.begin(), delegate->events.end(), "will hide"), delegate->events.end());
        EXPECT_EQ(std::find(delegate->events.begin(), delegate->events.end(), "did hide"), delegate->events.end())
            << "nothing ends while the fingers are down";
        // Held part way between the full screen and the frame.
        const double progress = 1 - c.scale;
        EXPECT_NEAR(p->imageView()->frame().width(), full.width() + (30 - full.width()) * progress, 40);
        if (c.cancel) {
            touches->cancelAll();
        } else {
            touches->up(fingers);
        }
        scope.advance(0.5);
        EXPECT_EQ(delegate->events.back(), "did hide");
        EXPECT_EQ(bool(root->presentedViewController()), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(p->imageView()->frame(), full) << "frames restored";
            EXPECT_EQ(pager()->view()->backgroundColor(), (ui::Color{0, 0, 0, 1}));
            root->dismissViewControllerAnimated(false);
            ASSERT_FALSE(root->presentedViewController()) << "closes after springing back";
        } else {
            EXPECT_EQ(p->imageView()->frame(), (ui::Rect{10, 20, 30, 40}));
        }
    }
}

} // namespace

namespace {

// The window through the compositor once the full screen has opened, zoomed and half pinched closed, saved for
// looking at; the backdrop's corner pixel pins where each picture stands.
TEST_F(GXZoomableImageViewTest, TheCompositorShowsTheOpeningTheZoomedPageAndAHalfClosedPinch)
{
    root->view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
    load(server.coverURL(15, 404));
    touches->tap(tappedCentre());
    ASSERT_TRUE(stepUntil([&] { return pager() != nullptr; }));
    scope.advance(0.31);
    const cg::Image done = ui::testing::render(*window);
    ui::testing::writeTestPng(done, "zoom-opening-0.3s");
    EXPECT_EQ(ui::testing::pixel(done, 2, 2)[0], 0) << "black behind the full-screen image";
    scope.advance(0.5);

    page()->zoomingScrollView()->setZoomScale(2);
    scope.advance(0.1);
    ui::testing::writeTestPng(ui::testing::render(*window), "zoom-page-zoomed-2x");
    page()->zoomingScrollView()->setZoomScale(1);

    const double y = screen().height() / 2, mid = screen().width() / 2;
    auto fingers = touches->downAll({{mid - 200, y}, {mid + 200, y}});
    for (int step = 1; step <= 10; ++step) {
        const double half = 200 * (1 - 0.5 * step / 10.0);
        touches->move({{fingers[0], {mid - half, y}}, {fingers[1], {mid + half, y}}});
        scope.advance(0.02);
    }
    scope.advance(0.5);
    const cg::Image half = ui::testing::render(*window);
    ui::testing::writeTestPng(half, "zoom-pinch-half-closed");
    const int corner = ui::testing::pixel(half, 2, 2)[0];
    EXPECT_GT(corner, 60) << "the backdrop half faded";
    EXPECT_LT(corner, 200);
    touches->up(fingers);
    scope.advance(0.5);
}

} // namespace

namespace {

TEST_F(GXZoomableImageViewTest, RegisteredGalleryCoversAreZoomableImageViews)
{
    GXZoomableImageView::registerCoverView();
    auto cover = std::dynamic_pointer_cast<GXZoomableImageView>(GXGalleryTableItemCell::makeCoverView());
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isZoomable());
    EXPECT_EQ(GXGalleryTableItemCell::coverViewClassName(), "GXZoomableImageView");
}

// Made not to zoom, an image carries no tap until it is made zoomable; made plainly, it zooms on a tap.
TEST_F(GXZoomableImageViewTest, OneMadeNotToZoomHasNoTapUntilMadeZoomable)
{
    auto still = GXZoomableImageView::create({0, 0, 40, 40}, GXImageZoom::None);
    EXPECT_FALSE(still->isZoomable());
    EXPECT_FALSE(still->tapGestureRecognizer());
    EXPECT_TRUE(still->gestureRecognizers().empty());
    still->setZoomable(true);
    ASSERT_TRUE(still->tapGestureRecognizer());
    EXPECT_EQ(still->gestureRecognizers().size(), 1u);
    EXPECT_TRUE(GXZoomableImageView::create({0, 0, 40, 40})->tapGestureRecognizer());
}

} // namespace
