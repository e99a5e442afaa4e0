/*
 * Fills a light grey shape that runs from the wheel's centre round the far side of the marker's
 * circle. The two setters each store a point and ask for a redraw; drawRect works out the outline
 * from both.
 */
#include "color/ui/wheel/VoruzaColorMarkerTailView.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kMarkerRadius = 17.5;
constexpr double kTailTone = 239 / 255.0;
} // namespace

std::shared_ptr<VoruzaColorMarkerTailView> VoruzaColorMarkerTailView::initWithFrame(const ui::Rect& frame)
{
    auto tail = make<VoruzaColorMarkerTailView>();
    tail->setFrame(frame);
    tail->setOpaque(false);
    return tail;
}

void VoruzaColorMarkerTailView::setWheelCenter(ui::Point center)
{
    wheelCenter_ = center;
    setNeedsDisplay();
}

void VoruzaColorMarkerTailView::redrawWithPoints(ui::Point point)
{
    point_ = point;
    setNeedsDisplay();
    setBackgroundColor(ui::Color{0, 0, 0, 0});
}

void VoruzaColorMarkerTailView::drawRect(const ui::Rect&)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const ui::Point c = wheelCenter_;
    const ui::Point p = point_;
    const double dx = p.x - c.x, dy = p.y - c.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    // The edges meet the circle at angle a either side of the line through both centres, with cos
    // a = 17.5 / m: at m = 35, a is 60 degrees. Below 17.5 acos would have no real result.
    const float m = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
    // Closer than the marker's circle the tail is a line to the circle and back.
    const double a = (m != 0 && m >= kMarkerRadius) ? std::acos(kMarkerRadius / m) : 0;
    // atan sees only the slope, so the sum points back to the wheel's centre for a marker on its
    // right and away from it for one on its left; hence the two arc directions below. Centre (0,
    // 0) and marker (35, 0) give t = 120 degrees and an arc ending at 240.
    const double t = std::atan(static_cast<float>(dy / dx)) + std::numbers::pi - a;

    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, c.x, c.y);
    cairo_line_to(cr, p.x + kMarkerRadius * std::cos(t), p.y + kMarkerRadius * std::sin(t));
    // Clockwise on this y-down surface runs towards larger angles.
    if (p.x < c.x) {
        cairo_arc(cr, p.x, p.y, kMarkerRadius, t, t + 2 * a);
    } else {
        cairo_arc_negative(cr, p.x, p.y, kMarkerRadius, t, t + 2 * a);
    }
    cairo_line_to(cr, c.x, c.y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, kTailTone, kTailTone, kTailTone, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}
