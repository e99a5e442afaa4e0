/*
 * Builds a ribbon in which each side has its own half-width, drawn in where the spine crowds that
 * side if splitting is on. MakeRibbonMesh2 measures the crowding, turns each spine point into a
 * row, adds rows where a side jumps far, caps both ends and hands the rows in overlapping chunks
 * to MeshSpine2. That method appends a spine vertex and two side vertices per row and joins
 * neighbouring rows. It holds a side back while its ribs cross and fills the gap with fans once
 * they part. The input arrays are read by shared index and must be as long as P.
 */
#include "engine/brushengine/Stroker.h"

#include <algorithm>
#include <cmath>

namespace BrushEngine {

namespace {

constexpr std::size_t kRibbonMesh2ChunkRows = 4096;

// Room in the current pair for every chunk of the ribbon at once, as far as one pair can hold, so the pair is
// not copied over as it fills.
void ribbonMesh2ReserveChunks(SplitMesh& mesh, std::size_t rows)
{
    const std::size_t chunks =
        rows <= kRibbonMesh2ChunkRows
            ? 1
            : 1 + (rows - kRibbonMesh2ChunkRows + kRibbonMesh2ChunkRows - 2) / (kRibbonMesh2ChunkRows - 1);
    // Each chunk after the first repeats a row: 4097 rows make chunks of 4096 and 2 rows, so 4098
    // are counted.
    const std::size_t rowsMeshed = rows + chunks - 1;
    mesh.vertices->reserve(std::min<std::size_t>(65535, mesh.vertices->size() + 3 * rowsMeshed));
    mesh.indices->reserve(std::min<std::size_t>(6 * 65535, mesh.indices->size() + 12 * rowsMeshed));
}

PreVertex2 row(Vec2f position, Vec2f d, float u, float a, float b, ColorRGBA8 color)
{
    return {position, a * Vec2f{d.y, -d.x}, b * Vec2f{-d.y, d.x}, u, a, b, color};
}

} // namespace

void Stroker::MakeRibbonMesh2(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                              const std::vector<float>& O, const std::vector<ColorRGBA8>& C,
                              const std::vector<float>& L, SplitMesh& mesh) const
{
    const std::size_t n = P.size();
    if (n == 0) {
        return;
    }

    // Crowding at each side point: how deep the neighbours within one half-width reach into it.
    std::vector<float> ePlus(n, 0), eMinus(n, 0);
    if (m_splitMode != kSplitModeNone) {
        for (std::size_t j = 0; j < n; ++j) {
            const float m = W[j], m2 = m * m;
            const Vec2f side = m * Perp(D[j]);
            const Vec2f sPlus = P[j] + side, sMinus = P[j] - side;
            auto weigh = [&](Vec2f q) {
                const float dp = LengthSquared(q - sPlus);
                if (dp < m2 && dp >= 0) {
                    // The depth is 0 at one half-width away and 1 on the side point, and the
                    // deepest neighbour wins. With half-width 10 and a neighbour 5 away it is 1 -
                    // 25 / 100 = 0.75, which later leaves that side 2.5 wide.
                    ePlus[j] = std::max(ePlus[j], 1 - dp / m2);
                }
                const float dm = LengthSquared(q - sMinus);
                if (dm < m2 && dm >= 0) {
                    eMinus[j] = std::max(eMinus[j], 1 - dm / m2);
                }
            };
            // Both searches end at the first neighbour a half-width or more along the spine, so L
            // must not decrease.
            for (std::size_t i = j + 1; i < n && L[i] - L[j] < m; ++i) {
                weigh(P[i]);
            }
            // The index drops inside the test, so point 0 is still visited and the unsigned
            // counter is not used after it wraps.
            for (std::size_t i = j; i-- > 0 && L[j] - L[i] < m;) {
                weigh(P[i]);
            }
        }
    }

    const float h = m_aspect * 0.5f;
    std::vector<float> U(n);
    U[0] = h;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        U[k + 1] = U[k] + h * (L[k + 1] - L[k]) / W[k];
    }
    mesh.ribbonLength = U[n - 1] + h;

    std::vector<PreVertex2> rows;
    rows.reserve(2 * n);
    // The cap reaches one half-width behind P[0], where u is 0; the closing row mirrors it and
    // ends at ribbonLength.
    rows.push_back(row(P[0] - W[0] * D[0], D[0], U[0] - h, W[0], W[0], WithOpacity(C[0], O[0])));
    rows.push_back(row(P[0], D[0], U[0], W[0], W[0], WithOpacity(C[0], O[0])));
    std::size_t previous = rows.size() - 1;
    for (std::size_t k = 1; k < n; ++k) {
        const PreVertex2 next =
            row(P[k], D[k], U[k], W[k] * (1 - eMinus[k]), W[k] * (1 - ePlus[k]), WithOpacity(C[k], O[k]));
        // This is a copy because push_back below may move the rows. It is the row of the previous
        // spine point, not one of the added rows.
        const PreVertex2 last = rows[previous];
        const float t1 = LengthSquared((next.position + next.firstOffset) - (last.position + last.firstOffset));
        const float t2 = LengthSquared((next.position + next.secondOffset) - (last.position + last.secondOffset));
        const float M = std::max(t1, t2);
        // A side that jumps by an unmeasurable distance gets no rows rather than an unbounded count.
        if (M > 36 && std::isfinite(M)) {
            // This counts one piece per 6 units of the longer jump. A jump of 33 gives c 5 and
            // four added rows, at 1/6 to 4/6; a jump below 12 gives c 1 and adds none.
            const int c = int(std::sqrt(M) * 0.16666667f);
            for (int l = 1; c >= 2 && l <= c - 1; ++l) {
                const float f = float(l) / float(c + 1);
                PreVertex2 v;
                v.position = Lerp(last.position, next.position, f);
                v.u = Lerp(last.u, next.u, f);
                v.firstHalfWidth = Lerp(last.firstHalfWidth, next.firstHalfWidth, f);
                v.secondHalfWidth = Lerp(last.secondHalfWidth, next.secondHalfWidth, f);
                v.firstOffset = Unit(Lerp(last.firstOffset, next.firstOffset, f)) * v.firstHalfWidth;
                v.secondOffset = Unit(Lerp(last.secondOffset, next.secondOffset, f)) * v.secondHalfWidth;
                v.color = BlendColor(last.color, next.color, f);
                rows.push_back(v);
            }
        }
        rows.push_back(next);
        previous = rows.size() - 1;
    }
    rows.push_back(row(P[n - 1] + W[n - 1] * D[n - 1], D[n - 1], U[n - 1] + h, W[n - 1], W[n - 1],
                       WithOpacity(C[n - 1], O[n - 1])));

    const float va = m_vflip ? 0 : 1, vb = m_vflip ? 1 : 0;
    const PreVertex2* chunk = rows.data();
    std::size_t remaining = rows.size();
    ribbonMesh2ReserveChunks(mesh, remaining);
    while (remaining > kRibbonMesh2ChunkRows) {
        MeshSpine2(chunk, kRibbonMesh2ChunkRows, mesh, va, vb);
        chunk += kRibbonMesh2ChunkRows - 1;
        remaining -= kRibbonMesh2ChunkRows - 1;
    }
    MeshSpine2(chunk, remaining, mesh, va, vb);
}

void Stroker::MeshSpine2(const PreVertex2* rows, std::size_t R, SplitMesh& mesh, float va, float vb)
{
    if (R == 0) {
        return;
    }
    if (mesh.vertices->size() + 3 * R > 65535) {
        mesh.AllocNewBuffers();
    }
    auto& vertices = *mesh.vertices;
    auto& indices = *mesh.indices;
    const unsigned b = unsigned(vertices.size());
    for (std::size_t r = 0; r < R; ++r) {
        const PreVertex2& row = rows[r];
        const float a = row.firstHalfWidth, bw = row.secondHalfWidth;
        vertices.push_back({row.position, {row.u, 0.5f}, row.color, {}, 0, (a + bw) / 2});
        vertices.push_back({row.position + row.firstOffset, {row.u, va}, row.color, {}, a, a});
        vertices.push_back({row.position + row.secondOffset, {row.u, vb}, row.color, {}, bw, a});
    }
    auto pos = [&](unsigned i) { return vertices[i].position; };
    auto crosses = [&](unsigned s0, unsigned e0, unsigned s1, unsigned e1) {
        return IntersectLineSegments(pos(s0), pos(e0), pos(s1), pos(e1));
    };
    auto tri = [&](unsigned x, unsigned y, unsigned z) {
        indices.insert(indices.end(), {std::uint16_t(x), std::uint16_t(y), std::uint16_t(z)});
    };

    // Each side fans the spine of an open fold onto the side vertices before and after it. The first side
    // winds one way, the second the other.
    struct Side {
        unsigned offset; // 1 first side, 2 second side
        unsigned fan;    // spine index where the open fold starts, or the previous spine when none is open
        unsigned anchor; // last good side vertex
    };
    Side sides[2] = {{1, b, b + 1}, {2, b, b + 2}};

    auto closeFold = [&](Side& side, unsigned spine, unsigned edge) {
        // Spine indices step by 3 per row, and mid is the row half way along the fold, rounded
        // down. From fan 30 to spine 45 it is 30 + (15 / 6) * 3 = 36: two triangles fan onto the
        // anchor, one joins anchor and edge at 36, and three fan onto the edge.
        const unsigned mid = side.fan + ((spine - side.fan) / 6) * 3;
        const bool first = side.offset == 1;
        for (unsigned s = side.fan; s < mid; s += 3) {
            first ? tri(s, s + 3, side.anchor) : tri(side.anchor, s + 3, s);
        }
        first ? tri(mid, edge, side.anchor) : tri(side.anchor, edge, mid);
        for (unsigned s = mid; s < spine; s += 3) {
            first ? tri(s, s + 3, edge) : tri(edge, s + 3, s);
        }
    };

    for (unsigned r = 1; r < R; ++r) {
        const unsigned sPrev = b + 3 * (r - 1), sCur = b + 3 * r;
        for (Side& side : sides) {
            const unsigned ePrev = sPrev + side.offset, eCur = sCur + side.offset;
            // A fold opens when the current rib crosses the side's last good one, and stays open
            // while the current or the previous rib still does. If only row 1 crosses row 0, row 2
            // waits because of row 1, and row 3 closes the fold onto row 2 before its own two
            // triangles are added.
            const bool t = crosses(side.fan, side.anchor, sCur, eCur);
            if (side.fan == sPrev) {
                if (t) {
                    continue;
                }
            } else {
                const bool v = crosses(side.fan, side.anchor, sPrev, ePrev);
                if (t || v) {
                    continue;
                }
                closeFold(side, sPrev, ePrev);
            }
            if (side.offset == 1) {
                tri(eCur, ePrev, sPrev);
                tri(sPrev, sCur, eCur);
            } else {
                tri(eCur, sCur, sPrev);
                tri(sPrev, ePrev, eCur);
            }
            side.anchor = eCur;
            side.fan = sCur;
        }
    }
    const unsigned sLast = b + 3 * unsigned(R - 1);
    for (Side& side : sides) {
        // A fold still open at the last row is closed onto that row's side vertex; otherwise the
        // spine after fan would have no triangles on that side.
        if (side.fan != sLast) {
            closeFold(side, sLast, sLast + side.offset);
        }
    }
}

} // namespace BrushEngine
