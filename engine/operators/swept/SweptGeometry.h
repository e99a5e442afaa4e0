#pragma once

#include "engine/geom/Vector.h"

#include <cmath>

namespace renderer::swept {

using Vec2 = geom::Vector<2, float>;

// The travel direction that belongs to a left unit normal.
inline Vec2 travel(const Vec2& n)
{
    return {n[1], -n[0]};
}

inline Vec2 leftNormal(const Vec2& t)
{
    return {-t[1], t[0]};
}

// Unit vector from a to b; coincident points fall back to the given direction instead of dividing by zero.
inline Vec2 unitFrom(const Vec2& a, const Vec2& b, const Vec2& fallback)
{
    const Vec2 d = b - a;
    const float l = geom::length(d);
    return l > 0 ? d / l : fallback;
}

} // namespace renderer::swept
