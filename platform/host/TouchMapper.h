#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Touch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

union SDL_Event;

namespace desktop {

// A press or release that is no touch: the middle and right mouse buttons, and keys.
struct OtherInput {
    enum class Kind { MouseButton, Key };
    Kind kind = Kind::Key;
    int button = 0; // SDL's numbering: 2 is the middle button, 3 the right one
    int key = 0;    // the key's symbol; a printable key's is its character
    bool pressed = false;
};
using OtherInputHandler = std::function<void(const OtherInput&)>;

// SDL stamps its events in milliseconds of its own; the pump reads SDL's ticks and the run loop's clock
// together, so an event's stamp becomes a time on the clock, never later than the pump.
struct EventClock {
    std::uint32_t ticks = 0; // SDL_GetTicks() at the pump
    double seconds = 0;      // the run loop's clock at the same moment
    // The window system's own stamp of this event, on the run loop's clock, where it gave one: SDL stamps
    // when it reads an event, so samples that queued up while the main thread was busy would share one.
    std::optional<double> exact;
    double at(std::uint32_t eventTicks) const;
    // Both read now.
    static EventClock now();
};

// A point of the host's window in the interface's points: the window shows the interface scaled uniformly, in the
// part of it that `ui::Screen::rectInHost` names.
ui::Point interfacePoint(ui::Point host);
// And back: a point of the interface in the host window's points.
ui::Point hostPoint(ui::Point interface);

// A touch the host makes up from desktop input (keys, the wheel, other buttons): a finger number of its own
// and where it is in the interface's points.
struct SyntheticFinger {
    int finger = 0;
    ui::Point location;
};

// Turns SDL's pointer and touch events into touches of the key window, sent through the application so
// that the stylus layer sees them. The left mouse button is one touch without force; each finger is one
// touch whose force is its pressure. Every SDL event is its own touch event, delivered at once with SDL's
// stamp, so the recognisers see every sample the window system gave, in order; each event carries all
// touches that are down, unchanged ones as stationary, in points. Events SDL makes up from others are
// dropped, so nothing arrives twice.
class TouchMapper {
public:
    TouchMapper();
    ~TouchMapper();
    TouchMapper(const TouchMapper&) = delete;
    TouchMapper& operator=(const TouchMapper&) = delete;

    // True when the event was input (whether it became a touch, went to the handler or was dropped).
    bool handle(const SDL_Event& event, const EventClock& clock);
    // Ends every touch that is down as cancelled (the window lost the pointer, or the application resigns).
    void cancelAll();

    // Made-up fingers, all changed in one event with `phase`: Began puts them down, Moved moves those that
    // are down, Ended and Cancelled lift them.
    void synthesize(const std::vector<SyntheticFinger>& fingers, ui::TouchPhase phase, double time);
    std::size_t syntheticCount() const;

    void setOtherInputHandler(OtherInputHandler handler) { other_ = std::move(handler); }
    const OtherInputHandler& otherInputHandler() const { return other_; }
    std::size_t touchCount() const { return active_.size(); }
    // The stamp of the last touch event sent.
    double lastEventTime() const { return lastEventTime_; }
    // Touch events sent so far, and the stamp of the first one sent since the last take (none when none was).
    std::uint64_t sentCount() const { return sent_; }
    std::optional<double> takeFirstEventTime() { return std::exchange(firstSinceTake_, std::nullopt); }

private:
    using Key = std::pair<std::int64_t, std::int64_t>; // SDL touch device and finger; the mouse is {-1, -1}
    // Locations in the host window's points.
    void begin(const Key& key, ui::Point hostLocation, double force, double maximumForce, long tapCount, double time);
    void move(const Key& key, ui::Point hostLocation, double force, double time);
    void end(const Key& key, ui::Point hostLocation, double force, double time);
    void send(const std::vector<std::shared_ptr<ui::Touch>>& changed, double time);
    long fingerTapCount(ui::Point location, double time);
    ui::Point fingerLocation(float x, float y) const;

    // In the order they went down, which is the order events list them.
    std::vector<std::pair<Key, std::shared_ptr<ui::Touch>>> active_;
    OtherInputHandler other_;
    double lastTapTime_ = -1;
    ui::Point lastTapPoint_;
    long lastTapCount_ = 0;
    double lastEventTime_ = 0;
    std::uint64_t sent_ = 0;
    std::optional<double> firstSinceTake_;
};

} // namespace desktop
