#include "device/ruler/VoruzaDeviceTouchStraven.h"

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/tests/RulerFixture.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace voruza_device_touch_straven_test {

namespace {

using namespace ruler_testing;
using State = ui::GestureRecognizerState;

// Hears the on-screen ruler and its notices in one list, in order.
class Host : public VoruzaDeviceTouchStravenDelegate {
public:
    explicit Host(std::vector<std::string>& heard) : heard_(heard) {}
    void touchStravenDidTurnOn(VoruzaDeviceTouchStraven&) override { heard_.push_back("didTurnOn"); }
    void touchStravenDidTurnOff(VoruzaDeviceTouchStraven&) override { heard_.push_back("didTurnOff"); }
    void touchStravenChangedPosition(VoruzaDeviceTouchStraven&) override { ++moves; }
    int moves = 0;

private:
    std::vector<std::string>& heard_;
};

double distance(ui::Point a, ui::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class TouchStravenTest : public WindowFixture {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        WindowFixture::SetUp();
        straven = VoruzaDeviceStraven::create();
        hub.setStraven(straven);
        straven->setStravenOn(true);
        straven->addStravenGestureToView(canvas, canvas);
        touch = straven->touchStraven();
        touch->setDelegate(host);
        auto& centre = ns::NotificationCenter::defaultCenter();
        for (const char* name : {VoruzaDeviceTouchStravenTurnedOn, VoruzaDeviceTouchStravenTurnedOff}) {
            centre.addObserver(this, name, nullptr, [this, name](const ns::Notification&) { heard.push_back(name); });
        }
    }
    void TearDown() override
    {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        straven->unregisterViews();
        ns::Bundle::setMainBundlePath("");
    }
    ui::Point one() const { return touch->touchStravenTouchRingOne()->center(); }
    ui::Point two() const { return touch->touchStravenTouchRingTwo()->center(); }
    // The ruler view's place and turn in the canvas.
    ui::Point rulerCentre() const
    {
        const auto t = straven->stravenView()->transform();
        return {t.tx, t.ty};
    }
    double rulerAngle() const
    {
        const auto t = straven->stravenView()->transform();
        return std::atan2(t.b, t.a);
    }
    void dragFinger(int finger, ui::Point from, ui::Point to, int steps = 10)
    {
        for (int i = 1; i <= steps; ++i) {
            advance(0.01);
            const double k = double(i) / steps;
            driver->move(finger, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
        }
    }

    device_testing::RecordingDeviceHub hub;
    std::vector<std::string> heard;
    std::shared_ptr<Host> host = std::make_shared<Host>(heard);
    std::shared_ptr<VoruzaDeviceStraven> straven;
    std::shared_ptr<VoruzaDeviceTouchStraven> touch;
};

// Switching on shows the rings where they start and lays the ruler between them, after the notice and then
// the delegate; again posts nothing; the rings take the lightened accent colour; the device takes over.
TEST_F(TouchStravenTest, SwitchingOnLaysTheRulerBetweenTheRings)
{
    straven->setTouchStravenOn(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"VoruzaDeviceTouchStravenTurnedOn", "didTurnOn"}));
    ASSERT_TRUE(straven->touchStravenOn());
    EXPECT_EQ(one(), (ui::Point{300, 335}));
    EXPECT_EQ(two(), (ui::Point{390, 485}));
    EXPECT_FALSE(touch->touchStravenTouchRingOne()->isHidden());
    EXPECT_EQ(canvas->subviews().back(), touch->touchStravenTouchRingTwo()) << "the rings stand in front";
    EXPECT_FALSE(straven->stravenView()->isHidden());
    EXPECT_EQ(rulerCentre(), (ui::Point{345, 410}));
    EXPECT_NEAR(rulerAngle(), std::atan2(150.0, 90.0), 1e-6) << "turned along ring one to ring two";
    EXPECT_EQ(straven->stravenView()->shapeOffset(), -180);
    EXPECT_TRUE(straven->stravenView()->presentedByTouchStraven());
    EXPECT_FALSE(straven->buttonEnabled());
    EXPECT_TRUE(straven->isUsingLineTool()) << "the basic pack's straight edge";
    EXPECT_GE(host->moves, 1);

    heard.clear();
    straven->stravenView()->setTransform(ui::AffineTransform::identity());
    straven->setTouchStravenOn(true);
    EXPECT_TRUE(heard.empty()) << "on again posts nothing";
    EXPECT_EQ(rulerCentre(), (ui::Point{345, 410})) << "but places the ruler again";

    const auto tinted = [](const cg::Color& c) {
        return cg::Color{0.78 * c.red + 0.22, 0.78 * c.green + 0.22, 0.78 * c.blue + 0.22, 1};
    };
    EXPECT_EQ(touch->touchStravenTouchRingOne()->tintColor(), tinted(hub.accent));
    hub.accent = {0.2, 0.4, 0.6, 1};
    straven->updateAccentColor();
    EXPECT_EQ(touch->touchStravenTouchRingOne()->tintColor(), tinted(hub.accent));
    EXPECT_EQ(touch->touchStravenTouchRingTwo()->tintColor(), tinted(hub.accent));

    // The device put down away from the rings turns the on-screen ruler off.
    const auto fingers = driver->downAll(pair({600, 650}, 480));
    advance(0.3);
    EXPECT_EQ(straven->stravenGesture()->state(), State::Began);
    EXPECT_FALSE(straven->touchStravenOn());
    EXPECT_TRUE(touch->touchStravenTouchRingOne()->isHidden());
    EXPECT_EQ(heard, (std::vector<std::string>{"VoruzaDeviceTouchStravenTurnedOff", "didTurnOff"}));
    straven->touchStravenButtonPressed();
    EXPECT_FALSE(straven->touchStravenOn()) << "not while the device lies on the screen";
    driver->up(fingers);
    advance(1);
}

// One ring dragged drags both; with the other held it turns and stretches the ruler; rings come no closer
// than 100 and stay 40 inside the view.
TEST_F(TouchStravenTest, DraggingTheRings)
{
    straven->setTouchStravenOn(true);
    int f = driver->down(one());
    dragFinger(f, {300, 335}, {350, 355});
    driver->up(f);
    advance(0.5);
    EXPECT_EQ(one(), (ui::Point{350, 355}));
    EXPECT_EQ(two(), (ui::Point{440, 505})) << "both moved";
    EXPECT_EQ(rulerCentre(), (ui::Point{395, 430}));
    EXPECT_TRUE(straven->stravenView()->transform().b != 0);

    // Hold ring two past the hold time, then drag ring one round it.
    const int held = driver->down(two());
    advance(0.2);
    EXPECT_EQ(touch->touchStravenLongPressTwo()->state(), State::Began);
    f = driver->down(one());
    dragFinger(f, {350, 355}, {640, 355});
    dragFinger(f, {640, 355}, {640, 505});
    EXPECT_EQ(one(), (ui::Point{640, 505}));
    EXPECT_EQ(two(), (ui::Point{440, 505})) << "the held ring stays";
    EXPECT_EQ(rulerCentre(), (ui::Point{540, 505}));
    // Turned level; the straight edge keeps its shape side up with ring one on the right.
    EXPECT_NEAR(std::remainder(rulerAngle(), 2 * std::numbers::pi), 0, 1e-6);

    // Closer than 100: both pushed apart about their midpoint, and the ring then follows the finger again.
    dragFinger(f, {640, 505}, {500, 505});
    EXPECT_NEAR(distance(one(), two()), 100, 1e-3);
    EXPECT_LT(two().x, 440) << "the held ring is pushed out too";
    dragFinger(f, {500, 505}, {700, 505});
    EXPECT_NEAR(one().x, 700, 1e-3) << "no jump once the finger is out again";
    driver->up(f);
    driver->up(held);
    advance(0.5);

    // Against the edge a ring stops 40 inside.
    f = driver->down(one());
    dragFinger(f, one(), {1100, -50});
    driver->up(f);
    advance(0.5);
    EXPECT_EQ(one(), (ui::Point{984, 40}));
}

// The right-hand ring steps to the next shape, the left-hand one back, also when the straight edge has its
// rings swapped; a hold cancels both taps; the highlight fades in and out.
TEST_F(TouchStravenTest, TappingARingStepsThroughThePack)
{
    straven->setTouchStravenOn(true);
    const auto shapeName = [&] {
        const auto* s = straven->currentShape().get();
        return dynamic_cast<const VoruzaDeviceStravenShapeViewLine*>(s)       ? "line"
               : dynamic_cast<const VoruzaDeviceStravenShapeViewCircle*>(s)   ? "circle"
               : dynamic_cast<const VoruzaDeviceStravenShapeViewSquare*>(s)   ? "square"
               : dynamic_cast<const VoruzaDeviceStravenShapeViewTriangle*>(s) ? "triangle"
                                                                              : "other";
    };
    ASSERT_STREQ(shapeName(), "line");
    driver->tap(two());
    EXPECT_STREQ(shapeName(), "circle") << "ring two is on the right";
    const auto& subviews = touch->touchStravenTouchRingTwo()->subviews();
    ASSERT_EQ(subviews.size(), 1u) << "the highlight";
    EXPECT_EQ(subviews[0]->alpha(), 1);
    advance(0.11);
    ASSERT_EQ(subviews.size(), 1u);
    EXPECT_EQ(subviews[0]->alpha(), 0) << "fading out after 0.1 s in";
    advance(0.21);
    EXPECT_TRUE(touch->touchStravenTouchRingTwo()->subviews().empty()) << "gone after 0.2 s out";

    driver->tap(one());
    EXPECT_STREQ(shapeName(), "line") << "ring one is on the left";
    advance(0.5);
    driver->tap(one());
    EXPECT_STREQ(shapeName(), "triangle") << "back from the first wraps to the last";
    advance(0.5);
    driver->tap(two());
    EXPECT_STREQ(shapeName(), "line");
    advance(0.5);

    // The straight edge with ring one on the right: the ruler turns a further half turn, and a tap swaps the
    // rings first, so the tapped right-hand ring still gives the next shape.
    touch->setTouchStravenRingOneCenter({600, 400}, {400, 400});
    EXPECT_NEAR(std::remainder(rulerAngle(), 2 * std::numbers::pi), 0, 1e-6);
    driver->tap({600, 400});
    EXPECT_EQ(one(), (ui::Point{400, 400}));
    EXPECT_EQ(two(), (ui::Point{600, 400}));
    EXPECT_STREQ(shapeName(), "circle");
    EXPECT_EQ(touch->touchStravenTouchRingTwo()->subviews().size(), 1u) << "lit where the tap was";
    advance(0.5);

    const int f = driver->down(two());
    advance(0.2);
    driver->up(f);
    advance(0.5);
    EXPECT_STREQ(shapeName(), "circle") << "a hold is not a tap";
}

// The tool bar button: selected while the on-screen ruler is on, whoever switched it, tinted with the accent
// colour, and a press switches it.
TEST_F(TouchStravenTest, TheButtonFollowsAndSwitchesTheOnScreenRuler)
{
    const auto button = VoruzaDeviceTouchStravenButton::touchStravenButton();
    EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 44, 44}));
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->tintColor(), hub.accent);
    EXPECT_TRUE(button->imageForState(ui::ControlStateSelected)) << "the filled ruler";
    straven->setTouchStravenOn(true);
    EXPECT_TRUE(button->isSelected());
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(straven->touchStravenOn());
    EXPECT_FALSE(button->isSelected());
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(straven->touchStravenOn());
    EXPECT_TRUE(VoruzaDeviceTouchStravenButton::touchStravenButton()->isSelected()) << "starts selected while on";
    hub.accent = {0.1, 0.7, 0.3, 1};
    straven->updateAccentColor();
    EXPECT_EQ(button->tintColor(), hub.accent);
}

} // namespace

} // namespace voruza_device_touch_straven_test
