/*
 * Checks the overlay that draws a ring under each finger, up to ten. A touch driver sends
 * simulated touches to a window whose page is filled by a counting view, so the tests see both
 * sides: where the markers go, and that the touches still reach the page. The visualizer is
 * reached through static calls and its shown state outlives a test unless hidden. Fades run on a
 * manual clock, so time passes only as the tests advance it.
 */
#include "kit/utils/TWKTouchVisualizer.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A view that counts the touches that reach it.
class Pad : public ui::View {
public:
    static std::shared_ptr<Pad> create(const ui::Rect& frame)
    {
        auto pad = make<Pad>();
        pad->setFrame(frame);
        return pad;
    }
    // Adds the number of touches, not of calls, so eleven fingers count as 11 however they are
    // grouped into events.
    void touchesBegan(const ui::TouchSet& touches, ui::Event*) override { began += int(touches.size()); }
    int began = 0;

private:
    // The constructor is private, so make needs this friendship to build a Pad.
    friend class ui::View;
    Pad() = default;
};

class TWKTouchVisualizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ui::Window::create(ui::Rect(0, 0, 400, 300));
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        pad = Pad::create(ui::Rect(0, 0, 400, 300));
        root->view()->addSubview(pad);
        window->makeKeyAndVisible();
    }
    // Runs before the fixture's members are destroyed, so the overlay is taken down while the
    // application and window still exist.
    void TearDown() override { TWKTouchVisualizer::hide(); }

    // Call only while the visualizer is shown, as it goes through the overlay.
    int shownMarkers() const
    {
        int shown = 0;
        for (const auto& m : TWKTouchVisualizer::overlay()->markers())
            shown += !m->isHidden();
        return shown;
    }

    // Members are destroyed in reverse order: the pad and window go first, then the application,
    // and the clock last.
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Pad> pad;
};

TEST_F(TWKTouchVisualizerTest, ShowingTwiceMakesOneOverlayAndRoutesOnce)
{
    TWKTouchVisualizer::show();
    auto first = TWKTouchVisualizer::overlay();
    ASSERT_TRUE(first);
    TWKTouchVisualizer::show();
    EXPECT_EQ(TWKTouchVisualizer::overlay(), first);
    EXPECT_EQ(first->frame(), window->frame());
    EXPECT_EQ(first->windowLevel(), 2000);
    EXPECT_FALSE(first->isHidden());
    EXPECT_FALSE(first->isUserInteractionEnabled());
    EXPECT_EQ(first->tag(), 1);
    EXPECT_TRUE(first->rootViewController()->prefersStatusBarHidden());
    EXPECT_EQ(first->markers().size(), 10u);

    TWKTouchVisualizer::hide();
    EXPECT_FALSE(TWKTouchVisualizer::isShown());
    // Hidden, the routing only forwards: touches still arrive, once each.
    ui::testing::TouchDriver fingers(window);
    fingers.tap({50, 50});
    EXPECT_EQ(pad->began, 1);

    // Showing after a hide builds a new overlay. The count then goes from 1 to 2; routing
    // installed a second time would make it 3.
    TWKTouchVisualizer::show();
    EXPECT_NE(TWKTouchVisualizer::overlay(), first);
    fingers.tap({60, 60});
    EXPECT_EQ(pad->began, 2) << "a second show does not route twice";
}

TEST_F(TWKTouchVisualizerTest, TenFingersGetTenRingsThatFadeWhenLifted)
{
    TWKTouchVisualizer::show();
    ui::testing::TouchDriver fingers(window);
    // The points run from (20, 40) to (320, 140), all inside the 400 x 300 window and all
    // different, so each marker can be matched to its finger.
    std::vector<ui::Point> points;
    for (int i = 0; i < 11; ++i)
        points.push_back({20.0 + 30 * i, 40.0 + 10 * i});
    // Markers are handed out in the order of the fingers; the last one, ids[10], finds none free.
    auto ids = fingers.downAll(points);
    EXPECT_EQ(shownMarkers(), 10) << "ten markers for eleven fingers";
    EXPECT_EQ(pad->began, 11) << "the overlay takes no touches";
    const auto& markers = TWKTouchVisualizer::overlay()->markers();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(markers[i]->center(), points[i]) << "marker " << i;

    fingers.move(ids[0], {200, 250});
    EXPECT_EQ(markers[0]->center(), (ui::Point{200, 250}));

    // The picture is written only when the variable is set. The overlay's layer is borrowed for
    // the render and taken off the page again, since the checks go on afterwards.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        // The rings over a page, as a recording would show them.
        auto page = ca::Layer::create();
        page->setBounds(ui::Rect(0, 0, 400, 300));
        page->setBackgroundColor(cg::Color{0.2, 0.3, 0.5, 1});
        page->addSublayer(TWKTouchVisualizer::overlay()->layer());
        cg::writeImageFile(ca::Compositor::renderImage(*page, 2), std::string(dir) + "/touch_visualizer.png",
                           cg::ImageType::PNG);
        page->sublayers().front()->removeFromSuperlayer();
    }

    // Lifting moves the ring to the end point and fades it over 0.4 s; then it is free.
    fingers.move(ids[1], {300, 100});
    fingers.up(ids[1]);
    EXPECT_EQ(markers[1]->center(), (ui::Point{300, 100}));
    EXPECT_FALSE(markers[1]->isHidden());
    // The alpha reads 0 as soon as the fade starts, so it can't tell whether the fade is over; the
    // hidden flag and the tag do. A tag other than 0 marks a ring still in use.
    EXPECT_EQ(markers[1]->alpha(), 0) << "the fade's final value";
    EXPECT_NE(markers[1]->tag(), 0);
    fingers.advance(0.3);
    EXPECT_FALSE(markers[1]->isHidden()) << "still fading";
    // 0.3 + 0.2 = 0.5 s is past the 0.4 s fade. The ring is then hidden, with alpha 1 and tag 0,
    // ready for another finger.
    fingers.advance(0.2);
    EXPECT_TRUE(markers[1]->isHidden());
    EXPECT_EQ(markers[1]->alpha(), 1);
    EXPECT_EQ(markers[1]->tag(), 0);

    // The eleventh finger, moving, takes the freed ring.
    fingers.move(ids[10], {390, 290});
    // A finger that got no ring when it went down can still get one on a later move. Nine rings
    // were left, so the count is back to 10.
    EXPECT_EQ(markers[1]->center(), (ui::Point{390, 290}));
    EXPECT_EQ(shownMarkers(), 10);
    // Cancelled touches free their rings through the same timed fade, so the clock has to move
    // before they are gone.
    fingers.cancelAll();
    fingers.advance(0.5);
    EXPECT_EQ(shownMarkers(), 0);
}

TEST_F(TWKTouchVisualizerTest, OtherEventsLeaveTheMarkersAlone)
{
    TWKTouchVisualizer::show();
    ui::testing::TouchDriver fingers(window);
    int id = fingers.down({100, 100});
    auto touch = fingers.touch(id);
    ui::Event motion;
    motion.setType(ui::EventType::Motion);
    // The touch really does say that it moved to (10, 10), so only the event's Motion type can
    // keep the marker at (100, 100).
    touch->setPhase(ui::TouchPhase::Moved);
    touch->setWindowLocation({10, 10});
    motion.setTouches({touch});
    // The event is handed straight to the overlay, past the application's routing.
    TWKTouchVisualizer::overlay()->update(motion);
    EXPECT_EQ(TWKTouchVisualizer::overlay()->markers()[0]->center(), (ui::Point{100, 100}));
    EXPECT_EQ(shownMarkers(), 1);
}

} // namespace
