#include "engine/operators/swept/SweptStripMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace renderer {

using namespace sweptstrips;

namespace {

// How deep, in fringes (device pixels), the rim's band reaches in from the fringe's edge: past it a fragment
// lies wholly inside the outline, with its neighbours.
constexpr float kBandDepth = 4;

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
    const std::size_t pairs = s.pairs;
    const std::vector<float>& vertices = s.vertices;
    const std::vector<std::uint16_t>& indices = s.indices;
    // An edge that any other triangle uses is left as it is.
    std::vector<std::pair<std::uint64_t, std::size_t>> byPair;
    std::vector<unsigned char> other(pairs, 0);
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
    std::vector<std::array<std::size_t, 2>> touching(pairs, {kNoTriangle, kNoTriangle});
    auto touch = [&](std::size_t e, std::size_t k) {
        std::array<std::size_t, 2>& at = touching[e];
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
    auto at = [&](std::size_t e, int side) { return P2{vertex(vertices, e, side)[0], vertex(vertices, e, side)[1]}; };
    const float depth = kBandDepth * fringe_;
    auto plain = [&](const BodyQuad& q) { return !other[q.a] && !other[q.b]; };
    auto convex = [&](const BodyQuad& q) {
        const P2 c[4] = {at(q.a, 0), at(q.b, 0), at(q.b, 1), at(q.a, 1)};
        int positive = 0, negative = 0;
        for (int i = 0; i < 4; ++i) {
            const float turn = cross(c[(i + 1) % 4] - c[i], c[(i + 2) % 4] - c[(i + 1) % 4]);
            positive += turn > 0;
            negative += turn < 0;
        }
        return positive == 4 || negative == 4;
    };
    // A quad whose triangles can be laid again as a fan over band vertices on its edges: convex, and long
    // enough that its far edge does not run through them too.
    auto fans = [&](const BodyQuad& q) {
        return plain(q) && convex(q) && length(at(q.b, 0) - at(q.a, 0)) >= 0.25f * fringe_ &&
               length(at(q.b, 1) - at(q.a, 1)) >= 0.25f * fringe_;
    };
    // Both sides keep the half width (the fringe beyond it): where a turn is tighter than that, the inner
    // side's quads fold about their meeting point and only the strip's own triangles cover it.
    auto rimmed = [&](std::size_t e) {
        const float h = 0.5f * vertex(vertices, e, 0)[5];
        return h > 0 && std::fabs(vertex(vertices, e, 0)[3]) >= 0.9995f * h &&
               std::fabs(vertex(vertices, e, 1)[3]) >= 0.9995f * h;
    };
    auto wide = [&](std::size_t e) { return length(at(e, 0) - at(e, 1)) > 2 * depth + 2 * fringe_; };
    // Whether every other quad at the edge could be laid again around its band vertices.
    auto others = [&](std::size_t e, std::size_t self) {
        for (const std::size_t k : touching[e]) {
            if (k != kNoTriangle && k != self && !fans(quads[k])) {
                return false;
            }
        }
        return true;
    };
    // The part [from, to] of each quad, from its edge a to its edge b, that lies in the body: past a tip's
    // width from either end of the strip, with room for the fringe, where a point's segment is the tip's whole
    // row. Convex quads wide enough for both bands split there along the strip, then across it into the bands
    // and the part between, without a gap.
    from.assign(quads.size(), 1);
    to.assign(quads.size(), 0);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const BodyQuad& q = quads[i];
        if (!fans(q) || !rimmed(q.a) || !rimmed(q.b) || !wide(q.a) || !wide(q.b)) {
            continue;
        }
        const float along = length(0.5f * (at(q.b, 0) + at(q.b, 1)) - 0.5f * (at(q.a, 0) + at(q.a, 1)));
        const float ha = 0.5f * vertex(vertices, q.a, 0)[5], hb = 0.5f * vertex(vertices, q.b, 0)[5];
        const float h = std::max(ha, hb);
        // A widening stroke's rows move along the strip by up to its slope times the half width.
        const float slope = along > 0 ? std::fabs(hb - ha) / along : 1;
        const float reach = 2 * h + 2 * fringe_ + (0.1f + slope) * h;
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
        if ((hi - lo) * along < 2 * fringe_) {
            continue;
        }
        // An edge cut at its band vertices must be cut for the quad beside it too, or the rasteriser, snapping
        // each vertex on its own, could leave a pixel out between them: where that quad cannot be laid again,
        // the part stops a little short of the edge.
        const float inset = std::min(0.25f * fringe_ / along, 0.25f * (hi - lo));
        lo = lo == 0 && !others(q.a, i) ? inset : lo;
        hi = hi == 1 && !others(q.b, i) ? 1 - inset : hi;
        from[i] = lo;
        to[i] = hi;
    }
}

// Lays the body parts again as rim bands and the interior between them, and the quads beside cut edges so that
// they meet the cuts.
void SweptInteriorSplit::cut(SweptStrips& s, const std::vector<BodyQuad>& quads, const std::vector<float>& from,
                             const std::vector<float>& to) const
{
    const std::size_t pairs = s.pairs;
    std::vector<float>& vertices = s.vertices;
    std::vector<std::uint16_t>& indices = s.indices;
    std::vector<std::uint16_t>& interiorIndices = s.interiorIndices;
    const float depth = kBandDepth * fringe_;
    auto splits = [&](std::size_t i) { return from[i] < to[i]; };
    std::vector<unsigned char> cut(pairs, 0);
    std::size_t needed = 0;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (splits(i)) {
            cut[quads[i].a] |= from[i] == 0;
            cut[quads[i].b] |= to[i] == 1;
            needed += (from[i] > 0 ? 4 : 0) + (to[i] < 1 ? 4 : 0);
        }
    }
    needed += 2 * std::size_t(std::count(cut.begin(), cut.end(), 1));
    if (needed == 0 || vertices.size() / kFloats + needed > 65535) {
        return;
    }
    // A row across a quad: its plus vertex, the two band vertices (where it is cut) and its minus vertex.
    struct Row {
        std::uint16_t p, qp, qm, m;
        bool cut;
    };
    auto bands = [&](const float* plus, const float* minus) {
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
    };
    std::vector<Row> edgeRows(pairs);
    for (std::size_t e = 0; e < pairs; ++e) {
        edgeRows[e] = {std::uint16_t(2 * e), 0, 0, std::uint16_t(2 * e + 1), bool(cut[e])};
        if (cut[e]) {
            float plus[kFloats], minus[kFloats];
            std::copy(vertex(vertices, e, 0), vertex(vertices, e, 0) + kFloats, plus);
            std::copy(vertex(vertices, e, 1), vertex(vertices, e, 1) + kFloats, minus);
            edgeRows[e].qp = bands(plus, minus);
            edgeRows[e].qm = std::uint16_t(edgeRows[e].qp + 1);
        }
    }
    // A cut row part of the way along a quad.
    auto rowAt = [&](const BodyQuad& q, float t) {
        float plus[kFloats], minus[kFloats];
        for (std::size_t i = 0; i < kFloats; ++i) {
            plus[i] = vertex(vertices, q.a, 0)[i] + t * (vertex(vertices, q.b, 0)[i] - vertex(vertices, q.a, 0)[i]);
            minus[i] = vertex(vertices, q.a, 1)[i] + t * (vertex(vertices, q.b, 1)[i] - vertex(vertices, q.a, 1)[i]);
        }
        Row r;
        r.p = std::uint16_t(vertices.size() / kFloats);
        vertices.insert(vertices.end(), plus, plus + kFloats);
        r.m = std::uint16_t(r.p + 1);
        vertices.insert(vertices.end(), minus, minus + kFloats);
        r.qp = bands(plus, minus);
        r.qm = std::uint16_t(r.qp + 1);
        r.cut = true;
        return r;
    };
    std::vector<std::uint16_t> rebuilt;
    // As the strip builder lays a quad: plus side first.
    auto quad = [](std::vector<std::uint16_t>& out, std::uint16_t a0, std::uint16_t b0, std::uint16_t a1,
                   std::uint16_t b1) {
        out.insert(out.end(), {a1, a0, b0, b0, b1, a1});
    };
    // The piece between two rows for the strips' program: its outline keeps the cut rows' band vertices, and
    // no side of it runs along a cut row past them.
    auto whole = [&](const Row& a, const Row& b) {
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
    };
    std::vector<unsigned char> dropped(indices.size() / 3, 0);
    interiorIndices.clear();
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const BodyQuad& q = quads[i];
        if (!splits(i) && !(cut[q.a] || cut[q.b])) {
            continue;
        }
        dropped[q.t0 / 3] = dropped[q.t1 / 3] = 1;
        if (!splits(i)) {
            whole(edgeRows[q.a], edgeRows[q.b]);
            continue;
        }
        const Row a = from[i] > 0 ? rowAt(q, from[i]) : edgeRows[q.a];
        const Row b = to[i] < 1 ? rowAt(q, to[i]) : edgeRows[q.b];
        if (from[i] > 0) {
            whole(edgeRows[q.a], a);
        }
        quad(rebuilt, a.p, a.qp, b.p, b.qp);
        quad(rebuilt, a.qm, a.m, b.qm, b.m);
        quad(interiorIndices, a.qp, a.qm, b.qp, b.qm);
        if (to[i] < 1) {
            whole(b, edgeRows[q.b]);
        }
    }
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

} // namespace renderer
