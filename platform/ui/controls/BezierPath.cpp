/*
 * Builds a rounded rectangle as one closed outline, side after side, with a cubic curve at a
 * rounded corner and a plain vertex at a square one.
 */
#include "platform/ui/controls/BezierPath.h"

#include <algorithm>

namespace ui {

namespace {
// The quarter-circle control distance of a cubic.
constexpr double kKappa = 0.5522847498307936;
} // namespace

std::shared_ptr<BezierPath> BezierPath::bezierPathWithRoundedRect(const cg::Rect& r, unsigned corners, cg::Size radii)
{
    auto result = create();
    cg::Path& p = result->path_;
    // Half a side at most, so that neighbouring curves cannot overlap: radii of 30 in a 100 by 40
    // rectangle become 30 across and 20 down.
    double rx = std::clamp(radii.width, 0.0, r.width() / 2), ry = std::clamp(radii.height, 0.0, r.height() / 2);
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    double kx = rx * kKappa, ky = ry * kKappa;
    // With a zero radius in either direction the corner is drawn square, even when its bit is set.
    auto round = [&](unsigned corner) { return (corners & corner) && rx > 0 && ry > 0; };
    // Clockwise on screen (y down) from the top-left corner's end.
    bool tl = round(RectCornerTopLeft), tr = round(RectCornerTopRight), br = round(RectCornerBottomRight),
         bl = round(RectCornerBottomLeft);
    p.moveTo(tl ? x0 + rx : x0, y0);
    if (tr) {
        p.lineTo(x1 - rx, y0);
        p.curveTo(x1 - rx + kx, y0, x1, y0 + ry - ky, x1, y0 + ry);
    } else {
        p.lineTo(x1, y0);
    }
    if (br) {
        p.lineTo(x1, y1 - ry);
        p.curveTo(x1, y1 - ry + ky, x1 - rx + kx, y1, x1 - rx, y1);
    } else {
        p.lineTo(x1, y1);
    }
    if (bl) {
        p.lineTo(x0 + rx, y1);
        p.curveTo(x0 + rx - kx, y1, x0, y1 - ry + ky, x0, y1 - ry);
    } else {
        p.lineTo(x0, y1);
    }
    if (tl) {
        p.lineTo(x0, y0 + ry);
        p.curveTo(x0, y0 + ry - ky, x0 + rx - kx, y0, x0 + rx, y0);
    }
    // Draws the left edge when the top-left corner is square, as no line back to the start was
    // added.
    p.closeSubpath();
    return result;
}

} // namespace ui
