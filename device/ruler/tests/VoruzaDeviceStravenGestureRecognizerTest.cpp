/*
 * Presses simulated fingers on a canvas and checks when two touches count as the ruler, when the
 * gesture is confirmed as begun, and which competing recognisers it cancels. Detection shows as
 * soon as the fingers are down, while confirmation is run later, so most tests press, advance the
 * manual clock and then read the state. The last lift matters too: with none recorded the
 * confirmation comes almost at once, otherwise it waits 0.2 s. Tests therefore lift and let a
 * second pass before pressing again.
 */
#include "device/ruler/VoruzaDeviceStravenGestureRecognizer.h"

#include "device/ruler/tests/RulerFixture.h"
#include "platform/foundation/dates/ClockDate.h"

namespace {

using namespace ruler_testing;
using State = ui::GestureRecognizerState;

// Plays both delegate roles in one object, since the recogniser is given a single delegate. The
// flags are read on each call, so a test can change an answer between two presses.
class Answers : public ui::GestureRecognizerDelegate, public VoruzaDeviceStravenGestureRecognizerDelegate {
public:
    bool potential = true, confirmed = true;
    bool stravenGestureShouldCancelGestureForPotentialDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                ui::GestureRecognizer&) override
    {
        return potential;
    }
    bool stravenGestureShouldCancelGestureForConfirmedDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                ui::GestureRecognizer&) override
    {
        return confirmed;
    }
};

class DetectionTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // Must come first: it creates the canvas that the recogniser is attached to.
        WindowFixture::SetUp();
        canvas->addGestureRecognizer(ruler);
        ruler->setDelegate(answers);
        // Records the state at each action call, so a test can still count Began after the gesture
        // has moved on or ended.
        ruler->addTarget(this, "handle", [this](ui::GestureRecognizer& r) { states.push_back(r.state()); });
    }

    std::shared_ptr<VoruzaDeviceStravenGestureRecognizer> ruler = VoruzaDeviceStravenGestureRecognizer::create();
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    std::vector<State> states;
};

TEST_F(DetectionTest, APairOneRulerLengthApartIsTheRulerAndIsKeptWithinItsTolerance)
{
    struct Case {
        double apart;
        bool detected;
    };
    // Against a length of 480, 465 and 509 are accepted (15 under, 29 over) while 445 and 515 are
    // refused (35 off either way).
    for (const Case& c : {Case{465, true}, Case{495, true}, Case{509, true}, Case{515, false}, Case{445, false}}) {
        const auto fingers = driver->downAll(pair({512, 400}, c.apart));
        // Longer than the 0.2 s confirmation delay, so gestureBegan gives the settled answer and
        // not a pending one.
        advance(0.3);
        EXPECT_EQ(ruler->rulerDetected(), c.detected) << c.apart;
        EXPECT_EQ(ruler->gestureBegan(), c.detected) << c.apart;
        driver->up(fingers);
        advance(1);
    }
    // Once held, the pair stays the ruler from 400 to 530 points apart.
    for (const auto& [apart, kept] :
         std::vector<std::pair<double, bool>>{{400, true}, {530, true}, {399, false}, {531, false}}) {
        const auto fingers = driver->downAll(pair({512, 400}, 480));
        advance(0.3);
        ASSERT_TRUE(ruler->gestureBegan());
        const auto moved = pair({512, 400}, apart);
        // Both fingers move in one call, so the case is about the final distance and not about a
        // half-way step of one finger.
        driver->move({{fingers[0], moved[0]}, {fingers[1], moved[1]}});
        EXPECT_EQ(ruler->rulerDetected(), kept) << apart;
        driver->up(fingers);
        advance(1);
    }
    EXPECT_TRUE(logged.has("Gesture ended on move"));
}

TEST_F(DetectionTest, TheLengthFollowsTheModel)
{
    for (const auto& [model, length] : std::vector<std::pair<std::string, float>>{{"iPad4,7", 570},
                                                                                  {"iPad2,5", 570},
                                                                                  {"iPad4,9", 570},
                                                                                  {"iPad4,3", 480},
                                                                                  {"iPad2,4", 480},
                                                                                  {"x86_64", 480}}) {
        EXPECT_EQ(VoruzaDeviceStravenGestureRecognizer::lengthForMachine(model), length) << model;
        // Has to be in place before create(), because a new recogniser takes its length from the
        // current model; it restores the old model at the end of each pass.
        ModelScope scope(model);
        EXPECT_EQ(VoruzaDeviceStravenGestureRecognizer::create()->length(), length) << model;
    }
}

TEST_F(DetectionTest, APairLiftedWithinTheDelayNeverBeginsButTheFirstIsConfirmedAtOnce)
{
    // No lift recorded yet: confirmed on the next turn of the loop.
    auto fingers = driver->downAll(pair({512, 400}, 480));
    advance(0.01);
    EXPECT_EQ(ruler->state(), State::Began);
    EXPECT_TRUE(logged.has("Corvane still here"));
    // One finger of the pair is enough to end the gesture and record the lift time, which the
    // second half of this test relies on.
    driver->up(fingers[0]);
    EXPECT_TRUE(logged.has("Gesture ended"));
    ASSERT_TRUE(ruler->stravenUpTime());
    driver->up(fingers[1]);
    advance(1);

    // More than 0.2 s after the lift: the confirmation waits 0.2 s and finds the pair gone.
    fingers = driver->downAll(pair({512, 400}, 480));
    // Half the delay: the fingers go up while the confirmation is still pending, and it must then
    // find no pair.
    advance(0.1);
    EXPECT_FALSE(ruler->gestureBegan());
    driver->up(fingers);
    advance(0.2);
    EXPECT_TRUE(logged.has("Corvane has left the building"));
    EXPECT_FALSE(ruler->gestureBegan());
    // The list covers both presses, so the single Began belongs to the first.
    EXPECT_EQ(std::count(states.begin(), states.end(), State::Began), 1);
}

TEST_F(DetectionTest, OfThreeMatchingTouchesTheLastPairWinsAndAThirdFingerIsIgnored)
{
    // 0-1 and 1-2 are both 480 apart: the pair is 1 and 2, the right-hand one first.
    const auto fingers = driver->downAll({{100, 100}, {580, 100}, {580, 580}});
    const auto t = [&](int i) { return driver->touch(fingers[i]); };
    // Touches 0 and 2 are the diagonal, about 679 apart, so they don't match and only the two
    // sides compete.
    ASSERT_EQ(ruler->rulerTouches().size(), 2u);
    // Either order passes because both touches are at x = 580, so neither is further right.
    EXPECT_TRUE((ruler->rulerTouches() == ui::TouchSet{t(1), t(2)}) ||
                (ruler->rulerTouches() == ui::TouchSet{t(2), t(1)}));
    driver->up(fingers);
    advance(1);

    const auto held = driver->downAll(pair({512, 400}, 480));
    advance(0.3);
    ASSERT_TRUE(ruler->gestureBegan());
    const int third = driver->down({300, 600});
    EXPECT_EQ(ruler->rulerTouches().size(), 2u);
    EXPECT_EQ(ruler->currentTouches().size(), 2u) << "the third finger is not the ruler's";
    driver->move(third, {320, 620});
    // The left finger goes from (272, 400) to (273, 401); this move of a held finger is what the
    // Changed state is expected from.
    driver->move(held[0], {273, 401});
    EXPECT_EQ(ruler->state(), State::Changed);
    // A further finger while it moves leaves it moving.
    const int fourth = driver->down({700, 600});
    EXPECT_EQ(ruler->state(), State::Changed);
    driver->up(fourth);
    EXPECT_EQ(ruler->rulerTouches().front(), driver->touch(held[1])) << "the right-hand touch first";
    const ui::Point mid = ruler->locationInView(canvas.get());
    // The middle is now (273 + 752) / 2 = 512.5, hence the tolerance of 1.
    EXPECT_NEAR(mid.x, 512, 1);
    // A slope of 1 in 479 is about 0.002 rad. A level pair reads as nearly a full turn, not as
    // nearly zero.
    EXPECT_NEAR(ruler->angleInView(canvas.get()), 2 * M_PI, 0.01);
    driver->up(third);
    driver->up(held);
    advance(1);
}

TEST_F(DetectionTest, ADelegateNoAtThePotentialDetectionStillCancelsAtConfirmation)
{
    // A lift first, so the confirmation waits its 0.2 s.
    ruler->setStravenUpTime(ns::Date::dateWithTimeIntervalSince1970(ns::clockDate().timeIntervalSince1970() - 10));
    auto holder = Holder::create();
    canvas->addGestureRecognizer(holder);
    answers->potential = false;
    const auto fingers = driver->downAll(pair({512, 400}, 480));
    EXPECT_TRUE(ruler->rulerDetected());
    EXPECT_TRUE(logged.has("Ruler!!"));
    EXPECT_EQ(holder->state(), State::Possible) << "spared at the first detection";
    advance(0.3);
    EXPECT_TRUE(ruler->gestureBegan());
    EXPECT_EQ(holder->state(), State::Failed) << "cancelled at confirmation";
    driver->up(fingers);
    advance(1);

    // Without a NO the first detection already cancels it.
    answers->potential = true;
    // With a no at confirmation, a failed holder can come only from the first detection; the clock
    // isn't advanced before the check either.
    answers->confirmed = false;
    const auto at = pair({512, 400}, 480);
    // The fingers land one by one to show that a lone touch cancels nothing and the second one
    // does.
    const int first = driver->down(at[0]);
    EXPECT_EQ(holder->state(), State::Possible);
    const int second = driver->down(at[1]);
    EXPECT_EQ(holder->state(), State::Failed);
    driver->up({first, second});
    advance(1);
}

TEST_F(DetectionTest, AskingWithoutAPairEndsTheGesture)
{
    EXPECT_EQ(ruler->locationInView(canvas.get()), ui::Point{});
    EXPECT_EQ(ruler->angleInView(canvas.get()), 0);
    // The queries are not pure reads: without a pair they also record a lift time, which makes the
    // next confirmation wait.
    EXPECT_TRUE(ruler->stravenUpTime());
}

} // namespace
