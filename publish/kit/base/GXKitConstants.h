#pragma once

#include "platform/foundation/objects/Value.h"

// The status bar's height that the kit's layouts keep free at the top of a screen.
inline constexpr double kGXStatusHeight = 20.0;
[[nodiscard]] double GXStatusHeight();

// The heights between which (both excluded) an image may go to an external display. Writable, as the kit
// exports them; nothing in the program changes them.
extern double kGXMinHeightForAirplay;
extern double kGXMaxHeightForAirplay;

// A project module (the service's dictionary) of "type" "image" whose whole "height" lies between the bounds.
[[nodiscard]] bool GXProjectModuleCanBeAirplayed(const ns::Value& module);
