#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/ui/kernel/Geometry.h"

#include <string>

// A touch read through the connected pen's plug-in, with the touch's own values when there is no
// plug-in or it cannot tell.
struct VoruzaDevicePenTouch {
    static unsigned long voruzaDevicePenTouchType(const ui::Touch& touch);
    static double voruzaDevicePenPressure(const ui::Touch& touch);
    static double voruzaDevicePenTouchRadius(const ui::Touch& touch);
    static ui::Point voruzaDevicePenLocationInView(const ui::Touch& touch, const ui::View* view);
    static ui::Point voruzaDevicePenPreviousLocationInView(const ui::Touch& touch, const ui::View* view);
    static std::string voruzaDevicePenTouchTypeToString(unsigned long type);
};
