#pragma once

#include "engine/geom/Vector.h"
#include "engine/operators/swept/TriDataReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testing_swept {

struct Triangle {
    geom::Vector<2, float> p[3];
    float signedArea() const
    {
        return 0.5f * ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
    }
};

// Keeps every flush: its vertices and its triangles.
struct RecordingReceiver : renderer::TriDataReceiver {
    struct Flush {
        std::vector<float> vertices;
        std::vector<std::uint16_t> indices;
    };
    mutable std::vector<Flush> flushes;

    void operator()(const float* v, std::size_t floats, const std::uint16_t* i, std::size_t count) const override
    {
        flushes.push_back({std::vector<float>(v, v + floats), std::vector<std::uint16_t>(i, i + count)});
    }

    std::vector<Triangle> triangles() const
    {
        std::vector<Triangle> out;
        for (const auto& f : flushes)
            for (std::size_t k = 0; k + 2 < f.indices.size(); k += 3) {
                Triangle t;
                for (int j = 0; j < 3; ++j)
                    t.p[j] = {f.vertices[f.indices[k + j] * 8u], f.vertices[f.indices[k + j] * 8u + 1]};
                out.push_back(t);
            }
        return out;
    }
    std::size_t vertexCount() const
    {
        std::size_t n = 0;
        for (const auto& f : flushes)
            n += f.vertices.size() / 8;
        return n;
    }
};

inline bool inside(const Triangle& t, float x, float y)
{
    auto side = [&](const geom::Vector<2, float>& a, const geom::Vector<2, float>& b) {
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    };
    const float s0 = side(t.p[0], t.p[1]), s1 = side(t.p[1], t.p[2]), s2 = side(t.p[2], t.p[0]);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Which cells of the grid over [x0, x0 + nx cell] × [y0, y0 + ny cell] have their centre in a triangle, row by row
// (1 for a covered cell). Test units are built unoptimised: the loops work on plain floats and bytes, which the
// vector and bit-proxy calls would make several times slower.
inline std::vector<std::uint8_t> coveredCells(const std::vector<Triangle>& tris, float x0, float y0, long nx, long ny,
                                              float cell)
{
    std::vector<std::uint8_t> hit(std::size_t(nx * ny), 0);
    std::uint8_t* const cells = hit.data();
    for (const auto& t : tris) {
        const float ax = t.p[0][0], ay = t.p[0][1], bx = t.p[1][0], by = t.p[1][1], cx = t.p[2][0], cy = t.p[2][1];
        const float tx0 = std::min({ax, bx, cx}), tx1 = std::max({ax, bx, cx});
        const float ty0 = std::min({ay, by, cy}), ty1 = std::max({ay, by, cy});
        const long i0 = std::max(0L, long((tx0 - x0) / cell) - 1), i1 = std::min(nx - 1, long((tx1 - x0) / cell) + 1);
        const long j0 = std::max(0L, long((ty0 - y0) / cell) - 1), j1 = std::min(ny - 1, long((ty1 - y0) / cell) + 1);
        for (long j = j0; j <= j1; ++j) {
            const float y = y0 + (float(j) + 0.5f) * cell;
            std::uint8_t* row = cells + j * nx;
            for (long i = i0; i <= i1; ++i) {
                const float x = x0 + (float(i) + 0.5f) * cell;
                // As inside() has it.
                const float s0 = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                const float s1 = (cx - bx) * (y - by) - (cy - by) * (x - bx);
                const float s2 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                    row[i] = 1;
            }
        }
    }
    return hit;
}

// Area covered by the union of the triangles, sampled at cell centres over [x0, x1] × [y0, y1].
inline double coveredArea(const std::vector<Triangle>& tris, float x0, float x1, float y0, float y1, float cell)
{
    const std::vector<std::uint8_t> hit =
        coveredCells(tris, x0, y0, long((x1 - x0) / cell), long((y1 - y0) / cell), cell);
    return double(std::count(hit.begin(), hit.end(), std::uint8_t(1))) * cell * cell;
}

} // namespace testing_swept
