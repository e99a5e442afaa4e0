/*
 * Answers questions about one touch by asking the current plug-in first and falling back when
 * there is none or it returns false. Each query looks up the hub, manager and plug-in afresh, so a
 * changed pen counts from the next call.
 */
#include "device/pen/VoruzaDevicePenTouch.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/ui/kernel/Touch.h"

namespace {
std::shared_ptr<VoruzaDevicePenManager> manager()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->penManager() : nullptr;
}

std::shared_ptr<VoruzaDevicePenVendorPlugin> plugin()
{
    auto m = manager();
    // The returned share keeps the plug-in alive while the query runs.
    return m ? m->getCurrentlyConnectedPlugin() : nullptr;
}
} // namespace

unsigned long VoruzaDevicePenTouch::voruzaDevicePenTouchType(const ui::Touch& touch)
{
    unsigned long type = VoruzaDevicePenTouchTypeUnknown;
    if (auto p = plugin(); p && p->touchTypeForTouch(touch, type))
        return type;
    // Without an answer the result is Error (0), not the Unknown (1) the variable starts with.
    return VoruzaDevicePenTouchTypeError;
}

double VoruzaDevicePenTouch::voruzaDevicePenPressure(const ui::Touch& touch)
{
    double pressure = 0;
    if (auto p = plugin(); p && p->pressureForTouch(touch, pressure))
        return pressure;
    // An unanswered touch reads as the manager's unconnected pressure, which need not be 0; plain
    // 0 is left for a missing manager.
    auto m = manager();
    return m ? m->unconnectedPressure() : 0;
}

double VoruzaDevicePenTouch::voruzaDevicePenTouchRadius(const ui::Touch& touch)
{
    double radius = 0;
    if (auto p = plugin(); p && p->radiusForTouch(touch, radius))
        return radius;
    return 0;
}

ui::Point VoruzaDevicePenTouch::voruzaDevicePenLocationInView(const ui::Touch& touch, const ui::View* view)
{
    ui::Point location{0, 0};
    if (auto p = plugin(); p && p->locationInView(view, touch, location))
        return location;
    return touch.locationInView(view);
}

ui::Point VoruzaDevicePenTouch::voruzaDevicePenPreviousLocationInView(const ui::Touch& touch, const ui::View* view)
{
    ui::Point location{0, 0};
    if (auto p = plugin(); p && p->previousLocationInView(view, touch, location))
        return location;
    return touch.previousLocationInView(view);
}

std::string VoruzaDevicePenTouch::voruzaDevicePenTouchTypeToString(unsigned long type)
{
    static const char* const names[] = {"VoruzaDevicePenTouchTypeError",  "VoruzaDevicePenTouchTypeUnknown",
                                        "VoruzaDevicePenTouchTypeFinger", "VoruzaDevicePenTouchTypePalm",
                                        "VoruzaDevicePenTouchTypePen",    "VoruzaDevicePenTouchTypeEraser"};
    // The value is the index, so the names must keep the enum's order: 4 gives the Pen name, 6 the
    // fallback text. A negative number converted to unsigned becomes huge and gets the fallback
    // too.
    return type < 6 ? names[type] : "bad-enum-value";
}
