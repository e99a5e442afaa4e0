#pragma once

#include "platform/ui/kernel/Geometry.h"

namespace ui {

// The application's status bar: whether it is hidden, and the frame it takes. The desktop window has none, so its
// frame is the screen's top edge with no thickness, hidden or not. Main thread only.
class StatusBar {
public:
    StatusBar() = delete;
    static bool isHidden();
    static void setHidden(bool hidden);
    static Rect frame();
};

} // namespace ui
