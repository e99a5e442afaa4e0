#pragma once

#include "platform/ui/kernel/Geometry.h"

namespace ui {
class Touch;
class View;
} // namespace ui

// The smoothed points handed out for a touch, kept on the touch itself: the current one and the one of the
// event before, each for one view. They chain the locations of successive events exactly.
struct VoruzaSmoothedPointTouch {
    // The current point becomes this view's alone.
    static void voruzaSetSmoothedPoint(const ui::Touch& touch, ui::Point point, const ui::View* forView);
    static bool voruzaPreviousSmoothedPoint(const ui::Touch& touch, const ui::View* forView, ui::Point& pointToSet);
    // At the end of an event: the current point becomes the previous one (and stays current).
    static void voruzaPostProcessTouch(const ui::Touch& touch);
};
