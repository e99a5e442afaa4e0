/*
 * Builds cubic Bézier segments from raw points or from end points with tangents, and flattens them
 * into polylines. Subdivide runs a recursive halving and then adds the end point itself. The
 * recursion writes start points only, so the joint between two halves is not written twice.
 */
#include "engine/brushengine/Geometry.h"

namespace BrushEngine {

void Cubic2f::InitRaw(Vec2f a, Vec2f b, Vec2f c, Vec2f d)
{
    p0 = a;
    p1 = b;
    p2 = c;
    p3 = d;
}

void Cubic2f::InitTangents(Vec2f t0, Vec2f a, Vec2f b, Vec2f t1, float tension)
{
    // The same k scales both tangents, so the two handles' lengths add up to tension times the
    // chord.
    const float k = Length(b - a) / (Length(t1) + Length(t0)) * tension;
    p0 = a;
    p3 = b;
    p1 = a + k * t0;
    p2 = b - k * t1;
}

int Cubic2f::Subdivide(float tolerance, Vec2f* points, float* params, int levels) const
{
    const int count = SubdivideCubicRec(p0, p1, p2, p3, 0, 1, tolerance, points, params, levels);
    points[count] = p3;
    params[count] = 1;
    return count + 1;
}

int Cubic2f::SubdivideCubicRec(Vec2f a, Vec2f b, Vec2f c, Vec2f d, float t0, float t1, float tolerance, Vec2f* points,
                               float* params, int depth)
{
    // Zero only when the control points are evenly spaced on a line; depth bounds the splitting
    // otherwise.
    const float flatness = std::fabs(a.x + c.x - 2 * b.x) + std::fabs(a.y + c.y - 2 * b.y) +
                           std::fabs(b.x + d.x - 2 * c.x) + std::fabs(b.y + d.y - 2 * c.y);
    if (flatness < tolerance || depth == 0) {
        points[0] = a;
        params[0] = t0;
        return 1;
    }
    const Vec2f ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, cd = (c + d) * 0.5f;
    const Vec2f abc = (ab + bc) * 0.5f, bcd = (bc + cd) * 0.5f;
    const Vec2f mid = (abc + bcd) * 0.5f;
    const float tm = (t0 + t1) * 0.5f;
    const int first = SubdivideCubicRec(a, ab, abc, mid, t0, tm, tolerance, points, params, depth - 1);
    return first + SubdivideCubicRec(mid, bcd, cd, d, tm, t1, tolerance, points + first, params + first, depth - 1);
}

} // namespace BrushEngine
