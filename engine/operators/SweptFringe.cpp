#include "engine/operators/SweptFringe.h"

#include <cmath>

namespace renderer {

namespace {

constexpr std::size_t kFloats = 8;

// Vertices come in edges of two, plus side first; x, y at 0 and 1, u, v, w at 2, 3, 4.
float* vertex(std::vector<float>& v, std::size_t edge, int side)
{
    return v.data() + (2 * edge + std::size_t(side)) * kFloats;
}

void midpoint(std::vector<float>& v, std::size_t edge, float& x, float& y)
{
    const float* p = vertex(v, edge, 0);
    const float* m = vertex(v, edge, 1);
    x = (p[0] + m[0]) / 2;
    y = (p[1] + m[1]) / 2;
}

} // namespace

void SweptFringe::operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                             std::size_t indexCount) const
{
    const std::size_t edges = floatCount / (2 * kFloats);
    if (fringe_ <= 0 || edges * 2 * kFloats != floatCount) {
        next_(vertices, floatCount, indices, indexCount);
        return;
    }
    vertices_.assign(vertices, vertices + floatCount);
    // An edge is joined to the one before when a triangle uses both; strips are runs of joined edges.
    joined_.assign(edges, 0);
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        const std::size_t a = indices[i] / 2, b = indices[i + 1] / 2, c = indices[i + 2] / 2;
        for (const std::size_t e : {a, b, c}) {
            if (e > 0 && e < edges && (a == e - 1 || b == e - 1 || c == e - 1)) {
                joined_[e] = 1;
            }
        }
    }
    const float f = fringe_;
    for (std::size_t e = 0; e < edges; ++e) {
        float* p = vertex(vertices_, e, 0);
        float* m = vertex(vertices_, e, 1);
        const float nx = p[0] - m[0], ny = p[1] - m[1];
        const float length = std::hypot(nx, ny);
        if (length > 0) {
            p[0] += f * nx / length;
            p[1] += f * ny / length;
            m[0] -= f * nx / length;
            m[1] -= f * ny / length;
        }
        p[3] = std::fabs(p[3]) + f;
        m[3] = -(std::fabs(m[3]) + f);
    }
    // Along the strip: a capped start has u 0 at its first edge, a capped end w 0 at its last (a dot's are a
    // fortieth of the width); an uncapped one sits at the end stamp's centre, half a width in.
    for (std::size_t e = 0; e < edges; ++e) {
        const bool first = !joined_[e], last = e + 1 == edges || !joined_[e + 1];
        if (first == last) {
            continue;
        }
        const std::size_t other = first ? e + 1 : e - 1;
        float x0, y0, x1, y1;
        midpoint(vertices_, e, x0, y0);
        midpoint(vertices_, other, x1, y1);
        const float dx = x0 - x1, dy = y0 - y1;
        const float length = std::hypot(dx, dy);
        float* p = vertex(vertices_, e, 0);
        const float halfWidth = p[3] - f;
        const float offset = first ? p[2] : p[4];
        if (length <= 0 || offset >= halfWidth / 2) {
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            float* q = vertex(vertices_, e, side);
            q[0] += f * dx / length;
            q[1] += f * dy / length;
            q[2] += first ? -f : f;
            q[4] += first ? f : -f;
        }
    }
    next_(vertices_.data(), floatCount, indices, indexCount);
}

} // namespace renderer
