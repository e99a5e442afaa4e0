/*
 * Checks how presses and releases of the pen's two side buttons turn into click, double click and
 * long press calls on the manager's button delegate. The fixture connects a scripted pen through
 * the manager, and tests then send button and tip events and move the clock. The log keeps a time
 * for each gesture, so a test can tell when it was delivered as well as what it was. Tip pressure,
 * a second button or a missing delegate leaves nothing behind.
 */
#include "StylusFixture.h"

#include "device/STYVoruzaDeviceStylus.h"

#include <string>
#include <vector>

namespace {
struct ButtonLog : STYStylusManagerButtonDelegate {
    std::vector<std::string> gestures;
    std::vector<double> times;
    void stylusHardwareButtonClick(std::int64_t b) override { note("click " + std::to_string(b)); }
    void stylusHardwareButtonDoubleClick(std::int64_t b) override { note("double " + std::to_string(b)); }
    void stylusHardwareButtonLongPress(std::int64_t b) override { note("long " + std::to_string(b)); }
    void note(std::string g)
    {
        gestures.push_back(std::move(g));
        times.push_back(STYStylus::currentMediaTime());
    }
};

class ButtonGestures : public StylusFixture {
protected:
    void SetUp() override
    {
        StylusFixture::SetUp();
        manager->setShouldConnectToFirstAvailableStylus(true);
        idle();
        manager->initiateWithDelegate(host);
        pen.connect();
        idle();
        // With auto-connect on, the pen that has just connected must have become the active
        // stylus; the idle() calls let the pending work finish between the steps.
        stylus = std::dynamic_pointer_cast<STYVoruzaDeviceStylus>(manager->activeStylus());
        ASSERT_TRUE(stylus);
        manager->setButtonDelegate(log);
        // Read last, so gesture times are measured from the end of the set-up.
        start = STYStylus::currentMediaTime();
    }
    void click(long button)
    {
        pen.button(button, true);
        pen.button(button, false);
    }

    ScriptedPen pen;
    std::shared_ptr<STYVoruzaDeviceStylus> stylus;
    std::shared_ptr<ButtonLog> log = std::make_shared<ButtonLog>();
    double start = 0;
};
} // namespace

TEST_F(ButtonGestures, AReleaseIsOneClickAtOnceAndAFourSecondHoldIsALongPress)
{
    pen.button(2, true);
    runFor(3.9);
    EXPECT_TRUE(log->gestures.empty());
    pen.button(2, false);
    EXPECT_EQ(log->gestures, std::vector<std::string>{"click 2"});
    EXPECT_NEAR(log->times.back() - start, 3.9, 1e-6);
    runFor(5);
    EXPECT_EQ(log->gestures.size(), 1u); // the long press was cancelled by the release

    pen.button(1, true);
    runFor(4.0);
    EXPECT_EQ(log->gestures.back(), "long 1");
    // 3.9 s of the first hold and 5 s of waiting put this press at 8.9 s, and 4 s more makes 12.9.
    EXPECT_NEAR(log->times.back() - start, 12.9, 1e-6); // 4 s after the press
    pen.button(1, false);
    runFor(1);
    // The release after a long press adds no click of its own.
    EXPECT_EQ(log->gestures, (std::vector<std::string>{"click 2", "long 1"}));
    EXPECT_EQ(manager->numberOfClicksOnHardwareButton(), 0);
}

TEST_F(ButtonGestures, ButtonsWhileTheTipPressesOrTogetherMakeNothing)
{
    pen.pressure(0.5);
    ASSERT_TRUE(stylus->isApplyingPressure());
    // The whole click falls within the tip press. Lifting the tip later doesn't bring it back.
    click(1);
    runFor(5);
    pen.pressure(0);
    ASSERT_FALSE(stylus->isApplyingPressure());
    EXPECT_TRUE(log->gestures.empty());

    pen.button(1, true);
    pen.button(2, true);
    pen.button(1, false);
    pen.button(2, false);
    // Longer than the 4 s hold, so a long press timer left running by either button would fire
    // here.
    runFor(5);
    EXPECT_TRUE(log->gestures.empty());
    EXPECT_EQ(manager->lastHardwareButtonPressed(), 2);

    // A tip press in the middle of a press cancels its long press too.
    pen.button(1, true);
    pen.pressure(0.5);
    // The tip is up again well before the 4 s are over, yet neither the long press nor a click on
    // release appears: the press is spoilt for good.
    pen.pressure(0);
    runFor(5);
    pen.button(1, false);
    EXPECT_TRUE(log->gestures.empty());
}

TEST_F(ButtonGestures, MagicModsWaitForASecondClick)
{
    stylus->setSupportsMagicMods(true);
    click(1);
    runFor(0.2);
    click(1);
    // With magic mods on, even a finished second click is held back until the window closes,
    // because a third could still follow. The window is still open 0.2 s after the first click and
    // has closed by 0.35 s.
    EXPECT_TRUE(log->gestures.empty());
    runFor(0.15);
    EXPECT_EQ(log->gestures, std::vector<std::string>{"double 1"});
    runFor(1);
    EXPECT_EQ(log->gestures.size(), 1u);

    // Still held when the window closes: a single click, and the second release counts for nothing.
    click(2);
    runFor(0.2);
    pen.button(2, true);
    runFor(0.15);
    EXPECT_EQ(log->gestures.back(), "click 2");
    pen.button(2, false);
    runFor(1);
    EXPECT_EQ(log->gestures.size(), 2u);

    // The other button breaks the sequence.
    click(1);
    click(2);
    runFor(1);
    // Still "double 1" and "click 2" from before; neither button gets a click out of the mixed
    // pair.
    EXPECT_EQ(log->gestures.size(), 2u);

    // Three clicks in the window deliver nothing.
    click(1);
    click(1);
    click(1);
    runFor(1);
    EXPECT_EQ(log->gestures.size(), 2u);
}

TEST_F(ButtonGestures, WithoutADelegateGesturesAreDropped)
{
    manager->setButtonDelegate({});
    click(2);
    pen.button(1, true);
    runFor(4);
    pen.button(1, false);
    // Dropped gestures must still clear the counters, otherwise the click made after the delegate
    // returns would start from a stale count.
    EXPECT_EQ(manager->numberOfClicksOnHardwareButton(), 0);
    EXPECT_FALSE(manager->wasStylusHardwareButtonPressed());
    manager->setButtonDelegate(log);
    click(2);
    EXPECT_EQ(log->gestures, std::vector<std::string>{"click 2"});
    // Held weakly.
    std::weak_ptr<ButtonLog> weak = log;
    log.reset();
    EXPECT_TRUE(weak.expired());
    // There is nothing left to record this click; the test passes if the manager copes with a
    // delegate that has gone.
    click(2);
}
