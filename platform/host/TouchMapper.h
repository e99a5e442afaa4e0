#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

union SDL_Event;

namespace ui {
class Touch;
}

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

// Turns SDL's pointer and touch events into touches of the key window, sent through the application so
// that the stylus layer sees them. The left mouse button is one touch without force; each finger is one
// touch whose force is its pressure. Every event carries all touches that are down, unchanged ones as
// stationary, in points, stamped with the clock. Events SDL makes up from others are dropped, so nothing
// arrives twice.
class TouchMapper {
public:
    TouchMapper();
    ~TouchMapper();
    TouchMapper(const TouchMapper&) = delete;
    TouchMapper& operator=(const TouchMapper&) = delete;

    // True when the event was input (whether it became a touch, went to the handler or was dropped).
    bool handle(const SDL_Event& event);
    // Ends every touch that is down as cancelled (the window lost the pointer, or the application resigns).
    void cancelAll();

    void setOtherInputHandler(OtherInputHandler handler) { other_ = std::move(handler); }
    std::size_t touchCount() const { return active_.size(); }

private:
    using Key = std::pair<std::int64_t, std::int64_t>; // SDL touch device and finger; the mouse is {-1, -1}
    void begin(const Key& key, ui::Point location, double force, double maximumForce, long tapCount);
    void move(const Key& key, ui::Point location, double force);
    void end(const Key& key, ui::Point location, double force);
    void send(const std::shared_ptr<ui::Touch>& changed);
    long fingerTapCount(ui::Point location);
    ui::Point fingerLocation(float x, float y) const;

    // In the order they went down, which is the order events list them.
    std::vector<std::pair<Key, std::shared_ptr<ui::Touch>>> active_;
    OtherInputHandler other_;
    double lastTapTime_ = -1;
    ui::Point lastTapPoint_;
    long lastTapCount_ = 0;
};

} // namespace desktop
