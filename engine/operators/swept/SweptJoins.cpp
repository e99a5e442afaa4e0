#include "engine/operators/swept/SweptFringe.h"
#include "engine/operators/swept/SweptStripMath.h"

#include <algorithm>
#include <cmath>

namespace renderer {

using namespace sweptstrips;

namespace {

// The half width, in fringes (device pixels), from which joins carry their turn: on narrower strokes one leg's
// read is within the rim's own error, and the joins' program would only cost.
constexpr float kCodedHalfWidth = 12;

// What a strip's coordinates do at its ends, for its code: the run on's exponent and each end's code.
struct StripEnds {
    int power = 0;
    int end = 0, start = 0;
};

} // namespace

void SweptJoinMerge::operator()(SweptStrips& s) const
{
    std::vector<float>& v = s.vertices;
    auto halfWidth = [&](std::size_t e) { return halfWidthOf(v, e); };
    s.joins.clear();
    for (std::size_t a = 1; a + 2 < s.edges; ++a) {
        const std::size_t b = a + 1;
        if (!s.isLast(a) || s.isFirst(a) || !s.isFirst(b) || s.isLast(b)) {
            continue;
        }
        const float h = halfWidth(a);
        if (h <= 0 || std::fabs(halfWidth(b) - h) > 0.01f * h || vertex(v, a, 0)[4] >= h / 2 ||
            vertex(v, b, 0)[2] >= h / 2) {
            continue;
        }
        const P2 tA = unit(centreOf(v, a) - centreOf(v, a - 1));
        const P2 tB = unit(centreOf(v, b + 1) - centreOf(v, b));
        const P2 centreA = centreOf(v, a) - h * tA, centreB = centreOf(v, b) + h * tB;
        if (length(centreA - centreB) > 0.01f * h + 1e-4f) {
            continue;
        }
        // The inner sides can only meet at their mitre point when it lies on both quads; sharper turns, such as
        // a hairpin's, keep their caps and overlap.
        const float turn = cross(tA, tB), along = dot(tA, tB);
        const float lengthA = length(centreA - centreOf(v, a - 1));
        const float lengthB = length(centreOf(v, b + 1) - centreB);
        const float tanHalf = std::fabs(turn) / std::max(1 + along, 1e-6f);
        if (1 + along <= 0.1f || (h + fringe_) * tanHalf >= std::min(lengthA, lengthB)) {
            // The earlier strip's body and cap already cover the disc about the centre: the later one's cap
            // would only draw over them again.
            moveEdge(v, b, h * tB, h);
            continue;
        }
        moveEdge(v, a, -h * tA, -h);
        moveEdge(v, b, h * tB, h);
        s.joins.push_back({centreA, tA, tB, h, lengthA, lengthB, a, b, std::atan2(turn, along)});
    }
    next_(s);
}

void SweptJoinCodes::operator()(SweptStrips& s) const
{
    std::vector<float>& v = s.vertices;
    const bool inData = codes_ == Codes::InData;
    s.codesInData = inData;
    auto halfWidth = [&](std::size_t e) { return halfWidthOf(v, e); };
    // Across a gentle join the next strip goes on nearly straight, so a point near it gets nearly the whole row
    // of the tip from the two together: each strip's coordinate towards such a join runs on by more than a tip's
    // width, so that its segment there reaches the row's end, as along the body. Past a sharp corner the other
    // leg turns away and the segment stops at the corner.
    // The run on is a power of two, which a strip's code carries as its exponent; each end that meets a join, at
    // a gentle one or a corner, carries the turn.
    std::vector<StripEnds> ends(inData ? s.edges : 0);
    for (SweptStrips::Join& j : s.joins) {
        j.coded = inData && j.h >= kCodedHalfWidth * fringe_;
        const bool gentle = dot(j.tA, j.tB) >= kGentle;
        for (const std::size_t e : {j.a, j.b}) {
            const bool before = e == j.a;
            std::size_t first = e, last = e;
            while (!s.isFirst(first)) {
                --first;
            }
            while (!s.isLast(last)) {
                ++last;
            }
            if (j.coded) {
                (before ? ends[first].end : ends[first].start) = SweptFringe::endCode(j.angle, gentle);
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
                    vertex(v, k, side)[before ? 4 : 2] += on;
                }
            }
            (before ? j.onA : j.onB) = on;
            if (inData) {
                ends[first].power = power;
            }
        }
    }
    if (inData) {
        // Each strip's code in place of the stroke's distance, before the cap centres copy it.
        std::vector<std::size_t> firstOf(s.edges);
        for (std::size_t e = 0; e < s.edges; ++e) {
            firstOf[e] = s.isFirst(e) ? e : firstOf[e - 1];
            const StripEnds& strip = ends[firstOf[e]];
            const float code = SweptFringe::joinCode(strip.power, strip.end, strip.start);
            vertex(v, e, 0)[7] = vertex(v, e, 1)[7] = code;
        }
        // A half of the outer fan stops at the join, its coordinates carried on without the run on.
        for (SweptStrips::Join& j : s.joins) {
            const StripEnds& a = ends[firstOf[j.a]];
            const StripEnds& b = ends[firstOf[j.b]];
            const int stops = j.coded ? SweptFringe::endCode(j.angle, false) : 0;
            j.codeA = SweptFringe::joinCode(a.power, stops, a.start);
            j.codeB = SweptFringe::joinCode(b.power, b.end, stops);
        }
    }
    next_(s);
}

void SweptLegOverlap::operator()(SweptStrips& s) const
{
    // Only a sharp corner's inner pixel lies within a pixel of both legs' rims; past a gentle join the
    // extrapolated leg would reach across the curve's inner side.
    for (SweptStrips::Join& j : s.joins) {
        const P2 mitre = unit(innerPoint(j, fringe_) - j.centre);
        const bool sharp = dot(j.tA, j.tB) < kGentle;
        for (const std::size_t e : {j.a, j.b}) {
            const P2 t = e == j.a ? j.tA : j.tB;
            const float sine = std::fabs(cross(t, mitre));
            (e == j.a ? j.pastA : j.pastB) = sharp && sine > 0.1f ? fringe_ / sine : 0;
        }
    }
    next_(s);
}

void SweptJoinClose::operator()(SweptStrips& s) const
{
    for (const SweptStrips::Join& j : s.joins) {
        close(s, j);
    }
    next_(s);
}

void SweptJoinClose::close(SweptStrips& s, const SweptStrips::Join& j) const
{
    std::vector<float>& v = s.vertices;
    const float f = fringe_;
    const float turn = cross(j.tA, j.tB);
    const float hf = j.h + f;
    // Turning left the plus side is inside.
    const int innerSide = turn > 0 ? 0 : 1;
    const float outer = turn > 0 ? -1.0f : 1.0f;
    const P2 nA = left(j.tA), nB = left(j.tB);
    const P2 outerA = j.centre + outer * hf * nA, outerB = j.centre + outer * hf * nB;
    const P2 inner = innerPoint(j, f);
    // The inner vertex slides along its strip to the mitre point (with overlapping legs, past the mitre line),
    // its u and w with it: the strip's coordinates stay one affine map over both triangles of its last quad,
    // which can reach back to the strip's start cap.
    for (const std::size_t e : {j.a, j.b}) {
        const P2 t = e == j.a ? j.tA : j.tB;
        const float past = e == j.a ? j.pastA : j.pastB;
        const P2 to = inner + (e == j.a ? past : -past) * t;
        float* q = vertex(v, e, innerSide);
        const float d = dot(to - P2{q[0], q[1]}, t);
        q[0] = to.x;
        q[1] = to.y;
        q[2] += d;
        q[4] -= d;
    }
    const float angleA = std::atan2(outer * nA.y, outer * nA.x);
    float delta = std::atan2(outer * nB.y, outer * nB.x) - angleA;
    delta = std::remainder(delta, 2 * float(M_PI));
    const int steps = std::max(1, int(std::ceil(std::fabs(delta) / (float(M_PI) / 16))));
    const std::size_t needed = std::size_t(steps) + 10;
    if (v.size() / kFloats + needed > 65535) {
        return;
    }
    // A copy: every push may move the vertices.
    const float* at = vertex(v, j.a, 0) + 5;
    const float data[3] = {at[0], at[1], at[2]};
    const bool codes = s.codesInData;
    auto push = [&](P2 p, float u, float vv, float w, float code) {
        const std::uint16_t index = std::uint16_t(v.size() / kFloats);
        v.insert(v.end(), {p.x, p.y, u, vv, w, data[0], data[1], codes ? code : data[2]});
        return index;
    };
    // The wedges between each strip's last edge and the centre keep that strip's own coordinates.
    for (const std::size_t e : {j.a, j.b}) {
        const float* q = vertex(v, e, 1 - innerSide);
        const std::uint16_t c = push(j.centre, q[2], 0, q[4], q[7]);
        const std::uint16_t plus = std::uint16_t(2 * e), minus = std::uint16_t(2 * e + 1);
        s.indices.insert(s.indices.end(), {c, plus, minus});
    }
    // The outer fan: past its last stamp each leg lays a cap there, and the leg the point lies nearer to
    // lays nearly all of the ink (the other's cap reaches it only in its row's last sliver), so each half of
    // the fan, split at the bisector, takes its own leg's coordinates carried on past the leg's end, but for
    // the run on towards this join itself; its code adds that sliver.
    const int half = (steps + 1) / 2, fanSteps = 2 * half;
    for (const std::size_t e : {j.a, j.b}) {
        const P2 t = e == j.a ? j.tA : j.tB, n = left(t);
        const float* q = vertex(v, e, 1 - innerSide);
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
                s.indices.insert(s.indices.end(), {c, previous, next});
            }
            previous = next;
        }
    }
}

} // namespace renderer
