#pragma once

#include "platform/graphics/Path.h"

#include <memory>

namespace ui {

// UIRectCorner: the corners of a rectangle, as a bit set.
enum RectCorner : unsigned {
    RectCornerTopLeft = 1 << 0,
    RectCornerTopRight = 1 << 1,
    RectCornerBottomLeft = 1 << 2,
    RectCornerBottomRight = 1 << 3,
    RectCornerAllCorners = 0xF,
};

// An outline with the stroke width it is drawn with (UIBezierPath), in the interface's y-down space.
class BezierPath {
public:
    static std::shared_ptr<BezierPath> create() { return std::make_shared<BezierPath>(); }
    // The rectangle with the given corners rounded by radii (width, height), each clamped to half the side.
    static std::shared_ptr<BezierPath> bezierPathWithRoundedRect(const cg::Rect& rect, unsigned corners,
                                                                 cg::Size radii);

    cg::Path& path() { return path_; }
    const cg::Path& path() const { return path_; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

    void moveToPoint(cg::Point p) { path_.moveTo(p.x, p.y); }
    void addLineToPoint(cg::Point p) { path_.lineTo(p.x, p.y); }
    void addCurveToPoint(cg::Point end, cg::Point control1, cg::Point control2)
    {
        path_.curveTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y);
    }
    void closePath() { path_.closeSubpath(); }
    bool isEmpty() const { return path_.isEmpty(); }

private:
    cg::Path path_;
    double lineWidth_ = 1.0;
};

} // namespace ui
