/*
 * Drives controls with simulated touches and compares logged words with what their targets, hooks
 * and delegates should have received. Several tests build a Harness, whose button appends a word
 * per control event to one list, cleared between steps so that each check sees just its own
 * events. Others replace the button with a control that logs its tracking hooks, or with listeners
 * whose lifetime is watched through weak pointers. The action sheet test works the same way
 * through a delegate that records the order of its calls.
 */
#include "platform/ui/controls/Control.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ui;
using Strings = std::vector<std::string>;

namespace {

struct Harness {
    // Members are built in this order and destroyed in reverse, so the scope is there before the
    // window and button and outlasts them. The touch driver takes the window, so it has to come
    // after it.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 400, 400});
    std::shared_ptr<Button> button = Button::buttonWithType(ButtonType::System);
    ui::testing::TouchDriver touches{window};
    Strings events;

    Harness()
    {
        window->makeKeyAndVisible();
        button->setFrame({100, 100, 50, 30});
        window->addSubview(button);
        // Every event is registered on its own with its own word, so the log tells them apart; one
        // target for a combined mask would log the same word for different events.
        const std::map<unsigned long, std::string> names = {
            {ControlEventTouchDown, "down"},
            {ControlEventTouchDragExit, "exit"},
            {ControlEventTouchDragEnter, "enter"},
            {ControlEventTouchUpInside, "up inside"},
            {ControlEventTouchUpOutside, "up outside"},
            {ControlEventTouchCancel, "cancel"},
            {ControlEventValueChanged, "value"},
        };
        for (const auto& [event, name] : names) {
            // The target pointer and the word together identify the entry, and removeTarget(&h,
            // "value", ...) relies on that pair. The lambda copies the word because the map ends
            // with the constructor, and it holds a raw this, so a Harness must not be copied or
            // moved once built.
            button->addTarget(ns::Selector(this, name, [this, name = name] { events.push_back(name); }), event);
        }
    }
};

} // namespace

TEST(ControlTest, TouchesBecomeControlEventsForTheTargets)
{
    Harness h;
    // The button spans x 100 to 150 and y 100 to 130, so (120, 110) lies inside it.
    h.touches.tap({120, 110});
    EXPECT_EQ(h.events, (Strings{"down", "up inside"}));
    EXPECT_FALSE(h.button->isHighlighted());

    // Dragged well away (beyond the slop around the bounds) and back out again.
    h.events.clear();
    int f = h.touches.down({120, 110});
    EXPECT_TRUE(h.button->isHighlighted());
    // (390, 390) is 240 points past the right edge and 260 below the bottom one, far enough to
    // count as outside whatever the slop.
    h.touches.move(f, {390, 390});
    EXPECT_FALSE(h.button->isHighlighted());
    h.touches.move(f, {130, 120});
    // The second way out makes "exit" appear twice and leaves the finger outside, so lifting it
    // gives "up outside" and not "up inside".
    h.touches.move(f, {390, 390});
    h.touches.up(f);
    EXPECT_EQ(h.events, (Strings{"down", "exit", "enter", "exit", "up outside"}));

    h.events.clear();
    // Three attempts should leave one "value" in the log: this send reaches the target, the next
    // finds it removed, and the tap meets a disabled button.
    h.button->sendActionsForControlEvents(ControlEventValueChanged);
    h.button->removeTarget(&h, "value", ControlEventValueChanged);
    h.button->sendActionsForControlEvents(ControlEventValueChanged);
    h.button->setEnabled(false);
    h.touches.tap({120, 110});
    EXPECT_EQ(h.events, (Strings{"value"}));
    EXPECT_EQ(h.button->state(), ControlStateDisabled);
}

TEST(ControlTest, RecogniserAboveTakesTheTouchFromTheControl)
{
    Harness h;
    // The recogniser sits on the window, an ancestor of the button, so the touch reaches both. The
    // button logs "down" first; once the pan is recognised it gets "cancel", with no "exit" or "up
    // outside" although the drag ends at x 220, past its edge at 150.
    h.window->addGestureRecognizer(PanGestureRecognizer::create());
    h.touches.drag({120, 110}, {220, 110});
    EXPECT_EQ(h.events, (Strings{"down", "cancel"}));
}

TEST(ControlTest, SingleTapAboveAControlLeavesTheTapToIt)
{
    Harness h;
    auto tap = TapGestureRecognizer::create();
    int taps = 0;
    tap->addTarget(&h, "tapped", [&](GestureRecognizer&) { ++taps; });
    h.window->addGestureRecognizer(tap);
    // With a second recogniser that needs two taps, the test can tell a single tap, which the
    // button keeps, from a double tap, which it loses.
    auto twice = TapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    int doubles = 0;
    twice->addTarget(&h, "doubled", [&](GestureRecognizer&) { ++doubles; });
    h.window->addGestureRecognizer(twice);

    h.touches.tap({120, 110});
    EXPECT_EQ(h.events, (Strings{"down", "up inside"}));
    EXPECT_EQ(taps, 0);
    // Time passes between the steps so that a tap is not counted as the second half of a double
    // tap with the one before.
    h.touches.advance(1);
    // (10, 10) is bare window outside the button, so here the single tap recogniser does fire.
    h.touches.tap({10, 10});
    EXPECT_EQ(taps, 1);
    h.touches.advance(1);
    h.events.clear();
    h.touches.tap({120, 110}, 2); // a double tap is not the control's: it is recognised and takes the touch
    EXPECT_EQ(doubles, 1);
    // The first tap runs to its end as usual. The double tap is recognised during the second, so
    // that one closes with "cancel" in place of "up inside".
    EXPECT_EQ(h.events, (Strings{"down", "up inside", "down", "cancel"}));
}

TEST(ControlTest, ButtonTitlesFallBackToNormalAndLabelsMeasureWithBundledFonts)
{
    // The fonts are registered before the label is measured, since the sizes checked below depend
    // on them.
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    Harness h;
    h.button->setTitle("Save", ControlStateNormal);
    h.button->setTitle("Saving", ControlStateHighlighted);
    EXPECT_EQ(h.button->currentTitle(), "Save");
    EXPECT_EQ(h.button->titleColorForState(ControlStateNormal), h.window->tintColor());
    // Holding the finger down puts the button in the highlighted state, so both the current title
    // and the label that shows it switch to "Saving".
    int f = h.touches.down({120, 110});
    EXPECT_EQ(h.button->currentTitle(), "Saving");
    EXPECT_EQ(h.button->titleLabel()->text(), "Saving");
    h.touches.up(f);
    // No title was set for the selected state, so the one for the normal state answers.
    EXPECT_EQ(h.button->titleForState(ControlStateSelected), "Save");

    auto label = Label::create();
    label->setText("Hello");
    label->sizeToFit();
    // The size is kept by value because the label is measured again with a longer text below.
    Size one = label->bounds().size;
    EXPECT_GT(one.width, 20);
    EXPECT_GT(one.height, 10);
    label->setText("Hello Hello");
    label->sizeToFit();
    // Two words and a space should be over 1.8 times as wide as one word; a label that kept its
    // old size would fail here.
    EXPECT_GT(label->bounds().width(), one.width * 1.8);
}

TEST(ActionSheetTest, ButtonOrderAndDismissal)
{
    struct Delegate : ActionSheetDelegate {
        Strings calls;
        void actionSheetClickedButtonAtIndex(ActionSheet&, long i) override
        {
            calls.push_back("clicked " + std::to_string(i));
        }
        void actionSheetWillDismissWithButtonIndex(ActionSheet&, long i) override
        {
            calls.push_back("will " + std::to_string(i));
        }
        void actionSheetDidDismissWithButtonIndex(ActionSheet& s, long i) override
        {
            // The word " visible" is added if the sheet still reports itself shown, so the plain
            // "did 1" expected below also proves that it is hidden by the time of this call.
            calls.push_back("did " + std::to_string(i) + (s.isVisible() ? " visible" : ""));
        }
    };
    auto delegate = std::make_shared<Delegate>();
    // Buttons are numbered with the destructive one first, then the others in the order given,
    // then cancel: Delete 0, Duplicate 1, Share 2, Cancel 3.
    auto sheet = ActionSheet::create("Page", delegate, "Cancel", "Delete", {"Duplicate", "Share"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Share");
    // An index past the last button gives an empty title rather than a failure.
    EXPECT_EQ(sheet->buttonTitleAtIndex(9), "");
    auto view = View::create({0, 0, 100, 100});
    sheet->showFromRect({10, 10, 5, 5}, view, true);
    EXPECT_EQ(ActionSheet::visibleActionSheets(), (std::vector<std::shared_ptr<ActionSheet>>{sheet}));
    // Although the dismissal is asked to be animated, the clock is not advanced before the check,
    // so all three delegate calls must come within this call.
    sheet->dismissWithClickedButtonIndex(1, true);
    sheet->dismissWithClickedButtonIndex(1, true); // no longer shown: nothing
    EXPECT_EQ(delegate->calls, (Strings{"clicked 1", "will 1", "did 1"}));
    EXPECT_TRUE(ActionSheet::visibleActionSheets().empty());
}

namespace {

// Tracks only touches that start in its left half, and only while they stay above y 20; logs the hooks.
class HalfTrackingControl : public Control {
public:
    static std::shared_ptr<HalfTrackingControl> create() { return make<HalfTrackingControl>(); }
    // The hook is logged before the decision, so a refusal still leaves "begin". With a width of
    // 100 the limit is x 50: a touch at window x 110 is at 10 in the control and accepted, one at
    // 190 is at 90 and refused.
    bool beginTrackingWithTouch(Touch& touch, Event*) override
    {
        hooks.push_back("begin");
        return touch.locationInView(this).x < bounds().width() / 2;
    }
    // The control's top is at window y 100, so a move to y 108 is at 8 and goes on, while one to y
    // 130 is at 30 and ends the tracking.
    bool continueTrackingWithTouch(Touch& touch, Event*) override
    {
        hooks.push_back("continue");
        return touch.locationInView(this).y < 20;
    }
    void endTrackingWithTouch(Touch*, Event*) override { hooks.push_back("end"); }
    void cancelTrackingWithEvent(Event*) override { hooks.push_back("cancel"); }
    Strings hooks;

protected:
    friend class View;
    HalfTrackingControl() = default;
};

} // namespace

TEST(ControlTest, TrackingHooksDecideWhetherATouchGoesOn)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 400, 400});
    window->makeKeyAndVisible();
    auto control = HalfTrackingControl::create();
    control->setFrame({100, 100, 100, 40});
    window->addSubview(control);
    ui::testing::TouchDriver touches{window};
    Strings events;
    // One target covers both kinds of release, so a missing "up" means that the control had given
    // up the touch, not that the finger was lifted elsewhere.
    control->addTarget(ns::Selector(&events, "up", [&events] { events.push_back("up"); }),
                       ControlEventTouchUpInside | ControlEventTouchUpOutside);

    struct Case {
        const char* what;
        Point from, to;
        Strings hooks;
        Strings events;
    } cases[] = {
        {"tracked to the end", {110, 105}, {120, 108}, {"begin", "continue", "end"}, {"up"}},
        {"refused at the start", {190, 105}, {180, 108}, {"begin"}, {}},
        {"refused on the way", {110, 105}, {110, 130}, {"begin", "continue"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control->hooks.clear();
        events.clear();
        // A refusal, at the start or on the way, is expected to be the last hook: neither "end"
        // nor "cancel" follows it, and the later release sends no event.
        touches.drag(c.from, c.to, 1, 0.1);
        EXPECT_EQ(control->hooks, c.hooks);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(control->isTracking());
    }
    const int finger = touches.down({110, 105});
    touches.cancelAll();
    // The hooks were not cleared after the last case, so the check looks at the newest entry
    // alone.
    EXPECT_EQ(control->hooks.back(), "cancel");
    static_cast<void>(finger);
}

namespace {

// The handlers differ in what they take: nothing, the button itself, or the sender as a shared
// view. The test registers them all through the same addAction.
struct Listener {
    std::vector<std::string> heard;
    std::shared_ptr<Button> ownButton; // a view holding its own control, as screens do
    void tapped() { heard.push_back("tapped"); }
    void held() { heard.push_back("held"); }
    void pressed(Button& button) { heard.push_back("pressed " + button.accessibilityLabel().value_or("")); }
    void sent(const std::shared_ptr<View>& sender) { heard.push_back(sender ? "sent by a view" : "sent by none"); }
};

} // namespace

// An action goes with its target: no call, no listing and no hold once the target has gone, and the control it
// sits on is freed with the target that keeps it.
TEST(ControlTest, AnActionOutlivesNeitherItsTargetNorItsControl)
{
    ui::testing::ApplicationScope scope;
    auto button = Button::buttonWithType(ButtonType::System);
    button->setAccessibilityLabel("ok");
    auto listener = std::make_shared<Listener>();
    button->addAction(ControlEventTouchUpInside, listener, &Listener::tapped);
    button->addAction(ControlEventTouchDown, listener, &Listener::tapped); // the same member: one action
    button->addAction(ControlEventTouchUpInside, listener, &Listener::held);
    button->addAction(ControlEventTouchUpInside, listener, &Listener::pressed);
    button->addAction(ControlEventTouchUpInside, listener, &Listener::sent);

    // Both events are sent in one call and "tapped" is registered for both, yet it is expected
    // once. The rest follow in the order they were added.
    button->sendActionsForControlEvents(ControlEventTouchUpInside | ControlEventTouchDown);
    EXPECT_EQ(listener->heard, (Strings{"tapped", "held", "pressed ok", "sent by a view"}));

    listener->heard.clear();
    button->removeAction(ControlEventTouchUpInside, listener.get(), &Listener::held);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(listener->heard, (Strings{"tapped", "pressed ok", "sent by a view"}));
    EXPECT_EQ(button->allTargets(), (std::vector<const void*>{listener.get()}));

    // The weak pointer watches the listener without holding it. After the reset below it can
    // expire only if the button keeps no strong reference.
    std::weak_ptr<Listener> gone = listener;
    listener.reset();
    EXPECT_TRUE(gone.expired()); // the control does not keep its target
    EXPECT_TRUE(button->allTargets().empty());
    EXPECT_EQ(button->allControlEvents(), 0u);
    button->sendActionsForControlEvents(ControlEventTouchUpInside); // nothing left to call

    auto owner = std::make_shared<Listener>();
    owner->ownButton = Button::buttonWithType(ButtonType::System);
    // The listener owns the button and the button's action points back at the listener. A strong
    // reference in the action would close a cycle and neither would be freed.
    owner->ownButton->addAction(ControlEventTouchUpInside, owner, &Listener::pressed);
    std::weak_ptr<Button> ownButton = owner->ownButton;
    owner.reset();
    EXPECT_TRUE(ownButton.expired()); // no cycle through the action
}
