/*
 * Plays scripted downs and ups of one pen button through a scripted plug-in and the manager, then
 * compares what the delegate and the hub heard. A table row gives the button, the timed steps and
 * the expected outcome, and the parameterized test replays it with time advanced step by step.
 * Gestures are reported only once a window after the last release has passed, so the checks look
 * both before and after that moment. A separate test covers the downs and ups themselves and the
 * switch that hands button one to the delegates.
 */
#include "PenKitFixture.h"

#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenButtonDispatcher.h"

#include <algorithm>

namespace {

// One step of a button script at a time in seconds from its start.
struct Step {
    enum Kind { Down, Up, Cancel, Reset } kind;
    // Times may not decrease within a script, since the test advances by the difference to the
    // step before.
    double at;
};

struct ButtonCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    unsigned long button;
    std::vector<Step> steps;
    // The gestures the delegates hear (downs and ups left out), and the hub's button-one actions.
    std::vector<std::string> gestures;
    std::vector<std::string> hubCalls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ButtonCase; without it a failure would print the raw bytes of the row.
void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonDispatch : public PenKitFixture, public ::testing::WithParamInterface<ButtonCase> {
protected:
    // Keeps the delegate's order. The trailing space in each prefix makes it match a whole word,
    // and an event can match one prefix at most, so nothing is copied twice.
    std::vector<std::string> gestures() const
    {
        std::vector<std::string> out;
        for (const auto& e : delegate->events)
            for (const char* gesture : {"single ", "long ", "double ", "triple ", "quad "})
                if (e.rfind(gesture, 0) == 0)
                    out.push_back(e);
        return out;
    }
};

TEST_P(ButtonDispatch, PressesBecomeGesturesAtTheEndOfTheWindow)
{
    const ButtonCase& c = GetParam();
    auto plugin = addPlugin("pen");
    startManager();
    plugin->reportConnected();
    // Drops whatever connecting recorded, so the final comparison sees only what the buttons
    // caused.
    hub.calls.clear();
    double now = 0;
    // Negative until a release happens, because 0 is a valid time in a script.
    double lastUp = -1;
    for (const Step& step : c.steps) {
        advance(step.at - now);
        now = step.at;
        switch (step.kind) {
        case Step::Down:
            plugin->reportButtonDown(c.button, step.at);
            break;
        case Step::Up:
            plugin->reportButtonUp(c.button, step.at);
            lastUp = step.at;
            break;
        case Step::Cancel:
            manager->cancelButtonPress(c.button);
            break;
        case Step::Reset:
            plugin->reportConnected(); // every connection resets the dispatcher
            break;
        }
    }
    // The exact comparison holds because both values are copied from the same step. A script that
    // ends with another step, such as the reset at 0.15 after a release at 0.1, skips this check.
    if (lastUp >= 0 && now == lastUp) {
        // Nothing more is reported before the gesture window has passed.
        const auto heard = gestures().size() + hub.calls.size();
        // Still inside the window: the table shows that a press 0.4 after a release starts a new
        // gesture, while 0.1 joins the old one.
        advance(0.17);
        EXPECT_EQ(gestures().size() + hub.calls.size(), heard);
    }
    advance(1);
    EXPECT_EQ(gestures(), c.gestures);
    EXPECT_EQ(hub.names(), c.hubCalls);
}

const Step d(double at)
{
    return {Step::Down, at};
}
const Step u(double at)
{
    return {Step::Up, at};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonDispatch,
    ::testing::Values(
        ButtonCase{"ShortPressIsASingleClickAtTheReleasesTime", 2, {d(0), u(0.3)}, {"single 2 0.30"}, {}},
        ButtonCase{"HalfASecondIsALongClick", 2, {d(0), u(0.5)}, {"long 2 0.50"}, {}},
        ButtonCase{"TwoPressesInTheWindowAreADoubleClick", 2, {d(0), u(0.1), d(0.2), u(0.3)}, {"double 2 0.30"}, {}},
        ButtonCase{"ThreeAreATripleClick", 2, {d(0), u(0.1), d(0.2), u(0.3), d(0.4), u(0.5)}, {"triple 2 0.50"}, {}},
        ButtonCase{"FourAreAQuadClick",
                   2,
                   {d(0), u(0.1), d(0.2), u(0.3), d(0.4), u(0.5), d(0.6), u(0.7)},
                   {"quad 2 0.70"},
                   {}},
        ButtonCase{"FiveAreNothing",
                   2,
                   {d(0), u(0.1), d(0.2), u(0.3), d(0.4), u(0.5), d(0.6), u(0.7), d(0.8), u(0.9)},
                   {},
                   {}},
        ButtonCase{"APressAfterTheWindowStartsAnotherGesture",
                   2,
                   {d(0), u(0.1), d(0.5), u(0.6)},
                   {"single 2 0.10", "single 2 0.60"},
                   {}},
        ButtonCase{"ARepeatedDownCountsOnce", 2, {d(0), d(0.05), u(0.1)}, {"single 2 0.10"}, {}},
        ButtonCase{"ACancelledGestureSaysNothingAndTheNextIsHeard",
                   2,
                   {d(0), {Step::Cancel, 0.05}, u(0.1), d(0.5), u(0.6)},
                   {"single 2 0.60"},
                   {}},
        ButtonCase{"AResetDropsTheGestureUnderWay", 2, {d(0), u(0.1), {Step::Reset, 0.15}}, {}, {}},
        ButtonCase{"ButtonSixIsIgnored", 6, {d(0), u(0.1)}, {}, {}},
        ButtonCase{"ButtonOneGoesOnlyToTheKitsOwnActions",
                   1,
                   {d(0), u(0.1), d(0.5), u(0.6), d(0.65), u(0.7), d(1.5), u(2.1)},
                   {},
                   {"buttonOneSingleClick", "buttonOneDoubleClick", "buttonOneLongClick"}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(PenKitFixture, ButtonTwoReachesTheDelegatesWithItsDownsAndUpsAndButtonOneNeverDoes)
{
    auto plugin = addPlugin("pen");
    startManager();
    plugin->reportConnected();
    plugin->reportButtonDown(1, 1.0);
    EXPECT_TRUE(manager->isPenButtonDown(1)) << "its state is still asked for";
    EXPECT_TRUE(manager->connectedPen()->isButtonDown(1));
    // Made from the manager alone, so its button state can come from nowhere else.
    auto detached = VoruzaDevicePen::create(manager);
    EXPECT_TRUE(detached->isButtonDown(1)) << "a pen without a plug-in still asks the manager";
    plugin->reportButtonUp(1, 1.1);
    plugin->reportButtonDown(2, 2.0);
    plugin->reportButtonUp(2, 2.1);
    plugin->reportButtonDown(6, 3.0);
    EXPECT_FALSE(manager->isPenButtonDown(6));
    advance(1);
    // The list is compared whole, which also proves that buttons one and six left no entry.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect", "down 2 2.00", "up 2 2.10", "single 2 2.10"}));

    // Handed to the delegates, button one is heard like any other.
    manager->setAutomaticSDKButtonOneHandling(false);
    plugin->reportButtonDown(1, 5.0);
    plugin->reportButtonUp(1, 5.1);
    advance(1);
    // Only the last event is checked, as the down and the up of button one now come before it.
    EXPECT_EQ(delegate->events.back(), "single 1 5.10");
}

} // namespace
