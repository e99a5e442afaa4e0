/*
 * Recognizes a short, fast stroke and reports it once, with no Began or Changed phase. Landings
 * record where each finger and their centroid started; moves then check, in order, the finger
 * count, the time, each finger's own path and finally the centroid's distance and direction. A
 * lift before recognition fails the gesture.
 */
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

#include <cmath>
#include <numbers>

namespace ui {

using gesture::activeCount;
using gesture::centroidOf;
using gesture::latestStamp;

Point SwipeGestureRecognizer::centroid() const
{
    return centroidOf(trackedTouches(), true);
}

bool SwipeGestureRecognizer::alongAllowedDirection(Point moved) const
{
    unsigned heading;
    double along, across;
    // The larger component picks the heading, with ties going to the horizontal; y grows
    // downwards.
    if (std::abs(moved.x) >= std::abs(moved.y)) {
        heading = moved.x > 0 ? SwipeGestureRecognizerDirectionRight : SwipeGestureRecognizerDirectionLeft;
        along = std::abs(moved.x);
        across = std::abs(moved.y);
    } else {
        heading = moved.y > 0 ? SwipeGestureRecognizerDirectionDown : SwipeGestureRecognizerDirectionUp;
        along = std::abs(moved.y);
        across = std::abs(moved.x);
    }
    // Both the heading and the angle must fit. A movement of (50, 20) is about 22 degrees off the
    // axis and passes for Right; (50, 35) is about 35 degrees off and does not.
    return (direction_ & heading) && std::atan2(across, along) <= std::numbers::pi / 6;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    for (const auto& t : touches) {
        starts_.emplace(t.get(), t->windowLocation());
    }
    if (static_cast<long>(activeCount(trackedTouches())) > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Taken anew at each landing, so distance and time count from the last finger to come down.
    // That is also why reset() need not clear them.
    start_ = centroid();
    startTime_ = latestStamp(touches);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    // With too few fingers down the stroke is not judged yet, but nothing fails either.
    if (static_cast<long>(activeCount(trackedTouches())) != touchesRequired_) {
        return;
    }
    // Judged by the stamps: a quick stroke that a busy program handles late is still quick.
    if (latestStamp(touches) - startTime_ > kMaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    for (const auto& t : trackedTouches()) {
        auto start = starts_.find(t.get());
        if (start == starts_.end()) {
            continue;
        }
        const Point moved{t->windowLocation().x - start->second.x, t->windowLocation().y - start->second.y};
        // Fingers are checked singly because opposite movements cancel out in the centroid. If
        // only Right is allowed, one finger going 12 points right and another 12 left leave the
        // centroid still, yet the second fails the swipe. Up to the tolerance, a finger's
        // direction is ignored.
        if (std::hypot(moved.x, moved.y) > kFingerTolerance && !alongAllowedDirection(moved)) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
    Point c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    // Exactly 50 points is enough to be judged; from there the stroke either succeeds or fails at
    // once.
    if (std::hypot(dx, dy) < kMinimumDistance) {
        return;
    }
    setState(alongAllowedDirection({dx, dy}) ? GestureRecognizerStateRecognized : GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

} // namespace ui
