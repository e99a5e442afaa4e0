/*
 * Recognizes a press held in place by the required number of touches. Reaching that number records
 * their centroid and starts a timer; the timer begins the gesture unless movement, an extra touch
 * or an early lift has failed it first.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/ui/GestureTouches.h"

namespace ui {

using gesture::activeCount;
using gesture::centroidOf;

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    auto count = static_cast<long>(activeCount(trackedTouches()));
    if (state() == GestureRecognizerState::Possible && count > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (count == touchesRequired_ && state() == GestureRecognizerState::Possible) {
        start_ = centroidOf(trackedTouches(), true);
        // Drops any earlier timer, so the full duration is counted from this touch.
        cancelTimers();
        performAfter(minimumPressDuration_, [this] {
            // The gesture may have left Possible while the timer was waiting.
            if (state() == GestureRecognizerState::Possible) {
                setState(GestureRecognizerState::Began);
            }
        });
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        // Drift is measured from the starting centroid, not summed along the path.
        if (distance(centroidOf(trackedTouches(), true), start_) > allowableMovement_) {
            setState(GestureRecognizerState::Failed);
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
