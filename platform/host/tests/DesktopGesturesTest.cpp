/*
 * Pushes made-up SDL events through desktop::EventPump and checks what the gesture recognisers of
 * a view make of the touches that come out. An event only waits in SDL's queue until pump()
 * handles it, while scope.advance() moves the time on which holds and quiet periods run, so the
 * order of pushing, pumping and advancing is itself what the cases test. What the recognisers
 * report ends up as text in GestureView's log; buttons and keys that the pump passes on end up in
 * the fixture's `other`. Cases that loop clear the log each round, and check that no touch is left
 * down, since one would carry over into the next round.
 */
#include "platform/host/EventPump.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// As the canvas's handlers answer: the press, the pans and the pinch run together.
class Together : public ui::GestureRecognizerDelegate {
public:
    // True for any pair, so a recogniser that a test adds later, such as the three-finger pan,
    // runs beside the others too.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }
};

// The canvas's recognisers as the drawing screen sets them up: the two-finger swipes, the two-finger press,
// a pan of two or more fingers and the pinch, both waiting for the swipes to fail. What each reported is
// kept as "name state".
class GestureView {
public:
    // Sets the recognisers up completely, failure requirements included, before add() puts them on
    // the view and touches can reach them.
    GestureView(ui::Window& window)
    {
        view = ui::View::create({0, 0, 1024, 768});
        window.addSubview(view);
        swipeLeft = ui::SwipeGestureRecognizer::create();
        swipeLeft->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
        swipeLeft->setNumberOfTouchesRequired(2);
        swipeRight = ui::SwipeGestureRecognizer::create();
        swipeRight->setDirection(ui::SwipeGestureRecognizerDirectionRight);
        swipeRight->setNumberOfTouchesRequired(2);
        press = ui::LongPressGestureRecognizer::create();
        press->setNumberOfTouchesRequired(2);
        pan = ui::PanGestureRecognizer::create();
        pan->setMinimumNumberOfTouches(2);
        pinch = ui::PinchGestureRecognizer::create();
        rotation = ui::RotationGestureRecognizer::create();
        // The element type is spelled out because pan and pinch are pointers to different classes.
        // The press and the rotation get no such requirement and need not wait for the swipes.
        for (const std::shared_ptr<ui::GestureRecognizer>& r :
             {std::shared_ptr<ui::GestureRecognizer>(pan), std::shared_ptr<ui::GestureRecognizer>(pinch)}) {
            r->requireGestureRecognizerToFail(swipeLeft);
            r->requireGestureRecognizerToFail(swipeRight);
        }
        add(swipeLeft, "swipeLeft");
        add(swipeRight, "swipeRight");
        add(press, "press");
        add(pan, "pan");
        add(pinch, "pinch");
        add(rotation, "rotation");
    }
    // Tests call this too for recognisers of their own; the name becomes the first word of each
    // line in the log.
    void add(const std::shared_ptr<ui::GestureRecognizer>& r, std::string name)
    {
        r->setDelegate(together);
        // The callback keeps a plain `this`, so the object must not move while its recognisers can
        // report; the fixture holds it by unique_ptr.
        r->addTarget(this, name, [this, name](ui::GestureRecognizer& g) {
            // Indexed by the number of the state, so the words must stand in the enum's order:
            // state 3 of the pinch is logged as "pinch ended".
            static const char* states[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            log.push_back(name + " " + states[int(g.state())]);
        });
        view->addGestureRecognizer(r);
    }
    // Matches a whole line anywhere in the log. It tells neither the order nor how often the line
    // came; a test that cares compares the log itself or counts.
    bool saw(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::shared_ptr<Together> together = std::make_shared<Together>();
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft, swipeRight;
    std::shared_ptr<ui::LongPressGestureRecognizer> press;
    std::shared_ptr<ui::PanGestureRecognizer> pan;
    std::shared_ptr<ui::PinchGestureRecognizer> pinch;
    std::shared_ptr<ui::RotationGestureRecognizer> rotation;
    std::vector<std::string> log;
};

// Pairs real SDL event handling with a clock the test moves by hand; no SDL window is opened, as
// the ui::Window alone receives the touches.
class DesktopGesturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before SDL_Init: SDL would otherwise take over SIGINT and turn it into a quit
        // event, and Ctrl+C would no longer stop the test program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The events subsystem alone needs no display. When this fails the test body is not run,
        // but TearDown still is, with the pointers below still empty.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        gestures = std::make_unique<GestureView>(*window);
        pump = std::make_unique<desktop::EventPump>();
        // Writes lines such as "button 2 down" or "key z up". The cast to char fits letters, whose
        // SDL keycodes are their ASCII codes; a key such as Alt has a code far beyond a char, and
        // its line is not readable.
        pump->touches().setOtherInputHandler([this](const desktop::OtherInput& input) {
            other.push_back((input.kind == desktop::OtherInput::Kind::MouseButton
                                 ? "button " + std::to_string(input.button)
                                 : "key " + std::string(1, char(input.key))) +
                            (input.pressed ? " down" : " up"));
        });
    }
    // SDL's modifier state is global and wheel() leaves it set, so it is cleared for the next
    // test. The pump goes first, while the window and the recognisers still exist, and SDL itself
    // last.
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        pump.reset();
        gestures.reset();
        window = nullptr;
        SDL_Quit();
    }
    // SDL copies the event, so callers may change and push the same one again. A failed assertion
    // here leaves only this function: the test is marked as failed but goes on.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Queues press and release together, so one pump sees both. The modifiers travel inside the
    // events; SDL's global modifier state is not touched.
    static void key(SDL_Keycode sym, Uint16 mod)
    {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        e.key.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        push(e);
    }
    // SDL's wheel event carries no modifiers, so they are set in SDL's global state, at once and
    // not when the event is handled. They stay until the next call or TearDown; notches queued
    // together are all handled under the last state set.
    static void wheel(int x, int y, float dy, SDL_Keymod mod = KMOD_NONE)
    {
        SDL_SetModState(mod);
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        // The cast drops the fraction, leaving it to preciseY: -1.5 gives y = -1 and preciseY =
        // -1.5.
        e.wheel.y = int(dy);
        e.wheel.preciseY = dy;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        push(e);
    }
    // `which` is the number of the button, as in SDL_BUTTON_MIDDLE, not SDL's id of the mouse.
    static void button(Uint32 type, Uint8 which, int x, int y)
    {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The relative movement and the button state stay zero, so the distance of a drag can come
    // only from the positions.
    static void motion(int x, int y)
    {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }

    // Declared first and so destroyed last, after the members that depend on a running
    // application.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<GestureView> gestures;
    std::unique_ptr<desktop::EventPump> pump;
    std::vector<std::string> other;
};

// With Ctrl the key press becomes a swipe; a plain Z makes no gesture, and both its press and its
// release reach the handler.
TEST_F(DesktopGesturesTest, UndoAndRedoKeysAreTwoFingerSwipes)
{
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        const char* recognised; // nullptr: no swipe, the key goes on
    };
    const Case cases[] = {
        {SDLK_z, KMOD_LCTRL, "swipeLeft ended"},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "swipeRight ended"},
        {SDLK_y, KMOD_RCTRL, "swipeRight ended"},
        {SDLK_z, KMOD_NONE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.sym)) + " mod " + std::to_string(c.mod));
        gestures->log.clear();
        other.clear();
        key(c.sym, c.mod);
        pump->pump();
        if (c.recognised) {
            // Comparing the whole log also proves that the pan, the pinch and the press reported
            // nothing.
            EXPECT_EQ(gestures->log, std::vector<std::string>{c.recognised});
            // The swipe takes the press only; the release is still passed on, so Ctrl+Z leaves
            // just "key z up".
            EXPECT_EQ(other, std::vector<std::string>{"key " + std::string(1, char(c.sym)) + " up"});
        } else {
            EXPECT_TRUE(gestures->log.empty());
            EXPECT_EQ(other.size(), 2u);
        }
        // The swipe's fingers come and go within the one pump, with no time advanced.
        EXPECT_EQ(pump->touches().touchCount(), 0u);
    }
}

// The distance of the notches is held back while the fingers rest for the press, then reaches the
// pan in full: -1 and -1.5 make -2.5 steps.
TEST_F(DesktopGesturesTest, TheWheelPansByItsDistanceOnceTheTwoFingerPressAllowsIt)
{
    wheel(300, 200, -1);
    pump->pump();
    scope.advance(0.1);
    wheel(300, 200, -1.5f);
    pump->pump();
    // Still one pair of fingers: the second notch joined the first instead of putting down its
    // own.
    EXPECT_EQ(pump->touches().syntheticCount(), 2u);
    EXPECT_FALSE(gestures->saw("pan began")) << "the fingers hold still for the press";
    scope.advance(desktop::DesktopGestures::kPanHold);
    EXPECT_TRUE(gestures->saw("press began"));
    ASSERT_TRUE(gestures->saw("pan began"));
    const ui::Point moved = gestures->pan->translationInView(nullptr);
    EXPECT_DOUBLE_EQ(moved.x, 0);
    EXPECT_DOUBLE_EQ(moved.y, -2.5 * desktop::DesktopGestures::kWheelStep) << "down: the page goes up";
    // The extra 0.01 s takes the clock clearly past the end of the quiet time rather than onto it.
    scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
    EXPECT_TRUE(gestures->saw("pan ended"));
    EXPECT_FALSE(gestures->saw("pinch began"));
    EXPECT_FALSE(gestures->saw("swipeLeft ended"));
    EXPECT_EQ(pump->touches().touchCount(), 0u);
}

TEST_F(DesktopGesturesTest, CtrlWithTheWheelPinchesAboutThePointerAndEndsAtRest)
{
    for (float notch : {1.f, -1.f}) {
        SCOPED_TRACE(notch);
        gestures->log.clear();
        wheel(400, 300, notch, KMOD_LCTRL);
        pump->pump();
        ASSERT_TRUE(gestures->saw("pinch changed"));
        // A notch up multiplies the scale by kWheelZoom, a notch down divides by it.
        const double expected = std::pow(desktop::DesktopGestures::kWheelZoom, notch);
        EXPECT_NEAR(gestures->pinch->scale(), expected, 1e-9);
        const ui::Point centre = gestures->pinch->locationInView(nullptr);
        EXPECT_DOUBLE_EQ(centre.x, 400);
        EXPECT_DOUBLE_EQ(centre.y, 300);
        EXPECT_FALSE(gestures->saw("pan began")) << "the fingers' centre stays under the pointer";
        // This pause has to stay shorter than kWheelQuiet, or the second notch would start a new
        // pinch at scale 1 and the squared value would not be reached.
        scope.advance(0.2);
        wheel(400, 300, notch, KMOD_LCTRL);
        pump->pump();
        EXPECT_NEAR(gestures->pinch->scale(), expected * expected, 1e-9) << "a burst is one pinch";
        scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
        EXPECT_TRUE(gestures->saw("pinch ended"));
        EXPECT_DOUBLE_EQ(gestures->pinch->velocity(), 0) << "no fling back to the start";
        EXPECT_EQ(pump->touches().touchCount(), 0u);
    }
}

// A wheel's deltas come from outside: one far past any notch (a precise turn that is no number counts as its whole
// notches) leaves the fingers where a window can place them, and the gesture it joins ends at rest.
TEST_F(DesktopGesturesTest, AWheelDeltaPastAnyNotchKeepsTheFingersFinite)
{
    struct Case {
        float precise;
        int notches;
        SDL_Keymod mod;
    } cases[] = {
        {3e38f, 1, KMOD_LCTRL},
        {-3e38f, -1, KMOD_LCTRL},
        {INFINITY, INT_MAX, KMOD_LCTRL},
        {3e38f, 1, SDL_Keymod(KMOD_LCTRL | KMOD_LSHIFT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precise << " mod " << c.mod);
        // An ordinary notch first, so that the extreme one joins a gesture already running.
        wheel(400, 300, 1, c.mod);
        pump->pump();
        scope.advance(0.2);
        // Filled by hand because wheel() casts its delta to int, and neither 3e38 nor infinity
        // fits in one.
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.notches;
        e.wheel.preciseY = c.precise;
        e.wheel.mouseX = 400;
        e.wheel.mouseY = 300;
        push(e);
        pump->pump();
        const ui::GestureRecognizer* recognisers[] = {gestures->pinch.get(), gestures->rotation.get(),
                                                      gestures->pan.get()};
        for (const ui::GestureRecognizer* r : recognisers) {
            const ui::Point at = r->locationInView(nullptr);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << at.x << ", " << at.y;
        }
        // A zoom factor raised to 3e38 one way overflows to infinity and the other way drops to 0,
        // so the scale is checked at both ends.
        EXPECT_TRUE(std::isfinite(gestures->pinch->scale()) && gestures->pinch->scale() > 0)
            << gestures->pinch->scale();
        EXPECT_TRUE(std::isfinite(gestures->rotation->rotation())) << gestures->rotation->rotation();
        scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
        EXPECT_EQ(pump->touches().touchCount(), 0u);
    }
}

// A zoomable scroll view's own pinch takes Ctrl with the wheel: two notches zoom it about the pointer.
TEST_F(DesktopGesturesTest, CtrlWithTheWheelZoomsAScrollViewAboutThePointer)
{
    // Names the view that the scroll view is to scale; the test keeps the delegate alive through
    // its own shared_ptr.
    struct Zooming : ui::ScrollViewDelegate {
        std::shared_ptr<ui::View> view = ui::View::create({0, 0, 1024, 768});
        std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return view; }
    };
    auto zooming = std::make_shared<Zooming>();
    auto scroll = ui::ScrollView::create({0, 0, 1024, 768});
    scroll->addSubview(zooming->view);
    scroll->setContentSize({1024, 768});
    scroll->setDelegate(zooming);
    // Two notches must stay below this limit, or the scale would stop at 4 instead of at the
    // expected square.
    scroll->setMaximumZoomScale(4);
    // Added after the gesture view and of the same size, it lies on top and gets the touches at
    // (400, 300).
    window->addSubview(scroll);
    wheel(400, 300, 1, KMOD_LCTRL);
    pump->pump();
    scope.advance(0.2);
    wheel(400, 300, 1, KMOD_LCTRL);
    pump->pump();
    scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.5);
    const double expected = std::pow(desktop::DesktopGestures::kWheelZoom, 2);
    EXPECT_NEAR(scroll->zoomScale(), expected, 1e-9);
    // The point of the content under the pointer is still under it.
    EXPECT_NEAR((scroll->contentOffset().x + 400) / scroll->zoomScale(), 400, 1e-6);
    // The same for y. With a scale of 1.21, say, the content point 300 lies at 363, so the offset
    // must be 63, and (63 + 300) / 1.21 is 300 again.
    EXPECT_NEAR((scroll->contentOffset().y + 300) / scroll->zoomScale(), 300, 1e-6);
    EXPECT_FALSE(gestures->saw("pinch began")) << "the view under the scroll view saw nothing";
}

TEST_F(DesktopGesturesTest, CtrlShiftWithTheWheelTurnsTwoFingersAboutThePointerAndEndsAtRest)
{
    const SDL_Keymod both = SDL_Keymod(KMOD_LCTRL | KMOD_LSHIFT);
    for (float notch : {-1.f, 1.f}) {
        SCOPED_TRACE(notch);
        gestures->log.clear();
        wheel(400, 300, notch, both);
        pump->pump();
        ASSERT_TRUE(gestures->saw("rotation began"));
        // Down turns clockwise: on a screen whose y grows downwards that is a positive angle.
        EXPECT_NEAR(gestures->rotation->rotation(), -notch * desktop::DesktopGestures::kWheelTurn, 1e-9);
        const ui::Point centre = gestures->rotation->locationInView(nullptr);
        EXPECT_NEAR(centre.x, 400, 1e-9);
        EXPECT_NEAR(centre.y, 300, 1e-9);
        // The fingers circle their centre, so their distance, and with it the scale, stays as it
        // was.
        EXPECT_NEAR(gestures->pinch->scale(), 1, 1e-9) << "a turn, not a zoom";
        scope.advance(0.2);
        wheel(400, 300, notch, both);
        pump->pump();
        // Two notches down (-1) come to +2 turns of kWheelTurn, two up to -2.
        EXPECT_NEAR(gestures->rotation->rotation(), -2 * notch * desktop::DesktopGestures::kWheelTurn, 1e-9)
            << "a burst is one turn";
        scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
        EXPECT_TRUE(gestures->saw("rotation ended"));
        EXPECT_FALSE(gestures->saw("pan began"));
        EXPECT_EQ(pump->touches().touchCount(), 0u);
    }
}

// A busy program handles the wheel late: notches sent 0.1 s apart wait in the queue while the quiet time,
// which runs from the handling of the last one, passes. They go on with the gesture.
TEST_F(DesktopGesturesTest, NotchesSentTogetherButHandledLateAreOneGesture)
{
    struct Case {
        SDL_Keymod mod;
        std::string gesture;
        double before; // how long the first notch's gesture runs before the next notches are sent
    };
    // The pinch begins with its first notch and needs no time before the rest; the pan begins only
    // after kPanHold, so that passes first.
    const Case cases[] = {{KMOD_LCTRL, "pinch", 0}, {KMOD_NONE, "pan", desktop::DesktopGestures::kPanHold}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        gestures->log.clear();
        wheel(400, 300, -1, c.mod);
        pump->pump();
        scope.advance(c.before);
        // Both notches are only queued here; nothing handles them until the pump below.
        for (int sent = 0; sent < 2; ++sent) {
            scope.advance(0.1);
            wheel(400, 300, -1, c.mod);
        }
        // Past the quiet time since the last handling, with nothing pumped meanwhile.
        scope.advance(desktop::DesktopGestures::kWheelQuiet);
        // The quiet time since the last handled notch has run out by now, yet the fingers stay
        // down because more notches wait in the queue.
        EXPECT_FALSE(gestures->saw(c.gesture + " ended"));
        pump->pump();
        if (c.mod & KMOD_CTRL)
            EXPECT_NEAR(gestures->pinch->scale(), std::pow(desktop::DesktopGestures::kWheelZoom, -3), 1e-9);
        else
            EXPECT_DOUBLE_EQ(gestures->pan->translationInView(nullptr).y, -3 * desktop::DesktopGestures::kWheelStep);
        scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
        // Counted, since saw() would also be satisfied if the late notches had started a second
        // gesture.
        EXPECT_EQ(std::count(gestures->log.begin(), gestures->log.end(), c.gesture + " began"), 1);
        EXPECT_TRUE(gestures->saw(c.gesture + " ended"));
        EXPECT_EQ(pump->touches().touchCount(), 0u);
    }
}

// The counterpart of the late notches: a waiting event that is no notch does not keep the gesture
// open.
TEST_F(DesktopGesturesTest, APauseOfTheWheelLiftsTheFingersWhateverElseWaits)
{
    wheel(400, 300, -1, KMOD_LCTRL);
    pump->pump();
    scope.advance(0.1);
    motion(420, 300); // waiting, and no notch
    scope.advance(desktop::DesktopGestures::kWheelQuiet);
    // Nothing was pumped since the notch, so it is the passing of time alone that lifted the
    // fingers.
    EXPECT_TRUE(gestures->saw("pinch ended"));
    EXPECT_EQ(pump->touches().touchCount(), 0u);
    EXPECT_DOUBLE_EQ(gestures->pinch->velocity(), 0);
    gestures->log.clear();
    wheel(420, 300, -1, KMOD_LCTRL);
    pump->pump();
    EXPECT_TRUE(gestures->saw("pinch began")) << "the next notch is a pinch of its own";
    // One notch from scale 1 again; a continued pinch would stand at the square of this.
    EXPECT_NEAR(gestures->pinch->scale(), 1 / desktop::DesktopGestures::kWheelZoom, 1e-9);
    // Its fingers lift too: a touch and its recognisers hold each other until it ends.
    scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
    EXPECT_TRUE(gestures->saw("pinch ended"));
    EXPECT_EQ(pump->touches().touchCount(), 0u);
}

TEST_F(DesktopGesturesTest, NotchesBeforeCtrlsReleaseInOneReadPinch)
{
    // One read took Ctrl's press, three notches and its release: SDL's state already has Ctrl up.
    SDL_Event ctrl{};
    ctrl.key.type = SDL_KEYDOWN;
    ctrl.key.state = SDL_PRESSED;
    ctrl.key.keysym.sym = SDLK_LCTRL;
    ctrl.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    ctrl.key.keysym.mod = KMOD_LCTRL;
    push(ctrl);
    // Each call also sets SDL's modifier state to none, so only the queued key events can tell the
    // pump that Ctrl was down for these notches.
    for (int notch = 0; notch < 3; ++notch)
        wheel(400, 300, -1, KMOD_NONE);
    ctrl.key.type = SDL_KEYUP;
    ctrl.key.state = SDL_RELEASED;
    ctrl.key.keysym.mod = KMOD_NONE;
    push(ctrl);
    pump->pump();
    EXPECT_NEAR(gestures->pinch->scale(), std::pow(desktop::DesktopGestures::kWheelZoom, -3), 1e-9);
    // The release of Ctrl does not lift the fingers; the quiet time below does.
    EXPECT_EQ(pump->touches().syntheticCount(), 2u);
    scope.advance(desktop::DesktopGestures::kWheelQuiet + 0.01);
    EXPECT_TRUE(gestures->saw("pinch ended"));
    EXPECT_FALSE(gestures->saw("pinch cancelled"));
    EXPECT_FALSE(gestures->saw("press began"));
}

TEST_F(DesktopGesturesTest, AMiddleDragPansAndStaysThePensButton)
{
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 500, 400);
    motion(502, 400); // within a click's wobble
    pump->pump();
    EXPECT_EQ(pump->touches().touchCount(), 0u);
    // Now 20 right and 30 down from the press, beyond the wobble, so the drag puts its fingers
    // down.
    motion(520, 430);
    pump->pump();
    scope.advance(desktop::DesktopGestures::kPanHold);
    motion(560, 470);
    pump->pump();
    const ui::Point moved = gestures->pan->translationInView(nullptr);
    // Measured from the press at (500, 400) to (560, 470): neither the wobble nor the movement
    // made during the hold is lost.
    EXPECT_DOUBLE_EQ(moved.x, 60);
    EXPECT_DOUBLE_EQ(moved.y, 70);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 560, 470);
    pump->pump();
    EXPECT_TRUE(gestures->saw("pan ended"));
    // The button is passed on although its drag panned.
    EXPECT_EQ(other, (std::vector<std::string>{"button 2 down", "button 2 up"}));
    EXPECT_EQ(pump->touches().touchCount(), 0u);
}

TEST_F(DesktopGesturesTest, ShiftWithARightDragIsAThreeFingerDragAndNoPenButton)
{
    auto three = ui::PanGestureRecognizer::create();
    three->setMinimumNumberOfTouches(3);
    gestures->add(three, "three");
    // Set straight in SDL's state instead of through a key event; TearDown clears it.
    SDL_SetModState(KMOD_LSHIFT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 300);
    pump->pump();
    // The fingers are down from the press itself, with no movement needed first, unlike the middle
    // button's drag.
    EXPECT_EQ(pump->touches().syntheticCount(), 3u);
    scope.advance(desktop::DesktopGestures::kScrubHold);
    motion(380, 300);
    pump->pump();
    EXPECT_DOUBLE_EQ(three->translationInView(nullptr).x, 80);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 380, 300);
    pump->pump();
    EXPECT_TRUE(gestures->saw("three ended"));
    // Neither press nor release of the right button reached the handler.
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(pump->touches().touchCount(), 0u);
}

// A quick drag of 120 to either side is a swipe without a press; holding still for 0.6 s is a
// press without a swipe.
TEST_F(DesktopGesturesTest, AltWithTheLeftButtonIsTwoFingersThatMoveTogether)
{
    struct Case {
        int dx;
        double hold;
        const char* seen;
        const char* notSeen;
    } cases[] = {{-120, 0, "swipeLeft ended", "press began"},
                 {120, 0, "swipeRight ended", "press began"},
                 {0, 0.6, "press began", "swipeLeft ended"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        gestures->log.clear();
        other.clear();
        // The Alt key's press comes as an event, as from the window.
        SDL_Event alt{};
        // Alt is known from this event alone: pushing one does not change SDL's own modifier
        // state.
        alt.key.type = SDL_KEYDOWN;
        alt.key.keysym.sym = SDLK_LALT;
        push(alt);
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 400);
        // The hold needs the fingers down before time passes, hence a pump of its own; the quick
        // drags leave everything to the single pump at the end.
        if (c.hold > 0) {
            pump->pump();
            ASSERT_EQ(pump->touches().syntheticCount(), 2u);
            const ui::Point centre = gestures->press->locationInView(nullptr);
            EXPECT_DOUBLE_EQ(centre.x, 500);
            EXPECT_DOUBLE_EQ(centre.y, 400);
            scope.advance(c.hold);
        }
        // Four equal steps: for -120 the pointer passes 470, 440 and 410 and stops at 380. With dx
        // = 0 it stays in place.
        for (int step = 1; step <= 4; ++step)
            motion(500 + c.dx * step / 4, 400);
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 500 + c.dx, 400);
        // A quick drag comes in one pump with the key's release after it: the press still counts as Alt's.
        alt.key.type = SDL_KEYUP;
        push(alt);
        pump->pump();
        EXPECT_TRUE(gestures->saw(c.seen));
        EXPECT_FALSE(gestures->saw(c.notSeen));
        // Looks at lines that start with "button" only, so that key lines in `other` do not count.
        EXPECT_EQ(
            std::count_if(other.begin(), other.end(), [](const std::string& o) { return o.rfind("button", 0) == 0; }),
            0)
            << "no click of the pen";
        EXPECT_EQ(pump->touches().touchCount(), 0u);
        scope.advance(0.1);
    }
}

TEST_F(DesktopGesturesTest, AResizeLaysTheWindowOutAgainAndTouchesFollow)
{
    auto controller = ui::ViewController::create();
    auto pinned = ui::View::create({0, 0, 1024, 100});
    pinned->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    // Against the bottom edge: 668 + 100 = 768. The flexible top margin takes up the change in
    // height, so at 500 the bar's top is 668 - 268 = 400.
    pinned->setFrame({0, 668, 1024, 100});
    controller->view()->addSubview(pinned);
    window->setRootViewController(controller);
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 700;
    e.window.data2 = 500;
    push(e);
    pump->pump();
    // The one event has to reach the screen, the window and the root controller's view, each
    // checked in turn.
    EXPECT_EQ(ui::Screen::mainScreen()->bounds().size.width, 700);
    EXPECT_EQ(window->bounds().size.height, 500);
    EXPECT_EQ(controller->view()->frame().size.width, 700);
    const ui::Rect bar = pinned->frame();
    EXPECT_DOUBLE_EQ(bar.origin.y, 400) << "the bar stays at the bottom";
    EXPECT_DOUBLE_EQ(bar.size.width, 700);
    // Inside the bar only after the new layout, where it spans 400 to 500; at its old place it
    // began at 668.
    auto hit = window->hitTest({350, 450}, nullptr);
    EXPECT_EQ(hit, pinned) << "a click at its new place hits it";
}

} // namespace
