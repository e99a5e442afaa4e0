/*
 * Pushes hand-built SDL events and checks what desktop::EventPump makes of them: touches in views,
 * lifecycle calls on the application, other input, text editing and wheel scrolling. The fixture
 * starts SDL's event subsystem, shows a 1024 by 768 key window filled by a recording view, and
 * creates the pump last. A test queues events, calls pump() to deliver them, and moves the scope's
 * clock with advance() where a result depends on time. What arrived is then read from the
 * recording view, a delegate's log or a handler's vector. Tests that need the clipboard or text
 * input start SDL's video subsystem on top of the fixture.
 */
#include "platform/host/EventPump.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a view saw: one line per touch per event, in the order the event lists them.
struct Seen {
    std::string call;
    ui::TouchPhase phase;
    ui::TouchType type;
    double force, maximumForce, x, y, timestamp;
    // Size of the event's whole touch set, fingers that did not change included, so it can exceed
    // the number of touches handed to the callback. It is 0 when the call came without an event.
    std::size_t inEvent;
    long tapCount;
};

// The four callbacks go through record() into one vector, so the order across phases is kept and a
// test can index it: the entry after a press is whatever the view was told next.
class RecordingView : public ui::View {
public:
    std::vector<Seen> seen;

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override { record("began", touches, event); }
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override { record("moved", touches, event); }
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override { record("ended", touches, event); }
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override
    {
        record("cancelled", touches, event);
    }

private:
    void record(const char* call, const ui::TouchSet& touches, ui::Event* event)
    {
        // Values are copied during the callback, so an entry keeps what the touch said at that
        // moment, whatever the touch object reports after later events.
        for (const auto& t : touches) {
            auto p = t->locationInView(nullptr);
            seen.push_back({call, t->phase(), t->type(), t->force(), t->maximumPossibleForce(), p.x, p.y,
                            t->timestamp(), event ? event->allTouches().size() : 0, t->tapCount()});
        }
    }
};

// Adds one word to the log for each callback, so a single vector comparison checks order, count
// and absence together.
class Lifecycle : public ui::ApplicationDelegate {
public:
    std::vector<std::string> log;
    void applicationWillResignActive(ui::Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { log.push_back("foreground"); }
    void applicationDidBecomeActive(ui::Application&) override { log.push_back("active"); }
    void applicationWillTerminate(ui::Application&) override { log.push_back("terminate"); }
};

// SDL's event queue without video: the host's input and window events are pushed as the window system
// would send them.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before SDL_Init, which otherwise installs handlers that turn SIGINT and
        // SIGTERM into SDL_QUIT; an interrupted run would then look like a window closing.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A failed assertion here leaves SetUp and skips the test body, but TearDown still runs,
        // with window, view and pump null.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        view = std::make_shared<RecordingView>();
        view->setFrame({0, 0, 1024, 768});
        window->addSubview(view);
        pump = std::make_unique<desktop::EventPump>();
    }
    void TearDown() override
    {
        // The pump goes first, so its destructor still finds the window and a running SDL.
        // SDL_Quit comes last for the same reason.
        pump.reset();
        view = nullptr;
        window = nullptr;
        SDL_Quit();
    }

    // SDL_PushEvent answers 1 when queued, 0 when a filter dropped the event and a negative number
    // on error, so the comparison with 1 also catches a dropped event. The event is taken by value
    // because SDL wants a pointer it may write through.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // SDL gives finger positions as fractions of the window, not pixels: x 0.25 in this 1024-wide
    // window is 256. The default device 7 only has to differ from SDL_MOUSE_TOUCHID, which marks
    // fingers SDL derives from the mouse.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y, float pressure, SDL_TouchID device = 7)
    {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = pressure;
        push(e);
    }
    // The default which of 0 is an ordinary mouse; SDL_TOUCH_MOUSEID in its place marks an event
    // SDL derived from a finger. clicks is SDL's count of successive clicks and ends up as the
    // touch's tap count.
    static void mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0, Uint8 clicks = 1)
    {
        SDL_Event e{};
        e.button.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void mouseMotion(int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // A nonzero repeat marks a key-down that comes from a key being held, not from a new press.
    static void key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        push(e);
    }
    static void windowEvent(Uint8 which)
    {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = which;
        push(e);
    }
    void advance(double seconds) { scope.advance(seconds); }
    // Seconds on the clock that advance() moves, which is also the clock touch timestamps are
    // expected on, so the two can be compared directly.
    double now() const { return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count(); }

    // Declared first, so it is constructed before the window, view and pump and destroyed after
    // them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingView> view;
    std::unique_ptr<desktop::EventPump> pump;
};

TEST_F(EventPumpTest, FingersAreTouchesWithTheirPressureAsForce)
{
    finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f, 0.25f);
    // The result counts the events taken: 1 for this press, 2 for the pair of lifts below.
    EXPECT_EQ(pump->pump(), 1);
    advance(0.01);
    finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f, 0.75f);
    pump->pump();
    advance(0.01);
    const double moved = now();
    finger(SDL_FINGERMOTION, 2, 0.5f, 0.25f, 1.5f); // beyond SDL's range: the most a touch can carry
    pump->pump();
    advance(0.01);
    finger(SDL_FINGERUP, 1, 0.25f, 0.5f, 0.f);
    finger(SDL_FINGERUP, 2, 0.5f, 0.25f, 0.f);
    EXPECT_EQ(pump->pump(), 2);

    // Two presses, one move and two lifts. Although both lifts were queued before a single pump(),
    // they arrive as separate events: the first still lists both touches, the second just the one
    // that was left.
    ASSERT_EQ(view->seen.size(), 5u);
    // Refers to the vector, not to an entry, so it stays valid when the sixth touch below makes
    // the vector grow.
    const auto& s = view->seen;
    EXPECT_EQ(s[0].call, "began");
    EXPECT_DOUBLE_EQ(s[0].force, 0.25);
    EXPECT_DOUBLE_EQ(s[0].maximumForce, 1);
    // 0.25 of 1024 is 256, and 0.5 of 768 is 384.
    EXPECT_DOUBLE_EQ(s[0].x, 256);
    EXPECT_DOUBLE_EQ(s[0].y, 384);
    EXPECT_EQ(s[0].type, ui::TouchType::Direct);
    EXPECT_EQ(s[1].call, "began");
    EXPECT_DOUBLE_EQ(s[1].force, 0.75);
    EXPECT_DOUBLE_EQ(s[1].x, 768);
    EXPECT_EQ(s[1].inEvent, 2u) << "the first finger rides along, stationary";
    EXPECT_EQ(s[2].call, "moved");
    EXPECT_DOUBLE_EQ(s[2].force, 1);
    EXPECT_DOUBLE_EQ(s[2].x, 512);
    EXPECT_DOUBLE_EQ(s[2].y, 192);
    EXPECT_NEAR(s[2].timestamp, moved, 0.002) << "stamped on the run loop's clock, to SDL's millisecond";
    EXPECT_EQ(s[2].inEvent, 2u);
    EXPECT_EQ(s[3].call, "ended");
    EXPECT_EQ(s[3].inEvent, 2u);
    EXPECT_EQ(s[4].call, "ended");
    EXPECT_EQ(s[4].inEvent, 1u) << "an ended touch leaves the next events";
    EXPECT_EQ(pump->touches().touchCount(), 0u);

    // A device that reports no number presses with nothing, at the window's corner.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neither x nor pressure is a number here, and both must become 0; a NaN let through would
    // fail every later comparison, hit testing included. The good y is kept: 0.5 of 768 is 384.
    finger(SDL_FINGERDOWN, 3, nan, 0.5f, nan);
    pump->pump();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[5].force, 0);
    EXPECT_EQ(s[5].x, 0);
    EXPECT_DOUBLE_EQ(s[5].y, 384);
}

TEST_F(EventPumpTest, TheLeftButtonIsOneTouchWithoutForceAndSynthesizedPointersAreDropped)
{
    std::vector<desktop::OtherInput> other;
    pump->touches().setOtherInputHandler([&](const desktop::OtherInput& input) { other.push_back(input); });

    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    // What SDL makes of a finger for the mouse, and of the mouse for a finger: neither is a touch.
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 600, SDL_TOUCH_MOUSEID);
    mouseMotion(610, 610, SDL_TOUCH_MOUSEID);
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 600, 600, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, 1.f, SDL_MOUSE_TOUCHID);
    pump->pump();
    advance(0.02);
    mouseMotion(130, 220);
    pump->pump();
    advance(0.02);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 140, 230);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 600, 600, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERUP, 0, 0.1f, 0.1f, 0.f, SDL_MOUSE_TOUCHID);
    pump->pump();

    // Nine events were pushed and three came from a real mouse: press, move and lift. Had a
    // derived event got through, there would be a fourth entry, or a second touch in an event,
    // which the check on inEvent would show.
    ASSERT_EQ(view->seen.size(), 3u);
    for (const auto& s : view->seen) {
        EXPECT_EQ(s.type, ui::TouchType::Direct);
        EXPECT_EQ(s.force, 0);
        // Zero as the maximum sets a mouse touch apart from a finger, whose maximum is 1: the
        // touch has no force to report, which is different from pressing with none.
        EXPECT_EQ(s.maximumForce, 0) << "no force: the finger stylus takes pressure from speed";
        EXPECT_EQ(s.inEvent, 1u);
    }
    EXPECT_EQ(view->seen[0].call, "began");
    EXPECT_EQ(view->seen[1].call, "moved");
    EXPECT_DOUBLE_EQ(view->seen[1].x, 130);
    EXPECT_DOUBLE_EQ(view->seen[1].y, 220);
    EXPECT_EQ(view->seen[2].call, "ended");
    EXPECT_TRUE(other.empty()) << "a synthesized right button is dropped as well";

    // A double click is a touch with a tap count of two.
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, 0, 2);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10, 0, 2);
    pump->pump();
    ASSERT_EQ(view->seen.size(), 5u);
    // Entry 3 is the second press of the test, coming after the three entries checked above; its
    // count is the clicks value of the button event.
    EXPECT_EQ(view->seen[3].tapCount, 2);
}

TEST_F(EventPumpTest, EverySampleIsItsOwnTouchEventStampedWhenSDLSawIt)
{
    // A zig-zag of 4 ms samples that the pump found together, 20 ms after the first: each is a move of its
    // own, in order, at the time SDL stamped it on the run loop's clock.
    const desktop::EventClock clock{10020, 50.0, std::nullopt};
    // These events go straight to handle() with a clock made by hand, since SDL_PushEvent would
    // overwrite the timestamps with the present tick. The clock pairs tick 10020 with 50.0 s, so a
    // press at tick 10000 belongs at 49.98 s.
    auto motion = [](Uint32 ticks, int x, int y, Uint32 type = SDL_MOUSEMOTION) {
        SDL_Event e{};
        e.type = type;
        e.common.timestamp = ticks;
        if (type == SDL_MOUSEMOTION) {
            // The motion's button state stays zero and the sample still has to count as a move:
            // that the button is down is known from the earlier press, not from the motion.
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.clicks = 1;
        }
        return e;
    };
    auto& touches = pump->touches();
    ASSERT_TRUE(touches.handle(motion(10000, 100, 100, SDL_MOUSEBUTTONDOWN), clock));
    for (int i = 1; i <= 4; ++i)
        touches.handle(motion(Uint32(10000 + 4 * i), 100 + 5 * i, i % 2 ? 140 : 100), clock);
    touches.handle(motion(10030, 125, 100, SDL_MOUSEBUTTONUP), clock); // stamped after the pump: now at most
    const auto& s = view->seen;
    // One press, four moves and one lift. Merging the samples into their last position would leave
    // three entries and lose the zig-zag, whose y runs 140, 100, 140, 100.
    ASSERT_EQ(s.size(), 6u);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].call, "moved");
        EXPECT_DOUBLE_EQ(s[i].x, 100 + 5 * i);
        EXPECT_DOUBLE_EQ(s[i].y, i % 2 ? 140 : 100);
        // For i = 1 the tick is 10004, 16 ms before the clock's 10020, so the move is stamped 50.0
        // - 0.016 = 49.984 s.
        EXPECT_NEAR(s[i].timestamp, 50.0 - 0.020 + 0.004 * i, 1e-9);
    }
    // Tick 10030 lies 10 ms after the clock's own tick and would give 50.010 s; it is held at
    // 50.0, so no touch is stamped later than the pump that delivers it.
    EXPECT_DOUBLE_EQ(s[5].timestamp, 50.0);
    // SDL's ticks are 32 bits wide and start again at 0. From 0xFFFFFFFF to 5 is 6 ms, as 5 -
    // 0xFFFFFFFF is 6 modulo 2^32, which gives 0.994 s. The tick is numerically larger than the
    // clock's yet earlier, while 10030 above is larger and later, so a plain comparison of ticks
    // cannot tell the two cases apart.
    const desktop::EventClock wrapped{5, 1.0, std::nullopt};
    EXPECT_NEAR(wrapped.at(0xFFFFFFFFu), 1.0 - 0.006, 1e-9) << "across SDL's wrap";
}

TEST_F(EventPumpTest, OtherButtonsAndKeysGoToTheHandlerOncePerEdge)
{
    std::vector<std::string> other;
    // The lambda refers to a local vector, so pump() must not run once the test body has returned.
    pump->touches().setOtherInputHandler([&](const desktop::OtherInput& input) {
        // SDL's keycode for a printable key is its ASCII value, so the cast turns SDLK_LEFTBRACKET
        // into "[". Buttons show SDL's own numbers: 2 for the middle one, 3 for the right.
        other.push_back((input.kind == desktop::OtherInput::Kind::MouseButton
                             ? "button " + std::to_string(input.button)
                             : "key " + std::string(1, char(input.key))) +
                        (input.pressed ? " down" : " up"));
    });
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5);
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5);
    key(SDL_KEYDOWN, SDLK_LEFTBRACKET);
    key(SDL_KEYDOWN, SDLK_LEFTBRACKET, 1); // held: the window system repeats it
    key(SDL_KEYUP, SDLK_LEFTBRACKET);
    pump->pump();
    // Seven events make six lines: the repeated key-down is dropped, so a handler that toggles
    // something on "down" acts once per press.
    EXPECT_EQ(other, (std::vector<std::string>{"button 2 down", "button 2 up", "button 3 down", "button 3 up",
                                               "key [ down", "key [ up"}));
    EXPECT_TRUE(view->seen.empty());
}

TEST_F(EventPumpTest, WindowEventsAreTheLifecycle)
{
    auto delegate = std::make_shared<Lifecycle>();
    auto app = ui::Application::sharedApplication();
    app->setDelegate(delegate);
    app->launch();
    // Drops whatever launch() logged. The cases start from an active application, which is why
    // losing focus gives "resign" at once.
    delegate->log.clear();

    // The cases run in order and each starts in the state the one before it left, so they cannot
    // be reordered or run alone.
    struct Case {
        std::vector<Uint8> events;
        std::vector<std::string> expected;
        ui::ApplicationState state;
    };
    // Minimizing an active application has to resign it first and then send it to the background.
    // Focus gained while minimized changes nothing; the restore brings it back. The last case
    // repeats both events on an active application and expects no second round of calls.
    const std::vector<Case> cases{
        {{SDL_WINDOWEVENT_FOCUS_LOST}, {"resign"}, ui::ApplicationState::Inactive},
        {{SDL_WINDOWEVENT_FOCUS_GAINED}, {"active"}, ui::ApplicationState::Active},
        {{SDL_WINDOWEVENT_MINIMIZED}, {"resign", "background"}, ui::ApplicationState::Background},
        {{SDL_WINDOWEVENT_FOCUS_GAINED}, {}, ui::ApplicationState::Background},
        {{SDL_WINDOWEVENT_RESTORED}, {"foreground", "active"}, ui::ApplicationState::Active},
        {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}, {}, ui::ApplicationState::Active},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        delegate->log.clear();
        for (Uint8 e : c.events)
            windowEvent(e);
        pump->pump();
        EXPECT_EQ(delegate->log, c.expected);
        EXPECT_EQ(app->applicationState(), c.state);
    }
    app->setDelegate(nullptr);
}

TEST_F(EventPumpTest, AWindowCloseResignsGoesToTheBackgroundAndTerminatesOnce)
{
    auto delegate = std::make_shared<Lifecycle>();
    auto app = ui::Application::sharedApplication();
    app->setDelegate(delegate);
    app->launch();
    delegate->log.clear();

    // A touch that is down when the window closes ends as cancelled, before the application resigns.
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 0.5f);
    pump->pump();
    // SDL sends both when the last window closes; then more input that must not arrive.
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    // Either event alone asks for the end. With both in the queue the application must still
    // terminate once, so the second one has to find the closing already done.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f, 0.5f);
    pump->pump();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"resign", "background", "terminate"}));
    // The first finger's press and its cancellation. The second finger was queued behind the quit
    // in the same pump() and must leave no entry.
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[1].call, "cancelled");
    EXPECT_TRUE(app->isClosing());
    app->setDelegate(nullptr);
}

} // namespace

namespace {
// Clicks and dismissals are kept apart because they are checked at different times: the click
// right after the pump, the dismissal after some time has passed.
struct AlertAnswers : ui::AlertViewDelegate {
    std::vector<long> clicked, dismissed;
    void alertViewClickedButtonAtIndex(ui::AlertView&, long i) override { clicked.push_back(i); }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, long i) override { dismissed.push_back(i); }
};
} // namespace

TEST_F(EventPumpTest, AClickGoesToTheAlertOverTheKeyWindowAndAnswersIt)
{
    auto answers = std::make_shared<AlertAnswers>();
    auto alert = ui::AlertView::create("Access Required", "Sign in with a different account.", answers, "OK", {});
    alert->show();
    const ui::Rect button = alert->buttonFrameAtIndex(0);
    // An alert that was not laid out would give an empty frame, and the click computed from it
    // further down would miss the button.
    ASSERT_GT(button.width(), 0);

    // On the veil: the alert's window takes it, the view under it sees nothing.
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20);
    pump->pump();
    EXPECT_TRUE(view->seen.empty());
    EXPECT_TRUE(alert->isVisible());

    advance(1);
    // The middle of the button, cut to whole pixels because SDL's mouse positions are integers.
    const int x = int(button.minX() + button.width() / 2), y = int(button.minY() + button.height() / 2);
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
    pump->pump();
    EXPECT_EQ(answers->clicked, (std::vector<long>{0}));
    // The dismissal gets 0.3 s of clock time after the click before it is looked for.
    advance(0.3);
    EXPECT_EQ(answers->dismissed, (std::vector<long>{0}));
    EXPECT_TRUE(view->seen.empty());
}

namespace {

// Allows each change and keeps the replacement text, so a deletion shows up as an empty string and
// a paste as one entry with the whole text.
struct CapturingDelegate : ui::TextFieldDelegate {
    std::vector<std::string> replacements;
    bool textFieldShouldChangeCharactersInRange(ui::TextField&, cg::TextRange, const std::string& s) override
    {
        replacements.push_back(s);
        return true;
    }
};

// The text is copied into a fixed array inside the event, cut if too long and always terminated,
// so the caller's string need not outlive the call. start and length matter for SDL_TEXTEDITING
// and are ignored for SDL_TEXTINPUT.
void textEvent(Uint32 type, const char* text, int start = 0, int length = 0)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT) {
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    } else {
        SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
        e.edit.start = start;
        e.edit.length = length;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << "text events are let in only while a field edits";
}

// A press and its release, both carrying the modifier in the event itself; no separate Shift or
// Ctrl key is pushed. Nor is any text: as with SDL, the character a key types comes in its own
// event, so a test that types "[" pushes both.
void keyWith(SDL_Keycode sym, Uint16 mod)
{
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

} // namespace

TEST_F(EventPumpTest, TypedTextComposingAndEditingKeysGoToTheFieldBeingEdited)
{
    // The dummy video driver keeps a clipboard in the process.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The driver is chosen during this call, so the hint has to be set before it. The fixture
    // started events alone, and SDL's clipboard belongs to the video subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    auto field = ui::TextField::create({100, 100, 300, 32});
    auto delegate = std::make_shared<CapturingDelegate>();
    field->setDelegate(delegate);
    window->addSubview(field);
    std::vector<int> keys;
    pump->touches().setOtherInputHandler([&](const desktop::OtherInput& in) {
        // Releases are left out, so one keyWith() adds at most one entry.
        if (in.kind == desktop::OtherInput::Kind::Key && in.pressed)
            keys.push_back(in.key);
    });

    pump->pump();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no field, no text input";
    keyWith(SDLK_LEFTBRACKET, 0);
    pump->pump();
    EXPECT_EQ(keys, std::vector<int>{SDLK_LEFTBRACKET}) << "with no field keys go to other input";

    // The field covers x 100 to 400 and y 100 to 132, so (390, 116) lies inside it. The click
    // begins editing, and that in turn switches on SDL's text input.
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 390, 116);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 390, 116);
    pump->pump();
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(SDL_IsTextInputActive());

    // The literal is split because "e" is a hexadecimal digit: written in one piece, the escape
    // before it would swallow the letter.
    textEvent(SDL_TEXTINPUT, "Gr\xC3\xBC\xC3\x9F"
                             "e");
    keyWith(SDLK_LEFTBRACKET, 0);
    textEvent(SDL_TEXTINPUT, "[");
    pump->pump();
    // One "[" and not two: the key press goes to the field but types nothing, and the text event
    // brings the character.
    EXPECT_EQ(field->text(), "Gr\xC3\xBC\xC3\x9F"
                             "e[");
    EXPECT_EQ(keys.size(), 1u) << "the key went to the field, not to other input";

    // Composing shows marked text; the committed text replaces it.
    textEvent(SDL_TEXTEDITING, "k", 1, 0);
    pump->pump();
    // The location counts characters, not bytes: the text before the marked "k" has six characters
    // in eight bytes of UTF-8.
    EXPECT_EQ(field->markedTextRange(), (cg::TextRange{6, 1}));
    textEvent(SDL_TEXTEDITING, "\xE3\x81\x8B", 1, 0);
    textEvent(SDL_TEXTINPUT, "\xE3\x81\x8B");
    pump->pump();
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_EQ(field->text(), "Gr\xC3\xBC\xC3\x9F"
                             "e[\xE3\x81\x8B");

    // Shift+Left twice and Ctrl+X cut into SDL's clipboard; Home and Ctrl+V paste it through the delegate.
    keyWith(SDLK_LEFT, KMOD_LSHIFT);
    // Each Shift+Left extends the selection by one character from the end of the text, so Ctrl+X
    // takes the last two, one of them three bytes long.
    keyWith(SDLK_LEFT, KMOD_LSHIFT);
    keyWith(SDLK_x, KMOD_LCTRL);
    pump->pump();
    char* clip = SDL_GetClipboardText();
    // A check that does not abort the test, so the SDL_free() below is reached even on a mismatch;
    // the string belongs to the caller.
    EXPECT_STREQ(clip, "[\xE3\x81\x8B");
    SDL_free(clip);
    EXPECT_EQ(field->text(), "Gr\xC3\xBC\xC3\x9F"
                             "e");
    delegate->replacements.clear();
    keyWith(SDLK_HOME, 0);
    keyWith(SDLK_v, KMOD_LCTRL);
    keyWith(SDLK_BACKSPACE, 0);
    pump->pump();
    EXPECT_EQ(field->text(), "[Gr\xC3\xBC\xC3\x9F"
                             "e")
        << "the pasted text, its last character rubbed out";
    // The delegate was asked twice: once with the whole pasted text and once with an empty string
    // for Backspace. Home put the caret at the start, so after the paste it stood behind the
    // second pasted character, and that is the one removed.
    EXPECT_EQ(delegate->replacements, (std::vector<std::string>{"[\xE3\x81\x8B", ""}));

    // Text from another program's copy comes in on paste.
    SDL_SetClipboardText("!");
    // The caret is still behind the leading "[" after the Backspace; without End the "!" would
    // land there.
    keyWith(SDLK_END, 0);
    keyWith(SDLK_v, KMOD_LCTRL);
    pump->pump();
    EXPECT_EQ(field->text(), "[Gr\xC3\xBC\xC3\x9F"
                             "e!");

    // Text input is checked after another pump(), which gives the pump its turn to notice that no
    // field is editing any more.
    window->endEditing(false);
    pump->pump();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "text input stops with editing";
    keyWith(SDLK_LEFTBRACKET, 0);
    pump->pump();
    EXPECT_EQ(keys.size(), 2u);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(EventPumpTest, TheWheelScrollsTheTopmostScrollViewThatCanMoveThatWay)
{
    // The outer view has 4000 - 768 = 3232 points of vertical room and none sideways; the inner
    // one has 2000 - 512 = 1488 sideways and none vertically. Neither reaches past x 512, which
    // leaves the right half of the window without a scroll view for the last step.
    auto outer = ui::ScrollView::create({0, 0, 512, 768});
    outer->setContentSize({512, 4000});
    auto inner = ui::ScrollView::create({0, 0, 512, 200});
    inner->setContentSize({2000, 200}); // sideways only
    outer->addSubview(inner);
    window->addSubview(outer);
    auto wheel = [](int x, int y, float dx, float dy) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = dx;
        e.wheel.preciseY = dy;
        // The whole count is cut toward zero, so a turn of 0.5 has x 0 and moves something only if
        // the precise value is used.
        e.wheel.x = int(dx);
        e.wheel.y = int(dy);
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        push(e);
    };
    // Three notches down over the inner view, which cannot move down: the outer one takes them.
    for (int i = 0; i < 3; ++i)
        wheel(100, 100, 0, -1);
    pump->pump();
    // Three notches of 40 points. Turning the wheel down is negative in SDL and makes the offset
    // grow.
    EXPECT_EQ(outer->contentOffset().y, 120);
    EXPECT_TRUE(outer->isDragging());
    advance(0.2);
    EXPECT_FALSE(outer->isDragging()) << "the pause ends the drag";
    // A precise sideways turn moves the inner one by its fraction.
    wheel(100, 10, 0.5f, 0);
    // The outer view has moved by 120, so the inner one now covers y -120 to 80 in the window. The
    // pointer at y 10 is on it; at the earlier y 100 it no longer would be.
    pump->pump();
    EXPECT_EQ(inner->contentOffset().x, 20);
    EXPECT_EQ(outer->contentOffset().y, 120);
    // A precise turn that is no number counts as its whole notches.
    for (float precise : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.x = 1;
        e.wheel.preciseX = precise;
        e.wheel.mouseX = 100;
        e.wheel.mouseY = 10;
        push(e);
    }
    pump->pump();
    // From 20, the two events with NaN and infinity each add one whole notch: 20 + 2 * 40 = 100.
    EXPECT_EQ(inner->contentOffset().x, 100);
    advance(0.2);
    // Where no scroll view can move, the wheel stays the desktop's two-finger pan.
    wheel(800, 100, 0, -1);
    pump->pump();
    EXPECT_FALSE(view->seen.empty()) << "the pan's touches reach the view beside";
    advance(1);
}

namespace {
void pushNotchDown(int x, int y)
{
    SDL_Event e{};
    e.wheel.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.preciseY = -1;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
} // namespace

TEST_F(EventPumpTest, AListAtItsEndKeepsTheWheelAndStaysThere)
{
    auto list = ui::ScrollView::create({0, 0, 512, 768});
    list->setContentSize({512, 1000});
    // 1000 - 768 = 232 is the last offset of this content, so the list starts exactly at its end.
    list->setContentOffset({0, 232});
    window->addSubview(list);
    // Notches down at its end, longer apart than the pan's hold: no pan pulls it on, no touch reaches the view.
    for (int i = 0; i < 3; ++i) {
        pushNotchDown(200, 300);
        pump->pump();
        // Waiting longer than the pan's hold makes each notch stand alone: a pan begun by one
        // could not hide what the next does.
        advance(desktop::DesktopGestures::kPanHold + 0.05);
        EXPECT_EQ(list->contentOffset().y, 232) << i;
        EXPECT_FALSE(list->isDragging()) << i;
    }
    EXPECT_TRUE(view->seen.empty());
    // The next page comes in: the notches scroll it on.
    list->setContentSize({512, 4000});
    pushNotchDown(200, 300);
    pump->pump();
    // The longer content leaves room below 232, so the same notch now adds its 40 points.
    EXPECT_EQ(list->contentOffset().y, 272);
    advance(1);
}

TEST_F(EventPumpTest, NotchesWhileTheWheelsPanRunsStayItsOwnOnAListThatGrowsUnderIt)
{
    // A list whose first page does not fill it cannot move: the notch is the desktop's two-finger pan, which pulls
    // it down past its end as it always bounces.
    auto list = ui::ScrollView::create({0, 0, 512, 768});
    // 700 points of content in a frame of 768 leave nothing to scroll, yet with the vertical
    // bounce switched on below, a drag can still pull the list.
    list->setContentSize({512, 700});
    list->setAlwaysBounceVertical(true);
    window->addSubview(list);
    pushNotchDown(200, 300);
    pump->pump();
    advance(desktop::DesktopGestures::kPanHold + 0.05);
    pushNotchDown(200, 300);
    pump->pump();
    EXPECT_GT(list->contentOffset().y, 0) << "the pan pulls it";
    // The next page comes in under the fingers: the list could take the notches itself now, and the pan would
    // throw back what they scrolled.
    list->setContentSize({512, 4000});
    for (int i = 0; i < 3; ++i) {
        advance(0.05);
        pushNotchDown(200, 300);
        pump->pump();
    }
    advance(1);
    EXPECT_FALSE(list->isDragging());
    // Two notches came before the page and three after, which makes five steps. A lost notch would
    // leave four, and one that both scrolled the list and fed the pan would make more than five.
    // The second of clock time before the check lets the pan end first.
    EXPECT_EQ(list->contentOffset().y, 5 * desktop::DesktopGestures::kWheelStep)
        << "each notch moved the list once, by the pan";
}

TEST_F(EventPumpTest, TypedTextReturnAndTheEditCommandsGoToATextViewBeingEdited)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The bundled faces alone, so the caret's places are the same whatever fonts the machine has.
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    // Hides the fixture's recording view of the same name for the rest of this test, so
    // view->text() and the responder checks mean the text view.
    auto view = ui::TextView::create({100, 100, 300, 120});
    view->setFont(cg::Font::systemFont(15));
    window->addSubview(view);
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 130);
    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 130);
    pump->pump();
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());

    // The caret's place is judged on Latin lines, drawn by the bundled face on every machine; the Chinese line
    // only shows that typed text of any script arrives whole (its glyphs come from whatever face the machine has).
    textEvent(SDL_TEXTINPUT, "\xE4\xBD\xA0\xE5\xA5\xBD");
    // Return arrives as a key with no text event, and the text view itself has to turn it into a
    // line break.
    keyWith(SDLK_RETURN, 0);
    textEvent(SDL_TEXTINPUT, "Bonjour");
    keyWith(SDLK_RETURN, 0);
    textEvent(SDL_TEXTINPUT, "de");
    keyWith(SDLK_UP, 0);
    textEvent(SDL_TEXTINPUT, "!");
    pump->pump();
    // The caret stood after "de" on the last line. Up looks for the place nearest to that
    // horizontal position on the line above, which is after "Bo", so the "!" lands between "Bo"
    // and "njour". The outcome depends on glyph widths, hence the fixed font and size.
    EXPECT_EQ(view->text(), "\xE4\xBD\xA0\xE5\xA5\xBD\nBo!njour\nde") << "Up kept the caret's place on the line above";

    keyWith(SDLK_a, KMOD_LCTRL);
    keyWith(SDLK_c, KMOD_LCTRL);
    pump->pump();
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "\xE4\xBD\xA0\xE5\xA5\xBD\nBo!njour\nde");
    SDL_free(clip);

    window->endEditing(false);
    pump->pump();
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(SDL_IsTextInputActive());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
