/*
 * Drives a ruler with simulated fingers on a window's canvas and checks what follows: where its
 * view lies and when it hides, which touches it keeps from others, and how taps and packs change
 * the shape. putRuler sets two fingers down and waits until the detection has settled, the test
 * then looks at the ruler, and lift raises the fingers and waits until the ruler has gone. The
 * fixture's host, pack and canvas are shared by all the steps of a test, so an answer changed on
 * the host, or support turned off, holds until the test sets it back. The host's own recognisers
 * are played by a pan with an arbiter that forwards questions to the ruler, and by a recogniser
 * whose location is simply given.
 */
#include "device/ruler/VoruzaDeviceStraven.h"

#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/tests/RulerFixture.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <numbers>

namespace {

using namespace ruler_testing;
using State = ui::GestureRecognizerState;

// Counts the callbacks and answers from plain fields, so a test can change an answer between one
// touch and the next.
class Host : public VoruzaDeviceStravenDelegate {
public:
    int moves = 0, taps = 0;
    long snappingCount = 0;
    bool takesTouches = true; // what the host answers for each touch the ruler's recognisers would get
    void voruzaStravenDidMove(VoruzaDeviceStraven&) override { ++moves; }
    bool voruzaStravenGestureShouldReceiveTouch(VoruzaDeviceStraven&, ui::Touch&) override { return takesTouches; }
    void voruzaStravenButtonTapped(VoruzaDeviceStraven&) override { ++taps; }
    long voruzaStravenNumSnappingAngles(VoruzaDeviceStraven&) override { return snappingCount; }
};

// The host's own recogniser, asking the ruler as the drawing screen does.
class HostArbiter : public ui::GestureRecognizerDelegate {
public:
    // The arbiter shares ownership, so the ruler lives at least as long as a recogniser setup that
    // may still ask it.
    explicit HostArbiter(std::shared_ptr<VoruzaDeviceStraven> ruler) : ruler_(std::move(ruler)) {}
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override
    {
        return ruler_->gestureRecognizerShouldBegin(g);
    }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& g, ui::Touch& t) override
    {
        return ruler_->gestureRecognizerShouldReceiveTouch(g, t);
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        // Permission to run side by side means that a pan which stays idle was held back by the
        // two forwarded answers above, not by another recogniser excluding it.
        return true;
    }

private:
    std::shared_ptr<VoruzaDeviceStraven> ruler_;
};

class ControllerTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        straven = VoruzaDeviceStraven::create();
        straven->setDelegate(host);
        straven->setStravenOn(true);
        // The first view carries the detection, the second is the one the ruler is shown in.
        // Giving the canvas for both makes finger positions and the ruler view's transform share
        // one coordinate system.
        straven->addStravenGestureToView(canvas, canvas);
        straven->switchToStravenPack(pack, std::nullopt, VoruzaDeviceStraven::Animated::No);
    }
    // Detaches the ruler while the canvas still exists; the fixture's members are destroyed only
    // after this.
    void TearDown() override { straven->unregisterViews(); }

    // The ruler down at a centre and angle, confirmed.
    std::vector<int> putRuler(ui::Point centre, double angle = 0)
    {
        const auto fingers = driver->downAll(pair(centre, 480, angle));
        advance(0.3);
        return fingers;
    }
    void lift(const std::vector<int>& fingers)
    {
        driver->up(fingers);
        // A second outlasts the half second after a lift during which new strokes are refused, so
        // later steps meet a ruler that has fully left.
        advance(1);
    }

    std::shared_ptr<device_testing::TwoShapeStravenPack> pack = std::make_shared<device_testing::TwoShapeStravenPack>();
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<VoruzaDeviceStraven> straven;
};

TEST_F(ControllerTest, TheRulerViewFollowsTheDevice)
{
    // A separate ruler, never given any views or touches, shows the starting state.
    EXPECT_TRUE(VoruzaDeviceStraven::create()->stravenView()->isHidden()) << "no ruler shows before one is put down";
    const double angle = 0.3;
    const auto fingers = putRuler({500, 400}, angle);
    const auto view = straven->stravenView();
    ASSERT_FALSE(view->isHidden());
    EXPECT_GE(host->moves, 1);
    // A translation to the midpoint, then a rotation by minus the detection's angle.
    const double detected = straven->stravenGesture()->angleInView(canvas.get());
    const ui::AffineTransform t = view->transform();
    const ui::AffineTransform want =
        ui::AffineTransform::rotation(-detected).concat(ui::AffineTransform::translation(500, 400));
    EXPECT_NEAR(t.tx, want.tx, 1e-6);
    EXPECT_NEAR(t.ty, want.ty, 1e-6);
    EXPECT_NEAR(t.a, want.a, 1e-6);
    EXPECT_NEAR(t.b, want.b, 1e-6);
    // Fingers set down at 0.3 are reported as 2π - 0.3, about 5.983, so a turn by minus that value
    // shows the view at 0.3. fmod only takes off whole turns and keeps the sign, so a report of
    // -0.3 would fail. The tolerance is wider than above because the measured angle is compared
    // with the exact 0.3 here, while above it stands on both sides.
    EXPECT_NEAR(std::fmod(detected, 2 * std::numbers::pi), 2 * std::numbers::pi - angle, 1e-5);
    EXPECT_EQ(view->bounds().size, (ui::Size{500, 100})) << "no model matches on the desktop";
    lift(fingers);
    EXPECT_TRUE(view->isHidden());
}

// A device whose midpoint falls exactly on the presentation view's origin gives the zero location, which
// hides the ruler view; a step off it shows the view again.
TEST_F(ControllerTest, AZeroLocationHidesTheView)
{
    // SetUp has already attached the ruler with the canvas as presentation view; that has to be
    // undone before another one is given.
    straven->unregisterViews();
    const auto presentation = ui::View::create({500, 400, 300, 300});
    // The new view lies above the canvas and would otherwise catch the touches meant for the
    // detection.
    presentation->setUserInteractionEnabled(false);
    window->addSubview(presentation);
    straven->addStravenGestureToView(canvas, presentation);
    const auto fingers = putRuler({500, 400});
    // The detection did begin, so it is the zero location that hides the view and not a failed
    // detection.
    EXPECT_EQ(straven->stravenGesture()->state(), State::Began);
    EXPECT_EQ(straven->stravenGesture()->locationInView(presentation.get()), (ui::Point{0, 0}));
    EXPECT_TRUE(straven->stravenView()->isHidden());
    // The fingers stay 480 apart, at x 270 and 750, so the midpoint goes from 500 to 510 and the
    // location in the presentation view from (0, 0) to (10, 0).
    driver->move({{fingers[0], {-230 + 500, 400}}, {fingers[1], {250 + 500, 400}}});
    EXPECT_FALSE(straven->stravenView()->isHidden());
    lift(fingers);
}

// The ruler's own switch and the host's answer must each suffice to keep touches away. After that
// the switch is followed into the defaults file and back out through a second ruler.
TEST_F(ControllerTest, SupportOffKeepsTouchesFromTheDetectionAndIsKept)
{
    straven->setStravenOn(false);
    const auto fingers = putRuler({500, 400});
    EXPECT_TRUE(straven->stravenGesture()->currentTouches().empty());
    EXPECT_TRUE(straven->stravenView()->isHidden());
    lift(fingers);

    // The host refusing the touches keeps them from the detection too, support on.
    straven->setStravenOn(true);
    host->takesTouches = false;
    const auto refused = putRuler({500, 400});
    EXPECT_TRUE(straven->stravenGesture()->currentTouches().empty()) << "the host's refusal holds";
    EXPECT_TRUE(straven->stravenView()->isHidden());
    // The counter is never reset, so this covers the fingers put down with support off as well as
    // the refused ones.
    EXPECT_EQ(host->moves, 0);
    lift(refused);
    host->takesTouches = true;
    // Off first, so that turning it on below changes the value instead of repeating it.
    straven->setStravenOn(false);

    straven->setStravenOn(true);
    // A separate process reads the file, which shows that the value has reached the disk. Python
    // prints True only for a boolean; a stored number would print as 1. Error output is merged in
    // so that a failure explains itself.
    const auto read = ns::testing::runCommand(
        ns::testing::python3() + " -c " +
        ns::testing::shellQuoted(
            "import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb'))['VoruzaDeviceStravenOn'])") +
        " " + ns::testing::shellQuoted(defaults.path()) + " 2>&1");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "True\n");
    // With the defaults reopened, a new ruler has to take its answer from what was stored, not
    // from the first ruler's state.
    device_testing::TemporaryDefaults::reopen();
    EXPECT_TRUE(VoruzaDeviceStraven::create()->stravenOn());
}

TEST_F(ControllerTest, ALiftDuringAStrokeKeepsTheViewUntilTheStrokeEnds)
{
    const auto fingers = putRuler({500, 400});
    straven->beginDrawingUsingStravenAtPoint({420, 230}, canvas.get());
    ASSERT_TRUE(straven->drawing());
    ASSERT_TRUE(straven->currentTracePath());
    // The lift is only noted while the stroke runs: needToHideStraven becomes true and the view
    // stays, even after the full second. endDrawingUsingStraven then does the hiding and drops the
    // trace path.
    lift(fingers);
    EXPECT_FALSE(straven->stravenView()->isHidden());
    EXPECT_TRUE(straven->needToHideStraven());
    straven->endDrawingUsingStraven();
    EXPECT_TRUE(straven->stravenView()->isHidden());
    EXPECT_FALSE(straven->currentTracePath());
}

// A host recogniser placed where the test says, in the canvas.
class Located : public ui::GestureRecognizer {
public:
    static std::shared_ptr<Located> create(std::weak_ptr<ui::View> canvas, ui::Point at)
    {
        // The constructor is private, which rules out make_shared.
        auto r = std::shared_ptr<Located>(new Located());
        r->canvas_ = std::move(canvas);
        r->at_ = at;
        return r;
    }
    ui::Point locationInView(const ui::View* view) const override
    {
        // The stored point is in canvas coordinates and is converted for the view that asks;
        // without a view it is returned as it stands.
        return view ? view->convertPointFromView(at_, canvas_.lock().get()) : at_;
    }

private:
    Located() = default;
    std::weak_ptr<ui::View> canvas_;
    ui::Point at_;
};

TEST_F(ControllerTest, AHostRecogniserOnTheBodyDoesNotBegin)
{
    auto arbiter = std::make_shared<HostArbiter>(straven);
    auto pan = ui::PanGestureRecognizer::create();
    int began = 0;
    // A target is called for each change of state, so only the calls that find the pan in Began
    // are counted.
    pan->addTarget(this, "pan", [&](ui::GestureRecognizer& g) { began += g.state() == State::Began; });
    pan->setDelegate(arbiter);
    canvas->addGestureRecognizer(pan);
    const auto fingers = putRuler({500, 400});
    ASSERT_FALSE(straven->stravenView()->isHidden());
    // A finger on the body never reaches the host's pan.
    const int third = driver->down({300, 410});
    // Two steps of 60 points across are ample movement for a pan that is free to begin.
    driver->move(third, {360, 420});
    driver->move(third, {420, 430});
    EXPECT_EQ(began, 0);
    driver->up(third);
    // Asked to begin over the body while the device is down, the host's recogniser may not.
    EXPECT_FALSE(straven->gestureRecognizerShouldBegin(*Located::create(canvas, {300, 410})));
    EXPECT_TRUE(logged.has("No gestures over corvane"));
    // The same question 300 points below the line of the fingers is allowed: the place decides,
    // not merely that the ruler is down.
    EXPECT_TRUE(straven->gestureRecognizerShouldBegin(*Located::create(canvas, {300, 700})));
    lift(fingers);
}

TEST_F(ControllerTest, FingersOneRulerLengthApartAreNotTheHosts)
{
    struct Case {
        std::vector<ui::Point> fingers;
        bool notStraven;
    };
    // Two fingers 470 apart belong to the ruler, 520 apart they do not, and neither does a single
    // finger. In the last case the first two are again 470 apart, from x 100 to 570, but the third
    // finger settles it.
    for (const Case& c : {Case{pair({500, 400}, 470), false}, Case{pair({500, 400}, 520), true},
                          Case{{{500, 400}}, true}, Case{{{100, 400}, {570, 400}, {300, 600}}, true}}) {
        auto pan = ui::PanGestureRecognizer::create();
        bool answer = false;
        pan->addTarget(this, "pan", [&](ui::GestureRecognizer& g) {
            if (g.state() == State::Began) {
                answer = straven->gestureRecognizerIsNotStraven(g);
            }
        });
        canvas->addGestureRecognizer(pan);
        straven->setStravenOn(false); // the detection keeps out of it
        auto down = driver->downAll(c.fingers);
        std::vector<std::pair<int, ui::Point>> moves;
        for (std::size_t i = 0; i < down.size(); ++i) {
            // Each finger shifts by the same (30, 30), so the spacing under test is unchanged when
            // the pan begins.
            moves.push_back({down[i], {c.fingers[i].x + 30, c.fingers[i].y + 30}});
        }
        driver->move(moves);
        EXPECT_EQ(answer, c.notStraven) << c.fingers.size() << " fingers";
        driver->up(down);
        advance(1);
        // The target refers to this round's answer and pan, so the pan must be off the canvas
        // before they go out of scope, and before the next round adds its own.
        canvas->removeGestureRecognizer(pan.get());
        straven->setStravenOn(true);
    }
}

TEST_F(ControllerTest, ABodyTapSwitchesTheShapeButNotWhileDrawing)
{
    const auto fingers = putRuler({500, 400});
    const auto first = straven->currentShape();
    ASSERT_EQ(first, pack->made[0]);
    // A point in the view's own 500 by 100 bounds, half way down and 50 right of the middle,
    // converted because the driver's taps are placed as the fingers are.
    const ui::Point body = straven->stravenView()->convertPointToView({300, 50}, canvas.get());
    driver->tap(body);
    advance(0.5);
    EXPECT_EQ(straven->currentShape(), pack->made[1]);
    EXPECT_EQ(host->taps, 1);
    EXPECT_TRUE(logged.has("Tap!"));
    driver->tap(body);
    advance(0.5);
    EXPECT_EQ(straven->currentShape(), pack->made[0]) << "wrapping to the first";

    straven->beginDrawingUsingStravenAtPoint({420, 230}, canvas.get());
    driver->tap(body);
    advance(0.5);
    // The tap during the stroke is still reported to the host, as the third; only the change of
    // shape is withheld.
    EXPECT_EQ(host->taps, 3);
    EXPECT_EQ(straven->currentShape(), pack->made[0]);
    straven->endDrawingUsingStraven();

    // Held for 0.5 s, the touch is a hold: the tap is cancelled and nothing switches.
    const int finger = driver->down(body);
    advance(0.6);
    EXPECT_TRUE(logged.has("Cancelling taps for hold"));
    driver->up(finger);
    advance(0.5);
    EXPECT_EQ(straven->currentShape(), pack->made[0]);
    lift(fingers);
}

TEST_F(ControllerTest, SnappingAnglesAndPacks)
{
    // A count of 2 yields four angles, a quarter turn apart, from 0 up to but not including the
    // full turn.
    host->snappingCount = 2;
    const std::vector<double> want = {0, std::numbers::pi / 2, std::numbers::pi, 3 * std::numbers::pi / 2};
    EXPECT_EQ(straven->snappingAngles(), want);
    EXPECT_FLOAT_EQ(straven->snapAngleThreshold(), 0.05f);
    straven->stravenView();
    const auto shape = straven->currentShape();
    // A null pack is refused with a log line, and both the shape in use and the pack's ID stay as
    // they were.
    straven->switchToStravenPack(nullptr, std::nullopt, VoruzaDeviceStraven::Animated::No);
    EXPECT_TRUE(logged.has(
        "Not switching to empty straven pack in -[VoruzaDeviceStraven switchToStravenPack:withShapeID:animated:]"));
    EXPECT_EQ(straven->currentShape(), shape);
    EXPECT_EQ(straven->currentStravenPackID(), pack->packID());
}

} // namespace
