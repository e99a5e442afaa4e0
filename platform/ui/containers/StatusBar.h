#pragma once

#include "platform/ui/kernel/Geometry.h"

namespace ui {

// How the status bar goes or comes when hidden or shown.
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

// The application's status bar: whether it is hidden, and the frame it takes. The desktop window has none, so its
// frame is the screen's top edge with no thickness, hidden or not. Main thread only.
class StatusBar {
public:
    StatusBar() = delete;
    static bool isHidden();
    static void setHidden(bool hidden) { setHidden(hidden, StatusBarAnimation::None); }
    // A bar of no thickness has nothing to fade or slide, so every animation changes the state at once.
    static void setHidden(bool hidden, StatusBarAnimation animation);
    static Rect frame();
};

} // namespace ui
