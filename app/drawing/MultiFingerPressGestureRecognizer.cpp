/*
 * Runs a press and hold from first touch to end. The touch callbacks keep a map of the fingers
 * that are down, and a timer started once the required count is reached decides between Began and
 * Failed. Until then, moving too far or lifting a finger fails the gesture; afterwards moves
 * report Changed, and it ends when too few fingers remain.
 */
#include "app/drawing/MultiFingerPressGestureRecognizer.h"

#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <cmath>

using ui::GestureRecognizerState;

std::shared_ptr<MultiFingerPressGestureRecognizer>
MultiFingerPressGestureRecognizer::create(const void* target, std::string actionName, Action action)
{
    // The constructor is protected, out of reach of make_shared, hence the plain new.
    std::shared_ptr<MultiFingerPressGestureRecognizer> r(new MultiFingerPressGestureRecognizer());
    if (action) {
        r->addTarget(target, std::move(actionName), std::move(action));
    }
    return r;
}

MultiFingerPressGestureRecognizer::~MultiFingerPressGestureRecognizer()
{
    // The timer callback holds a plain this, so it must not outlast the object.
    stopPressTimer();
}

void MultiFingerPressGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    if (state() != GestureRecognizerState::Possible) {
        for (const auto& t : touches) {
            ignoreTouch(t, event);
        }
        return;
    }
    auto v = view();
    for (const auto& t : touches) {
        gestureTouches_[t.get()] = t->locationInView(v.get());
    }
    // The flag stays set until reset, so one attempt starts one timer.
    if (!timerStarted_ && gestureTouches_.size() == numberOfTouchesRequired_) {
        startPressTimer();
    }
}

void MultiFingerPressGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        auto v = view();
        for (const auto& t : touches) {
            auto it = gestureTouches_.find(t.get());
            if (it == gestureTouches_.end()) {
                continue;
            }
            auto p = t->locationInView(v.get());
            // Distance is measured from where the finger landed, not from its last move: with a
            // limit of 10, (6, 8) still passes and (8, 7), about 10.6, fails.
            if (std::hypot(p.x - it->second.x, p.y - it->second.y) > allowableMovement_) {
                setState(GestureRecognizerState::Failed);
                stopPressTimer();
                return;
            }
        }
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void MultiFingerPressGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event*)
{
    endOrCancelTouches(touches, GestureRecognizerState::Ended);
}

void MultiFingerPressGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event*)
{
    endOrCancelTouches(touches, GestureRecognizerState::Cancelled);
}

void MultiFingerPressGestureRecognizer::endOrCancelTouches(const ui::TouchSet& touches, GestureRecognizerState endState)
{
    for (const auto& t : touches) {
        gestureTouches_.erase(t.get());
    }
    auto s = state();
    // With a minimum of 2, a three-finger press survives the first lift and ends at the second.
    if ((s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed) &&
        gestureTouches_.size() < minimumNumberOfTouches_) {
        setState(endState);
    } else if (s == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
        stopPressTimer();
    }
}

void MultiFingerPressGestureRecognizer::reset()
{
    gestureTouches_.clear();
    timerStarted_ = false;
}

void MultiFingerPressGestureRecognizer::startPressTimer()
{
    timerStarted_ = true;
    performAfter(minimumPressDuration_, [this] { pressDurationComplete(); });
}

void MultiFingerPressGestureRecognizer::stopPressTimer()
{
    cancelTimers();
}

void MultiFingerPressGestureRecognizer::pressDurationComplete()
{
    if (state() != GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // The count is checked again, since a finger added during the wait leaves the timer running:
    // three fingers where two are required fail here.
    setState(gestureTouches_.size() == numberOfTouchesRequired_ ? GestureRecognizerState::Began
                                                                : GestureRecognizerState::Failed);
}
