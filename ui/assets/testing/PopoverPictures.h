#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace ui_assets_testing {

// Cairo alone draws what a popover background made of a veil, a body and an arrow shows, for pictures to be
// compared with: the veil at 0.2 black, the body rounded by 11 and the arrow with its tip rounded by 5, turned
// onto the direction's side with its near side `start` along it, both in `colour`.
inline cg::Image popoverBackgroundPicture(unsigned long direction, double w, double h, double start,
                                          const cg::Color& colour, double arrowH, double base)
{
    auto context = cg::BitmapContext::create(int(w), int(h), cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
    cairo_t* cr = context->cairo();
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_paint(cr);
    const double radius = 11;
    double bx = 0, by = 0, bw = w, bh = h;
    if (direction == ui::PopoverArrowDirectionUp)
        by = arrowH, bh = h - arrowH;
    else if (direction == ui::PopoverArrowDirectionDown)
        bh = h - arrowH;
    else if (direction == ui::PopoverArrowDirectionLeft)
        bx = arrowH, bw = w - arrowH;
    else
        bw = w - arrowH;
    cairo_new_sub_path(cr);
    cairo_arc(cr, bx + bw - radius, by + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, bx + bw - radius, by + bh - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, bx + radius, by + bh - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, bx + radius, by + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, 1);
    cairo_fill(cr);

    double cx = 0, cy = 0, turn = 0;
    if (direction == ui::PopoverArrowDirectionUp)
        cx = start + base / 2, cy = arrowH / 2;
    else if (direction == ui::PopoverArrowDirectionDown)
        cx = start + base / 2, cy = h - arrowH / 2, turn = std::numbers::pi;
    else if (direction == ui::PopoverArrowDirectionLeft)
        cx = arrowH / 2, cy = start + base / 2, turn = 3 * std::numbers::pi / 2;
    else
        cx = w - arrowH / 2, cy = start + base / 2, turn = std::numbers::pi / 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_translate(cr, -base / 2, -arrowH / 2);
    // The tip: a circle of radius 5 touching both sides, found from the half angle at the apex.
    const double tip = 5, half = std::atan2(base / 2, arrowH);
    const double centreY = tip / std::sin(half);
    const double side = tip / std::tan(half);
    const double ux = (base / 2) / std::hypot(base / 2, arrowH), uy = arrowH / std::hypot(base / 2, arrowH);
    cairo_move_to(cr, 0, arrowH);
    cairo_line_to(cr, base, arrowH);
    cairo_line_to(cr, base / 2 + side * ux, side * uy);
    cairo_arc_negative(cr, base / 2, centreY, tip, std::atan2(side * uy - centreY, side * ux),
                       std::atan2(side * uy - centreY, -side * ux));
    cairo_line_to(cr, 0, arrowH);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    return context->makeImage();
}

} // namespace ui_assets_testing
