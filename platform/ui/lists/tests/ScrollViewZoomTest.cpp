/*
 * Checks how a ScrollView zooms when its scale is set at once, when a zoom is animated and when
 * two fingers pinch. Each test builds its own harness, in which the scroll view asks its delegate
 * for the view to zoom and reports progress back to that delegate. The tests then compare scale,
 * content size and offset with worked values, and the delegate's log with the expected order of
 * messages. Animated zooms and bounces move only as the harness's clock is advanced, so each wait
 * must outlast the animation it checks.
 */
#include "platform/ui/lists/ScrollView.h"

#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ui;

namespace {

struct ZoomDelegate : ScrollViewDelegate {
    std::shared_ptr<View> zooming;
    std::string log;
    int zooms = 0;
    double endedAt = 0;
    void add(const std::string& entry)
    {
        // Drops an entry equal to the last word logged, so a zoom that reports many steps still
        // reads "willBegin didZoom didEnd". With a single word in the log, rfind gives npos and
        // npos + 1 wraps to 0, so the whole log is compared. Entries must hold no spaces.
        if (log.empty() || log.substr(log.rfind(' ') + 1) != entry)
            log += (log.empty() ? "" : " ") + entry;
    }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zooming; }
    void scrollViewWillBeginZooming(ScrollView&, View* view) override
    {
        add(view == zooming.get() ? "willBegin" : "willBegin(other)");
    }
    void scrollViewDidZoom(ScrollView&) override
    {
        ++zooms;
        add("didZoom");
    }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override
    {
        endedAt = scale;
        add("didEnd");
    }
};

// A 320 x 400 scroll view filling its window, zooming a 400 x 300 view between 0.5 and 4.
struct Zoomable {
    // Members are built in this order and destroyed in reverse: the scope outlives the views, and
    // the window exists before the touch driver takes it.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 400});
    std::shared_ptr<ScrollView> scroll = ScrollView::create({0, 0, 320, 400});
    std::shared_ptr<ZoomDelegate> delegate = std::make_shared<ZoomDelegate>();
    ui::testing::TouchDriver touches{window};

    Zoomable()
    {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
        delegate->zooming = View::create({0, 0, 400, 300});
        scroll->addSubview(delegate->zooming);
        scroll->setContentSize({400, 300});
        scroll->setDelegate(delegate);
        scroll->setMinimumZoomScale(0.5);
        scroll->setMaximumZoomScale(4);
    }
    // Two fingers `from` apart around `centre`, spread to `to` apart in steps, and lifted.
    void pinch(Point centre, double from, double to, int steps = 6)
    {
        // Half the distance goes to each side, so the midpoint stays at `centre` throughout.
        auto fingers = touches.downAll({{centre.x - from / 2, centre.y}, {centre.x + from / 2, centre.y}});
        for (int k = 1; k <= steps; ++k) {
            // Runs evenly and reaches `to` on the last step: 40 to 80 in 4 steps gives 50, 60, 70,
            // 80.
            const double d = from + (to - from) * k / steps;
            touches.advance(0.02);
            // Both fingers move in one call, so no step has one finger moved and the other left
            // behind, which would shift the midpoint.
            touches.move({{fingers[0], {centre.x - d / 2, centre.y}}, {fingers[1], {centre.x + d / 2, centre.y}}});
        }
        touches.advance(0.02);
        touches.up(fingers);
    }
};

} // namespace

TEST(ScrollViewZoomTest, TheLimitsClampTheZoomAndTheContentFollowsTheZoomedView)
{
    struct Case {
        const char* name;
        double asked;
        double zoom;
    };
    const Case cases[] = {{"within", 2, 2}, {"above the maximum", 9, 4}, {"below the minimum", 0.1, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zoomable z;
        z.scroll->setZoomScale(c.asked);
        EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), c.zoom);
        // Asked for 9, the zoom is held at 4 and the content becomes 1600 x 1200.
        EXPECT_EQ(z.scroll->contentSize(), (Size{400 * c.zoom, 300 * c.zoom}));
        EXPECT_EQ(z.delegate->zooming->frame(), (Rect{0, 0, 400 * c.zoom, 300 * c.zoom}));
        EXPECT_EQ(z.delegate->zooming->bounds().size, (Size{400, 300})) << "scaled, not resized";
        // A zoom set without animation sends no begin or end message. As repeats collapse, this
        // doesn't prove that didZoom came just once.
        EXPECT_EQ(z.delegate->log, "didZoom");
        const Point offset = z.scroll->contentOffset();
        EXPECT_GE(offset.x, z.scroll->minimumContentOffset().x);
        EXPECT_LE(offset.x, z.scroll->maximumContentOffset().x);
    }

    // The insets count in the offset: zoomed out, the content rests at the inset edge.
    Zoomable z;
    z.scroll->setContentInset({50, 20, 0, 0});
    // Zooming in first makes the content 800 x 600. At 0.5 it is 200 x 150, smaller than the view
    // both ways, so the offset has to come to rest at minus the left and top insets.
    z.scroll->setZoomScale(2);
    z.scroll->setZoomScale(0.5);
    EXPECT_EQ(z.scroll->contentOffset(), (Point{-20, -50}));

    // Nothing to zoom: the zoom stays where it is.
    z.delegate->zooming = nullptr;
    // 3 lies within the limits, so only the missing view can hold the zoom at 0.5.
    z.scroll->setZoomScale(3);
    EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), 0.5);
}

TEST(ScrollViewZoomTest, ZoomToRectStepsOnTheClockAndEndsWithTheRectFillingTheBounds)
{
    Zoomable z;
    // 100 x 50 of the view: 3.2 times fills the width, centred on (100, 50) of the view.
    z.scroll->zoomToRect({50, 25, 100, 50}, true);
    EXPECT_EQ(z.delegate->log, "willBegin");
    EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), 1) << "nothing moves before the clock does";
    // Part way through the animation; the next advance brings the total to 0.35 s, past its end.
    z.scope.advance(0.15);
    EXPECT_GT(z.scroll->zoomScale(), 1);
    EXPECT_LT(z.scroll->zoomScale(), 3.2);
    z.scope.advance(0.2);
    // The width allows 320 / 100 = 3.2 and the height 400 / 50 = 8; the smaller keeps the whole
    // rect in view.
    EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), 3.2);
    EXPECT_EQ(z.scroll->contentSize(), (Size{1280, 960}));
    // The centre lands at (320, 160) in the scaled content. Less half the view, that is (160,
    // -40), and y is held at 0.
    EXPECT_EQ(z.scroll->contentOffset(), (Point{160, 0})) << "x centred; y kept inside the content";
    EXPECT_EQ(z.delegate->log, "willBegin didZoom didEnd");
    EXPECT_DOUBLE_EQ(z.delegate->endedAt, 3.2);

    z.delegate->log.clear();
    z.scroll->setZoomScale(1, true);
    z.scope.advance(0.35);
    EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), 1);
    EXPECT_EQ(z.delegate->log, "willBegin didZoom didEnd");
}

TEST(ScrollViewZoomTest, AnAnimatedZoomDuringAThrowEndsTheThrow)
{
    for (bool toRect : {false, true}) {
        SCOPED_TRACE(toRect ? "zoom to a rect" : "zoom scale");
        Zoomable z;
        // At 4 the content is 1200 high and leaves room for a throw; at 1 its 300 points are less
        // than the view's 400.
        z.scroll->setZoomScale(4);
        z.touches.drag({160, 350}, {160, 250}, 5, 0.1);
        z.scope.advance(0.1);
        ASSERT_TRUE(z.scroll->isDecelerating());
        // Forgets the didZoom from setting up the scale, so the log holds the animated zoom alone.
        z.delegate->log.clear();
        if (toRect) {
            z.scroll->zoomToRect({50, 25, 100, 50}, true);
        } else {
            z.scroll->setZoomScale(2, true);
        }
        EXPECT_FALSE(z.scroll->isDecelerating());
        // Far longer than the zoom needs, so a throw still running would have time to disturb the
        // scale or the log.
        z.scope.advance(12);
        EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), toRect ? 3.2 : 2) << "the throw did not take the zoom over";
        EXPECT_EQ(z.delegate->log, "willBegin didZoom didEnd");
        EXPECT_EQ(z.scroll->verticalScrollIndicator()->alpha(), 0);
    }
}

TEST(ScrollViewZoomTest, APinchZoomsAboutTheFingersAndBouncesBackFromALimitOnlyWhenAllowed)
{
    {
        Zoomable z;
        // The fingers spread from 40 to 80 points around (120, 200): twice the zoom, that point kept in place.
        z.pinch({120, 200}, 40, 80);
        EXPECT_NEAR(z.scroll->zoomScale(), 2, 1e-9);
        // The content point under the fingers, (120, 200), lies at (240, 400) once doubled; less
        // the fingers' place in the view, that leaves an offset of (120, 200).
        EXPECT_NEAR(z.scroll->contentOffset().x, 120, 1e-9);
        EXPECT_NEAR(z.scroll->contentOffset().y, 200, 1e-9);
        EXPECT_EQ(z.delegate->log, "willBegin didZoom didEnd");
    }
    {
        // Two fingers moving together and slowly apart: on a view that zooms they are the pinch's, never a drag.
        Zoomable z;
        z.scroll->setContentOffset({100, 100});
        auto fingers = z.touches.downAll({{100, 200}, {140, 200}});
        bool dragged = false;
        for (int k = 1; k <= 8; ++k) {
            z.touches.advance(0.02);
            // The midpoint moves 14 points left a step while the gap grows by only 2, from 40 to
            // 56 in all, so the movement looks much more like a drag than a pinch.
            z.touches.move({{fingers[0], {100 - 15.0 * k, 200}}, {fingers[1], {140 - 13.0 * k, 200}}});
            // Gathered at every step, since a drag that began and ended before the lift would not
            // show afterwards.
            dragged = dragged || z.scroll->isDragging();
        }
        z.touches.advance(0.02);
        z.touches.up(fingers);
        EXPECT_FALSE(dragged);
        EXPECT_GT(z.scroll->zoomScale(), 1);
    }
    struct Case {
        const char* name;
        bool bounces;
    };
    for (const Case c : {Case{"bouncing", true}, Case{"not bouncing", false}}) {
        SCOPED_TRACE(c.name);
        Zoomable z;
        z.scroll->setMaximumZoomScale(1.5);
        z.scroll->setBouncesZoom(c.bounces);
        double most = 0;
        auto fingers = z.touches.downAll({{140, 200}, {180, 200}});
        for (int k = 1; k <= 6; ++k) {
            // The gap grows from 40 to 120, three times over and well past the limit of 1.5. The
            // steps are written out here so that the scale can be read between them.
            const double d = 40 + 80.0 * k / 6;
            z.touches.advance(0.02);
            z.touches.move({{fingers[0], {160 - d / 2, 200}}, {fingers[1], {160 + d / 2, 200}}});
            most = std::max(most, z.scroll->zoomScale());
        }
        z.touches.advance(0.02);
        z.touches.up(fingers);
        if (c.bounces) {
            EXPECT_GT(most, 1.5) << "past the limit while the fingers are down";
            EXPECT_TRUE(z.scroll->isZoomBouncing());
            // The lift doesn't end the zoom while it bounces: didEnd is logged only once the scale
            // has settled back.
            EXPECT_EQ(z.delegate->log, "willBegin didZoom");
            z.scope.advance(0.35);
        } else {
            EXPECT_DOUBLE_EQ(most, 1.5);
        }
        EXPECT_DOUBLE_EQ(z.scroll->zoomScale(), 1.5);
        EXPECT_FALSE(z.scroll->isZoomBouncing());
        EXPECT_EQ(z.delegate->log, "willBegin didZoom didEnd");
    }
}
