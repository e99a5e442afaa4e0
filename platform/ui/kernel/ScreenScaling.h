#pragma once

#include "platform/ui/kernel/Geometry.h"

namespace ui {

// A host that scales the interface uniformly to its window, drawing `density` pixels to each point of the window:
// the main screen is laid out for a screen whose shorter side is `design`'s shorter side and whose longer side
// follows the window's proportions, never below `design`'s longer side; its scale is then the pixels to one of its
// points. The host's window and the part the interface fills are `Screen::hostSize` and `Screen::rectInHost`.
// Main thread.
void scaleScreenToHost(Size design, double density);
// The host has gone: the main screen is what its bounds say again.
void stopScalingScreenToHost();
[[nodiscard]] bool screenScalesToHost();
// The design's longer side over its shorter one; 1 unless the host scales the interface.
[[nodiscard]] double screenDesignProportion();
struct ScreenFit {
    Size size;        // the screen's size in its own points
    double hostScale; // the window's points to one of the screen's
};
// The screen for a part of the host's window that the interface fills: the part itself unless the host scales it.
[[nodiscard]] ScreenFit fitScreenInHost(Size part);
// The window's points to one of the main screen's: 1 unless the host scales the interface.
[[nodiscard]] double screenHostScale();
// The scale a screen change chose (the main screen's scale follows it).
void setScreenHostScale(double hostScale);

} // namespace ui
