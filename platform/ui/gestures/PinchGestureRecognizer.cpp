/*
 * Measures the distance between the first two active fingers and reports it as a scale relative to
 * the distance at the start. The second finger's landing sets the reference, moves update scale
 * and velocity together, and dropping below two fingers ends the gesture. setScale() takes a new
 * reference in mid-gesture, so later moves multiply the value it was given.
 */
#include "platform/ui/gestures/PinchGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

#include <cmath>

namespace ui {

using gesture::activeCount;
using gesture::isOver;
using gesture::latestStamp;

double PinchGestureRecognizer::spread() const
{
    std::vector<Point> points;
    for (const auto& t : trackedTouches()) {
        if (!isOver(*t)) {
            points.push_back(t->windowLocation());
        }
    }
    // Zero stands for fewer than two active fingers; callers check for it before dividing.
    return points.size() >= 2 ? distance(points[0], points[1]) : 0;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    if (activeCount(trackedTouches()) == 2 && state() == GestureRecognizerState::Possible) {
        initial_ = spread();
        lastTime_ = latestStamp(touches);
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    // initial_ is the divisor below, so nothing is computed while it is zero.
    if (activeCount(trackedTouches()) < 2 || initial_ <= 0) {
        return;
    }
    double s = spread();
    double t = latestStamp(touches); // the stamps, however late the touches are handled
    // With initial_ 100 and base_ 1, a distance of 150 gives 1.5. After setScale(1) there,
    // initial_ is 150 and a distance of 180 gives 1.2.
    double next = base_ * s / initial_;
    if (state() == GestureRecognizerState::Possible) {
        // Until the distance has changed by more than the threshold either way, scale_ and
        // lastTime_ stay untouched, so the first velocity is an average over the time since the
        // second finger landed.
        if (std::abs(s - initial_) > kThreshold) {
            velocity_ = t > lastTime_ ? (next - scale_) / (t - lastTime_) : 0;
            scale_ = next;
            lastTime_ = t;
            setState(GestureRecognizerState::Began);
        }
        return;
    }
    velocity_ = t > lastTime_ ? (next - scale_) / (t - lastTime_) : velocity_;
    scale_ = next;
    lastTime_ = t;
    setState(GestureRecognizerState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, Event*)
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

void PinchGestureRecognizer::setScale(double scale)
{
    base_ = scale;
    scale_ = scale;
    // Without two fingers apart there is no distance to measure from, and the old reference stays.
    if (double s = spread(); s > 0) {
        initial_ = s;
    }
}

void PinchGestureRecognizer::reset()
{
    initial_ = 0;
    base_ = 1;
    scale_ = 1;
    velocity_ = 0;
    lastTime_ = 0;
}

} // namespace ui
