#pragma once

#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The toolkit's rectangle rules that the host views draw by.
namespace host {

inline cg::Rect nullRect()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
}

inline bool isNull(const cg::Rect& r)
{
    return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

// Null, or without area.
inline bool isEmpty(const cg::Rect& r)
{
    return isNull(r) || r.size.width == 0 || r.size.height == 0;
}

// The bounds of the four mapped corners; the null rectangle stays null.
inline cg::Rect apply(const cg::Rect& r, const cg::AffineTransform& t)
{
    if (isNull(r))
        return r;
    const cg::Point corners[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                                  t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const cg::Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool contains(const cg::Rect& outer, const cg::Rect& inner)
{
    return !isNull(outer) && !isNull(inner) && inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

} // namespace host
