/*
 * Drives a GestureEnableButton through the touches and pen connections it would meet in a window
 * and checks what it shows and what it does to palm rejection. SetUp installs a stylus manager as
 * the shared instance and a scripted pen in the hub, and each test then calls make() for the
 * writing side it needs. Touches change the palm rejection setting, and the button's pictures
 * follow that setting in reverse: gestures are on while palm rejection is off. Time moves only
 * through app.advance, so the checks can sit a hundredth of a second either side of a limit.
 */
#include "app/tools/GestureEnableButton.h"

#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/testing/ConnectedPen.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The button on a 1024 x 768 window beside a stylus that supports palm rejection, with the kit's hub holding a
// pen manager whose scripted pen the test connects; on the manual clock.
class GestureEnableButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The pen comes before the hub is told of its manager, and both are in place before a test
        // builds a button.
        pen = std::make_unique<device_testing::ConnectedPen>();
        hub.setPenManager(pen->manager);
        // Support is declared and the stylus made active before palm rejection is asked for, so
        // the request meets a stylus that can honour it.
        stylus->setSupportsPalmRejection(true);
        styli->setActiveStylus(stylus);
        STYStylusManager::setInstance(styli);
        styli->setEnablePalmRejectionIfSupported(true);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.97, 0.96, 0.93, 1});
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    void TearDown() override
    {
        // Taken down from the outside in: the touch driver was built on the window, so it goes
        // first, then the button, then the window. The shared instance and the hub's pen manager
        // are cleared before the pen that supplied the manager is destroyed, and the bundle path
        // is cleared because it is global to the process.
        fingers.reset();
        button.reset();
        window.reset();
        STYStylusManager::setInstance(nullptr);
        hub.setPenManager(nullptr);
        pen.reset();
        ns::Bundle::setMainBundlePath("");
    }
    void make(GestureEnableButton::WritingSide side)
    {
        // A second call in one test replaces the earlier button instead of leaving two in the
        // window.
        if (button)
            button->removeFromSuperview();
        button = GestureEnableButton::initWithFrame({0, 0, 58, 58}, side);
        // A right-handed writer gets the button at the left edge, x from 0 to 58, and a
        // left-handed one at the right edge, x from 966 to 1024. Both span y from 104 to 162.
        button->setCenter(side == GestureEnableButton::WritingSide::Right ? ui::Point{29, 133}
                                                                          : ui::Point{1024 - 29, 133});
        window->addSubview(button);
    }
    // The middle of the 58 point button in window coordinates, which is where the touch driver is
    // given its touches.
    ui::Point centre() const { return button->convertPointToView({29, 29}, nullptr); }
    // Asks the layer for running animations, because alpha() already reads 1 while the label is
    // still fading.
    bool messageFading() const { return !button->messageLabel()->layer()->animationKeys().empty(); }
    void writePng(const char* name)
    {
        // Nothing is rendered or written unless the variable names a directory, so ordinary runs
        // skip the cost.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::unique_ptr<device_testing::ConnectedPen> pen;
    std::shared_ptr<STYStylus> stylus = std::make_shared<STYStylus>();
    std::shared_ptr<STYStylusManager> styli = std::make_shared<STYStylusManager>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GestureEnableButton> button;
    std::optional<ui::testing::TouchDriver> fingers;
};

TEST_F(GestureEnableButtonTest, ShownOnlyWhileAPenIsConnected)
{
    make(GestureEnableButton::WritingSide::Right);
    EXPECT_TRUE(button->isHidden());
    // Without a pen the button stays hidden with palm rejection on or off, so both settings are
    // tried before connecting.
    styli->setEnablePalmRejectionIfSupported(false);
    EXPECT_TRUE(button->isHidden()) << "whatever the setting";
    pen->connect();
    // The pen connects after the button was made here, so the button is told to look again. The
    // tests below connect first and need no such call.
    button->refreshState();
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isGesturesEnabled());
    EXPECT_FALSE(button->activeView()->isHidden());
    EXPECT_TRUE(button->isSelected());
    styli->setEnablePalmRejectionIfSupported(true);
    EXPECT_FALSE(button->isGesturesEnabled()) << "follows palm rejection by key path";
    EXPECT_TRUE(button->activeView()->isHidden());
    EXPECT_FALSE(button->inactiveView()->isHidden());
    pen->disconnect();
    button->refreshState();
    EXPECT_TRUE(button->isHidden());
}

TEST_F(GestureEnableButtonTest, ATapTurnsPalmRejectionOffAndSaysSoFromAFifthOfASecondToOneAndAHalf)
{
    pen->connect();
    make(GestureEnableButton::WritingSide::Right);
    ASSERT_TRUE(styli->palmRejectionEnabled());
    // Down for 0.1 s counts as a tap. Counted from the lift, the steps below add up to 0.19, 0.21,
    // 1.41 and 1.56 s, which brackets both the start and the end of the message.
    const int finger = fingers->down(centre());
    app.advance(0.1);
    fingers->up(finger);
    EXPECT_FALSE(styli->palmRejectionEnabled());
    EXPECT_EQ(button->messageLabel()->text(), "Palm Rejection Off");
    app.advance(0.19);
    EXPECT_EQ(button->messageLabel()->alpha(), 0) << "not before 0.2 s";
    app.advance(0.02);
    EXPECT_EQ(button->messageLabel()->alpha(), 1);
    EXPECT_TRUE(messageFading());
    EXPECT_EQ(button->messageLabel()->frame().minX(), 58 + 20) << "to the right of the button";
    writePng("palm_message_right.png");
    app.advance(1.2);
    EXPECT_TRUE(messageFading()) << "still fading at 1.5 s";
    app.advance(0.15);
    EXPECT_FALSE(messageFading()) << "gone 1.55 s after the tap";
    EXPECT_EQ(button->messageLabel()->alpha(), 0);

    // Another tap turns it back on.
    fingers->tap(centre());
    EXPECT_TRUE(styli->palmRejectionEnabled());
    EXPECT_EQ(button->messageLabel()->text(), "Palm Rejection On");
}

TEST_F(GestureEnableButtonTest, AHoldLiftsPalmRejectionWhileHeldAndACancelCountsAsRelease)
{
    pen->connect();
    make(GestureEnableButton::WritingSide::Right);
    // The first pass starts with palm rejection on and the second with it off, and both must end
    // with it on. A hold therefore sets the state on release and does not put back the one it
    // found.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        styli->setEnablePalmRejectionIfSupported(!cancel);
        // Cleared so that text left from the pass before cannot satisfy or spoil the check at 0.49
        // s.
        button->messageLabel()->setText("");
        const int finger = fingers->down(centre());
        EXPECT_FALSE(styli->palmRejectionEnabled()) << "lifted at once";
        app.advance(0.49);
        EXPECT_EQ(button->messageLabel()->text(), "");
        app.advance(0.02);
        EXPECT_EQ(button->messageLabel()->text(), "Hold enables gestures");
        app.advance(0.5);
        if (cancel)
            fingers->cancelAll();
        else
            fingers->up(finger);
        EXPECT_TRUE(styli->palmRejectionEnabled()) << "a hold ends with palm rejection on";
        // Lets the message run out before the next pass begins.
        app.advance(2);
    }
}

TEST_F(GestureEnableButtonTest, ALeftHandedWriterGetsMirroredPicturesAndTheMessageOnTheLeft)
{
    pen->connect();
    make(GestureEnableButton::WritingSide::Left);
    EXPECT_FALSE(button->isPenWritingStyleRight());
    // The matrix maps x to -x and leaves y alone, a left to right mirror.
    EXPECT_EQ(button->activeView()->transform(), (cg::AffineTransform{-1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(button->inactiveView()->transform(), (cg::AffineTransform{-1, 0, 0, 1, 0, 0}));
    fingers->tap(centre());
    // Past the 0.2 s delay, so the label is visible in the picture written below.
    app.advance(0.3);
    const ui::Rect label = button->messageLabel()->frame();
    // The frame is in the button's own coordinates: the label ends 20 points before the button's
    // left edge, which is x 946 in the window.
    EXPECT_EQ(label.maxX(), -20);
    EXPECT_EQ(label.height(), 58);
    writePng("palm_message_left.png");
}

} // namespace
