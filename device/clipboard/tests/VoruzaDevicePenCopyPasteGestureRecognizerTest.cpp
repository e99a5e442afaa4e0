/*
 * Drives the recogniser with simulated touches and a simulated pen, and checks which of its two
 * actions comes, when, and for which touch. The fixture connects the pen through the hub, puts the
 * recogniser on a view that fills the window and lets a Receiver log the calls. A test presses the
 * pen's button, puts a finger down, moves time on with advance() and then reads the log.
 */
#include "device/clipboard/VoruzaDevicePenCopyPasteGestureRecognizer.h"

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/testing/ConnectedPen.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Receives the two actions and says when they came.
class Receiver {
public:
    void copy(const std::shared_ptr<ui::Touch>& touch) { heard.push_back({"copy", ns::Clock::currentNow(), touch}); }
    void paste(const std::shared_ptr<ui::Touch>& touch) { heard.push_back({"paste", ns::Clock::currentNow(), touch}); }
    struct Heard {
        std::string action;
        ns::Clock::TimePoint at;
        std::shared_ptr<ui::Touch> touch;
    };
    std::vector<Heard> heard;
};

class CopyPasteGesture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The hub knows the manager before the pen connects; TearDown() undoes the two steps in
        // reverse order.
        hub.setPenManager(pen.manager);
        pen.connect();
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        page = ui::View::create({0, 0, 1024, 768});
        window->addSubview(page);
        using Action = VoruzaDevicePenCopyPasteGestureRecognizer::TouchAction;
        // The actions refer to the receiver weakly, so the fixture's `receiver` has to stay set
        // for as long as a test expects to hear something.
        recogniser = VoruzaDevicePenCopyPasteGestureRecognizer::initWithTarget(
            Action::weak(receiver, "copyGestureHandler:", &Receiver::copy),
            Action::weak(receiver, "pasteGestureHandler:", &Receiver::paste));
        page->addGestureRecognizer(recogniser);
        start = ns::Clock::currentNow();
    }
    void TearDown() override
    {
        pen.disconnect();
        hub.setPenManager(nullptr);
        ns::Bundle::setMainBundlePath("");
    }
    void button(bool down)
    {
        if (down)
            pen.plugin->reportButtonDown(1, 0);
        else
            pen.plugin->reportButtonUp(1, 0);
        // Advancing by zero leaves the time where it was, so the button itself takes no time in a
        // test.
        app.advance(0);
    }
    double secondsSinceStart(ns::Clock::TimePoint at) const
    {
        return std::chrono::duration<double>(at - start).count();
    }

    // Members are built in this order and destroyed in reverse, so the defaults and the
    // application scope exist before the hub, pen and views and outlive them.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    device_testing::ConnectedPen pen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> page;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<VoruzaDevicePenCopyPasteGestureRecognizer> recogniser;
    ns::Clock::TimePoint start;
};

TEST_F(CopyPasteGesture, HowLongThePressLastsAndHowFarItMovesDecide)
{
    struct Case {
        const char* name;
        std::function<void(ui::testing::TouchDriver&, int finger)> press; // after the finger went down at (100, 100)
        std::string expected;                                             // "", "copy" or "paste"
        double at = 0;                                                    // when it came, from the touch's start
    };
    const std::vector<Case> cases = {
        {"lifted at 0.2 s",
         [](auto& d, int f) {
             d.advance(0.2);
             d.up(f);
         },
         "paste", 0.2},
        {"lifted at 0.4 s",
         [](auto& d, int f) {
             d.advance(0.4);
             d.up(f);
         },
         "paste", 0.4},
        {"lifted at 0.45 s",
         [](auto& d, int f) {
             d.advance(0.45);
             d.up(f);
             // 0.65 s have now passed since the touch began, beyond the 0.5 s at which a held
             // touch copies, so a copy that the lift had not called off would be heard.
             d.advance(0.2);
         },
         ""},
        {"held", [](auto& d, int) { d.advance(0.6); }, "copy", 0.5},
        {"moved 20 points",
         [](auto& d, int f) {
             // 12 across and 16 down is 20 points in a straight line, the longest move here that
             // still pastes.
             d.move(f, {112, 116});
             d.advance(0.1);
             d.up(f);
         },
         "paste", 0.1},
        {"moved 20.01 points",
         [](auto& d, int f) {
             // Just over 20 points, then held for longer than a copy needs: neither action may
             // come.
             d.move(f, {100, 120.01});
             d.advance(0.6);
             d.up(f);
         },
         ""},
        {"cancelled at 0.3 s",
         [](auto& d, int) {
             d.advance(0.3);
             d.cancelAll();
             // Runs on to 0.8 s, past the moment the copy would have come.
             d.advance(0.5);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->heard.clear();
        button(true);
        ui::testing::TouchDriver driver(window);
        // Taken again for each case; the value from SetUp() would include the time used by the
        // cases before.
        start = ns::Clock::currentNow();
        const int finger = driver.down({100, 100});
        c.press(driver, finger);
        if (c.expected.empty()) {
            EXPECT_TRUE(receiver->heard.empty());
        } else {
            // An assertion, because the lines below read heard[0]; a failure here ends the whole
            // test, later cases included.
            ASSERT_EQ(receiver->heard.size(), 1u);
            EXPECT_EQ(receiver->heard[0].action, c.expected);
            EXPECT_NEAR(secondsSinceStart(receiver->heard[0].at), c.at, 1e-9);
            EXPECT_EQ(receiver->heard[0].touch, driver.touch(finger));
        }
        // The copy comes while the pen is still down.
        if (c.expected == "copy") {
            // Relies on the phases of a touch that is still down being ordered before Ended.
            EXPECT_LT(int(driver.touch(finger)->phase()), int(ui::TouchPhase::Ended));
        }
        // Ends a touch the case left down, such as the held one, so that no timer or tracked touch
        // reaches into the next case.
        driver.cancelAll();
        app.advance(1);
        EXPECT_FALSE(recogniser->hasTimer());
        EXPECT_FALSE(recogniser->autoCommitTouch());
        button(false);
    }
}

TEST_F(CopyPasteGesture, ASecondTouchIsIgnoredAndWithoutTheButtonTheGestureFails)
{
    button(true);
    ui::testing::TouchDriver driver(window);
    const int first = driver.down({100, 100});
    driver.advance(0.1);
    const int second = driver.down({400, 400});
    driver.advance(0.1);
    // Down for 0.1 s, which would be a paste if this were the tracked touch.
    driver.up(second);
    EXPECT_TRUE(receiver->heard.empty());
    EXPECT_EQ(recogniser->autoCommitTouch(), driver.touch(first));
    // The first touch is now 0.6 s old, so its copy has come in spite of the second.
    driver.advance(0.4);
    ASSERT_EQ(receiver->heard.size(), 1u);
    EXPECT_EQ(receiver->heard[0].action, "copy");
    EXPECT_EQ(receiver->heard[0].touch, driver.touch(first));
    driver.up(first);
    app.advance(1);

    button(false);
    receiver->heard.clear();
    // The same short press would paste with the button down.
    const int plain = driver.down({100, 100});
    EXPECT_EQ(recogniser->state(), ui::GestureRecognizerState::Failed);
    driver.advance(0.1);
    driver.up(plain);
    driver.advance(1);
    EXPECT_TRUE(receiver->heard.empty());
}

TEST_F(CopyPasteGesture, TheRecogniserDoesNotKeepItsTargetAlive)
{
    std::weak_ptr<Receiver> weak = receiver;
    receiver.reset();
    // Shows that the fixture held the last owning pointer.
    EXPECT_TRUE(weak.expired());
    button(true);
    ui::testing::TouchDriver driver(window);
    const int finger = driver.down({100, 100});
    driver.advance(0.6); // a copy with nobody to hear it
    EXPECT_FALSE(recogniser->hasTimer());
    // A touch still down holds the recogniser that tracks it, and the recogniser the touch.
    driver.up(finger);
}

} // namespace
