#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {
class Event;
class Touch;
class View;
} // namespace ui

// A touch's type as the connected pen's plug-in reports it.
enum VoruzaDevicePenTouchType : unsigned long {
    VoruzaDevicePenTouchTypeError = 0,
    VoruzaDevicePenTouchTypeUnknown = 1,
    VoruzaDevicePenTouchTypeFinger = 2,
    VoruzaDevicePenTouchTypePalm = 3,
    VoruzaDevicePenTouchTypePen = 4,
    VoruzaDevicePenTouchTypeEraser = 5,
};

// What a vendor plug-in offers the pen manager. The per-touch questions answer true only when they
// filled their out-parameter for that touch; the defaults are "cannot tell".
class VoruzaDevicePenPlugin {
public:
    virtual ~VoruzaDevicePenPlugin() = default;

    virtual bool touchTypeForTouch(const ui::Touch&, unsigned long& /*touchTypeToSet*/) { return false; }
    virtual bool pressureForTouch(const ui::Touch&, double& /*pressureToSet*/) { return false; }
    virtual bool radiusForTouch(const ui::Touch&, double& /*radiusToSet*/) { return false; }
    virtual bool locationInView(const ui::View*, const ui::Touch&, ui::Point& /*locationToSet*/) { return false; }
    virtual bool previousLocationInView(const ui::View*, const ui::Touch&, ui::Point& /*previousLocationToSet*/)
    {
        return false;
    }

    // Touch events around their delivery by the application.
    virtual void preSendEvent(ui::Event&) {}
    virtual void postSendEvent(ui::Event&) {}

    // Raw pressure that means the tip is not pressed.
    virtual double unconnectedPressure() const { return 0; }
    virtual void setUnconnectedPressure(double) {}
    virtual void setEnablePalmRejection(bool) {}
    virtual void registerView(const std::shared_ptr<ui::View>&) {}
    virtual void unregisterView(const std::shared_ptr<ui::View>&) {}
    virtual void startDiscovery() {}
    virtual void stopDiscovery() {}
    virtual void disconnectPen() {}
};
