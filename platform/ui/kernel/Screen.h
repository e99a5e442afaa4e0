#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <optional>

namespace ui {

// The device's screen. Its bounds and scale are settings that the host and tests set.
class Screen {
public:
    static std::shared_ptr<Screen> mainScreen();

    Rect bounds() const { return bounds_; }
    // The screen fills the host's window again.
    void setBounds(const Rect& bounds)
    {
        bounds_ = bounds;
        placement_.reset();
    }
    // The host's window, and where the screen sits in it (in points): all of it, unless the interface kept an
    // orientation the window's shape does not have.
    Size hostSize() const { return placement_ ? placement_->host : bounds_.size; }
    Rect rectInHost() const { return placement_ ? placement_->rect : bounds_; }
    void setPlacementInHost(Size hostSize, const Rect& rect) { placement_ = Placement{hostSize, rect}; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }

private:
    struct Placement {
        Size host;
        Rect rect;
    };
    Rect bounds_{0, 0, 1024, 768};
    std::optional<Placement> placement_;
    double scale_ = 2;
};

} // namespace ui
