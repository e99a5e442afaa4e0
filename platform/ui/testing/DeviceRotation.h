#pragma once

#include "platform/foundation/Device.h"

namespace ui::testing {

// Turns the device as a hand would: the screen keeps its sides, swapped for a quarter turn that the interface
// follows, and the new size and orientation go through the application's one entry.
void turnDevice(ns::Device::Orientation orientation);

} // namespace ui::testing
