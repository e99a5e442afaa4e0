#include "engine/operators/swept/SweptFringe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace renderer {

namespace {

constexpr std::size_t kFloats = 8;
constexpr std::size_t kNoTriangle = std::size_t(-1);
// The cosine of the turn below which a join is a corner: its legs' rims meet at an angle.
constexpr float kGentle = 0.866f;
// The half width, in fringes (device pixels), from which joins carry their turn: on narrower strokes one leg's
// read is within the rim's own error, and the joins' program would only cost.
constexpr float kCodedHalfWidth = 12;
// How deep, in fringes (device pixels), the rim's band reaches in from the fringe's edge: past it a fragment
// lies wholly inside the outline, with its neighbours.
constexpr float kBandDepth = 4;

struct P2 {
    float x, y;
};

P2 operator+(P2 a, P2 b)
{
    return {a.x + b.x, a.y + b.y};
}
P2 operator-(P2 a, P2 b)
{
    return {a.x - b.x, a.y - b.y};
}
P2 operator*(float s, P2 a)
{
    return {s * a.x, s * a.y};
}
float dot(P2 a, P2 b)
{
    return a.x * b.x + a.y * b.y;
}
float cross(P2 a, P2 b)
{
    return a.x * b.y - a.y * b.x;
}
float length(P2 a)
{
    return std::hypot(a.x, a.y);
}
P2 unit(P2 a)
{
    const float l = length(a);
    return l > 0 ? (1 / l) * a : P2{0, 0};
}
P2 left(P2 t)
{
    return {-t.y, t.x};
}

// Vertices come in edges of two, plus side first; x, y at 0 and 1, u, v, w at 2, 3, 4, data at 5, 6, 7.
float* vertex(std::vector<float>& v, std::size_t edge, int side)
{
    return v.data() + (2 * edge + std::size_t(side)) * kFloats;
}

// The stamp centre of an edge: where v is 0. It is the midpoint unless one side stops short of the half width,
// as the inner side of a turn tighter than that does.
P2 centreOf(std::vector<float>& v, std::size_t edge)
{
    const float* p = vertex(v, edge, 0);
    const float* m = vertex(v, edge, 1);
    const P2 plus{p[0], p[1]};
    return plus - std::fabs(p[3]) * unit(plus - P2{m[0], m[1]});
}

// The half width of an edge, which its outer side keeps.
float halfWidthOf(std::vector<float>& v, std::size_t edge)
{
    return std::max(std::fabs(vertex(v, edge, 0)[3]), std::fabs(vertex(v, edge, 1)[3]));
}

void moveEdge(std::vector<float>& v, std::size_t edge, P2 by, float du)
{
    for (int side = 0; side < 2; ++side) {
        float* q = vertex(v, edge, side);
        q[0] += by.x;
        q[1] += by.y;
        q[2] += du;
        q[4] -= du;
    }
}

// What a strip's coordinates do at its ends, for its code: the run on's exponent and each end's code.
struct StripEnds {
    int power = 0;
    int end = 0, start = 0;
};

} // namespace

struct SweptFringe::Join {
    P2 centre, tA, tB;
    float h, lengthA, lengthB;
    std::size_t a, b; // the last edge of the strip before, the first of the one after
    float angle;      // of the turn, from the strip before to the one after
    // How far the strips' coordinates towards the join run on past it: w of the strip before, u of the one after.
    float onA = 0, onB = 0;
    // The codes the halves of the outer fan carry: their leg's, with this join's end as one that stops at it.
    float codeA = 0, codeB = 0;
    // Whether the join carries its turn in the strips' codes.
    bool coded = false;
};

int SweptFringe::endCode(float angle, bool runsOn)
{
    return runsOn ? 1 + int(std::lround((std::clamp(angle, -0.63f, 0.63f) + 0.63f) * 800))
                  : 1536 + int(std::lround(std::clamp(angle, -2.69f, 2.69f) * 190));
}

float SweptFringe::joinCode(int power, int end, int start)
{
    if (end == 0 && start == 0) {
        return 0;
    }
    return std::ldexp(1 + float(end + 2048 * start) * 0x1p-23f, std::clamp(power, -64, 63));
}

void SweptFringe::insertCapCentres(std::size_t edges) const
{
    // The two triangles of the quad after each edge, found once.
    std::vector<std::array<std::size_t, 2>> quads(edges, {kNoTriangle, kNoTriangle});
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const std::size_t a = indices_[t] / 2, b = indices_[t + 1] / 2, c = indices_[t + 2] / 2;
        const std::size_t lo = std::min({a, b, c}), hi = std::max({a, b, c});
        if (hi == lo + 1 && hi < edges) {
            std::array<std::size_t, 2>& q = quads[lo];
            (q[0] == kNoTriangle ? q[0] : q[1]) = t;
        }
    }
    for (std::size_t e = 0; e < edges; ++e) {
        const bool first = isFirst(e), last = isLast(e);
        if (first == last) {
            continue;
        }
        const std::size_t neighbour = first ? e + 1 : e - 1;
        const float h = halfWidthOf(vertices_, e);
        // Only a capped end, whose coordinate along the strip is 0 there; a dot's ends are not.
        const float offset = first ? vertex(vertices_, e, 0)[2] : vertex(vertices_, e, 0)[4];
        const P2 span = centreOf(vertices_, e) - centreOf(vertices_, neighbour);
        const std::array<std::size_t, 2>& quad = quads[first ? e : e - 1];
        if (offset != 0 || h <= 0 || length(span) <= 1.001f * h || quad[1] == kNoTriangle ||
            vertices_.size() / kFloats + 2 > 65536) {
            continue;
        }
        const P2 back = (-h / length(span)) * span;
        const std::uint16_t centre = std::uint16_t(vertices_.size() / kFloats);
        for (int side = 0; side < 2; ++side) {
            float q[kFloats];
            std::copy(vertex(vertices_, e, side), vertex(vertices_, e, side) + kFloats, q);
            q[0] += back.x;
            q[1] += back.y;
            q[2] += first ? h : -h;
            q[4] += first ? -h : h;
            if (!joinsInData_) {
                q[7] += first ? h : -h;
            }
            vertices_.insert(vertices_.end(), q, q + kFloats);
        }
        // The end's own edge runs the width on at the body's slope, out to where the fringe moves it: a
        // widening stroke's cap then has the slope that tells its envelope from its end stamp's disc. A
        // fragment takes the stamp's own half width at the centre.
        const float reach = h + fringe_;
        const float held = 0.5f * h / reach;
        const float slope = std::clamp(
            0.5f * (vertex(vertices_, neighbour, 0)[5] - vertex(vertices_, e, 0)[5]) / (length(span) - h), -held, held);
        for (int side = 0; side < 2; ++side) {
            vertex(vertices_, e, side)[5] -= 2 * slope * reach;
        }
        const std::uint16_t plus = std::uint16_t(2 * e), minus = std::uint16_t(2 * e + 1);
        for (const std::size_t t : quad) {
            for (std::size_t k = t; k < t + 3; ++k) {
                if (indices_[k] == plus || indices_[k] == minus) {
                    indices_[k] = std::uint16_t(centre + (indices_[k] - plus));
                }
            }
        }
        indices_.insert(indices_.end(),
                        {plus, centre, std::uint16_t(centre + 1), std::uint16_t(centre + 1), minus, plus});
    }
}

void SweptFringe::splitBody(std::size_t pairs) const
{
    std::vector<BodyQuad> quads;
    std::vector<float> from, to;
    measureBody(pairs, quads, from, to);
    cutBody(pairs, quads, from, to);
}

// The strips' quads: two triangles over the four vertices of two edges (consecutive ones, or a cap's centre
// and its end), and the part [from, to] of each that lies in the body (from > to where none does).
void SweptFringe::measureBody(std::size_t pairs, std::vector<BodyQuad>& quads, std::vector<float>& from,
                              std::vector<float>& to) const
{
    // An edge that any other triangle uses is left as it is.
    std::vector<std::pair<std::uint64_t, std::size_t>> byPair;
    std::vector<unsigned char> other(pairs, 0);
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const std::size_t k[3] = {indices_[t] / 2u, indices_[t + 1] / 2u, indices_[t + 2] / 2u};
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
    auto at = [&](std::size_t e, int side) { return P2{vertex(vertices_, e, side)[0], vertex(vertices_, e, side)[1]}; };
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
        const float h = 0.5f * vertex(vertices_, e, 0)[5];
        return h > 0 && std::fabs(vertex(vertices_, e, 0)[3]) >= 0.9995f * h &&
               std::fabs(vertex(vertices_, e, 1)[3]) >= 0.9995f * h;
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
        const float ha = 0.5f * vertex(vertices_, q.a, 0)[5], hb = 0.5f * vertex(vertices_, q.b, 0)[5];
        const float h = std::max(ha, hb);
        // A widening stroke's rows move along the strip by up to its slope times the half width.
        const float slope = along > 0 ? std::fabs(hb - ha) / along : 1;
        const float reach = 2 * h + 2 * fringe_ + (0.1f + slope) * h;
        float lo = 0, hi = 1;
        for (int side = 0; side < 2; ++side) {
            for (const int k : {2, 4}) {
                const float v0 = vertex(vertices_, q.a, side)[k], v1 = vertex(vertices_, q.b, side)[k];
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
void SweptFringe::cutBody(std::size_t pairs, const std::vector<BodyQuad>& quads, const std::vector<float>& from,
                          const std::vector<float>& to) const
{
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
    if (needed == 0 || vertices_.size() / kFloats + needed > 65535) {
        return;
    }
    // A row across a quad: its plus vertex, the two band vertices (where it is cut) and its minus vertex.
    struct Row {
        std::uint16_t p, qp, qm, m;
        bool cut;
    };
    auto bands = [&](const float* plus, const float* minus) {
        const auto first = std::uint16_t(vertices_.size() / kFloats);
        const float across = length(P2{plus[0] - minus[0], plus[1] - minus[1]});
        for (int side = 0; side < 2; ++side) {
            const float* rim = side == 0 ? plus : minus;
            const float* opposite = side == 0 ? minus : plus;
            float v[kFloats];
            for (std::size_t i = 0; i < kFloats; ++i) {
                v[i] = rim[i] + depth / across * (opposite[i] - rim[i]);
            }
            vertices_.insert(vertices_.end(), v, v + kFloats);
        }
        return first;
    };
    std::vector<Row> edgeRows(pairs);
    for (std::size_t e = 0; e < pairs; ++e) {
        edgeRows[e] = {std::uint16_t(2 * e), 0, 0, std::uint16_t(2 * e + 1), bool(cut[e])};
        if (cut[e]) {
            float plus[kFloats], minus[kFloats];
            std::copy(vertex(vertices_, e, 0), vertex(vertices_, e, 0) + kFloats, plus);
            std::copy(vertex(vertices_, e, 1), vertex(vertices_, e, 1) + kFloats, minus);
            edgeRows[e].qp = bands(plus, minus);
            edgeRows[e].qm = std::uint16_t(edgeRows[e].qp + 1);
        }
    }
    // A cut row part of the way along a quad.
    auto rowAt = [&](const BodyQuad& q, float t) {
        float plus[kFloats], minus[kFloats];
        for (std::size_t i = 0; i < kFloats; ++i) {
            plus[i] = vertex(vertices_, q.a, 0)[i] + t * (vertex(vertices_, q.b, 0)[i] - vertex(vertices_, q.a, 0)[i]);
            minus[i] = vertex(vertices_, q.a, 1)[i] + t * (vertex(vertices_, q.b, 1)[i] - vertex(vertices_, q.a, 1)[i]);
        }
        Row r;
        r.p = std::uint16_t(vertices_.size() / kFloats);
        vertices_.insert(vertices_.end(), plus, plus + kFloats);
        r.m = std::uint16_t(r.p + 1);
        vertices_.insert(vertices_.end(), minus, minus + kFloats);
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
    std::vector<unsigned char> dropped(indices_.size() / 3, 0);
    interiorIndices_.clear();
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
        quad(interiorIndices_, a.qp, a.qm, b.qp, b.qm);
        if (to[i] < 1) {
            whole(b, edgeRows[q.b]);
        }
    }
    std::size_t out = 0;
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
        if (!dropped[t / 3]) {
            std::copy(indices_.begin() + long(t), indices_.begin() + long(t) + 3, indices_.begin() + long(out));
            out += 3;
        }
    }
    indices_.resize(out);
    indices_.insert(indices_.end(), rebuilt.begin(), rebuilt.end());
}

void SweptFringe::operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                             std::size_t indexCount) const
{
    const std::size_t edges = floatCount / (2 * kFloats);
    if (fringe_ <= 0 || edges * 2 * kFloats != floatCount) {
        next_(vertices, floatCount, indices, indexCount);
        return;
    }
    vertices_.assign(vertices, vertices + floatCount);
    indices_.assign(indices, indices + indexCount);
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

    std::vector<Join> joins = mergeJoins(edges);
    codeJoins(joins, edges);

    insertCapCentres(edges);

    const std::size_t allEdges = vertices_.size() / (2 * kFloats);
    pushRims(allEdges);
    pushCapEnds(edges);

    for (const Join& j : joins) {
        closeJoin(j);
    }
    interiorIndices_.clear();
    if (interior_) {
        splitBody(allEdges);
    }
    joinedIndices_.clear();
    if (turning_) {
        // The provoking vertex, the last, gives a triangle its code.
        std::size_t out = 0;
        for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
            if (vertices_[std::size_t(indices_[t + 2]) * kFloats + 7] != 0) {
                joinedIndices_.insert(joinedIndices_.end(), indices_.begin() + long(t), indices_.begin() + long(t) + 3);
            } else {
                std::copy(indices_.begin() + long(t), indices_.begin() + long(t) + 3, indices_.begin() + long(out));
                out += 3;
            }
        }
        indices_.resize(out);
    }
    next_(vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
    if (!joinedIndices_.empty()) {
        (*turning_)(vertices_.data(), vertices_.size(), joinedIndices_.data(), joinedIndices_.size());
    }
    if (!interiorIndices_.empty()) {
        (*interior_)(vertices_.data(), vertices_.size(), interiorIndices_.data(), interiorIndices_.size());
    }
}

// Restarts: a capped end and a capped start about one stamp centre, each strip at least a quad long, become one
// join where the inner sides can meet at their mitre point.
std::vector<SweptFringe::Join> SweptFringe::mergeJoins(std::size_t edges) const
{
    auto halfWidth = [&](std::size_t e) { return halfWidthOf(vertices_, e); };
    std::vector<Join> joins;
    for (std::size_t a = 1; a + 2 < edges; ++a) {
        const std::size_t b = a + 1;
        if (!isLast(a) || isFirst(a) || !isFirst(b) || isLast(b)) {
            continue;
        }
        const float h = halfWidth(a);
        if (h <= 0 || std::fabs(halfWidth(b) - h) > 0.01f * h || vertex(vertices_, a, 0)[4] >= h / 2 ||
            vertex(vertices_, b, 0)[2] >= h / 2) {
            continue;
        }
        const P2 tA = unit(centreOf(vertices_, a) - centreOf(vertices_, a - 1));
        const P2 tB = unit(centreOf(vertices_, b + 1) - centreOf(vertices_, b));
        const P2 centreA = centreOf(vertices_, a) - h * tA, centreB = centreOf(vertices_, b) + h * tB;
        if (length(centreA - centreB) > 0.01f * h + 1e-4f) {
            continue;
        }
        // The inner sides can only meet at their mitre point when it lies on both quads; sharper turns, such as
        // a hairpin's, keep their caps and overlap.
        const float turn = cross(tA, tB), along = dot(tA, tB);
        const float lengthA = length(centreA - centreOf(vertices_, a - 1));
        const float lengthB = length(centreOf(vertices_, b + 1) - centreB);
        const float tanHalf = std::fabs(turn) / std::max(1 + along, 1e-6f);
        if (1 + along <= 0.1f || (h + fringe_) * tanHalf >= std::min(lengthA, lengthB)) {
            // The earlier strip's body and cap already cover the disc about the centre: the later one's cap
            // would only draw over them again.
            moveEdge(vertices_, b, h * tB, h);
            continue;
        }
        moveEdge(vertices_, a, -h * tA, -h);
        moveEdge(vertices_, b, h * tB, h);
        joins.push_back({centreA, tA, tB, h, lengthA, lengthB, a, b, std::atan2(turn, along)});
    }

    return joins;
}

void SweptFringe::codeJoins(std::vector<Join>& joins, std::size_t edges) const
{
    auto halfWidth = [&](std::size_t e) { return halfWidthOf(vertices_, e); };
    // Across a gentle join the next strip goes on nearly straight, so a point near it gets nearly the whole row
    // of the tip from the two together: each strip's coordinate towards such a join runs on by more than a tip's
    // width, so that its segment there reaches the row's end, as along the body. Past a sharp corner the other
    // leg turns away and the segment stops at the corner.
    // The run on is a power of two, which a strip's code carries as its exponent; each end that meets a join, at
    // a gentle one or a corner, carries the turn.
    std::vector<StripEnds> ends(joinsInData_ ? edges : 0);
    for (Join& j : joins) {
        j.coded = joinsInData_ && j.h >= kCodedHalfWidth * fringe_;
        const bool gentle = dot(j.tA, j.tB) >= kGentle;
        for (const std::size_t e : {j.a, j.b}) {
            const bool before = e == j.a;
            std::size_t first = e, last = e;
            while (!isFirst(first)) {
                --first;
            }
            while (!isLast(last)) {
                ++last;
            }
            if (j.coded) {
                (before ? ends[first].end : ends[first].start) = endCode(j.angle, gentle);
            }
            if (!gentle) {
                continue;
            }
            float widest = 0;
            for (std::size_t k = first; k <= last; ++k) {
                widest = std::max(widest, halfWidth(k));
            }
            const int power = std::clamp(int(std::ceil(std::log2(std::max(4 * widest, 1e-12f)))), -64, 63);
            const float on = std::ldexp(1.0f, power);
            for (std::size_t k = first; k <= last; ++k) {
                for (int side = 0; side < 2; ++side) {
                    vertex(vertices_, k, side)[before ? 4 : 2] += on;
                }
            }
            (before ? j.onA : j.onB) = on;
            if (joinsInData_) {
                ends[first].power = power;
            }
        }
    }
    if (joinsInData_) {
        // Each strip's code in place of the stroke's distance, before the cap centres copy it.
        std::vector<std::size_t> firstOf(edges);
        for (std::size_t e = 0; e < edges; ++e) {
            firstOf[e] = isFirst(e) ? e : firstOf[e - 1];
            const StripEnds& strip = ends[firstOf[e]];
            const float code = joinCode(strip.power, strip.end, strip.start);
            vertex(vertices_, e, 0)[7] = vertex(vertices_, e, 1)[7] = code;
        }
        // A half of the outer fan stops at the join, its coordinates carried on without the run on.
        for (Join& j : joins) {
            const StripEnds& a = ends[firstOf[j.a]];
            const StripEnds& b = ends[firstOf[j.b]];
            const int stops = j.coded ? endCode(j.angle, false) : 0;
            j.codeA = joinCode(a.power, stops, a.start);
            j.codeB = joinCode(b.power, b.end, stops);
        }
    }
}

// Every edge moves out by the fringe on both sides, its v with it.
void SweptFringe::pushRims(std::size_t allEdges) const
{
    const float f = fringe_;
    for (std::size_t e = 0; e < allEdges; ++e) {
        float* p = vertex(vertices_, e, 0);
        float* m = vertex(vertices_, e, 1);
        const P2 n = unit(P2{p[0] - m[0], p[1] - m[1]});
        // A side that stops short of the half width, the inner side of a tight turn, lies inside the stroke
        // against the next edge: it has no rim, and moving it would lay it over that edge.
        const float h = halfWidthOf(vertices_, e), inside = 0.999f * h;
        const float fp = std::fabs(p[3]) >= inside ? f : 0, fm = std::fabs(m[3]) >= inside ? f : 0;
        p[0] += fp * n.x;
        p[1] += fp * n.y;
        m[0] -= fm * n.x;
        m[1] -= fm * n.y;
        p[3] = std::fabs(p[3]) + fp;
        m[3] = -(std::fabs(m[3]) + fm);
    }
}

void SweptFringe::pushCapEnds(std::size_t edges) const
{
    const float f = fringe_;
    // Along the strip: a capped start has u 0 at its first edge, a capped end w 0 at its last (a dot's are a
    // fortieth of the width); an uncapped one sits at the end stamp's centre, half a width in.
    for (std::size_t e = 0; e < edges; ++e) {
        const bool first = isFirst(e), last = isLast(e);
        if (first == last) {
            continue;
        }
        const P2 out = unit(centreOf(vertices_, e) - centreOf(vertices_, first ? e + 1 : e - 1));
        const float h = halfWidthOf(vertices_, e) - f;
        const float offset = first ? vertex(vertices_, e, 0)[2] : vertex(vertices_, e, 0)[4];
        if (length(out) <= 0 || offset >= h / 2) {
            continue;
        }
        moveEdge(vertices_, e, f * out, first ? -f : f);
    }
}

// The inner sides meet at the mitre point, and a fan closes the outer side.
void SweptFringe::closeJoin(const Join& j) const
{
    const float f = fringe_;
    const float turn = cross(j.tA, j.tB), along = dot(j.tA, j.tB);
    const float hf = j.h + f;
    // Turning left the plus side is inside.
    const int innerSide = turn > 0 ? 0 : 1;
    const float outer = turn > 0 ? -1.0f : 1.0f;
    const P2 nA = left(j.tA), nB = left(j.tB);
    const P2 outerA = j.centre + outer * hf * nA, outerB = j.centre + outer * hf * nB;
    const P2 inner = j.centre - (outer * hf / (1 + along)) * (nA + nB);
    // The inner vertex slides along its strip to the mitre point (with overlapping legs, a fringe's width
    // past the mitre line), its u and w with it: the strip's coordinates stay one affine map over both
    // triangles of its last quad, which can reach back to the strip's start cap.
    const P2 mitre = unit(inner - j.centre);
    // Only a sharp corner's inner pixel lies within a pixel of both legs' rims; past a gentle join the
    // extrapolated leg would reach across the curve's inner side.
    const bool sharp = along < kGentle;
    for (const std::size_t e : {j.a, j.b}) {
        const P2 t = e == j.a ? j.tA : j.tB;
        const float sine = std::fabs(cross(t, mitre));
        const float past = overlapLegs_ && sharp && sine > 0.1f ? f / sine : 0;
        const P2 to = inner + (e == j.a ? past : -past) * t;
        float* q = vertex(vertices_, e, innerSide);
        const float s = dot(to - P2{q[0], q[1]}, t);
        q[0] = to.x;
        q[1] = to.y;
        q[2] += s;
        q[4] -= s;
    }
    const float angleA = std::atan2(outer * nA.y, outer * nA.x);
    float delta = std::atan2(outer * nB.y, outer * nB.x) - angleA;
    delta = std::remainder(delta, 2 * float(M_PI));
    const int steps = std::max(1, int(std::ceil(std::fabs(delta) / (float(M_PI) / 16))));
    const std::size_t needed = std::size_t(steps) + 10;
    if (vertices_.size() / kFloats + needed > 65535) {
        return;
    }
    // A copy: every push may move the vertices.
    const float* at = vertex(vertices_, j.a, 0) + 5;
    const float data[3] = {at[0], at[1], at[2]};
    auto push = [&](P2 p, float u, float v, float w, float code) {
        const std::uint16_t index = std::uint16_t(vertices_.size() / kFloats);
        vertices_.insert(vertices_.end(), {p.x, p.y, u, v, w, data[0], data[1], joinsInData_ ? code : data[2]});
        return index;
    };
    // The wedges between each strip's last edge and the centre keep that strip's own coordinates.
    for (const std::size_t e : {j.a, j.b}) {
        const float* q = vertex(vertices_, e, 1 - innerSide);
        const std::uint16_t c = push(j.centre, q[2], 0, q[4], q[7]);
        const std::uint16_t plus = std::uint16_t(2 * e), minus = std::uint16_t(2 * e + 1);
        indices_.insert(indices_.end(), {c, plus, minus});
    }
    // The outer fan: past its last stamp each leg lays a cap there, and the leg the point lies nearer to
    // lays nearly all of the ink (the other's cap reaches it only in its row's last sliver), so each half of
    // the fan, split at the bisector, takes its own leg's coordinates carried on past the leg's end, but for
    // the run on towards this join itself; its code adds that sliver.
    const int half = (steps + 1) / 2, fanSteps = 2 * half;
    for (const std::size_t e : {j.a, j.b}) {
        const P2 t = e == j.a ? j.tA : j.tB, n = left(t);
        const float* q = vertex(vertices_, e, 1 - innerSide);
        const float u0 = q[2] - (e == j.b ? j.onB : 0), w0 = q[4] - (e == j.a ? j.onA : 0);
        const float code = e == j.a ? j.codeA : j.codeB;
        auto carried = [&](P2 p) {
            const P2 d = p - j.centre;
            return push(p, u0 + dot(d, t), dot(d, n), w0 - dot(d, t), code);
        };
        const int k0 = e == j.a ? 0 : half, k1 = e == j.a ? half : fanSteps;
        const std::uint16_t c = carried(j.centre);
        std::uint16_t previous = 0;
        for (int k = k0; k <= k1; ++k) {
            const float angle = angleA + delta * float(k) / float(fanSteps);
            const P2 p =
                k == 0 ? outerA : (k == fanSteps ? outerB : j.centre + hf * P2{std::cos(angle), std::sin(angle)});
            const std::uint16_t next = carried(p);
            if (k > k0) {
                indices_.insert(indices_.end(), {c, previous, next});
            }
            previous = next;
        }
    }
}

} // namespace renderer
