/*
 * Turns a spine of points, directions, half-widths, opacities, colours and running lengths into a
 * ribbon of triangles. ComputeSplits cuts the spine into runs where it bends too tightly for its
 * width. MakeRibbonMesh joins the runs with cubic bridges, adds rows through SlerpOnSpine where
 * the sides fan out, and caps both ends. The rows, each a spine point with an offset to its side,
 * go in chunks to MeshSpine, which appends vertices and indices and straightens folded edges with
 * FixCorner. The input arrays are read by shared index, so each must be as long as P.
 */
#include "engine/brushengine/Stroker.h"

#include <algorithm>
#include <cmath>

namespace BrushEngine {

namespace {

constexpr std::size_t kChunkRows = 4096;

// Room in the current pair for every chunk of the ribbon at once, as far as one pair can hold, so the pair is
// not copied over as it fills.
void reserveChunks(SplitMesh& mesh, std::size_t rows)
{
    // A chunk after the first shares one row with the chunk before, so it adds at most 4095 new
    // rows, and the division rounds up. For 10000 rows this gives 1 + (5904 + 4094) / 4095 = 3
    // chunks and 10002 rows meshed.
    const std::size_t chunks = rows <= kChunkRows ? 1 : 1 + (rows - kChunkRows + kChunkRows - 2) / (kChunkRows - 1);
    const std::size_t rowsMeshed = rows + chunks - 1;
    mesh.vertices->reserve(std::min<std::size_t>(65535, mesh.vertices->size() + 3 * rowsMeshed));
    mesh.indices->reserve(std::min<std::size_t>(6 * 65535, mesh.indices->size() + 12 * rowsMeshed));
}

PreVertex row(Vec2f position, Vec2f direction, float u, float halfWidth, ColorRGBA8 color)
{
    return {position, halfWidth * Perp(direction), u, halfWidth, color};
}

} // namespace

std::uint32_t Stroker::ComputeSplits(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D,
                                     const std::vector<float>& W, const std::vector<float>& L, std::vector<Run>& runs,
                                     float margin, float widthFactor)
{
    const std::size_t n = P.size();
    if (n <= 1) {
        runs.emplace_back(0, std::uint32_t(n));
        return std::uint32_t(runs.size());
    }
    const std::size_t firstRun = runs.size();
    std::size_t f = 0;
    float g = L[0];
    auto emit = [&](std::size_t first, std::size_t count) {
        // If the points from 0 on were dropped, a one-point run at 0 keeps the ribbon starting at
        // its first point.
        if (runs.size() == firstRun && first != 0) {
            runs.emplace_back(0, 1);
        }
        runs.emplace_back(std::uint32_t(first), std::uint32_t(count));
    };
    // A point splits the spine when another spine point lies within r of one of its two side
    // points. On a straight spine the side points are at least w from every point, so none do.
    // With w 10 and margin 0 on a circle of radius 5, the point half way round, 15.7 along, falls
    // right on a side point.
    for (std::size_t i = 0; i < n; ++i) {
        const float w = W[i] * widthFactor;
        const float r = w - margin;
        if (r <= 0) {
            continue;
        }
        const Vec2f side = w * Perp(D[i]);
        const Vec2f s1 = P[i] + side, s2 = P[i] - side;
        const float r2 = r * r;
        auto near = [&](Vec2f q) { return LengthSquared(q - s1) < r2 || LengthSquared(q - s2) < r2; };
        bool split = false;
        for (std::size_t j = i + 1; !split && j < n && L[j] - L[i] < 2 * r; ++j) {
            split = near(P[j]);
        }
        for (std::size_t k = i; !split && k >= 1 && L[i] - L[k - 1] < 2 * r; --k) {
            split = near(P[k - 1]);
        }
        if (!split) {
            continue;
        }
        // A lone point between two splits is dropped unless the spine has run more than twice the
        // half-width since g, the length at the last cut kept. MakeRibbonMesh later spans dropped
        // points with a bridge.
        if (i - f > 1 || W[i] < (L[i] - g) * 0.5f) {
            emit(f, i - f);
            g = L[i];
        }
        f = i;
    }
    emit(f, n - f);
    return std::uint32_t(runs.size() - firstRun);
}

int Stroker::CheckNeedSubdiv(Vec2f a, Vec2f b, Vec2f na, Vec2f nb)
{
    const float t1 = LengthSquared((a + na) - (b + nb));
    const float t2 = LengthSquared((a - na) - (b - nb));
    const float t = LengthSquared(a - b);
    // Compared as a ratio: its integer part orders the same, and a spine that does not move gives no NaN count.
    const float x = std::max(t1, t2) / t;
    // Extra rows are needed when a side moves much farther than the spine. A squared ratio of 10
    // passes the limits 4 and 8 and gives 4; a ratio of 128 or more, or sides that move while the
    // spine stands still, gives 8.
    if (!(x >= 2)) {
        return 0;
    }
    int count = 2;
    for (float limit = 4; count < 8 && x >= limit; limit *= 2) {
        ++count;
    }
    return count;
}

void Stroker::SlerpOnSpine(const PreVertex& a, const PreVertex& b, int count, std::vector<PreVertex>& out)
{
    for (int i = 1; i <= count - 1; ++i) {
        const float f = float(i) / float(count + 1);
        PreVertex v;
        v.position = Lerp(a.position, b.position, f);
        v.u = Lerp(a.u, b.u, f);
        v.halfWidth = Lerp(a.halfWidth, b.halfWidth, f);
        // A plain blend of two turned offsets comes out too short, so it is scaled back to the
        // half-width to keep the ribbon from pinching.
        v.offset = Unit(Lerp(a.offset, b.offset, f)) * v.halfWidth;
        v.color = BlendColor(a.color, b.color, f);
        out.push_back(v);
    }
}

void Stroker::FixCorner(std::vector<Vertex>& vertices, std::size_t first, std::size_t last, std::size_t count)
{
    const Vec2f a = vertices[first].position, e = vertices[last].position;
    for (std::size_t j = 1; j <= count; ++j) {
        vertices[first + 3 * j].position = a + (e - a) * (float(j) / float(count + 1));
    }
}

void Stroker::MeshSpine(const PreVertex* rows, std::size_t R, bool fixCorners, SplitMesh& mesh, float va, float vb)
{
    if (R == 0) {
        return;
    }
    // Indices are 16 bits wide, so one pair takes at most 65535 vertices. The references below are
    // taken after this, so that they name the current pair.
    if (mesh.vertices->size() + 3 * R > 65535) {
        mesh.AllocNewBuffers();
    }
    auto& vertices = *mesh.vertices;
    auto& indices = *mesh.indices;
    const std::size_t b = vertices.size();
    for (std::size_t r = 0; r < R; ++r) {
        const PreVertex& row = rows[r];
        const float w = row.halfWidth;
        vertices.push_back({row.position, {row.u, 0.5f}, row.color, {}, 0, w});
        vertices.push_back({row.position + row.offset, {row.u, va}, row.color, {}, w, w});
        vertices.push_back({row.position - row.offset, {row.u, vb}, row.color, {}, w, w});
    }
    for (std::size_t r = 1; r < R; ++r) {
        const auto s0 = std::uint16_t(b + 3 * (r - 1)), a0 = std::uint16_t(s0 + 1), b0 = std::uint16_t(s0 + 2);
        const auto s1 = std::uint16_t(b + 3 * r), a1 = std::uint16_t(s1 + 1), b1 = std::uint16_t(s1 + 2);
        indices.insert(indices.end(), {a1, a0, s0, s0, s1, a1, b1, s1, s0, s0, b0, b1});
    }
    if (!fixCorners) {
        return;
    }
    // Ribs that cross mean the ribbon folds over itself on a tight bend. Row s opens the fold and
    // k counts the following rows whose ribs cross its rib; at the first that does not, the side
    // vertices between are spread along a straight line. If rows 5 and 6 cross row 4 and row 7
    // does not, 5 and 6 move to one and two thirds of the way from 4 to 7.
    for (std::size_t side = 1; side <= 2; ++side) {
        auto rib = [&](std::size_t r, Vec2f& spine, Vec2f& edge) {
            spine = vertices[b + 3 * r].position;
            edge = vertices[b + 3 * r + side].position;
        };
        std::size_t k = 0, s = 0;
        for (std::size_t r = 0; r + 1 < R; ++r) {
            Vec2f sa, ea, sb, eb;
            rib(r + 1, sb, eb);
            if (k == 0) {
                rib(r, sa, ea);
                if (IntersectLineSegments(sa, ea, sb, eb)) {
                    k = 1;
                    s = r;
                }
            } else {
                rib(s, sa, ea);
                if (IntersectLineSegments(sa, ea, sb, eb)) {
                    ++k;
                } else {
                    FixCorner(vertices, b + 3 * s + side, b + 3 * (r + 1) + side, k);
                    k = 0;
                }
            }
        }
    }
}

void Stroker::MakeRibbonMesh(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                             const std::vector<float>& O, const std::vector<ColorRGBA8>& C, const std::vector<float>& L,
                             SplitMesh& mesh) const
{
    const std::size_t n = P.size();
    if (n == 0) {
        return;
    }
    const float h = m_aspect * 0.5f;
    std::vector<float> U(n);
    U[0] = h;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // u grows by h for each half-width travelled, so W[k] must not be zero. With aspect 1 and
        // half-width 10, points 20 apart are 0.5 * 20 / 10 = 1 apart in u.
        U[k + 1] = U[k] + h * (L[k + 1] - L[k]) / W[k];
    }
    mesh.ribbonLength = U[n - 1] + h;

    std::vector<PreVertex> rows;
    rows.reserve(2 * n + 20);
    for (int i = 1; i <= 10; ++i) {
        const float e = 1 - float(i) / 10;
        rows.push_back(row(P[0] - D[0] * (e * W[0]), D[0], U[0] - h * e, W[0], WithOpacity(C[0], O[0])));
    }

    std::vector<Run> runs;
    ComputeSplits(P, D, W, L, runs);
    constexpr int kLevels = 8;
    Vec2f q[(1 << kLevels) + 1];
    float qt[(1 << kLevels) + 1];
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const auto [f, c] = runs[run];
        for (std::size_t k = f; k < std::size_t(f) + c; ++k) {
            rows.push_back(row(P[k], D[k], U[k], W[k], WithOpacity(C[k], O[k])));
        }
        if (run + 1 == runs.size() || c == 0) {
            continue;
        }
        const std::size_t a = f + c - 1, b = runs[run + 1].first;
        Cubic2f bridge;
        bridge.InitTangents(D[a], P[a], P[b], D[b], 1);
        const int m = bridge.Subdivide(0.5f, q, qt, kLevels);
        for (int k = 1; k + 1 < m; ++k) {
            // This is a copy because the push_back calls below may move the rows.
            const PreVertex R = rows.back();
            const float t = qt[k];
            const Vec2f offset = Unit(Perp(q[k + 1] - q[k - 1])) * R.halfWidth;
            const int s = CheckNeedSubdiv(R.position, q[k], R.offset, offset);
            PreVertex N;
            N.position = q[k];
            N.u = Lerp(U[a], U[b], t);
            N.halfWidth = Lerp(W[a], W[b], t);
            N.offset = offset;
            N.color = WithOpacity(BlendColor(C[a], C[b], t), Lerp(O[a], O[b], t));
            if (s != 0) {
                // Offsets more than about 143 degrees apart blend through near zero and lose their
                // direction. A middle row turned a quarter from R splits the turn in two.
                if (Dot(Unit(R.offset), Unit(offset)) < -0.8f) {
                    PreVertex M;
                    M.position = (R.position + N.position) * 0.5f;
                    M.u = (R.u + N.u) * 0.5f;
                    M.halfWidth = (R.halfWidth + N.halfWidth) * 0.5f;
                    M.offset = Unit(Perp(R.offset)) * M.halfWidth;
                    auto mean = [](std::uint8_t x, std::uint8_t y) { return std::uint8_t((x + y) / 2); };
                    M.color = {mean(R.color.r, N.color.r), mean(R.color.g, N.color.g), mean(R.color.b, N.color.b),
                               mean(R.color.a, N.color.a)};
                    SlerpOnSpine(R, M, s, rows);
                    rows.push_back(M);
                    SlerpOnSpine(M, N, s, rows);
                } else {
                    SlerpOnSpine(R, N, s, rows);
                }
            }
            rows.push_back(N);
        }
    }

    for (int j = 1; j <= 10; ++j) {
        const float e = float(j) / 10;
        rows.push_back(row(P[n - 1] + D[n - 1] * (e * W[n - 1]), D[n - 1], U[n - 1] + h * e, W[n - 1],
                           WithOpacity(C[n - 1], O[n - 1])));
    }

    const float va = m_vflip ? 0 : 1, vb = m_vflip ? 1 : 0;
    const PreVertex* chunk = rows.data();
    std::size_t remaining = rows.size();
    reserveChunks(mesh, remaining);
    while (remaining > kChunkRows) {
        MeshSpine(chunk, kChunkRows, true, mesh, va, vb);
        // The step is one row short of a chunk, so the next chunk starts on the last row of this
        // one. Without the shared row no triangles would join them.
        chunk += kChunkRows - 1;
        remaining -= kChunkRows - 1;
    }
    MeshSpine(chunk, remaining, true, mesh, va, vb);
}

} // namespace BrushEngine
