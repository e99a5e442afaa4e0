/*
 * Counts taps by following how many fingers are down. A tap spans from the first landing to the
 * moment down_ returns to zero, and it counts if enough fingers were down together at its peak.
 * Between taps a timer runs that fails the gesture unless the next landing cancels it. Moving too
 * far, or landing too many fingers or too far from the first tap, also fails it.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

#include <algorithm>

namespace ui {

using gesture::centroidOf;
using gesture::toView;

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    if (down_ == 0) {
        cancelTimers(); // the next tap came in time
        // Only the first tap sets the reference point; later taps are compared with it, not with
        // each other.
        if (taps_ == 0) {
            start_ = centroidOf(touches, true);
        }
    }
    for (const auto& t : touches) {
        // Assignment, not emplace: entries outlive a single tap, and a touch seen again must be
        // measured from its new landing.
        starts_[t.get()] = t->windowLocation();
    }
    down_ += static_cast<long>(touches.size());
    maxDownInTap_ = std::max(maxDownInTap_, down_);
    // Each landing must lie within 4 * 10 = 40 points of the first one, which leaves room for
    // several fingers and for inexact repeat taps.
    if (down_ > touchesRequired_ || distance(centroidOf(touches, true), start_) > 4 * kAllowableMovement) {
        setState(GestureRecognizerState::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    for (const auto& t : touches) {
        auto it = starts_.find(t.get());
        if (it != starts_.end() && distance(t->windowLocation(), it->second) > kAllowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, Event*)
{
    // Overwritten by each lift, so the location is that of the last fingers to rise. reset()
    // leaves it alone, so it can still be read afterwards.
    location_ = centroidOf(touches, false);
    down_ -= static_cast<long>(touches.size());
    if (down_ > 0) {
        return;
    }
    down_ = 0;
    // The peak counts, as fingers may land and lift at different moments. With two required, one
    // finger lifting before the other lands leaves a peak of 1 and fails.
    if (maxDownInTap_ < touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    maxDownInTap_ = 0;
    // With two taps required, the first lift makes taps_ 1 and starts the timer; the second makes
    // it 2 and recognizes.
    if (++taps_ >= tapsRequired_) {
        setState(GestureRecognizerStateRecognized);
        return;
    }
    performAfter(kMaximumTapInterval, [this] {
        // The timer does not fail a recognizer that is itself waiting for another one to fail.
        if (state() == GestureRecognizerState::Possible && !isWaitingForFailure()) {
            setState(GestureRecognizerState::Failed);
        }
    });
}

bool TapGestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer& other) const
{
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    // A single tap does not prevent a double tap, but a double tap may prevent a single one. For
    // other kinds of recognizer the cast gives null and the answer is true.
    return !(tap && tap->numberOfTapsRequired() > numberOfTapsRequired());
}

Point TapGestureRecognizer::locationInView(const View* view) const
{
    return toView(location_, view);
}

void TapGestureRecognizer::reset()
{
    starts_.clear();
    taps_ = 0;
    down_ = 0;
    maxDownInTap_ = 0;
}

} // namespace ui
