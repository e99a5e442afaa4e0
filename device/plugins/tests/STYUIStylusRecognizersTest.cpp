/*
 * Checks when the stroke, tap and press recognisers start, change, end or fail, using scripted
 * touches on a manual clock. Each fixture runs the PenFixture setup, then adds one recogniser to
 * its canvas and sends the actions to an ActionLog. Tests then compare the logged states in order.
 * Those about palm rejection first start the manager and connect the pen, then install a
 * classifier that labels touches by position, while the others work mostly with plain finger
 * touches.
 */
#include "PenFixture.h"

#include "device/STYUIStylusPressGestureRecognizer.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/STYUIStylusTapGestureRecognizer.h"

#include <cmath>

using State = ui::GestureRecognizerState;

namespace {
// The integer values under which ActionLog stores these states.
constexpr int kBegan = 1, kChanged = 2, kEnded = 3;
}

class StrokeRecognizer : public PenFixture {
protected:
    void SetUp() override
    {
        // Must run first, because it creates the canvas the recogniser is added to.
        PenFixture::SetUp();
        stroke = STYUIStylusStrokeGestureRecognizer::create(this, "strokeAction:", log.action());
        stroke->setCancelsTouchesInView(false);
        canvas->addGestureRecognizer(stroke);
    }
    ActionLog log;
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> stroke;
};

TEST_F(StrokeRecognizer, StartsOnceTheWholePointsTravelledReachTheTrigger)
{
    struct Row {
        double trigger, travel;
        // The distance is cut to whole points before it is compared: 9.99 counts as 9 and misses a
        // trigger of 10, while 6.9 counts as 6 and meets a trigger of 6.
        bool starts;
    } rows[] = {{10, 9.99, false}, {10, 10.0, true}, {6, 6.9, true}, {6, 5.99, false}, {6, 200, true}};
    for (const auto& row : rows) {
        log.states.clear();
        stroke->setGestureTriggerDistance(row.trigger);
        int f = touches->down({100, 100});
        advance(0.01);
        // Along a diagonal, so the distance is measured, not an axis.
        double d = row.travel / std::sqrt(2.0);
        // A travel of 10 moves each axis by about 7.07, so a check of one axis alone would miss
        // the trigger.
        touches->move(f, {100 + d, 100 + d});
        touches->up(f);
        if (row.starts) {
            // The one move begins the stroke and the lift ends it, so no Changed state comes
            // between.
            EXPECT_EQ(log.states, (std::vector<int>{kBegan, kEnded})) << row.trigger << " " << row.travel;
        } else {
            EXPECT_TRUE(log.states.empty()) << row.trigger << " " << row.travel;
        }
        // The recogniser must be back to its resting state here, since the next row uses it again.
        EXPECT_EQ(stroke->state(), State::Possible);
        EXPECT_TRUE(stroke->gestureTouches().empty());
    }
}

TEST_F(StrokeRecognizer, TwoFingersStartNothingUntilOneLifts)
{
    auto fingers = touches->downAll({{100, 100}, {200, 200}});
    // Both fingers travel far beyond a small trigger, so it is the second finger and not the
    // distance that holds the stroke back.
    touches->move({{fingers[0], {100, 300}}, {fingers[1], {300, 200}}});
    touches->move(fingers[0], {100, 390});
    touches->move(fingers[1], {390, 390});
    EXPECT_TRUE(log.states.empty());
    touches->up(fingers[1]);
    EXPECT_TRUE(log.states.empty());
    // A mere 2 points since the last move, yet the stroke begins, because the distance counts from
    // (100, 100) and is now 292.
    touches->move(fingers[0], {100, 392});
    EXPECT_EQ(log.states, std::vector<int>{kBegan});
    // Measured from where the touch was first recorded.
    EXPECT_EQ(stroke->firstTouchPoint(), (ui::Point{100, 100}));
    touches->up(fingers[0]);
    EXPECT_EQ(log.states, (std::vector<int>{kBegan, kEnded}));
}

TEST_F(StrokeRecognizer, VelocityComesFromThePlatformsPreviousLocationAndTime)
{
    int f = touches->down({10, 10});
    advance(0.01);
    touches->move(f, {30, 10});
    ASSERT_EQ(log.states, std::vector<int>{kBegan});
    // The move that begins the stroke reports no velocity; the next one is the first to be
    // measured.
    EXPECT_EQ(stroke->velocity(), (ui::Point{0, 0}));
    EXPECT_EQ(stroke->firstTouchPoint(), (ui::Point{10, 10}));
    EXPECT_DOUBLE_EQ(stroke->firstTouchTimestamp(), touches->touch(f)->timestamp() - 0.01);
    advance(0.02);
    touches->move(f, {40, 15});
    // Ten points in 0.02 s make 500 per second across, and five points make 250 down.
    EXPECT_NEAR(stroke->velocity().x, 10 / 0.02, 1e-6);
    EXPECT_NEAR(stroke->velocity().y, 5 / 0.02, 1e-6);
    EXPECT_EQ(stroke->locationInView(canvas.get()), (ui::Point{40, 15}));
    // Counted from the first touch point: (40, 15) less (10, 10).
    EXPECT_EQ(stroke->translationInView(canvas.get()), (ui::Point{30, 5}));
    // The same timestamp again: no time has passed.
    touches->move(f, {45, 15});
    EXPECT_TRUE(std::isinf(stroke->velocity().x) && stroke->velocity().x > 0);
    // The touch did not move vertically, yet this axis is infinite too. A zero interval yields
    // positive infinity for both axes instead of the undefined 0 / 0.
    EXPECT_TRUE(std::isinf(stroke->velocity().y) && stroke->velocity().y > 0);
    EXPECT_EQ(log.states, (std::vector<int>{kBegan, kChanged, kChanged}));
    EXPECT_EQ(stroke->getTouchPointAsStr(*touches->touch(f)), "cur {45, 15}  prev {40, 15}");
    touches->up(f);
    // Reset clears the stroke touch but keeps where the last stroke began.
    EXPECT_EQ(stroke->strokeTouch(), nullptr);
    EXPECT_EQ(stroke->velocity(), (ui::Point{0, 0}));
    EXPECT_EQ(stroke->firstTouchPoint(), (ui::Point{10, 10}));
    EXPECT_EQ(STYUIStylusStrokeGestureRecognizer::touchTypeString(3), "palm");
    EXPECT_EQ(STYUIStylusStrokeGestureRecognizer::touchTypeString(6), "unrecognized value");
}

TEST_F(StrokeRecognizer, WithPalmRejectionOnlyThePenDraws)
{
    startStyli(true);
    ASSERT_TRUE(connectPen());
    ASSERT_TRUE(manager->palmRejectionEnabled());
    // Returning no value leaves a touch without an override, which is the path the pen at (200,
    // 200) takes.
    plugin->setTouchClassifier([](const ui::Touch& t) -> std::optional<unsigned long> {
        auto p = t.windowLocation();
        if (p.x < 50)
            return 3ul; // the heel of the hand
        if (p.y > 350)
            return 0ul; // the kit could not tell
        return std::nullopt;
    });
    int palm = touches->down({20, 200});
    int unknown = touches->down({200, 380});
    int pen = touches->downWith(penAt({200, 200}));
    EXPECT_EQ(stroke->gestureTouches().count(touches->touch(unknown).get()), 0u);
    // The palm and the pen are both tracked, while the unknown touch is left out. Being tracked
    // does not yet make a touch the one that draws.
    EXPECT_EQ(stroke->gestureTouches().size(), 2u);
    for (int i = 1; i <= 5; ++i) {
        advance(0.01);
        // The palm moves exactly as far as the pen, so distance cannot be what picks the stroke
        // touch.
        touches->move({{palm, {20 + 10.0 * i, 200}}, {pen, {200 + 10.0 * i, 200}}, {unknown, {200, 380 - 5.0 * i}}});
    }
    EXPECT_EQ(stroke->strokeTouch(), touches->touch(pen));
    // Five rounds of moves give five actions, so the palm and the unknown touch add none of their
    // own.
    EXPECT_EQ(log.states, (std::vector<int>{kBegan, kChanged, kChanged, kChanged, kChanged}));
    EXPECT_TRUE(stroke->isStylusGesture());
    EXPECT_FALSE(stroke->isEraserGesture());
    touches->up(palm);
    EXPECT_EQ(stroke->state(), State::Changed);

    // The far end of the pen replaces the tip: the stroke restarts once.
    auto counter = stroke->strokeChangedCounter();
    // Reclassifying adds one Changed action without a move, which brings the log from five entries
    // to six.
    plugin->classifyTouch(*touches->touch(pen), 5);
    EXPECT_EQ(stroke->strokeChangedCounter(), counter + 1);
    EXPECT_TRUE(stroke->isEraserGesture());
    EXPECT_EQ(log.states.back(), kChanged);
    EXPECT_EQ(log.states.size(), 6u);
    touches->up({pen, unknown});
    EXPECT_EQ(log.states.back(), kEnded);
    EXPECT_EQ(stroke->strokeChangedCounter(), counter + 1); // kept over the reset
}

class TapRecognizer : public PenFixture {
protected:
    void SetUp() override
    {
        PenFixture::SetUp();
        tap = STYUIStylusTapGestureRecognizer::create(this, "tapAction:", log.action());
        tap->setCancelsTouchesInView(false);
        canvas->addGestureRecognizer(tap);
    }
    ActionLog log;
    std::shared_ptr<STYUIStylusTapGestureRecognizer> tap;
};

TEST_F(TapRecognizer, WithPalmRejectionThePenTouchTaps)
{
    startStyli(true);
    ASSERT_TRUE(connectPen());
    plugin->setTouchClassifier([](const ui::Touch& t) -> std::optional<unsigned long> {
        if (t.windowLocation().x < 50)
            return 3ul;
        return std::nullopt;
    });
    std::vector<std::string> seen;
    // The log hears actions only, so failures are followed through the state itself. Each entry
    // also notes whether a tap touch was set at that moment.
    tap->addObserver(&seen, "state", [&](const std::string&, ns::Object&) {
        seen.push_back(std::to_string(int(tap->state())) + (tap->tapTouch() ? " pen" : ""));
    });
    int palm = touches->down({20, 200});
    int pen = touches->downWith(penAt({200, 210}, 0.3));
    touches->move(pen, {240, 260}, 0.7); // moving never fails a tap
    touches->up(pen);
    EXPECT_EQ(log.states, std::vector<int>{kEnded});
    // The tap touch is still set when the state becomes Ended, so an action can ask for its
    // position.
    EXPECT_EQ(seen.front(), "3 pen");
    // The tap reports where the pen came down, not (240, 260), where it was lifted.
    EXPECT_EQ(tap->locationInView(canvas.get()), (ui::Point{200, 210}));
    touches->up(palm);

    log.states.clear();
    seen.clear();
    palm = touches->down({20, 200});
    touches->up(palm);
    EXPECT_TRUE(log.states.empty());
    // A palm alone fails the recogniser, and a failure sends no action.
    EXPECT_EQ(seen.front(), "5");
}

TEST_F(TapRecognizer, PressureIsOneWithoutAStartedPenAndTheHighestRawWithOne)
{
    double pressure = -1;
    // A second target reads the pressure while the action is being sent. The starting value of -1
    // cannot be mistaken for a reading if the action does not come.
    tap->addTarget(&pressure, "pressure", [&](ui::GestureRecognizer&) {
        pressure = tap->getFilteredPressure({0, 0}, true, true);
    });
    int f = touches->down({100, 100});
    touches->move(f, {180, 170});
    touches->up(f);
    EXPECT_EQ(pressure, 1.0);

    // A second finger fails the tap without palm rejection.
    auto two = touches->downAll({{100, 100}, {200, 200}});
    touches->up(two);
    // Still the one entry from the single finger tap above.
    EXPECT_EQ(log.states.size(), 1u);

    startStyli(false);
    // This touch serves to bring the pen in. The measured tap comes after the state check, with
    // pressure put back to -1.
    int pen = touches->downWith(penAt({100, 100}, 0.2)); // connects the pen
    touches->up(pen);
    ASSERT_EQ(manager->pressureStylusState(), 4);
    pressure = -1;
    pen = touches->downWith(penAt({100, 100}, 0.2));
    touches->move(pen, {101, 100}, 0.9);
    touches->move(pen, {102, 100}, 0.4);
    touches->up(pen);
    // Out of 0.2, 0.9 and 0.4 the peak is reported, not the last value.
    EXPECT_DOUBLE_EQ(pressure, 0.9);
}

class PressRecognizer : public PenFixture {
protected:
    void SetUp() override
    {
        PenFixture::SetUp();
        press = STYUIStylusPressGestureRecognizer::create(this, "pressAction:", log.action());
        press->setCancelsTouchesInView(false);
        canvas->addGestureRecognizer(press);
    }
    ActionLog log;
    std::shared_ptr<STYUIStylusPressGestureRecognizer> press;
};

TEST_F(PressRecognizer, HeldHalfASecondWithinTenPointsBegins)
{
    int f = touches->down({100, 100});
    // Exactly ten points away is still within the limit; the second part shows that 10.01 is not.
    touches->move(f, {110, 100});
    advance(0.49);
    EXPECT_TRUE(log.states.empty());
    // Completes the half second: 0.49 + 0.01.
    advance(0.01);
    EXPECT_EQ(log.states, std::vector<int>{kBegan});
    // Once the press has begun, the ten-point limit no longer applies, and a longer move is
    // reported as a change.
    touches->move(f, {150, 100});
    EXPECT_EQ(press->locationInView(canvas.get()), (ui::Point{150, 100}));
    touches->up(f);
    EXPECT_EQ(log.states, (std::vector<int>{kBegan, kChanged, kEnded}));

    log.states.clear();
    f = touches->down({100, 100});
    touches->move(f, {110.01, 100});
    // Fails at the move itself, without waiting for the timer. The full second after it shows that
    // no late start follows.
    EXPECT_EQ(press->state(), State::Failed);
    advance(1);
    touches->up(f);
    EXPECT_TRUE(log.states.empty());
    EXPECT_FALSE(press->timerStarted());

    // Two touches at once fail it.
    auto two = touches->downAll({{100, 100}, {200, 200}});
    EXPECT_EQ(press->state(), State::Failed);
    advance(1);
    touches->up(two);
    EXPECT_TRUE(log.states.empty());

    // Lifted before the time: nothing, and the timer is gone.
    f = touches->down({100, 100});
    advance(0.2);
    touches->up(f);
    // Runs past the half-second mark, when a timer left over from the lifted touch would have
    // fired.
    advance(1);
    EXPECT_TRUE(log.states.empty());
}
