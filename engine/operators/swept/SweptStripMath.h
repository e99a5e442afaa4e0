#pragma once

// What the fringe's stages share of the strips' geometry; for their own files only.

#include "engine/operators/swept/SweptStrips.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace renderer::sweptstrips {

using P2 = SweptPoint;

constexpr std::size_t kFloats = 8;
constexpr std::size_t kNoTriangle = std::size_t(-1);
// The cosine of the turn below which a join is a corner: its legs' rims meet at an angle.
constexpr float kGentle = 0.866f;

inline P2 operator+(P2 a, P2 b)
{
    return {a.x + b.x, a.y + b.y};
}
inline P2 operator-(P2 a, P2 b)
{
    return {a.x - b.x, a.y - b.y};
}
inline P2 operator*(float s, P2 a)
{
    return {s * a.x, s * a.y};
}
inline float dot(P2 a, P2 b)
{
    return a.x * b.x + a.y * b.y;
}
inline float cross(P2 a, P2 b)
{
    return a.x * b.y - a.y * b.x;
}
inline float length(P2 a)
{
    return std::hypot(a.x, a.y);
}
inline P2 unit(P2 a)
{
    const float l = length(a);
    return l > 0 ? (1 / l) * a : P2{0, 0};
}
inline P2 left(P2 t)
{
    return {-t.y, t.x};
}

// Vertices come in edges of two, plus side first.
inline float* vertex(std::vector<float>& v, std::size_t edge, int side)
{
    return v.data() + (2 * edge + std::size_t(side)) * kFloats;
}
inline const float* vertex(const std::vector<float>& v, std::size_t edge, int side)
{
    return v.data() + (2 * edge + std::size_t(side)) * kFloats;
}

// The stamp centre of an edge: where v is 0. It is the midpoint unless one side stops short of the half width,
// as the inner side of a turn tighter than that does.
inline P2 centreOf(const std::vector<float>& v, std::size_t edge)
{
    const float* p = vertex(v, edge, 0);
    const float* m = vertex(v, edge, 1);
    const P2 plus{p[0], p[1]};
    return plus - std::fabs(p[3]) * unit(plus - P2{m[0], m[1]});
}

// The half width of an edge, which its outer side keeps.
inline float halfWidthOf(const std::vector<float>& v, std::size_t edge)
{
    return std::max(std::fabs(vertex(v, edge, 0)[3]), std::fabs(vertex(v, edge, 1)[3]));
}

inline void moveEdge(std::vector<float>& v, std::size_t edge, P2 by, float du)
{
    for (int side = 0; side < 2; ++side) {
        float* q = vertex(v, edge, side);
        q[0] += by.x;
        q[1] += by.y;
        q[2] += du;
        q[4] -= du;
    }
}

// Where the inner sides of a join meet, with the fringe: the mitre point.
inline P2 innerPoint(const SweptStrips::Join& j, float fringe)
{
    const float turn = cross(j.tA, j.tB), along = dot(j.tA, j.tB);
    const float hf = j.h + fringe;
    const float outer = turn > 0 ? -1.0f : 1.0f;
    return j.centre - (outer * hf / (1 + along)) * (left(j.tA) + left(j.tB));
}

} // namespace renderer::sweptstrips
