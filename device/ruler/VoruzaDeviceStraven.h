#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>

namespace ui {
class GestureRecognizer;
class Touch;
class View;
} // namespace ui

class VoruzaDeviceStraven;
class VoruzaDeviceVectorPath;
class VoruzaDeviceVectorShape;

// What the ruler asks of whoever shows the page it lies on. Every answer defaults to "not implemented".
class VoruzaDeviceStravenDelegate {
public:
    virtual ~VoruzaDeviceStravenDelegate() = default;
    virtual bool stravenGestureShouldBegin(ui::GestureRecognizer&) { return true; }
    virtual bool stravenGestureShouldCancelGestureForPotentialDetection(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer& /*other*/)
    {
        return false;
    }
    virtual bool stravenGestureShouldCancelGestureForConfirmedDetection(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer& /*other*/)
    {
        return false;
    }
    virtual bool voruzaStravenShouldSnapToAngles(VoruzaDeviceStraven&) { return false; }
    virtual long voruzaStravenNumSnappingAngles(VoruzaDeviceStraven&) { return 0; }
    virtual double voruzaStravenSnapAngleThreshold(VoruzaDeviceStraven&) { return 0; }
    virtual std::shared_ptr<ui::View> viewForShapeStampingWithStraven(VoruzaDeviceStraven&) { return nullptr; }
    virtual void voruzaStravenStampedShape(VoruzaDeviceStraven&, const std::shared_ptr<VoruzaDeviceVectorShape>&,
                                           cg::Point /*atPoint*/, const ui::View* /*inView*/)
    {
    }
    virtual void voruzaStravenBeganShapeResize(VoruzaDeviceStraven&) {}
};

// The ruler device: the physical ruler laid on the screen and its on-screen stand-in. The controller
// itself comes with the ruler kit; until then the device kit has none and callers skip it.
class VoruzaDeviceStraven {
public:
    virtual ~VoruzaDeviceStraven() = default;

    // Gestures go on the first view, the on-screen ruler is drawn in the second.
    virtual void addStravenGestureToView(const std::shared_ptr<ui::View>& view,
                                         const std::shared_ptr<ui::View>& andPresentStravenInView) = 0;
    virtual void unregisterViews() = 0;

    // Whether the on-screen ruler is shown.
    virtual bool touchStravenOn() const = 0;
    virtual void setTouchStravenOn(bool on) = 0;

    // Held weakly.
    virtual void setDelegate(std::weak_ptr<VoruzaDeviceStravenDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaDeviceStravenDelegate> delegate() const { return delegate_.lock(); }

    // Vetoes on gestures and touches that belong to the ruler itself.
    virtual bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) { return true; }
    // The physical ruler lies on the screen.
    virtual bool stravenOn() const { return false; }
    // Ruler support switched on or off; the pen manager switches it on at the first connection of the
    // maker's pen on this device.
    virtual void setStravenOn(bool) {}
    // False when the gesture's fingers are the ruler's own contacts.
    virtual bool gestureRecognizerIsNotStraven(ui::GestureRecognizer&) { return true; }
    // The on-screen ruler's rings.
    virtual bool touchIsOnTouchStravenRings(const ui::Touch&) const { return false; }
    // The stamp tap on a ruler shape; stylus taps wait for it to fail.
    virtual std::shared_ptr<ui::GestureRecognizer> shapeStampGesture() const { return nullptr; }

    // Tracing strokes along the ruler's shapes, in the gesture view's coordinates.
    virtual void beginDrawingUsingStravenAtPoint(cg::Point, const ui::View*) {}
    virtual void endDrawingUsingStraven() {}
    virtual std::shared_ptr<VoruzaDeviceVectorPath> currentTracePath() const { return nullptr; }
    // The trace path between the places nearest the two points; none while not tracing.
    virtual std::shared_ptr<VoruzaDeviceVectorPath> pathTracedFromPoint(cg::Point, cg::Point /*toPoint*/)
    {
        return nullptr;
    }
    // The rest of the trace path beyond the point, onwards in the direction the previous point gives; an
    // empty open path while not tracing.
    virtual std::shared_ptr<VoruzaDeviceVectorPath>
        subPathOnTracedPathBeyondStartingPoint(cg::Point, cg::Point /*withPreviousPoint*/);

private:
    std::weak_ptr<VoruzaDeviceStravenDelegate> delegate_;
};
