#pragma once

#include "platform/graphics/Path.h"

#include <cairo.h>

namespace cg::testing {

// Hands a path to cairo element by element, for references drawn by cairo itself (the caller links cairo).
inline void addPathToCairo(cairo_t* cr, const Path& path)
{
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::ElementType::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::ElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Path::ElementType::QuadCurveTo: {
            // cairo has cubics only: the same curve raised by one degree.
            double x0 = 0, y0 = 0;
            cairo_get_current_point(cr, &x0, &y0);
            const Point c = e.points[0], p = e.points[1];
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                           p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
            break;
        }
        case Path::ElementType::CloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace cg::testing
