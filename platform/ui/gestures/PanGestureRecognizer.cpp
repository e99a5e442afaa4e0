/*
 * Follows the centroid of the active fingers and adds up its steps as a translation in window
 * points. Each landing or lift takes a new reference centroid, so a change in the number of
 * fingers adds nothing to the sum. Translation and velocity are kept in window coordinates and
 * converted to a view's only when read. The touches' stamps time both the velocity and the rest
 * before the lift.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include "platform/ui/kernel/GestureTouches.h"

#include <algorithm>
#include <cmath>

namespace ui {

using gesture::activeCount;
using gesture::centroidOf;
using gesture::latestStamp;
using gesture::vectorToView;

Point PanGestureRecognizer::centroid() const
{
    return centroidOf(trackedTouches(), true);
}

void PanGestureRecognizer::restart(double time)
{
    last_ = centroid();
    lastTime_ = time;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    restart(latestStamp(touches)); // a finger more or less moves the centroid, not the translation
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    Point c = centroid();
    double t = latestStamp(touches);
    Point delta{c.x - last_.x, c.y - last_.y};
    // Without a later stamp the old velocity stands, which also avoids dividing by zero. A step of
    // 6 points in 0.02 s gives 300 points per second.
    if (t > lastTime_) {
        velocity_ = {delta.x / (t - lastTime_), delta.y / (t - lastTime_)};
    }
    // Summed while still Possible too, so the translation at Began already includes the distance
    // that crossed the threshold.
    origin_.x += delta.x; // origin_ holds the translation in window points
    origin_.y += delta.y;
    last_ = c;
    lastTime_ = t;
    std::size_t n = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        // The finger limits matter only for beginning. The distance must exceed the threshold:
        // with 10, a translation of (6, 8) is exactly 10 and does not begin yet.
        if (n >= minTouches_ && n <= maxTouches_ && std::hypot(origin_.x, origin_.y) > threshold_) {
            setState(GestureRecognizerState::Began);
        }
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, Event*)
{
    endTime_ = latestStamp(touches);
    std::size_t remaining = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        if (remaining == 0) {
            setState(GestureRecognizerState::Failed);
        }
    } else if (remaining < minTouches_) {
        setState(GestureRecognizerState::Ended);
    }
    if (remaining > 0) {
        // Only the reference point moves to the remaining fingers; lastTime_ stays at the last
        // movement or landing, from which stillBeforeEnd() measures.
        last_ = centroid();
    }
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorToView(origin_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // Back from the view's coordinates to the window's.
    Point unit = vectorToView({1, 0}, view), unitY = vectorToView({0, 1}, view);
    // The two converted unit vectors are the columns of the window-to-view matrix, inverted here
    // through its determinant. If the view halves both axes, det is 0.25 and a view translation of
    // (10, 0) becomes (10 * 0.5) / 0.25 = 20 window points across.
    double det = unit.x * unitY.y - unitY.x * unit.y;
    // A view that flattens an axis has no inverse, so the translation is stored unconverted.
    if (std::abs(det) < 1e-12) {
        origin_ = translation;
        return;
    }
    origin_ = {(translation.x * unitY.y - unitY.x * translation.y) / det,
               (unit.x * translation.y - translation.x * unit.y) / det};
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorToView(velocity_, view);
}

double PanGestureRecognizer::stillBeforeEnd() const
{
    return std::max(0.0, endTime_ - lastTime_);
}

void PanGestureRecognizer::reset()
{
    origin_ = {};
    last_ = {};
    lastTime_ = 0;
    endTime_ = 0;
    velocity_ = {};
}

} // namespace ui
