#pragma once

#include "platform/ui/kernel/View.h"

// The wedge joining the wheel's centre to a marker's 17.5-point circle, drawn under the markers.
class VoruzaColorMarkerTailView : public ui::View {
public:
    static std::shared_ptr<VoruzaColorMarkerTailView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "VoruzaColorMarkerTailView"; }

    ui::Point wheelCenter() const { return wheelCenter_; }
    void setWheelCenter(ui::Point center);
    ui::Point mPoint() const { return point_; }
    // The marker's centre, in the tail's coordinates; draws again.
    void redrawWithPoints(ui::Point point);

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    VoruzaColorMarkerTailView() = default;

private:
    ui::Point wheelCenter_;
    ui::Point point_;
};
