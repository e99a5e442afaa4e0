#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {

// The device's screen. Its bounds and scale are settings that the host and tests set.
class Screen {
public:
    static std::shared_ptr<Screen> mainScreen();

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }

private:
    Rect bounds_{0, 0, 1024, 768};
    double scale_ = 2;
};

} // namespace ui
