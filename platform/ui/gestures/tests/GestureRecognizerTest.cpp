/*
 * Drives gesture recognisers with synthetic touches on a simulated clock and compares the states
 * they pass through with expected lists. A Stage supplies a window and a view, and its add method
 * hooks a recogniser up so that state changes and action calls are logged under a name. The tests
 * then put fingers down, move them, let time pass and lift them through the touch driver, in that
 * order, since recognisers react to both movement and elapsed time. Lists read while a finger is
 * still down lack the closing "possible", because the reset comes after the lift. The first test
 * is a table of sequences; the others cover time stamps, delegates, failure requirements and touch
 * delivery.
 */
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace ui;
using ui::testing::TouchDriver;

namespace {

// The enum value is used directly as an index, so the names must stand in the enum's order; a
// state added to the enum needs its name here, or the lookup reads past the array.
const char* stateName(GestureRecognizerState s)
{
    static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[static_cast<int>(s)];
}

// A window with one view filling it; recognisers are named, and every state they take is logged.
struct Stage {
    // Members are built in the order declared and destroyed in reverse, so the scope exists before
    // the window and view and outlives them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 400, 400});
    std::shared_ptr<View> view = View::create({0, 0, 400, 400});
    // Looking up a name with operator[] makes an empty list when nothing was logged, so a
    // recogniser that never changed state compares equal to an empty list.
    std::map<std::string, std::vector<std::string>> states;
    std::map<std::string, std::vector<std::string>> actions;
    std::map<std::string, std::shared_ptr<GestureRecognizer>> recognizers;
    // Must stay below the window, because its initialiser uses it.
    TouchDriver touches{window};

    Stage()
    {
        window->makeKeyAndVisible();
        window->addSubview(view);
    }
    // The observers capture this Stage, so they are detached while its logs still exist; a
    // recogniser kept alive elsewhere would otherwise log into a destroyed map. The loop covers
    // whatever is in the map, including recognisers a test put there without observing them.
    ~Stage()
    {
        for (auto& [name, r] : recognizers) {
            r->removeObserver(this);
        }
    }
    // Registers the recogniser under the name, attaches the two loggers and only then gives it to
    // the view, so no state taken on the view goes unlogged. It returns the concrete type, so
    // callers can read things such as scale or velocity without a cast.
    template <class R> std::shared_ptr<R> add(const std::string& name, std::shared_ptr<R> r)
    {
        recognizers[name] = r;
        // The name is captured by value because the callback outlives this call. The state is read
        // from the object at the moment of the notification, so a passing state such as "ended" is
        // logged before the reset to "possible" follows it.
        r->addObserver(this, "state", [this, name](const std::string&, ns::Object& o) {
            states[name].push_back(stateName(static_cast<GestureRecognizer&>(o).state()));
        });
        // Actions go to a log of their own, so a test can tell a state that was taken from one
        // that was also reported to targets.
        r->addTarget(this, "handle",
                     [this, name](GestureRecognizer& g) { actions[name].push_back(stateName(g.state())); });
        view->addGestureRecognizer(r);
        return r;
    }
};

using Strings = std::vector<std::string>;

// One row of the table: setUp adds the recognisers, drive plays the touches, and expected lists
// the states by name. Only names found in expected are compared, so a recogniser left out of it
// goes unchecked.
struct Case {
    const char* name;
    std::function<void(Stage&)> setUp;
    std::function<void(Stage&)> drive;
    std::map<std::string, Strings> expected;
};

// The requirement runs one way: "single" holds back its recognition until "double" fails, while
// "double" waits for nothing.
void addTaps(Stage& s)
{
    auto single = s.add("single", TapGestureRecognizer::create());
    auto twice = TapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    s.add("double", twice);
    single->requireGestureRecognizerToFail(twice);
}

} // namespace

TEST(GestureRecognizerTest, TouchSequencesGiveThePlatformsStateSequences)
{
    const Case cases[] = {
        {"tap",
         [](Stage& s) { s.add("tap", TapGestureRecognizer::create()); },
         [](Stage& s) {
             s.touches.tap({100, 100});
         },
         {{"tap", {"ended", "possible"}}}},
        {"tap that moves too far",
         [](Stage& s) { s.add("tap", TapGestureRecognizer::create()); },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // The 30 points are too far for a tap, so the lift that follows brings only the
             // reset.
             s.touches.move(f, {130, 100});
             s.touches.up(f);
         },
         {{"tap", {"failed", "possible"}}}},
        {"double tap beats the single tap that waits for it",
         addTaps,
         [](Stage& s) {
             s.touches.tap({100, 100}, 2);
             // A second passes after the taps so that a single tap still waiting would show up in
             // the log; it must have failed for good once the double tap ended.
             s.touches.advance(1);
         },
         {{"double", {"ended", "possible"}}, {"single", {"failed", "possible"}}}},
        {"double tap without a failure requirement: both fire",
         [](Stage& s) {
             s.add("single", TapGestureRecognizer::create());
             auto twice = TapGestureRecognizer::create();
             twice->setNumberOfTapsRequired(2);
             s.add("double", twice);
         },
         [](Stage& s) {
             // With nothing to wait for, "single" ends on the first tap, resets and ends again on
             // the second, which gives its four entries against two for "double".
             s.touches.tap({100, 100}, 2);
         },
         {{"double", {"ended", "possible"}}, {"single", {"ended", "possible", "ended", "possible"}}}},
        {"single tap recognised once the double tap fails",
         addTaps,
         [](Stage& s) {
             s.touches.tap({100, 100});
             // The two steps bracket the time the double tap waits for its second tap: at 0.3 s
             // after the first tap it is still waiting, by 0.4 s it has failed and released the
             // single tap.
             s.touches.advance(0.3);
             EXPECT_TRUE(s.states["single"].empty()) << "the single tap waits for the double tap";
             s.touches.advance(0.1);
         },
         {{"double", {"failed", "possible"}}, {"single", {"ended", "possible"}}}},
        {"long press at its minimum duration",
         [](Stage& s) {
             s.add("press", LongPressGestureRecognizer::create());
             s.add("tap", TapGestureRecognizer::create());
         },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // The steps add up to 0.49 and then 0.50 seconds, so this pins the default minimum
             // duration to within a hundredth of a second. No touch event arrives in between: the
             // press has to begin from time passing alone.
             s.touches.advance(0.49);
             EXPECT_TRUE(s.states["press"].empty());
             s.touches.advance(0.01);
             s.touches.move(f, {140, 100}); // moving after it began is a change
             s.touches.up(f);
         },
         {{"press", {"began", "changed", "ended", "possible"}}, {"tap", {"failed", "possible"}}}},
        {"long press let go too soon",
         [](Stage& s) { s.add("press", LongPressGestureRecognizer::create()); },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             s.touches.advance(0.3);
             s.touches.up(f);
             s.touches.advance(1);
         },
         {{"press", {"failed", "possible"}}}},
        {"long press moved beyond its allowance",
         [](Stage& s) { s.add("press", LongPressGestureRecognizer::create()); },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // Eleven points, straight down, is already past the default allowance. The second
             // that follows exceeds the minimum duration, which shows that a failed press does not
             // begin later while the finger stays down.
             s.touches.move(f, {100, 111});
             s.touches.advance(1);
             s.touches.up(f);
         },
         {{"press", {"failed", "possible"}}}},
        {"pan beyond its threshold",
         [](Stage& s) {
             s.add("pan", PanGestureRecognizer::create());
             s.add("tap", TapGestureRecognizer::create());
         },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // Five points are too few to begin; the next move, 15 points from the start, begins
             // the pan and the one to 130 is the change.
             s.touches.move(f, {105, 100});
             EXPECT_TRUE(s.states["pan"].empty());
             s.touches.advance(0.1);
             s.touches.move(f, {115, 100});
             s.touches.advance(0.1);
             s.touches.move(f, {130, 100});
             auto pan = std::static_pointer_cast<PanGestureRecognizer>(s.recognizers["pan"]);
             // Translation counts from where the finger went down, not from where the pan began:
             // 130 - 100 = 30. Velocity comes from the latest move alone: 15 points in 0.1 s is
             // 150 points a second, whereas the move before it ran at 100.
             EXPECT_EQ(pan->translationInView(s.view.get()), (Point{30, 0}));
             EXPECT_NEAR(pan->velocityInView(s.view.get()).x, 150, 1e-6);
             s.touches.up(f);
         },
         {{"pan", {"began", "changed", "ended", "possible"}}, {"tap", {"failed", "possible"}}}},
        {"pan within its threshold",
         [](Stage& s) { s.add("pan", PanGestureRecognizer::create()); },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // Eight points stay below the threshold, which together with the case above puts it
             // between 8 and 15. The pan stays undecided until the lift makes it fail.
             s.touches.move(f, {108, 100});
             s.touches.up(f);
         },
         {{"pan", {"failed", "possible"}}}},
        {"two-finger pinch",
         [](Stage& s) { s.add("pinch", PinchGestureRecognizer::create()); },
         [](Stage& s) {
             auto f = s.touches.downAll(std::vector<Point>{{100, 200}, {300, 200}});
             // Both fingers move in one call, so the recogniser sees one new distance. They start
             // 200 points apart; 220 gives scale 220 / 200 = 1.1 and the later 300 gives 1.5, both
             // measured against the starting distance.
             s.touches.move({{f[0], {90, 200}}, {f[1], {310, 200}}});
             auto pinch = std::static_pointer_cast<PinchGestureRecognizer>(s.recognizers["pinch"]);
             EXPECT_NEAR(pinch->scale(), 1.1, 1e-9);
             s.touches.move({{f[0], {50, 200}}, {f[1], {350, 200}}});
             EXPECT_NEAR(pinch->scale(), 1.5, 1e-9);
             // The fingers lift one after the other, yet the expected list holds a single "ended"
             // and a single reset.
             s.touches.up(f[1]);
             s.touches.up(f[0]);
         },
         {{"pinch", {"began", "changed", "ended", "possible"}}}},
        {"two-finger rotation",
         [](Stage& s) { s.add("rotation", RotationGestureRecognizer::create()); },
         [](Stage& s) {
             auto f = s.touches.downAll(std::vector<Point>{{100, 200}, {300, 200}});
             s.touches.move({{f[0], {100, 190}}, {f[1], {300, 210}}}); // about 0.1 rad: not yet
             // The line between the fingers turns from pointing right to pointing down, which is
             // clockwise because y grows downwards. This move begins the gesture, and no move
             // follows it, so "changed" is missing from the list. The angle is the full quarter
             // turn from the start, including the small part made before it began.
             s.touches.move({{f[0], {200, 100}}, {f[1], {200, 300}}}); // a quarter turn clockwise
             auto rotation = std::static_pointer_cast<RotationGestureRecognizer>(s.recognizers["rotation"]);
             EXPECT_NEAR(rotation->rotation(), std::numbers::pi / 2, 1e-9);
             s.touches.up(f);
         },
         {{"rotation", {"began", "ended", "possible"}}}},
        {"swipe right",
         [](Stage& s) {
             auto left = SwipeGestureRecognizer::create();
             left->setDirection(SwipeGestureRecognizerDirectionLeft);
             s.add("left", left);
             // Left at its default direction, which the expected result shows to be right.
             s.add("right", SwipeGestureRecognizer::create());
         },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             s.touches.advance(0.05);
             // The finger drifts 5 points down over 70 points right, so the path need not be
             // perfectly straight to count.
             s.touches.move(f, {130, 102});
             s.touches.advance(0.05);
             s.touches.move(f, {170, 105});
             s.touches.up(f);
         },
         {{"right", {"ended", "possible"}}, {"left", {"failed", "possible"}}}},
        {"two fingers spreading apart: no swipe either way, and no press",
         [](Stage& s) {
             auto left = SwipeGestureRecognizer::create();
             left->setDirection(SwipeGestureRecognizerDirectionLeft);
             left->setNumberOfTouchesRequired(2);
             s.add("left", left);
             auto right = SwipeGestureRecognizer::create();
             right->setNumberOfTouchesRequired(2);
             s.add("right", right);
             auto press = LongPressGestureRecognizer::create();
             press->setNumberOfTouchesRequired(2);
             s.add("press", press);
         },
         [](Stage& s) {
             // Their centroid stays put while each finger moves 12 points.
             auto f = s.touches.downAll(std::vector<Point>{{150, 200}, {250, 200}});
             s.touches.advance(0.05);
             s.touches.move({{f[0], {138, 200}}, {f[1], {262, 200}}});
             // The fingers are still down here, so the lists end at "failed"; the "possible" in
             // the final expectation comes with the lift.
             EXPECT_EQ(s.states["left"], Strings{"failed"}) << "at once, not after half a second";
             EXPECT_EQ(s.states["right"], Strings{"failed"});
             EXPECT_EQ(s.states["press"], Strings{"failed"});
             s.touches.advance(1);
             s.touches.up(f);
         },
         {{"left", {"failed", "possible"}}, {"right", {"failed", "possible"}}, {"press", {"failed", "possible"}}}},
        {"two fingers swiping together",
         [](Stage& s) {
             auto left = SwipeGestureRecognizer::create();
             left->setDirection(SwipeGestureRecognizerDirectionLeft);
             left->setNumberOfTouchesRequired(2);
             s.add("left", left);
         },
         [](Stage& s) {
             auto f = s.touches.downAll(std::vector<Point>{{300, 180}, {300, 220}});
             for (int i = 1; i <= 4; ++i) {
                 s.touches.advance(0.02);
                 // By the fourth step the fingers have gone 80 points left in 0.08 s. They also
                 // drift apart by one point each a step, to 176 and 224, which leaves their middle
                 // at height 200.
                 s.touches.move({{f[0], {300.0 - 20 * i, 180.0 - i}}, {f[1], {300.0 - 20 * i, 220.0 + i}}});
             }
             s.touches.up(f);
         },
         {{"left", {"ended", "possible"}}}},
        {"swipe too slow",
         [](Stage& s) { s.add("right", SwipeGestureRecognizer::create()); },
         [](Stage& s) {
             int f = s.touches.down({100, 100});
             // The time passes before the finger moves at all. The 70 points would be enough for a
             // swipe, so it is the 0.6 s since the touch went down that makes it fail.
             s.touches.advance(0.6);
             s.touches.move(f, {170, 100});
             s.touches.up(f);
         },
         {{"right", {"failed", "possible"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window, clock driver and set of logs for each row, so no tap count or pending wait
        // carries over from the row before.
        Stage stage;
        c.setUp(stage);
        c.drive(stage);
        for (const auto& [name, states] : c.expected) {
            EXPECT_EQ(stage.states[name], states) << name;
            // Actions go out for every state but failed and the reset.
            Strings sent;
            for (const auto& st : states) {
                // Derives the action list from the state list: began, changed, ended, possible
                // leaves the first three, while failed, possible leaves nothing, so a failed
                // gesture must not have called its target.
                if (st != "failed" && st != "possible") {
                    sent.push_back(st);
                }
            }
            EXPECT_EQ(stage.actions[name], sent) << name;
        }
    }
}

// Replays one swipe with the time of happening and the time of handling set apart. The verdict
// must follow the stamps: moves stamped 0.05 and 0.1 but handled at 0.75 and 0.8 still make a
// swipe, and slow stamps fail even when all four events are handled at the same instant.
TEST(GestureRecognizerTest, ASwipeIsTimedByItsTouchesStampsHoweverLateTheyAreHandled)
{
    // Down, two moves of 70 points right in all and the lift: when each happened (its stamp) and when the
    // program handled it, in seconds. A loaded program handles touches that waited well after they happened.
    struct Case {
        const char* name;
        std::vector<double> stamps, handled;
        Strings states;
    };
    const std::vector<double> quick = {0, 0.05, 0.1, 0.12};
    const std::vector<double> slow = {0, 0.55, 0.6, 0.62};
    const std::vector<Case> cases = {
        {"quick, handled as it happened", quick, quick, {"ended", "possible"}},
        {"quick, its moves handled late", quick, {0, 0.75, 0.8, 0.82}, {"ended", "possible"}},
        {"slow, handled as it happened", slow, slow, {"failed", "possible"}},
        {"slow, handled all at once", slow, std::vector<double>(4, 0.7), {"failed", "possible"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.add("right", SwipeGestureRecognizer::create());
        const std::vector<Point> path = {{100, 100}, {130, 102}, {170, 105}};
        double clock = 0;
        int f = -1;
        for (std::size_t i = 0; i < c.stamps.size(); ++i) {
            // The driver advances by a difference while the table holds absolute times, so clock
            // keeps the last handling time. When all are handled at 0.7, the first step is 0.7 and
            // the rest are 0.
            s.touches.advance(c.handled[i] - clock);
            clock = c.handled[i];
            // The lag must be set before the touch call it applies to. For the late case's first
            // move it is 0.75 - 0.05 = 0.7, which puts the stamp back at 0.05.
            s.touches.setStampLag(c.handled[i] - c.stamps[i]);
            if (i == 0) {
                f = s.touches.down(path[0]);
            } else if (i < path.size()) {
                // There are three points for four times: index 0 goes down, 1 and 2 move, and 3,
                // past the end of the path, lifts.
                s.touches.move(f, path[i]);
            } else {
                s.touches.up(f);
            }
        }
        EXPECT_EQ(s.states["right"], c.states);
    }
}

TEST(GestureRecognizerTest, PinchAndRotationSpeedsAreTimedByTheirTouchesStamps)
{
    // Two fingers about (200, 200) go down, then move twice, 0.1 s apart by their stamps: a pinch from 100 to
    // 200 to 300 points apart (scale 1, 2, 3), or a turn by 0.2 and 0.4 radians.
    struct Case {
        const char* name;
        bool pinch;
        std::vector<double> handled;
        double velocity; // at the second move: scale or radians a second
    };
    const std::vector<double> stamps = {0, 0.1, 0.2};
    const std::vector<Case> cases = {
        {"pinch handled as it happened", true, stamps, 10},
        {"pinch, its last move handled late", true, {0, 0.1, 0.6}, 10},
        {"pinch handled all at once", true, std::vector<double>(3, 0.6), 10},
        {"turn handled as it happened", false, stamps, 2},
        {"turn, its last move handled late", false, {0, 0.1, 0.6}, 2},
        {"turn handled all at once", false, std::vector<double>(3, 0.6), 2},
    };
    auto fingers = [](bool pinch, int step) {
        const double half = pinch ? 50.0 * (step + 1) : 100;
        const double angle = pinch ? 0 : 0.2 * step;
        // The arm reaches from the centre to one finger and is mirrored for the other, so their
        // middle stays at (200, 200) in both gestures. A pinch changes only its length (50, 100,
        // 150) and a turn only its angle (0, 0.2, 0.4).
        const Point arm{half * std::cos(angle), half * std::sin(angle)};
        return std::vector<Point>{{200 - arm.x, 200 - arm.y}, {200 + arm.x, 200 + arm.y}};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        auto pinch = s.add("pinch", PinchGestureRecognizer::create());
        auto rotation = s.add("rotation", RotationGestureRecognizer::create());
        double clock = 0;
        std::vector<int> f;
        for (int step = 0; step < 3; ++step) {
            s.touches.advance(c.handled[step] - clock);
            clock = c.handled[step];
            s.touches.setStampLag(c.handled[step] - stamps[step]);
            auto at = fingers(c.pinch, step);
            if (step == 0) {
                f = s.touches.downAll(at);
            } else {
                s.touches.move({{f[0], at[0]}, {f[1], at[1]}});
            }
        }
        // Read before the lift, while the gesture is still running with the last move as its
        // latest.
        EXPECT_NEAR(c.pinch ? pinch->velocity() : rotation->velocity(), c.velocity, 1e-6);
        s.touches.up(f);
    }
}

TEST(GestureRecognizerTest, DelegateHooksSimultaneityAndDisabling)
{
    struct Delegate : GestureRecognizerDelegate {
        bool begin = true, receive = true, together = false;
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) override { return receive; }
        bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                 GestureRecognizer&) override
        {
            return together;
        }
    };
    // One delegate serves the first two blocks, declared ahead of their Stages so that it outlives
    // the recognisers asking it. Its flags therefore carry over and have to be put back before the
    // next use.
    auto delegate = std::make_shared<Delegate>();
    auto drag = [](Stage& s) {
        int f = s.touches.down({100, 100});
        // Longer than the default press duration, so wherever a long press is present it has begun
        // before the pan gets its movement.
        s.touches.advance(0.6);
        s.touches.move(f, {150, 100});
        s.touches.up(f);
    };
    {
        Stage s;
        auto pan = s.add("pan", PanGestureRecognizer::create());
        pan->setDelegate(delegate);
        // The pan crosses its threshold but is refused leave to begin, so it fails instead of
        // beginning.
        delegate->begin = false;
        drag(s);
        EXPECT_EQ(s.states["pan"], (Strings{"failed", "possible"}));
        delegate->begin = true;
        // With its touches refused the pan takes no state at all, so the log still holds just the
        // two entries of the first drag.
        delegate->receive = false;
        drag(s);
        EXPECT_EQ(s.states["pan"], (Strings{"failed", "possible"})) << "no touches, no states";
        delegate->receive = true;
    }
    for (bool together : {false, true}) {
        Stage s;
        auto pan = s.add("pan", PanGestureRecognizer::create());
        s.add("press", LongPressGestureRecognizer::create());
        pan->setDelegate(delegate);
        delegate->together = together;
        // The press begins at 0.5 s and the move at 0.6 s would start the pan. Without leave to
        // run together the pan fails; with it, the single move begins the pan and the lift ends
        // it, with no "changed" between. The press is unaffected either way.
        drag(s);
        EXPECT_EQ(s.states["press"], (Strings{"began", "changed", "ended", "possible"}));
        EXPECT_EQ(s.states["pan"], (together ? Strings{"began", "ended", "possible"} : Strings{"failed", "possible"}));
    }
    {
        Stage s;
        auto pan = s.add("pan", PanGestureRecognizer::create());
        int f = s.touches.down({100, 100});
        s.touches.move(f, {150, 100});
        // Disabling a running recogniser cancels it at once, and targets are told, but the reset
        // waits for the finger to lift. The move after it must add nothing.
        pan->setEnabled(false);
        s.touches.move(f, {200, 100});
        EXPECT_EQ(s.states["pan"], (Strings{"began", "cancelled"}));
        s.touches.up(f);
        EXPECT_EQ(s.states["pan"], (Strings{"began", "cancelled", "possible"}));
        EXPECT_EQ(s.actions["pan"], (Strings{"began", "cancelled"}));
        s.touches.drag({100, 100}, {200, 100});
        EXPECT_EQ(s.states["pan"].size(), 3u) << "a disabled recogniser sees no touches";
        pan->setEnabled(true);
        // Two steps of 50 points: the first begins the pan and the second changes it.
        s.touches.drag({100, 100}, {200, 100}, 2);
        EXPECT_EQ(s.states["pan"],
                  (Strings{"began", "cancelled", "possible", "began", "changed", "ended", "possible"}));

        // Taken off its view while it runs: cancelled the same way.
        s.states["pan"].clear();
        f = s.touches.down({100, 100});
        s.touches.move(f, {150, 100});
        // The observer sits on the recogniser, not on the view, so the cancellation and the reset
        // are still logged after the removal.
        s.view->removeGestureRecognizer(pan.get());
        s.touches.move(f, {200, 100});
        s.touches.up(f);
        EXPECT_EQ(s.states["pan"], (Strings{"began", "cancelled", "possible"}));
        EXPECT_EQ(pan->view(), nullptr);
    }
}

// A single tap is left waiting for a double tap, which is then taken off the view and, in the
// second pass, also released. The single tap must go ahead without any time passing; otherwise it
// would wait for a failure that can no longer come.
TEST(GestureRecognizerTest, WaitingTapGoesAheadWhenWhatItWaitsForGoes)
{
    for (bool destroy : {false, true}) {
        Stage s;
        addTaps(s);
        s.touches.tap({100, 100});
        EXPECT_TRUE(s.states["single"].empty());
        auto twice = s.recognizers["double"];
        s.view->removeGestureRecognizer(twice.get());
        if (destroy) {
            // Stage detaches its observer only from recognisers still in its map, so it is done by
            // hand before the entry is erased. Both the map entry and the local pointer must go
            // for the test to hold no reference.
            twice->removeObserver(&s);
            s.recognizers.erase("double");
            twice.reset();
        }
        EXPECT_EQ(s.states["single"], (Strings{"ended", "possible"})) << (destroy ? "destroyed" : "removed");
        // Keeps the next tap from counting as the second of a pair. That tap is then checked with
        // no wait after it, which shows that the old requirement no longer delays anything.
        s.touches.advance(1);
        s.touches.tap({100, 100});
        EXPECT_EQ(s.states["single"], (Strings{"ended", "possible", "ended", "possible"}));
    }
}

TEST(GestureRecognizerTest, ATapWaitsOnlyForRequiredRecognisersItsTouchesCanReach)
{
    // The single tap waits for a double tap on a view behind the touched one and for one on the touched view:
    // only the touched view's double tap sees the touches, so the single tap goes ahead once that one fails.
    Stage s;
    auto behind = View::create({0, 0, 400, 400});
    auto front = View::create({0, 0, 400, 400});
    s.view->addSubview(behind);
    // Same frame as "behind" but added later, so it lies on top and takes the touch.
    s.view->addSubview(front);
    auto single = s.add("single", TapGestureRecognizer::create());
    for (const auto& [name, view] : {std::pair{"behind", behind}, std::pair{"front", front}}) {
        auto twice = TapGestureRecognizer::create();
        twice->setNumberOfTapsRequired(2);
        view->addGestureRecognizer(twice);
        // Goes into the map without Stage's add, so its states are not logged; only "single" is
        // checked.
        s.recognizers[name] = twice;
        single->requireGestureRecognizerToFail(twice);
    }
    s.touches.tap({100, 100});
    EXPECT_TRUE(s.states["single"].empty()) << "the front double tap may still come";
    // The front double tap fails in this time. The one behind got no touch and so cannot fail; had
    // it counted, "single" would still be waiting.
    s.touches.advance(1);
    EXPECT_EQ(s.states["single"], (Strings{"ended", "possible"}));
    s.touches.tap({100, 100}, 2);
    s.touches.advance(1);
    EXPECT_EQ(s.states["single"], (Strings{"ended", "possible", "failed", "possible"})) << "a double tap still wins";
}

TEST(GestureRecognizerTest, RecognisedGestureCancelsTheViewsTouchesAndTouchesCarryTheirDetails)
{
    // A view that logs the touch calls it receives, to show what a recognised gesture leaves of
    // them.
    struct Tracker : View {
        Strings log;
        static std::shared_ptr<Tracker> create(const Rect& frame)
        {
            auto v = make<Tracker>();
            v->setFrame(frame);
            return v;
        }
        void touchesBegan(const TouchSet&, Event*) override { log.push_back("began"); }
        void touchesMoved(const TouchSet&, Event*) override { log.push_back("moved"); }
        void touchesEnded(const TouchSet&, Event*) override { log.push_back("ended"); }
        void touchesCancelled(const TouchSet&, Event*) override { log.push_back("cancelled"); }
    };
    for (bool cancels : {true, false}) {
        Stage s;
        auto tracker = Tracker::create({0, 0, 400, 400});
        s.view->addSubview(tracker);
        auto pan = s.add("pan", PanGestureRecognizer::create());
        pan->setCancelsTouchesInView(cancels);
        // The first of the two steps already begins the pan, so with cancelling on the view gets
        // "cancelled" in place of that move and nothing after it. With cancelling off it sees both
        // moves and the lift.
        s.touches.drag({100, 100}, {200, 100}, 2);
        EXPECT_EQ(tracker->log,
                  (cancels ? Strings{"began", "cancelled"} : Strings{"began", "moved", "moved", "ended"}));
    }

    Stage s;
    auto turned = View::create({100, 100, 100, 100});
    turned->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
    s.view->addSubview(turned);
    // The details are the point, type, force, greatest force, altitude and azimuth, as the checks
    // below read them back.
    ui::testing::TouchDetails pen{{150, 160}, TouchType::Stylus, 2.5, 4, 0.7, 0};
    int f = s.touches.downWith(pen);
    auto t = s.touches.touch(f);
    EXPECT_EQ(t->view(), turned);
    EXPECT_EQ(t->type(), TouchType::Stylus);
    EXPECT_DOUBLE_EQ(t->force(), 2.5);
    EXPECT_DOUBLE_EQ(t->maximumPossibleForce(), 4);
    EXPECT_DOUBLE_EQ(t->altitudeAngle(), 0.7);
    // The stylus points along the window's x axis. The view is turned clockwise by a quarter, so
    // in its own coordinates that direction is a quarter turn back.
    EXPECT_NEAR(t->azimuthAngleInView(turned.get()), -std::numbers::pi / 2, 1e-9);
    // The view turns about its centre, (150, 150). The touch lies 10 points below it in the
    // window, which is 10 points to the right in the view's own axes: (50 + 10, 50) = (60, 50).
    Point local = t->locationInView(turned.get());
    EXPECT_NEAR(local.x, 60, 1e-9);
    EXPECT_NEAR(local.y, 50, 1e-9);
    s.touches.advance(0.25);
    s.touches.move(f, {150, 170});
    // The touch fetched before the move shows the new phase and the earlier location, so one
    // object follows the finger from down to lift.
    EXPECT_EQ(t->previousLocationInView(nullptr), (Point{150, 160}));
    EXPECT_EQ(t->phase(), TouchPhase::Moved);
    EXPECT_NEAR(t->timestamp() - s.touches.touch(f)->timestamp(), 0, 1e-12);
    s.touches.up(f);
    EXPECT_EQ(t->phase(), TouchPhase::Ended);
    s.touches.advance(0.1);
    // Lands 0.1 s after the lift and where the finger left, so it counts as the second tap of a
    // series.
    int second = s.touches.down({150, 170});
    EXPECT_EQ(s.touches.touch(second)->tapCount(), 2);
    s.touches.up(second);
}

TEST(GestureRecognizerTest, ADelegateThatAsksOthersToWaitHoldsThemUntilItsRecogniserFails)
{
    // "link" answers for itself that long presses sharing its touch wait for it; "own" is such a press.
    struct Delegate : GestureRecognizerDelegate {
        bool asks = true;
        bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                 GestureRecognizer&) override
        {
            // Running together is always allowed, so the two presses never exclude each other;
            // what holds "own" back can only be the failure requirement below.
            return true;
        }
        bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(GestureRecognizer&,
                                                                        GestureRecognizer& other) override
        {
            return asks && std::string(other.className()) == "LongPressGestureRecognizer";
        }
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& r, Touch& t) override
        {
            // Limits "link" to the left half of the 400-point view. A press at x = 300 never
            // reaches it, so nothing has to wait for it there.
            return t.locationInView(r.view().get()).x < 200;
        }
    };
    struct Case {
        const char* name;
        bool asks;
        Point at;
        // Leaves the finger down when it returns, so the expected lists stop at the state reached
        // during the hold.
        std::function<void(Stage&, int finger)> hold;
        Strings link, own;
    };
    const Case cases[] = {
        {"the link recognises first: the other fails",
         true,
         {100, 100},
         [](Stage& s, int) { s.touches.advance(0.9); },
         Strings{"began"},
         Strings{"failed"}},
        {"the other is due first: it waits, then fails as the link recognises",
         true,
         {100, 100},
         [](Stage& s, int) {
             s.touches.advance(0.6);
             EXPECT_TRUE(s.states["own"].empty()) << "held back, not begun";
             s.touches.advance(0.3);
         },
         Strings{"began"},
         Strings{"failed"}},
        {"the link fails: the waiting one goes ahead",
         true,
         {100, 100},
         [](Stage& s, int f) {
             s.touches.advance(0.6);
             // Thirty points is beyond the default allowance of "link", which fails at 0.6 s,
             // before its 0.8 s are up. "own" may move 100, so it survives the move, begins late
             // and goes on to "changed".
             s.touches.move(f, {130, 100});
             s.touches.advance(0.3);
         },
         Strings{"failed"},
         Strings{"began", "changed"}},
        {"outside the link's touches nothing waits",
         true,
         {300, 100},
         [](Stage& s, int) { s.touches.advance(0.9); },
         Strings{},
         Strings{"began"}},
        {"a delegate that does not ask holds nothing",
         false,
         {100, 100},
         [](Stage& s, int) { s.touches.advance(0.9); },
         Strings{"began"},
         Strings{"began"}},
    };
    for (const Case& c : cases) {
        Stage s;
        auto delegate = std::make_shared<Delegate>();
        delegate->asks = c.asks;
        auto link = s.add("link", LongPressGestureRecognizer::create());
        // Longer than the default that "own" keeps, so "own" is due at 0.5 s and has to be held
        // for another 0.3 s while "link" is undecided.
        link->setMinimumPressDuration(0.8);
        link->setDelegate(delegate);
        auto own = s.add("own", LongPressGestureRecognizer::create());
        own->setAllowableMovement(100);
        const int f = s.touches.down(c.at);
        c.hold(s, f);
        EXPECT_EQ(s.states["link"], c.link) << c.name;
        EXPECT_EQ(s.states["own"], c.own) << c.name;
        // Lifted before the logs are cleared, so the resets it causes do not turn up in the lists
        // of the next press.
        s.touches.up(f);
        // The question holds for one touch sequence: the next press, off the link, goes straight ahead.
        s.states.clear();
        const int g = s.touches.down({300, 100});
        s.touches.advance(0.6);
        EXPECT_EQ(s.states["own"], Strings{"began"}) << c.name;
        s.touches.up(g);
    }
}
