/*
 * Evaluates brush tips: a shape function maps the query point through its matrix and measures it
 * with its own norm, capped at 1, and a force function turns such a distance into flow.
 */
#include "engine/operators/swept/BrushShapeFunctions.h"

#include <algorithm>
#include <cmath>

namespace renderer::texture {

geom::Affinity<float> outlineMatrix(float angle, float scale)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const geom::Affinity<float> rotation{c, -s, s, c, 0, 0}, stretch{scale, 0, 0, 1, 0, 0};
    return rotation * stretch;
}

float CircleShapeFunction::operator()(float x, float y) const
{
    const geom::Vector<2, float> q = m_.transform(geom::Vector<2, float>{x, y});
    return std::min(1.0f, std::sqrt(q[0] * q[0] + q[1] * q[1]));
}

float SquareShapeFunction::operator()(float x, float y) const
{
    const geom::Vector<2, float> q = m_.transform(geom::Vector<2, float>{x, y});
    return std::min(1.0f, std::max(std::fabs(q[0]), std::fabs(q[1])));
}

float PointedShapeFunction::operator()(float x, float y) const
{
    const geom::Vector<2, float> q = m_.transform(geom::Vector<2, float>{x, y});
    return std::min(1.0f, std::fabs(q[0]) + std::fabs(q[1]));
}

float RoundedShapeFunction::operator()(float x, float y) const
{
    const geom::Vector<2, float> q = m_.transform(geom::Vector<2, float>{x, y});
    return std::min(1.0f, std::pow(std::pow(std::fabs(q[0]), n_) + std::pow(std::fabs(q[1]), n_), 1 / n_));
}

float SmoothForceFunction::operator()(float d) const
{
    float t = (d - a_) / (b_ - a_);
    // Only NaN differs from itself. It arises as 0 / 0 when a equals b and d lies on them, and
    // then counts as t = 0, flow 1. Other distances give an infinity that the clamp settles, so a
    // equal to b acts as a hard step.
    if (!(t == t))
        t = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - t * t * (3 - 2 * t);
}

float PiecewiseLinearForceFunction::operator()(float d) const
{
    // Also keeps 1 - a, the divisor below, above zero. For a = 0 no distance from 0 up enters the
    // first branch, so d / a is not reached.
    if (a_ >= 1)
        return d;
    if (d < a_) {
        const float t = d / a_;
        return y0_ * (1 - t) + y1_ * t;
    }
    const float t = (d - a_) / (1 - a_);
    return y1_ * (1 - t) + y2_ * t;
}

} // namespace renderer::texture
