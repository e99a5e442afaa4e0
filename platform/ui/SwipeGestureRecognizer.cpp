/*
 * Recognizes a quick, nearly straight swipe by comparing the centroid of the touches with where
 * and when they started. The first move that is long enough settles it, as recognized or failed;
 * too many touches, too much time or an early lift also fail it.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/GestureTouches.h"

#include <cmath>
#include <numbers>

namespace ui {

using gesture::activeCount;
using gesture::centroidOf;

Point SwipeGestureRecognizer::centroid() const
{
    return centroidOf(trackedTouches(), true);
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    if (static_cast<long>(activeCount(trackedTouches())) > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Each added touch restarts both the position and the clock.
    start_ = centroid();
    startTime_ = now();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (static_cast<long>(activeCount(trackedTouches())) != touchesRequired_) {
        return;
    }
    if (now() - startTime_ > kMaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    Point c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    double length = std::hypot(dx, dy);
    // Too short to judge yet, so the state stays as it is.
    if (length < kMinimumDistance) {
        return;
    }
    unsigned moved;
    double along, across;
    // An exact diagonal counts as horizontal.
    if (std::abs(dx) >= std::abs(dy)) {
        moved = dx > 0 ? SwipeGestureRecognizerDirectionRight : SwipeGestureRecognizerDirectionLeft;
        along = std::abs(dx);
        across = std::abs(dy);
    } else {
        moved = dy > 0 ? SwipeGestureRecognizerDirectionDown : SwipeGestureRecognizerDirectionUp;
        along = std::abs(dy);
        across = std::abs(dx);
    }
    // The path may stray 30 degrees from its main axis: 100 along and 50 across is about 27
    // degrees and passes, 60 across is about 31 and fails.
    bool straight = std::atan2(across, along) <= std::numbers::pi / 6;
    setState((direction_ & moved) && straight ? GestureRecognizerStateRecognized : GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

} // namespace ui
