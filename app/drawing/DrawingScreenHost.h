#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>

class PellocContainerView;

// What the drawing screen's views reach of the root view controller, which sits above them and installs
// itself here when it is made.
class DrawingScreenHost {
public:
    virtual ~DrawingScreenHost() = default;
    virtual std::shared_ptr<PellocContainerView> pellocContainerView() const = 0;
    virtual void showProgressIndicator() = 0;
    virtual void hideProgressIndicator() = 0;
    // The heads-up display's signs and the tool bar's history slider; the point is in the display's view.
    virtual void showPanHUDCenteredAt(cg::Point) {}
    virtual void showUndoHUD() {}
    virtual void showRedoHUD() {}
    virtual void showHistorySlider(bool /*show*/, bool /*animate*/) {}
    // The tool bar's eyedropper loupe; points are in the canvas view.
    virtual void beginMoveEyedropperToPosition(cg::Point) {}
    virtual void continueMoveEyedropperToPosition(cg::Point) {}
    virtual void endMoveEyedropperToPosition(cg::Point) {}
    virtual void cancelMoveEyedropper() {}

    static std::shared_ptr<DrawingScreenHost> current();
    static void setCurrent(std::weak_ptr<DrawingScreenHost> host);
};
