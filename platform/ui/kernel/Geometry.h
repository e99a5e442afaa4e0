/*
 * Brings the graphics library's geometry and colour types into ui and adds an offset type, a hit
 * test and a point distance.
 */
#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <cmath>

namespace ui {

using Point = cg::Point;
using Size = cg::Size;
using Rect = cg::Rect;
using AffineTransform = cg::AffineTransform;
using Color = cg::Color;
using EdgeInsets = cg::EdgeInsets;

// A move by so much across and down (UIOffset).
struct Offset {
    double horizontal = 0;
    double vertical = 0;
    bool operator==(const Offset&) const = default;
};

// The far edges lie outside: a rect from 0 to 10 holds 0 but not 10.
inline bool rectContainsPoint(const Rect& r, const Point& p)
{
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

inline double distance(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace ui
