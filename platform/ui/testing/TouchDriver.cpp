/*
 * Turns finger numbers into touches and sends them to the application as events, running the main
 * loop until idle after each. Every gesture ends in sendWith, which reads the touches still down
 * from one map; a second map keeps lifted ones so a test can still look at them. Times come from
 * the current clock, which advance moves on between steps.
 */
#include "platform/ui/testing/TouchDriver.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <chrono>

namespace ui::testing {

namespace {
ns::Clock::Duration touchDriverSeconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

double now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}
} // namespace

TouchDriver::TouchDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

std::shared_ptr<Touch> TouchDriver::touch(int finger) const
{
    auto it = all_.find(finger);
    return it == all_.end() ? nullptr : it->second;
}

void TouchDriver::sendWith(const std::vector<std::shared_ptr<Touch>>& changed)
{
    double t = now() - stampLag_;
    Event event;
    event.setTimestamp(t);
    TouchSet touches;
    for (auto& [finger, touch] : active_) {
        bool isChanged = std::find(changed.begin(), changed.end(), touch) != changed.end();
        if (!isChanged) {
            touch->setPhase(TouchPhase::Stationary);
        }
        // Only changed touches take the new stamp, lag included; a resting finger keeps the time
        // of its last change.
        touch->setTimestamp(isChanged ? t : touch->timestamp());
        touches.push_back(touch);
    }
    event.setTouches(touches);
    Application::sharedApplication()->sendEvent(event);
    // Ended and cancelled touches leave only after the event went out, since that event must still
    // carry them.
    for (auto it = active_.begin(); it != active_.end();) {
        auto phase = it->second->phase();
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    ns::RunLoop::main().runUntilIdle();
}

int TouchDriver::downWith(const TouchDetails& details)
{
    int finger = next_++;
    auto t = Touch::create();
    t->setWindow(window_);
    t->setWindowLocation(details.location);
    t->setPhase(TouchPhase::Began);
    t->setType(details.type);
    t->setForce(details.force, details.maximumPossibleForce);
    t->setAltitudeAngle(details.altitudeAngle);
    t->setAzimuthAngle(details.azimuthAngle);
    double time = now();
    // A touch counts as a repeat when it lands at most 0.35 s after the last lift and at most 10
    // away from it. The time starts at -1, meaning no lift yet, so the first touch gets count 1.
    bool repeat = lastTapTime_ >= 0 && time - lastTapTime_ <= 0.35 && distance(details.location, lastTapPoint_) <= 10;
    t->setTapCount(repeat ? lastTapCount_ + 1 : 1);
    active_[finger] = t;
    all_[finger] = t;
    sendWith({t});
    return finger;
}

std::vector<int> TouchDriver::downAll(const std::vector<Point>& locations)
{
    std::vector<int> fingers;
    std::vector<std::shared_ptr<Touch>> changed;
    for (const auto& p : locations) {
        int finger = next_++;
        auto t = Touch::create();
        t->setWindow(window_);
        t->setWindowLocation(p);
        t->setPhase(TouchPhase::Began);
        active_[finger] = t;
        all_[finger] = t;
        fingers.push_back(finger);
        changed.push_back(t);
    }
    // One event for all of them, so the fingers land together rather than one after another.
    sendWith(changed);
    return fingers;
}

void TouchDriver::move(int finger, Point location, double force)
{
    auto it = active_.find(finger);
    if (it == active_.end()) {
        return;
    }
    it->second->setWindowLocation(location);
    it->second->setPhase(TouchPhase::Moved);
    // The default of -1 keeps the force as it was; 0 is a real value and is set.
    if (force >= 0) {
        it->second->setForce(force, it->second->maximumPossibleForce());
    }
    sendWith({it->second});
}

void TouchDriver::move(const std::vector<std::pair<int, Point>>& moves)
{
    std::vector<std::shared_ptr<Touch>> changed;
    for (const auto& [finger, p] : moves) {
        if (auto it = active_.find(finger); it != active_.end()) {
            it->second->setWindowLocation(p);
            it->second->setPhase(TouchPhase::Moved);
            changed.push_back(it->second);
        }
    }
    sendWith(changed);
}

void TouchDriver::up(int finger)
{
    up(std::vector<int>{finger});
}

void TouchDriver::up(const std::vector<int>& fingers)
{
    std::vector<std::shared_ptr<Touch>> changed;
    for (int finger : fingers) {
        if (auto it = active_.find(finger); it != active_.end()) {
            it->second->setPhase(TouchPhase::Ended);
            changed.push_back(it->second);
            // Kept for the next downWith, which compares its time and place with this lift. With
            // several fingers, the last one listed counts.
            lastTapTime_ = now();
            lastTapPoint_ = it->second->windowLocation();
            lastTapCount_ = it->second->tapCount();
        }
    }
    sendWith(changed);
}

void TouchDriver::cancelAll()
{
    std::vector<std::shared_ptr<Touch>> changed;
    for (auto& [finger, t] : active_) {
        t->setPhase(TouchPhase::Cancelled);
        changed.push_back(t);
    }
    sendWith(changed);
}

void TouchDriver::tap(Point location, int taps)
{
    for (int i = 0; i < taps; ++i) {
        if (i > 0) {
            // The gap of 0.1 s is below the 0.35 s limit in downWith, so two taps at one point
            // carry tap counts 1 and 2.
            advance(0.1);
        }
        int f = down(location);
        advance(0.05);
        up(f);
    }
}

void TouchDriver::drag(Point from, Point to, int steps, double secs)
{
    int f = down(from);
    for (int i = 1; i <= steps; ++i) {
        advance(secs / steps);
        // The last step has k = 1 and lands on the end point. From x 0 to 100 in 5 steps over 0.1
        // s, the moves go to 20, 40, 60, 80 and 100, each 0.02 s apart.
        double k = static_cast<double>(i) / steps;
        move(f, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    }
    up(f);
}

void TouchDriver::advance(double s)
{
    ns::RunLoop::main().runFor(touchDriverSeconds(s));
}

} // namespace ui::testing
