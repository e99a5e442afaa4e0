#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Touch.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ui {
class Window;
} // namespace ui

namespace ui::testing {

// What a finger (or pen) carries besides its place.
struct TouchDetails {
    Point location;
    TouchType type = TouchType::Direct;
    double force = 0;
    double maximumPossibleForce = 0;
    double altitudeAngle = 1.5707963267948966;
    double azimuthAngle = 0;
};

// Sends touch sequences to a window through the application, as the host would: every event carries all
// touches that are down, unchanged ones as stationary, stamped with the clock. Fingers are numbered.
class TouchDriver {
public:
    explicit TouchDriver(std::shared_ptr<Window> window);

    int down(Point location) { return downWith(TouchDetails{location}); }
    int downWith(const TouchDetails& details);
    std::vector<int> downAll(const std::vector<Point>& locations);
    void move(int finger, Point location, double force = -1);
    void move(const std::vector<std::pair<int, Point>>& moves);
    void up(int finger);
    void up(const std::vector<int>& fingers);
    void cancelAll();

    // One finger down and up at a point, `taps` times, 0.1 s apart.
    void tap(Point location, int taps = 1);
    // Down at `from`, `steps` moves to `to` over `seconds`, up.
    void drag(Point from, Point to, int steps = 5, double seconds = 0.1);

    // Runs the main loop for that long on the clock.
    void advance(double seconds);
    // Events from here on are stamped this long before the clock, as a busy host hands on events that waited.
    void setStampLag(double seconds) { stampLag_ = seconds; }
    std::shared_ptr<Touch> touch(int finger) const;

private:
    void sendWith(const std::vector<std::shared_ptr<Touch>>& changed);

    std::shared_ptr<Window> window_;
    std::map<int, std::shared_ptr<Touch>> active_;
    std::map<int, std::shared_ptr<Touch>> all_;
    int next_ = 0;
    double lastTapTime_ = -1;
    Point lastTapPoint_;
    long lastTapCount_ = 0;
    double stampLag_ = 0;
};

} // namespace ui::testing
