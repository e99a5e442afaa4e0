#pragma once

#include <memory>

namespace ui {
class View;
}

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
};
