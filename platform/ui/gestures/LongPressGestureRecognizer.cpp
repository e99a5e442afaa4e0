/*
 * Turns a set number of resting fingers into a continuous press. The landing that brings the count
 * to the required number starts a timer, and the timer moves the state from Possible to Began.
 * Until then a lift, a surplus finger or too much movement means failure; afterwards moves report
 * Changed and a lift reports Ended.
 */
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

namespace ui {

using gesture::activeCount;

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    for (const auto& t : touches) {
        // emplace keeps the location first stored for a touch, so movement is measured from there.
        starts_.emplace(t.get(), t->windowLocation());
    }
    auto count = static_cast<long>(activeCount(trackedTouches()));
    if (state() == GestureRecognizerState::Possible && count > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (count == touchesRequired_ && state() == GestureRecognizerState::Possible) {
        // Drops any earlier countdown, so the full duration runs from this landing.
        cancelTimers();
        performAfter(minimumPressDuration_, [this] {
            // The press may have failed while the timer ran.
            if (state() == GestureRecognizerState::Possible) {
                setState(GestureRecognizerState::Began);
            }
        });
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        // Fingers spreading apart leave their centroid in place but are no press.
        for (const auto& t : trackedTouches()) {
            auto start = starts_.find(t.get());
            if (start != starts_.end() && distance(t->windowLocation(), start->second) > allowableMovement_) {
                setState(GestureRecognizerState::Failed);
                return;
            }
        }
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    } else {
        setState(GestureRecognizerState::Ended);
    }
}

} // namespace ui
