/*
 * Takes the angle of the line from the first active finger to the second and reports how far it
 * has turned since the second one landed. Moves wrap that difference into half a turn either way,
 * add the base set by setRotation(), and derive the velocity from the stamps. The gesture begins
 * once the turn exceeds the threshold and ends when fewer than two fingers remain.
 */
#include "platform/ui/gestures/RotationGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

#include <cmath>
#include <numbers>

namespace ui {

using gesture::activeCount;
using gesture::isOver;
using gesture::latestStamp;

double RotationGestureRecognizer::angle() const
{
    std::vector<Point> points;
    for (const auto& t : trackedTouches()) {
        if (!isOver(*t)) {
            points.push_back(t->windowLocation());
        }
    }
    return points.size() >= 2 ? std::atan2(points[1].y - points[0].y, points[1].x - points[0].x) : 0;
}

namespace {
// Brings an angle into -pi to pi. atan2 jumps between those ends, so a small turn across the seam
// looks like almost a full one: from 3.0 to -3.1 the difference is -6.1, which wraps to about
// 0.18.
double wrapAngle(double a)
{
    while (a > std::numbers::pi) {
        a -= 2 * std::numbers::pi;
    }
    while (a < -std::numbers::pi) {
        a += 2 * std::numbers::pi;
    }
    return a;
}
} // namespace

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    if (activeCount(trackedTouches()) == 2 && state() == GestureRecognizerState::Possible) {
        initial_ = angle();
        lastTime_ = latestStamp(touches);
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    if (activeCount(trackedTouches()) < 2) {
        return;
    }
    double turned = wrapAngle(angle() - initial_);
    double next = base_ + turned;
    double t = latestStamp(touches); // the stamps, however late the touches are handled
    // The turn alone is compared, not base_ plus the turn, so a rotation set beforehand cannot
    // start the gesture. Returning before lastTime_ changes makes the first velocity an average
    // since the second finger landed.
    if (state() == GestureRecognizerState::Possible && std::abs(turned) <= kThreshold) {
        return;
    }
    velocity_ = t > lastTime_ ? (next - rotation_) / (t - lastTime_) : velocity_;
    rotation_ = next;
    lastTime_ = t;
    // Rotation and velocity are stored before the state changes, so whoever reacts to the change
    // reads current values.
    setState(state() == GestureRecognizerState::Possible ? GestureRecognizerState::Began
                                                         : GestureRecognizerState::Changed);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    std::size_t remaining = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        if (remaining == 0) {
            setState(GestureRecognizerState::Failed);
        }
    } else if (remaining < 2) {
        setState(GestureRecognizerState::Ended);
    }
}

void RotationGestureRecognizer::setRotation(double radians)
{
    base_ = radians;
    rotation_ = radians;
    // Later moves count from the fingers' present angle; keeping the old reference would add the
    // turn made so far a second time.
    initial_ = angle();
}

void RotationGestureRecognizer::reset()
{
    initial_ = 0;
    base_ = 0;
    rotation_ = 0;
    velocity_ = 0;
    lastTime_ = 0;
}

} // namespace ui
