#include "engine/operators/swept/SweptStripMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace renderer {

using namespace sweptstrips;

void SweptRims::operator()(SweptStrips& s) const
{
    insertCapCentres(s);
    s.pairs = s.vertices.size() / (2 * kFloats);
    pushRims(s);
    pushCapEnds(s);
    next_(s);
}

// A capped end's quad spreads the end's width over the half width beyond its stamp centre: an edge at the
// centre keeps the width (and flow) ramp on the body, and the cap its end's flow and the body's slope of
// the width, run on past the centre.
void SweptRims::insertCapCentres(SweptStrips& s) const
{
    std::vector<float>& v = s.vertices;
    std::vector<std::uint16_t>& indices = s.indices;
    const std::size_t edges = s.edges;
    // The two triangles of the quad after each edge, found once.
    std::vector<std::array<std::size_t, 2>> quads(edges, {kNoTriangle, kNoTriangle});
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::size_t a = indices[t] / 2, b = indices[t + 1] / 2, c = indices[t + 2] / 2;
        const std::size_t lo = std::min({a, b, c}), hi = std::max({a, b, c});
        if (hi == lo + 1 && hi < edges) {
            std::array<std::size_t, 2>& q = quads[lo];
            (q[0] == kNoTriangle ? q[0] : q[1]) = t;
        }
    }
    for (std::size_t e = 0; e < edges; ++e) {
        const bool first = s.isFirst(e), last = s.isLast(e);
        if (first == last) {
            continue;
        }
        const std::size_t neighbour = first ? e + 1 : e - 1;
        const float h = halfWidthOf(v, e);
        // Only a capped end, whose coordinate along the strip is 0 there; a dot's ends are not.
        const float offset = first ? vertex(v, e, 0)[2] : vertex(v, e, 0)[4];
        const P2 span = centreOf(v, e) - centreOf(v, neighbour);
        const std::array<std::size_t, 2>& quad = quads[first ? e : e - 1];
        if (offset != 0 || h <= 0 || length(span) <= 1.001f * h || quad[1] == kNoTriangle ||
            v.size() / kFloats + 2 > 65536) {
            continue;
        }
        const P2 back = (-h / length(span)) * span;
        const std::uint16_t centre = std::uint16_t(v.size() / kFloats);
        for (int side = 0; side < 2; ++side) {
            float q[kFloats];
            std::copy(vertex(v, e, side), vertex(v, e, side) + kFloats, q);
            q[0] += back.x;
            q[1] += back.y;
            q[2] += first ? h : -h;
            q[4] += first ? -h : h;
            if (!s.codesInData) {
                q[7] += first ? h : -h;
            }
            v.insert(v.end(), q, q + kFloats);
        }
        // The end's own edge runs the width on at the body's slope, out to where the fringe moves it: a
        // widening stroke's cap then has the slope that tells its envelope from its end stamp's disc. A
        // fragment takes the stamp's own half width at the centre.
        const float reach = h + fringe_;
        const float held = 0.5f * h / reach;
        const float slope =
            std::clamp(0.5f * (vertex(v, neighbour, 0)[5] - vertex(v, e, 0)[5]) / (length(span) - h), -held, held);
        for (int side = 0; side < 2; ++side) {
            vertex(v, e, side)[5] -= 2 * slope * reach;
        }
        const std::uint16_t plus = std::uint16_t(2 * e), minus = std::uint16_t(2 * e + 1);
        for (const std::size_t t : quad) {
            for (std::size_t k = t; k < t + 3; ++k) {
                if (indices[k] == plus || indices[k] == minus) {
                    indices[k] = std::uint16_t(centre + (indices[k] - plus));
                }
            }
        }
        indices.insert(indices.end(),
                       {plus, centre, std::uint16_t(centre + 1), std::uint16_t(centre + 1), minus, plus});
    }
}

// Every edge moves out by the fringe on both sides, its v with it.
void SweptRims::pushRims(SweptStrips& s) const
{
    const float f = fringe_;
    for (std::size_t e = 0; e < s.pairs; ++e) {
        float* p = vertex(s.vertices, e, 0);
        float* m = vertex(s.vertices, e, 1);
        const P2 n = unit(P2{p[0] - m[0], p[1] - m[1]});
        // A side that stops short of the half width, the inner side of a tight turn, lies inside the stroke
        // against the next edge: it has no rim, and moving it would lay it over that edge.
        const float h = halfWidthOf(s.vertices, e), inside = 0.999f * h;
        const float fp = std::fabs(p[3]) >= inside ? f : 0, fm = std::fabs(m[3]) >= inside ? f : 0;
        p[0] += fp * n.x;
        p[1] += fp * n.y;
        m[0] -= fm * n.x;
        m[1] -= fm * n.y;
        p[3] = std::fabs(p[3]) + fp;
        m[3] = -(std::fabs(m[3]) + fm);
    }
}

void SweptRims::pushCapEnds(SweptStrips& s) const
{
    const float f = fringe_;
    // Along the strip: a capped start has u 0 at its first edge, a capped end w 0 at its last (a dot's are a
    // fortieth of the width); an uncapped one sits at the end stamp's centre, half a width in.
    for (std::size_t e = 0; e < s.edges; ++e) {
        const bool first = s.isFirst(e), last = s.isLast(e);
        if (first == last) {
            continue;
        }
        const P2 out = unit(centreOf(s.vertices, e) - centreOf(s.vertices, first ? e + 1 : e - 1));
        const float h = halfWidthOf(s.vertices, e) - f;
        const float offset = first ? vertex(s.vertices, e, 0)[2] : vertex(s.vertices, e, 0)[4];
        if (length(out) <= 0 || offset >= h / 2) {
            continue;
        }
        moveEdge(s.vertices, e, f * out, first ? -f : f);
    }
}

} // namespace renderer
