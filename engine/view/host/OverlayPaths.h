#pragma once

#include "engine/shapes/Curve.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

namespace host {

// Adds one curve to the context's path: a move to its first point, then lines for a polyline, else one
// cubic segment per full group of three points.
inline void addCurve(cg::BitmapContext& context, const shapes::Curve& curve)
{
    const auto& p = curve.points;
    if (p.empty())
        return;
    cg::Path path;
    path.moveTo(p[0][0], p[0][1]);
    if (curve.degree == 1) {
        for (std::size_t i = 1; i < p.size(); ++i)
            path.lineTo(p[i][0], p[i][1]);
    } else {
        for (std::size_t i = 1; i + 2 < p.size(); i += 3)
            path.curveTo(p[i][0], p[i][1], p[i + 1][0], p[i + 1][1], p[i + 2][0], p[i + 2][1]);
    }
    context.addPath(path);
}

inline bool isSingular(const cg::AffineTransform& t)
{
    return t.a * t.d - t.b * t.c == 0;
}

} // namespace host
