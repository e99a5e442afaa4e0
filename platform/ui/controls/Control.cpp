/*
 * Turns the touches a view receives into highlight changes and control events, and calls the
 * actions registered for those events. Registration fills one list of entries, each pairing a
 * selector with a mask of events; the touch methods build a mask and pass it to
 * sendActionsForControlEvents, which runs the entries that overlap it. touchesBegan sets
 * tracking_, and the moved, ended and cancelled methods do nothing unless it is set. The state
 * setters finish with stateDidChange, the hook through which subclasses react.
 */
#include "platform/ui/controls/Control.h"

#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace ui {

namespace {
// Touches count as inside a little beyond the edges, as on the platform.
constexpr double kTrackingSlop = 70;
} // namespace

std::shared_ptr<Control> Control::create(const Rect& frame)
{
    auto control = make<Control>();
    control->setFrame(frame);
    return control;
}

void Control::addTarget(ns::Selector action, unsigned long events)
{
    if (!action || events == 0) {
        return;
    }
    // Target and name identify an action: adding it again for touch-up inside (64) after
    // touch-down (1) leaves one entry with mask 65, so a send calls it once.
    for (auto& e : actions_) {
        if (e.action.target() == action.target() && e.action.name() == action.name()) {
            e.events |= events;
            return;
        }
    }
    actions_.push_back(Entry{std::move(action), events, {}, false});
}

void Control::addOwnedAction(ns::Selector action, unsigned long events, std::weak_ptr<const void> owner)
{
    // Purged before the search, or a new target at a reused address could merge into a dead entry
    // and vanish with it.
    dropActionsOfGoneTargets();
    if (events == 0)
        return;
    for (auto& e : actions_) {
        if (e.action.target() == action.target() && e.action.name() == action.name()) {
            e.events |= events;
            return;
        }
    }
    // The owned flag is needed because an empty weak pointer also reads as expired: without it,
    // entries from addTarget would be dropped as gone.
    actions_.push_back(Entry{std::move(action), events, std::move(owner), true});
}

void Control::dropActionsOfGoneTargets()
{
    // A gone target's address may be another object's by now: its actions must not answer for it.
    std::erase_if(actions_, [](const Entry& e) { return e.ownerGone(); });
}

void Control::removeTarget(const void* target, const std::string& actionName, unsigned long events)
{
    dropActionsOfGoneTargets();
    for (auto& e : actions_) {
        if ((!target || e.action.target() == target) && (actionName.empty() || e.action.name() == actionName)) {
            // Only the given bits go: taking 64 from a mask of 65 leaves 1, and the entry stays
            // until its mask is 0.
            e.events &= ~events;
        }
    }
    std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

std::vector<const void*> Control::allTargets() const
{
    std::vector<const void*> out;
    for (const auto& e : actions_) {
        // A const method can't purge the list, so gone targets are skipped instead.
        if (e.ownerGone())
            continue;
        if (std::find(out.begin(), out.end(), e.action.target()) == out.end()) {
            out.push_back(e.action.target());
        }
    }
    return out;
}

unsigned long Control::allControlEvents() const
{
    unsigned long all = 0;
    for (const auto& e : actions_) {
        if (!e.ownerGone())
            all |= e.events;
    }
    return all;
}

void Control::sendActionsForControlEvents(unsigned long events)
{
    // An action may release the last outside reference to this control, which must live until the
    // loop ends.
    auto keep = shared_from_this();
    dropActionsOfGoneTargets();
    auto actions = actions_; // an action may change the list
    // Running over the copy means an action added during the send waits for the next one, and a
    // plain one removed during it still runs.
    for (const auto& e : actions) {
        if (e.events & events) {
            e.action();
        }
    }
}

void Control::setEnabled(bool enabled)
{
    setObservedValue("enabled", enabled_, enabled);
    // Cleared directly rather than through setHighlighted, so stateDidChange runs once for both
    // changes.
    if (!enabled) {
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    setObservedValue("selected", selected_, selected);
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    setObservedValue("highlighted", highlighted_, highlighted);
    stateDidChange();
}

unsigned long Control::state() const
{
    // The bits combine: highlighted and selected together give 1 | 4 = 5, while normal is the
    // absence of all three.
    unsigned long s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

std::shared_ptr<View> Control::hitTest(Point point, Event* event)
{
    // A disabled control returns null without searching its subviews, so they can't be hit through
    // it either.
    return enabled_ ? View::hitTest(point, event) : nullptr;
}

bool Control::inside(const Touch& touch) const
{
    Point p = touch.locationInView(this);
    Rect b = bounds();
    // Edges count as inside: bounds from 0 to 100 accept x from -70 to 170.
    return p.x >= b.minX() - kTrackingSlop && p.x <= b.maxX() + kTrackingSlop && p.y >= b.minY() - kTrackingSlop &&
           p.y <= b.maxY() + kTrackingSlop;
}

bool Control::beginTrackingWithTouch(Touch&, Event*)
{
    return true;
}

bool Control::continueTrackingWithTouch(Touch&, Event*)
{
    return true;
}

void Control::endTrackingWithTouch(Touch*, Event*) {}

void Control::cancelTrackingWithEvent(Event*) {}

void Control::touchesBegan(const TouchSet& touches, Event* event)
{
    if (touches.empty() || !enabled_) {
        return;
    }
    // Tracking and highlight are set before the event goes out, so touch-down actions already see
    // the pressed state.
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned long events = ControlEventTouchDown;
    if (touches.front()->tapCount() > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events);
    // tracking_ is tested again because an action just sent may have ended the tracking.
    // Touch-down has gone out even if the begin hook then refuses.
    if (tracking_ && !beginTrackingWithTouch(*touches.front(), event)) {
        tracking_ = false;
        setHighlighted(false);
    }
}

void Control::touchesMoved(const TouchSet& touches, Event* event)
{
    if (!tracking_ || touches.empty()) {
        return;
    }
    if (!continueTrackingWithTouch(*touches.front(), event)) {
        tracking_ = false;
        setHighlighted(false);
        return;
    }
    bool now = inside(*touches.front());
    unsigned long events = now ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds to the drag event: moving out sends 8 | 32 = 40. touchInside_ starts
    // true, so a first move that lands outside counts as an exit.
    if (now != touchInside_) {
        events |= now ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    touchInside_ = now;
    setHighlighted(now);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, Event* event)
{
    if (!tracking_ || touches.empty()) {
        return;
    }
    // The hook still sees tracking_ set, whereas the actions sent below see it cleared and the
    // highlight gone.
    endTrackingWithTouch(touches.front().get(), event);
    tracking_ = false;
    bool in = inside(*touches.front());
    touchInside_ = in;
    setHighlighted(false);
    sendActionsForControlEvents(in ? (ControlEventTouchUpInside | ControlEventPrimaryActionTriggered)
                                   : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, Event* event)
{
    if (!tracking_) {
        return;
    }
    // The touch set is ignored, so unlike an end, a cancel works with an empty one.
    cancelTrackingWithEvent(event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace ui
