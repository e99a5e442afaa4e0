#include "engine/operators/swept/SweptStripMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace renderer {

using namespace sweptstrips;

namespace {

// How deep, in fringes (device pixels), the rim's band reaches in from the fringe's edge: past it a fragment
// lies wholly inside the outline, with its neighbours.
constexpr float kBandDepth = 4;

using BodyQuad = SweptInteriorSplit::BodyQuad;

// The edges of the strips' quads: whether a triangle other than a quad's uses each one (then it is left as it is),
// and the quads on either side of it.
struct SweptQuadEdges {
    std::vector<unsigned char> other;
    std::vector<std::array<std::size_t, 2>> touching;
};

// The strips' quads: two triangles over the four vertices of two edges, and each edge's quads. An edge with more
// than one quad on a side is left as it is.
SweptQuadEdges sweptInteriorQuads(const std::vector<std::uint16_t>& indices, std::size_t pairs,
                                  std::vector<BodyQuad>& quads)
{
    SweptQuadEdges edges{std::vector<unsigned char>(pairs, 0),
                         std::vector<std::array<std::size_t, 2>>(pairs, {kNoTriangle, kNoTriangle})};
    std::vector<unsigned char>& other = edges.other;
    std::vector<std::pair<std::uint64_t, std::size_t>> byPair;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::size_t k[3] = {indices[t] / 2u, indices[t + 1] / 2u, indices[t + 2] / 2u};
        const std::size_t lo = std::min({k[0], k[1], k[2]}), hi = std::max({k[0], k[1], k[2]});
        const bool two =
            lo != hi && (k[0] == lo || k[0] == hi) && (k[1] == lo || k[1] == hi) && (k[2] == lo || k[2] == hi);
        if (two && hi < pairs) {
            byPair.push_back({std::uint64_t(lo) << 32 | hi, t});
            continue;
        }
        for (const std::size_t e : k) {
            if (e < pairs) {
                other[e] = 1;
            }
        }
    }
    std::sort(byPair.begin(), byPair.end());
    // The quads at each edge: one on either side, at most; an edge with more is left as it is.
    auto touch = [&](std::size_t e, std::size_t k) {
        std::array<std::size_t, 2>& at = edges.touching[e];
        if (at[0] == kNoTriangle) {
            at[0] = k;
        } else if (at[1] == kNoTriangle) {
            at[1] = k;
        } else {
            other[e] = 1;
        }
    };
    for (std::size_t i = 0; i < byPair.size();) {
        std::size_t j = i;
        while (j < byPair.size() && byPair[j].first == byPair[i].first) {
            ++j;
        }
        const std::size_t lo = std::size_t(byPair[i].first >> 32), hi = std::size_t(byPair[i].first & 0xffffffffu);
        if (j - i == 2) {
            touch(lo, quads.size());
            touch(hi, quads.size());
            quads.push_back({lo, hi, byPair[i].second, byPair[i + 1].second});
        } else {
            other[lo] = other[hi] = 1;
        }
        i = j;
    }
    return edges;
}

// What the body split asks of a quad and of its edges.
struct SweptQuadShapes {
    const std::vector<float>& vertices;
    const std::vector<BodyQuad>& quads;
    const SweptQuadEdges& edges;
    float fringe;

    P2 at(std::size_t e, int side) const { return P2{vertex(vertices, e, side)[0], vertex(vertices, e, side)[1]}; }
    bool plain(const BodyQuad& q) const { return !edges.other[q.a] && !edges.other[q.b]; }
    bool convex(const BodyQuad& q) const
    {
        const P2 c[4] = {at(q.a, 0), at(q.b, 0), at(q.b, 1), at(q.a, 1)};
        int positive = 0, negative = 0;
        for (int i = 0; i < 4; ++i) {
            const float turn = cross(c[(i + 1) % 4] - c[i], c[(i + 2) % 4] - c[(i + 1) % 4]);
            positive += turn > 0;
            negative += turn < 0;
        }
        return positive == 4 || negative == 4;
    }
    // A quad whose triangles can be laid again as a fan over band vertices on its edges: convex, and long
    // enough that its far edge does not run through them too.
    bool fans(const BodyQuad& q) const
    {
        return plain(q) && convex(q) && length(at(q.b, 0) - at(q.a, 0)) >= 0.25f * fringe &&
               length(at(q.b, 1) - at(q.a, 1)) >= 0.25f * fringe;
    }
    // Both sides keep the half width (the fringe beyond it): where a turn is tighter than that, the inner
    // side's quads fold about their meeting point and only the strip's own triangles cover it.
    bool rimmed(std::size_t e) const
    {
        const float h = 0.5f * vertex(vertices, e, 0)[5];
        return h > 0 && std::fabs(vertex(vertices, e, 0)[3]) >= 0.9995f * h &&
               std::fabs(vertex(vertices, e, 1)[3]) >= 0.9995f * h;
    }
    bool wide(std::size_t e) const
    {
        const float depth = kBandDepth * fringe;
        return length(at(e, 0) - at(e, 1)) > 2 * depth + 2 * fringe;
    }
    // Whether every other quad at the edge could be laid again around its band vertices.
    bool others(std::size_t e, std::size_t self) const
    {
        for (const std::size_t k : edges.touching[e]) {
            if (k != kNoTriangle && k != self && !fans(quads[k])) {
                return false;
            }
        }
        return true;
    }
};

// The part [from, to] of quad i, from its edge a to its edge b, that lies in the body: past a tip's width from
// either end of the strip, with room for the fringe, where a point's segment is the tip's whole row. Convex quads
// wide enough for both bands split there along the strip, then across it into the bands and the part between,
// without a gap. None where the quad keeps its triangles.
std::optional<std::pair<float, float>> sweptBodyPart(const SweptQuadShapes& shapes, std::size_t i)
{
    const BodyQuad& q = shapes.quads[i];
    const std::vector<float>& vertices = shapes.vertices;
    const float fringe = shapes.fringe;
    if (!shapes.fans(q) || !shapes.rimmed(q.a) || !shapes.rimmed(q.b) || !shapes.wide(q.a) || !shapes.wide(q.b)) {
        return std::nullopt;
    }
    auto at = [&](std::size_t e, int side) { return shapes.at(e, side); };
    const float along = length(0.5f * (at(q.b, 0) + at(q.b, 1)) - 0.5f * (at(q.a, 0) + at(q.a, 1)));
    const float ha = 0.5f * vertex(vertices, q.a, 0)[5], hb = 0.5f * vertex(vertices, q.b, 0)[5];
    const float h = std::max(ha, hb);
    // A widening stroke's rows move along the strip by up to its slope times the half width.
    const float slope = along > 0 ? std::fabs(hb - ha) / along : 1;
    const float reach = 2 * h + 2 * fringe + (0.1f + slope) * h;
    float lo = 0, hi = 1;
    for (int side = 0; side < 2; ++side) {
        for (const int k : {2, 4}) {
            const float v0 = vertex(vertices, q.a, side)[k], v1 = vertex(vertices, q.b, side)[k];
            if (v0 == v1) {
                hi = v0 < reach ? -1 : hi;
            } else if (v1 > v0) {
                lo = std::max(lo, (reach - v0) / (v1 - v0));
            } else {
                hi = std::min(hi, (reach - v0) / (v1 - v0));
            }
        }
    }
    lo = lo < 1e-4f ? 0 : lo;
    hi = hi > 1 - 1e-4f ? 1 : hi;
    if ((hi - lo) * along < 2 * fringe) {
        return std::nullopt;
    }
    // An edge cut at its band vertices must be cut for the quad beside it too, or the rasteriser, snapping
    // each vertex on its own, could leave a pixel out between them: where that quad cannot be laid again,
    // the part stops a little short of the edge.
    const float inset = std::min(0.25f * fringe / along, 0.25f * (hi - lo));
    lo = lo == 0 && !shapes.others(q.a, i) ? inset : lo;
    hi = hi == 1 && !shapes.others(q.b, i) ? 1 - inset : hi;
    return std::pair{lo, hi};
}

// The edges a split quad cuts at their band vertices, and how many vertices the split adds.
std::vector<unsigned char> sweptCutEdges(std::size_t pairs, const std::vector<BodyQuad>& quads,
                                         const std::vector<float>& from, const std::vector<float>& to,
                                         std::size_t& needed)
{
    std::vector<unsigned char> cut(pairs, 0);
    needed = 0;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (from[i] < to[i]) {
            cut[quads[i].a] |= from[i] == 0;
            cut[quads[i].b] |= to[i] == 1;
            needed += (from[i] > 0 ? 4 : 0) + (to[i] < 1 ? 4 : 0);
        }
    }
    needed += 2 * std::size_t(std::count(cut.begin(), cut.end(), 1));
    return cut;
}

// A row across a quad: its plus vertex, the two band vertices (where it is cut) and its minus vertex.
struct SweptRow {
    std::uint16_t p, qp, qm, m;
    bool cut;
};

// Lays quads again in rows, adding the band vertices and cut rows it needs to the strips' vertices.
struct SweptRowLayer {
    std::vector<float>& vertices;
    float depth;
    std::vector<std::uint16_t> rebuilt;

    // The two band vertices of a row, each `depth` in from its rim; the first one's index.
    std::uint16_t bands(const float* plus, const float* minus)
    {
        const auto first = std::uint16_t(vertices.size() / kFloats);
        const float across = length(P2{plus[0] - minus[0], plus[1] - minus[1]});
        for (int side = 0; side < 2; ++side) {
            const float* rim = side == 0 ? plus : minus;
            const float* opposite = side == 0 ? minus : plus;
            float v[kFloats];
            for (std::size_t i = 0; i < kFloats; ++i) {
                v[i] = rim[i] + depth / across * (opposite[i] - rim[i]);
            }
            vertices.insert(vertices.end(), v, v + kFloats);
        }
        return first;
    }
    // Each edge as a row, with band vertices where it is cut.
    std::vector<SweptRow> edgeRows(std::size_t pairs, const std::vector<unsigned char>& cut)
    {
        std::vector<SweptRow> rows(pairs);
        for (std::size_t e = 0; e < pairs; ++e) {
            rows[e] = {std::uint16_t(2 * e), 0, 0, std::uint16_t(2 * e + 1), bool(cut[e])};
            if (cut[e]) {
                float plus[kFloats], minus[kFloats];
                std::copy(vertex(vertices, e, 0), vertex(vertices, e, 0) + kFloats, plus);
                std::copy(vertex(vertices, e, 1), vertex(vertices, e, 1) + kFloats, minus);
                rows[e].qp = bands(plus, minus);
                rows[e].qm = std::uint16_t(rows[e].qp + 1);
            }
        }
        return rows;
    }
    // A cut row part of the way along a quad.
    SweptRow rowAt(const BodyQuad& q, float t)
    {
        float plus[kFloats], minus[kFloats];
        for (std::size_t i = 0; i < kFloats; ++i) {
            plus[i] = vertex(vertices, q.a, 0)[i] + t * (vertex(vertices, q.b, 0)[i] - vertex(vertices, q.a, 0)[i]);
            minus[i] = vertex(vertices, q.a, 1)[i] + t * (vertex(vertices, q.b, 1)[i] - vertex(vertices, q.a, 1)[i]);
        }
        SweptRow r;
        r.p = std::uint16_t(vertices.size() / kFloats);
        vertices.insert(vertices.end(), plus, plus + kFloats);
        r.m = std::uint16_t(r.p + 1);
        vertices.insert(vertices.end(), minus, minus + kFloats);
        r.qp = bands(plus, minus);
        r.qm = std::uint16_t(r.qp + 1);
        r.cut = true;
        return r;
    }
    // As the strip builder lays a quad: plus side first.
    static void quad(std::vector<std::uint16_t>& out, std::uint16_t a0, std::uint16_t b0, std::uint16_t a1,
                     std::uint16_t b1)
    {
        out.insert(out.end(), {a1, a0, b0, b0, b1, a1});
    }
    // The piece between two rows for the strips' program: its outline keeps the cut rows' band vertices, and
    // no side of it runs along a cut row past them.
    void whole(const SweptRow& a, const SweptRow& b)
    {
        if (a.cut && b.cut) {
            quad(rebuilt, a.p, a.qp, b.p, b.qp);
            quad(rebuilt, a.qp, a.qm, b.qp, b.qm);
            quad(rebuilt, a.qm, a.m, b.qm, b.m);
        } else if (a.cut || b.cut) {
            // A fan from the uncut row's plus vertex over the other's band vertices.
            const std::uint16_t apex = b.cut ? a.p : b.p;
            const std::array<std::uint16_t, 5> ring = b.cut ? std::array<std::uint16_t, 5>{b.p, b.qp, b.qm, b.m, a.m}
                                                            : std::array<std::uint16_t, 5>{b.m, a.m, a.qm, a.qp, a.p};
            for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
                rebuilt.insert(rebuilt.end(), {apex, ring[k], ring[k + 1]});
            }
        } else {
            quad(rebuilt, a.p, a.m, b.p, b.m);
        }
    }
};

// The triangles not dropped, in their order, then the ones laid again.
void sweptKeepTriangles(std::vector<std::uint16_t>& indices, const std::vector<unsigned char>& dropped,
                        const std::vector<std::uint16_t>& rebuilt)
{
    std::size_t out = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (!dropped[t / 3]) {
            std::copy(indices.begin() + long(t), indices.begin() + long(t) + 3, indices.begin() + long(out));
            out += 3;
        }
    }
    indices.resize(out);
    indices.insert(indices.end(), rebuilt.begin(), rebuilt.end());
}

} // namespace

void SweptInteriorSplit::operator()(SweptStrips& s) const
{
    std::vector<BodyQuad> quads;
    std::vector<float> from, to;
    measure(s, quads, from, to);
    cut(s, quads, from, to);
    next_(s);
}

// The strips' quads: two triangles over the four vertices of two edges (consecutive ones, or a cap's centre
// and its end), and the part [from, to] of each that lies in the body (from > to where none does).
void SweptInteriorSplit::measure(const SweptStrips& s, std::vector<BodyQuad>& quads, std::vector<float>& from,
                                 std::vector<float>& to) const
{
    const SweptQuadEdges edges = sweptInteriorQuads(s.indices, s.pairs, quads);
    const SweptQuadShapes shapes{s.vertices, quads, edges, fringe_};
    from.assign(quads.size(), 1);
    to.assign(quads.size(), 0);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (const auto part = sweptBodyPart(shapes, i)) {
            from[i] = part->first;
            to[i] = part->second;
        }
    }
}

// Lays the body parts again as rim bands and the interior between them, and the quads beside cut edges so that
// they meet the cuts.
void SweptInteriorSplit::cut(SweptStrips& s, const std::vector<BodyQuad>& quads, const std::vector<float>& from,
                             const std::vector<float>& to) const
{
    std::vector<std::uint16_t>& indices = s.indices;
    std::size_t needed = 0;
    const std::vector<unsigned char> cut = sweptCutEdges(s.pairs, quads, from, to, needed);
    if (needed == 0 || s.vertices.size() / kFloats + needed > 65535) {
        return;
    }
    auto splits = [&](std::size_t i) { return from[i] < to[i]; };
    SweptRowLayer layer{s.vertices, kBandDepth * fringe_, {}};
    const std::vector<SweptRow> edgeRows = layer.edgeRows(s.pairs, cut);
    std::vector<unsigned char> dropped(indices.size() / 3, 0);
    s.interiorIndices.clear();
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const BodyQuad& q = quads[i];
        if (!splits(i) && !(cut[q.a] || cut[q.b])) {
            continue;
        }
        dropped[q.t0 / 3] = dropped[q.t1 / 3] = 1;
        if (!splits(i)) {
            layer.whole(edgeRows[q.a], edgeRows[q.b]);
            continue;
        }
        const SweptRow a = from[i] > 0 ? layer.rowAt(q, from[i]) : edgeRows[q.a];
        const SweptRow b = to[i] < 1 ? layer.rowAt(q, to[i]) : edgeRows[q.b];
        if (from[i] > 0) {
            layer.whole(edgeRows[q.a], a);
        }
        SweptRowLayer::quad(layer.rebuilt, a.p, a.qp, b.p, b.qp);
        SweptRowLayer::quad(layer.rebuilt, a.qm, a.m, b.qm, b.m);
        SweptRowLayer::quad(s.interiorIndices, a.qp, a.qm, b.qp, b.qm);
        if (to[i] < 1) {
            layer.whole(b, edgeRows[q.b]);
        }
    }
    sweptKeepTriangles(indices, dropped, layer.rebuilt);
}

} // namespace renderer
