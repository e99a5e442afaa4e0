#include "platform/ui/lists/ScrollView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <optional>
#include <string>

using namespace ui;

namespace {

struct RecordingDelegate : ScrollViewDelegate {
    std::string log;
    int scrolls = 0;
    Point velocity;
    Point proposed;
    std::optional<Point> redirect;
    void add(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { add("begin"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point* target) override
    {
        add("willEnd");
        velocity = v;
        proposed = *target;
        if (redirect) {
            *target = *redirect;
        }
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        add(decelerate ? "didEnd(decelerate)" : "didEnd");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willDecelerate"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didDecelerate"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didAnimate"); }
};

struct Harness {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 400});
    std::shared_ptr<ScrollView> scroll = ScrollView::create({0, 0, 320, 400});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    ui::testing::TouchDriver touches{window};

    explicit Harness(double contentHeight)
    {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
        scroll->setContentSize({320, contentHeight});
        scroll->setDelegate(delegate);
    }
};

} // namespace

TEST(ScrollViewTest, AReleaseDeceleratesToTheRatesTargetAndEndsExactlyThere)
{
    struct Case {
        const char* name;
        double rate;
        double contentHeight;
        bool paging;
        std::optional<Point> redirect;
        std::optional<double> expected; // none: the natural target, unclamped
        double speed = 2;               // points a millisecond at the release
    };
    const std::vector<Case> cases = {
        {"normal rate", ScrollViewDecelerationRateNormal, 20000, false, {}, {}},
        {"normal rate, slower", ScrollViewDecelerationRateNormal, 20000, false, {}, {}, 1},
        {"normal rate, faster", ScrollViewDecelerationRateNormal, 40000, false, {}, {}, 3},
        {"fast rate", ScrollViewDecelerationRateFast, 20000, false, {}, {}},
        {"fast rate, slower", ScrollViewDecelerationRateFast, 20000, false, {}, {}, 1},
        {"a rate of 0.15 hardly moves", 0.15, 20000, false, {}, {}},
        {"a rate of 0.15, faster", 0.15, 20000, false, {}, {}, 3},
        {"clamped to the content", ScrollViewDecelerationRateNormal, 1000, false, {}, 600},
        {"the delegate's target", ScrollViewDecelerationRateNormal, 20000, false, Point{0, 777}, 777},
        {"paging moves one page at most", ScrollViewDecelerationRateNormal, 4000, true, {}, 400},
        {"paging, however fast", ScrollViewDecelerationRateNormal, 4000, true, {}, 400, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.contentHeight);
        h.scroll->setDecelerationRate(c.rate);
        h.scroll->setPagingEnabled(c.paging);
        h.delegate->redirect = c.redirect;
        // 100 points up per point a millisecond, in five equal moves of 20 ms.
        const double travel = 100 * c.speed;
        h.touches.drag({160, 350}, {160, 350 - travel}, 5, 0.1);
        const Point released = h.scroll->contentOffset();
        EXPECT_NEAR(released.y, travel, 1e-9);
        EXPECT_NEAR(h.delegate->velocity.y, c.speed, 1e-6);
        EXPECT_EQ(h.delegate->velocity.x, 0) << "the content is as wide as the view";
        const double natural = std::min(c.contentHeight - 400, travel + c.speed * c.rate / (1 - c.rate));
        if (!c.paging) {
            EXPECT_NEAR(h.delegate->proposed.y, natural, 1e-6);
        }
        EXPECT_TRUE(h.scroll->isDecelerating());
        const int before = h.delegate->scrolls;
        h.touches.advance(12);
        EXPECT_EQ(h.scroll->contentOffset().y, c.expected.value_or(h.delegate->proposed.y)) << "exactly on the target";
        EXPECT_FALSE(h.scroll->isDecelerating());
        EXPECT_GE(h.delegate->scrolls - before, 1);
        EXPECT_EQ(h.delegate->log, "begin willEnd didEnd(decelerate) willDecelerate didDecelerate");
    }
}

TEST(ScrollViewTest, AnOffsetSetDuringADecelerationEndsItWithoutItsEndMessage)
{
    // Where the offset is set to (none: where the throw has got to), whether animated, and what the delegate hears
    // after the throw began decelerating.
    struct Case {
        const char* name;
        std::optional<double> to;
        bool animated;
        const char* heard;
    };
    const std::vector<Case> cases = {
        {"elsewhere at once", 100, false, ""},
        {"stopped where it is", {}, false, ""},
        {"animated elsewhere", 100, true, " didAnimate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(20000);
        h.touches.drag({160, 350}, {160, 150}, 5, 0.1);
        h.touches.advance(0.5);
        ASSERT_TRUE(h.scroll->isDecelerating());
        const double to = c.to.value_or(h.scroll->contentOffset().y);
        h.scroll->setContentOffset({0, to}, c.animated);
        EXPECT_FALSE(h.scroll->isDecelerating()) << "the throw stopped as the offset was set";
        h.touches.advance(12);
        EXPECT_EQ(h.scroll->contentOffset().y, to) << "nothing of the throw moves it on";
        EXPECT_FALSE(h.scroll->isDecelerating());
        EXPECT_EQ(h.delegate->log, std::string("begin willEnd didEnd(decelerate) willDecelerate") + c.heard);
        EXPECT_EQ(h.scroll->verticalScrollIndicator()->alpha(), 0) << "the indicator faded";
    }
}

TEST(ScrollViewTest, PastAnEdgeTheContentFollowsAtHalfRateAndSpringsBack)
{
    for (bool bounces : {true, false}) {
        SCOPED_TRACE(bounces);
        Harness h(2000);
        h.scroll->setBounces(bounces);
        // Down from the top: 110 points past the pan's start.
        h.touches.down({160, 100});
        h.touches.advance(0.02);
        h.touches.move(0, {160, 150});
        h.touches.advance(0.02);
        h.touches.move(0, {160, 210});
        EXPECT_DOUBLE_EQ(h.scroll->contentOffset().y, bounces ? -55 : 0);
        // Held still before the release: no velocity.
        h.touches.advance(0.2);
        h.touches.up(0);
        h.touches.advance(1);
        EXPECT_EQ(h.scroll->contentOffset().y, 0);
        EXPECT_EQ(h.delegate->velocity.y, 0);
        EXPECT_EQ(h.delegate->log,
                  bounces ? "begin willEnd didEnd(decelerate) willDecelerate didDecelerate" : "begin willEnd didEnd");
    }
}

TEST(ScrollViewTest, AFlickIsTimedByItsTouchesStampsHoweverLateTheyAreHandled)
{
    // Down, five moves of 20 points up and the lift: when each happened (its stamp) and when the program handled
    // it, in seconds. A loaded program handles a lift, or a whole flick that waited, well after it happened.
    struct Case {
        const char* name;
        std::vector<double> stamps, handled;
        double page;     // where the paging scroll view comes to rest
        double velocity; // points a millisecond at the release
    };
    const std::vector<double> flick = {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.12};
    const std::vector<Case> cases = {
        {"handled as it happened", flick, flick, 400, 1},
        {"the lift handled late", flick, {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.5}, 400, 1},
        {"the whole flick handled at once", flick, std::vector<double>(7, 0.5), 400, 1},
        {"held still before the lift",
         {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.4},
         {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.4},
         0,
         0},
        {"held still, handled at once", {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.4}, std::vector<double>(7, 0.5), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(4000);
        h.scroll->setPagingEnabled(true);
        double clock = 0;
        for (std::size_t i = 0; i < c.stamps.size(); ++i) {
            h.touches.advance(c.handled[i] - clock);
            clock = c.handled[i];
            h.touches.setStampLag(c.handled[i] - c.stamps[i]);
            if (i == 0) {
                h.touches.down({160, 300});
            } else if (i + 1 < c.stamps.size()) {
                h.touches.move(0, {160, 300 - 20 * double(i)});
            } else {
                h.touches.up(0);
            }
        }
        EXPECT_NEAR(h.delegate->velocity.y, c.velocity, 1e-6);
        h.touches.advance(1);
        EXPECT_EQ(h.scroll->contentOffset().y, c.page) << "less than half a page dragged: only a throw turns it";
    }
}

TEST(ScrollViewTest, TheWheelIsADragOfItsOwnAndAnimatedOffsetsStepOnTheClock)
{
    Harness h(4000);
    int observed = 0;
    h.scroll->addObserver(&observed, "contentOffset", [&](const std::string&, ns::Object&) { ++observed; });
    EXPECT_FALSE(h.scroll->canScrollBy({0, -40})) << "at the top";
    EXPECT_TRUE(h.scroll->canScrollBy({0, 40}));
    for (int notch = 0; notch < 3; ++notch) {
        h.scroll->scrollByWheel({0, 40});
        h.touches.advance(0.05);
    }
    EXPECT_EQ(h.scroll->contentOffset().y, 120);
    EXPECT_TRUE(h.scroll->isDragging());
    EXPECT_EQ(h.delegate->log, "begin");
    h.touches.advance(0.15);
    EXPECT_FALSE(h.scroll->isDragging());
    EXPECT_EQ(h.delegate->log, "begin willEnd didEnd");
    EXPECT_EQ(h.delegate->velocity, (Point{0, 0}));
    EXPECT_EQ(observed, 3);

    // With paging the pause snaps to the nearest page.
    h.scroll->setPagingEnabled(true);
    h.delegate->log.clear();
    h.scroll->scrollByWheel({0, 100});
    h.touches.advance(1);
    EXPECT_EQ(h.scroll->contentOffset().y, 400);
    EXPECT_EQ(h.delegate->log, "begin willEnd didEnd(decelerate) willDecelerate didDecelerate");
    // However short, a burst turns a page its way, and only one.
    for (const auto& [delta, page] : {std::pair{40.0, 800.0}, {-40.0, 400.0}, {350.0, 800.0}}) {
        h.scroll->scrollByWheel({0, delta});
        h.touches.advance(1);
        EXPECT_EQ(h.scroll->contentOffset().y, page) << delta;
    }

    h.delegate->log.clear();
    h.delegate->scrolls = 0;
    h.scroll->setContentOffset({0, 1000}, true);
    h.touches.advance(0.2);
    EXPECT_GT(h.scroll->contentOffset().y, 400);
    EXPECT_LT(h.scroll->contentOffset().y, 1000);
    h.touches.advance(0.2);
    EXPECT_EQ(h.scroll->contentOffset().y, 1000);
    EXPECT_EQ(h.delegate->scrolls, 18) << "0.3 s at 60 Hz";
    EXPECT_EQ(h.delegate->log, "didAnimate");
    h.scroll->removeObserver(&observed);
}

TEST(ScrollViewTest, TheWheelLeavesTheContentOnTheScreensPixelsWhereverItsEndFalls)
{
    // The screen's pixels to a point, the content's height (400 shown), and the last offset on a pixel inside it.
    struct Case {
        double scale, contentHeight, end;
    };
    for (const auto& c :
         {Case{1, 1000.5, 600}, Case{2, 1000.3, 600}, Case{2, 1000.75, 600.5}, Case{1.25, 1000.9, 600.8}}) {
        Harness h(c.contentHeight);
        Screen::mainScreen()->setScale(c.scale);
        h.scroll->scrollByWheel({0, 800});
        EXPECT_DOUBLE_EQ(h.scroll->contentOffset().y, c.end) << c.scale << " " << c.contentHeight;
        EXPECT_FALSE(h.scroll->canScrollBy({0, 40})) << "no pixel further down: the wheel goes to what is around";
        h.touches.advance(0.2);
        // A page more comes in under it: the notches step on from that pixel.
        h.scroll->setContentSize({320, 4000});
        h.scroll->scrollByWheel({0, -40});
        EXPECT_DOUBLE_EQ(h.scroll->contentOffset().y, c.end - 40) << c.scale;
    }
    // An offset put between pixels by other means: the next notch lands on the nearest pixel.
    Harness h(4000);
    h.scroll->setContentOffset({0, 100.3});
    h.scroll->scrollByWheel({0, 40});
    EXPECT_DOUBLE_EQ(h.scroll->contentOffset().y, 140.5);
}

// An animated scroll (a throw's deceleration and a page's snap are animated the same way) steps on the screen's pixels,
// as the finger does, so that what it moves is copied from frame to frame rather than sampled afresh between pixels;
// its last step lands on the target itself, and an axis it does not move stays where it was.
TEST(ScrollViewTest, AnAnimatedScrollStepsOnTheScreensPixelsAndEndsOnItsTarget)
{
    for (const double scale : {1.0, 2.0, 1.25}) {
        Harness h(4000);
        h.scroll->setContentSize({2000, 4000});
        Screen::mainScreen()->setScale(scale);
        h.scroll->setContentOffset({10.3, 0});
        std::vector<Point> steps;
        int observer = 0;
        h.scroll->addObserver(&observer, "contentOffset",
                              [&](const std::string&, ns::Object&) { steps.push_back(h.scroll->contentOffset()); });
        h.scroll->setContentOffset({10.3, 987.65}, true);
        h.touches.advance(1);
        h.scroll->removeObserver(&observer);
        ASSERT_GT(steps.size(), 2u) << scale;
        EXPECT_EQ(steps.back(), (Point{10.3, 987.65})) << scale;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            EXPECT_EQ(steps[i].x, 10.3) << scale << " step " << i;
            EXPECT_NEAR(steps[i].y * scale, std::round(steps[i].y * scale), 1e-9) << scale << " step " << i;
        }
    }
}

TEST(ScrollViewTest, ADragPastTheEndRestsOnThePixelsWhereverTheListEndsUnderIt)
{
    // The screen's pixels to a point, the content's height (400 shown), the fingers' travel up from its end, the
    // pixel nearest where the half rate puts the content, and the last pixel inside, which it springs back to.
    struct Case {
        double scale, contentHeight, travel, pulled, back;
    };
    for (const auto& c : {Case{1, 1000, 21, 611, 600}, Case{2, 1000, 21, 610.5, 600}, Case{1, 1000.5, 20, 611, 600},
                          Case{1.25, 1000.9, 33, 617.6, 600.8}}) {
        for (bool grows : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.scale << " " << c.contentHeight << (grows ? " grown" : ""));
            Harness h(c.contentHeight);
            Screen::mainScreen()->setScale(c.scale);
            h.scroll->setContentOffset({0, c.contentHeight - 400});
            h.touches.down({160, 300});
            h.touches.advance(0.02);
            h.touches.move(0, {160, 288});
            h.touches.advance(0.02);
            h.touches.move(0, {160, 300 - c.travel});
            EXPECT_NEAR(h.scroll->contentOffset().y, c.pulled, 1e-9);
            // The next page comes in under the fingers: the content stands inside now.
            if (grows)
                h.scroll->setContentSize({320, 4000});
            // Held still, then let go.
            h.touches.advance(0.2);
            h.touches.up(0);
            h.touches.advance(1);
            EXPECT_NEAR(h.scroll->contentOffset().y, grows ? c.pulled : c.back, 1e-9);
        }
    }
}

TEST(ScrollViewTest, IndicatorsShowWhileTheContentMovesAndFadeAfter)
{
    Harness h(4000);
    auto bar = h.scroll->verticalScrollIndicator();
    EXPECT_EQ(bar->alpha(), 0);
    h.touches.down({160, 300});
    h.touches.advance(0.02);
    h.touches.move(0, {160, 250});
    h.touches.advance(0.02);
    h.touches.move(0, {160, 200});
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_EQ(h.scroll->horizontalScrollIndicator()->alpha(), 0) << "nothing to show sideways";
    // Along the right edge, a tenth of the track for a tenth of the content, a little way down it.
    const Rect f = bar->frame();
    const Point offset = h.scroll->contentOffset();
    EXPECT_NEAR(f.maxX() - offset.x, 320 - 3, 1e-9);
    EXPECT_NEAR(f.height(), (400 - 6) * 0.1, 1e-9);
    EXPECT_NEAR(f.minY() - offset.y, 3 + (400 - 6 - f.height()) * offset.y / 3600, 1e-9);
    h.touches.advance(1);
    EXPECT_EQ(bar->alpha(), 1) << "held while the finger is down";
    h.touches.up(0);
    h.touches.advance(1);
    EXPECT_EQ(bar->alpha(), 0);

    h.scroll->setIndicatorStyle(ScrollViewIndicatorStyle::White);
    EXPECT_EQ(bar->backgroundColor(), (Color{1, 1, 1, 0.5}));
}

namespace {

// Says YES to cancelling a button's touch, as a list whose rows are buttons would.
class CancellingScrollView : public ScrollView {
public:
    static std::shared_ptr<CancellingScrollView> create(const Rect& frame)
    {
        auto view = make<CancellingScrollView>();
        view->setUp();
        view->setFrame(frame);
        return view;
    }
    std::vector<View*> asked;
    bool touchesShouldBegin(const TouchSet&, Event*, View& content) override
    {
        asked.push_back(&content);
        return true;
    }
    bool touchesShouldCancelInContentView(View&) override { return true; }
};

} // namespace

TEST(ScrollViewTest, ContentTouchesWaitForTheDragToDecide)
{
    struct Case {
        const char* name;
        bool cancelling; // a scroll view whose touchesShouldCancelInContentView says YES
        double hold;     // seconds still before the finger moves
        double drag;     // points up after the hold; 0: a tap
        std::string events;
        bool trackingWhileDown;
        bool scrolled;
    };
    const std::vector<Case> cases = {
        {"a tap reaches the button at once on release", false, 0.05, 0, "down up", false, false},
        {"a drag that starts first never highlights it", false, 0, 120, "", false, true},
        {"a hold then a drag cancels the content's touch", true, 0.2, 120, "down cancel", false, true},
        {"NO from touchesShouldCancelInContentView keeps it", false, 0.2, 120, "down", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope;
        auto window = Window::create({0, 0, 320, 400});
        window->makeKeyAndVisible();
        std::shared_ptr<ScrollView> scroll =
            c.cancelling ? std::static_pointer_cast<ScrollView>(CancellingScrollView::create({0, 0, 320, 400}))
                         : ScrollView::create({0, 0, 320, 400});
        scroll->setContentSize({320, 2000});
        window->addSubview(scroll);
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame({60, 200, 200, 60});
        scroll->addSubview(button);
        std::string events;
        auto note = [&](const char* e) { events += (events.empty() ? "" : " ") + std::string(e); };
        button->addTarget(ns::Selector(&events, "down", [&] { note("down"); }), ControlEventTouchDown);
        button->addTarget(ns::Selector(&events, "up", [&] { note("up"); }), ControlEventTouchUpInside);
        button->addTarget(ns::Selector(&events, "cancel", [&] { note("cancel"); }), ControlEventTouchCancel);
        ui::testing::TouchDriver touches(window);

        const int finger = touches.down({160, 230});
        EXPECT_FALSE(button->isHighlighted()) << "held back at first";
        touches.advance(c.hold);
        for (int step = 1; step <= 6 && c.drag > 0; ++step) {
            touches.move(finger, {160, 230 - c.drag * step / 6});
            touches.advance(0.016);
        }
        EXPECT_EQ(button->isTracking(), c.trackingWhileDown);
        touches.up(finger);
        touches.advance(1);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(scroll->contentOffset().y > 0, c.scrolled) << scroll->contentOffset().y;
        EXPECT_FALSE(button->isHighlighted());
        if (c.cancelling) {
            auto* asking = static_cast<CancellingScrollView*>(scroll.get());
            EXPECT_EQ(asking->asked, (std::vector<View*>{button.get()})) << "asked once, for the button";
        }
    }
}

TEST(ScrollViewTest, WithoutTheDelayContentHearsTouchesAtOnce)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 320, 400});
    window->makeKeyAndVisible();
    auto scroll = ScrollView::create({0, 0, 320, 400});
    scroll->setContentSize({320, 2000});
    scroll->setDelaysContentTouches(false);
    window->addSubview(scroll);
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame({60, 200, 200, 60});
    scroll->addSubview(button);
    ui::testing::TouchDriver touches(window);
    const int finger = touches.down({160, 230});
    EXPECT_TRUE(button->isHighlighted());
    touches.move(finger, {160, 100});
    touches.advance(0.02);
    touches.move(finger, {160, 50});
    EXPECT_TRUE(button->isTracking()) << "a control keeps its touch";
    EXPECT_EQ(scroll->contentOffset().y, 0);
    touches.up(finger);
}

namespace {

// A horizontal list holding a vertical one, as cards that each hold their own list.
struct NestedLists {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 400});
    std::shared_ptr<ScrollView> outer = ScrollView::create({0, 0, 320, 400});
    std::shared_ptr<ScrollView> inner = ScrollView::create({20, 20, 280, 360});
    ui::testing::TouchDriver touches{window};

    NestedLists()
    {
        window->makeKeyAndVisible();
        window->addSubview(outer);
        outer->setContentSize({3200, 400});
        outer->addSubview(inner);
        inner->setContentSize({280, 3600});
    }
};

} // namespace

TEST(ScrollViewTest, ADragAlongTheAxisAListCannotScrollMovesTheListAroundIt)
{
    const struct {
        const char* name;
        Point to;
        Point outerAfter;
        Point innerAfter;
    } cases[] = {
        {"across the inner list: the outer one follows", {60, 210}, {100, 0}, {0, 0}},
        {"along the inner list: the inner one follows", {162, 110}, {0, 0}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NestedLists lists;
        // A finger held still at the end throws nothing, so both rest where the finger left them.
        const int finger = lists.touches.down({160, 210});
        for (int i = 1; i <= 5; ++i) {
            lists.touches.advance(0.02);
            lists.touches.move(finger, {160 + (c.to.x - 160) * i / 5, 210 + (c.to.y - 210) * i / 5});
        }
        lists.touches.advance(0.5);
        lists.touches.up(finger);
        EXPECT_EQ(lists.outer->contentOffset().x, c.outerAfter.x);
        EXPECT_EQ(lists.inner->contentOffset().y, c.innerAfter.y);
        EXPECT_FALSE(lists.outer->isDragging());
        EXPECT_FALSE(lists.inner->isDragging());
    }
}

TEST(ScrollViewTest, ScrollingARectIntoViewMovesTheLeastAndStaysInTheContent)
{
    struct Case {
        Point from;
        Rect rect;
        Point to;
    };
    // A 400 x 300 view on 2000 x 1000 of content.
    const Case cases[] = {
        {{0, 0}, {100, 100, 50, 50}, {0, 0}},         // already shown
        {{0, 0}, {500, 0, 100, 50}, {200, 0}},        // beyond the right edge: its right edge comes to the view's
        {{600, 0}, {100, 0, 100, 50}, {100, 0}},      // before the left edge: its left edge comes to the view's
        {{0, 0}, {1900, 900, 400, 400}, {1600, 700}}, // past the content's end: held at the end
        {{0, 0}, {300, 0, 600, 50}, {300, 0}},        // wider than the view: its start shows
    };
    for (const auto& c : cases) {
        auto view = ScrollView::create({0, 0, 400, 300});
        view->setContentSize({2000, 1000});
        view->setContentOffset(c.from);
        view->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(view->contentOffset(), c.to) << c.rect.minX() << "," << c.rect.minY();
    }
}
