/*
 * Turns flattened points into quad strips whose edges lie across the path. lineTo stores the
 * newest point in C_ and adds its distance to D_; advance then extends the open strip from B_,
 * waits for more length, or closes the strip, lets join bridge the gap and reopens at C_ through
 * moveTo. T_ is the length already placed, D_ the length since B_. Geometry gathers in builder_
 * across strips, so a path starts with moveTo and needs end to send what remains, while dot sends
 * its square at once.
 */
#include "engine/operators/swept/OrthoSweptCurveTriangulator.h"

#include "engine/geom/Predicates.h"
#include "engine/operators/swept/SweptGeometry.h"
#include "engine/operators/swept/TriDataReceiver.h"

#include <algorithm>
#include <cmath>

namespace renderer {

using swept::travel;

namespace {

// Compares grid cells, not distance: with a step of 2, coordinates 3.9 and 4.1 count as different.
// The step is a divisor, so advance checks that it exceeds 0.0001 first.
bool sameCell(const geom::Vector<2, float>& a, const geom::Vector<2, float>& b, float step)
{
    return std::floor(a[0] / step) == std::floor(b[0] / step) && std::floor(a[1] / step) == std::floor(b[1] / step);
}

geom::Vector<2, float> rotate(const geom::Vector<2, float>& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v[0] * c - v[1] * s, v[0] * s + v[1] * c};
}

} // namespace

OrthoSweptCurveTriangulator::OrthoSweptCurveTriangulator(const TriDataReceiver& receiver, const Params& params,
                                                         float u0, float u1)
    : receiver_(receiver), params_(params), u0_(u0), u1_(u1)
{
}

OrthoSweptCurveTriangulator::~OrthoSweptCurveTriangulator()
{
    builder_.release();
}

int OrthoSweptCurveTriangulator::adapt(const Vec2& normal)
{
    return params_.adapt(C_.normal, normal);
}

// Rounds outward to multiples of g, so the box never shrinks: with g at 4, a range of 5 to 9
// becomes 4 to 12. g has to be positive.
geom::Box<float> OrthoSweptCurveTriangulator::adjustClip(const geom::Box<float>& box) const
{
    const float g = u0_ * params_.minStripFactor;
    return {g * std::floor(box.xmin / g), g * std::ceil(box.xmax / g), g * std::floor(box.ymin / g),
            g * std::ceil(box.ymax / g)};
}

void OrthoSweptCurveTriangulator::moveTo(const Vec2& p, const Vec2& n, const Vec3& data, bool cap)
{
    const float h = data[0] / 2;
    const Vec2 t = travel(n);
    const Vec2 minus = p - h * n, plus = p + h * n;
    if (cap) {
        // The cap puts an extra edge half a width behind the point, so the edge at the point
        // itself still carries exactly u0_ and u1_.
        builder_.begin(minus - h * t, plus - h * t, data - Vec3{0, 0, h}, u0_ - h, h, u1_ + h);
        builder_.append_convex(minus, plus, data, u0_, h, u1_);
    } else {
        builder_.begin(minus, plus, data, u0_, h, u1_);
    }
    A_ = B_ = C_ = {p, n, data};
    capFlag_ = cap;
    T_ = D_ = 0;
}

void OrthoSweptCurveTriangulator::lineTo(const Vec2& p, const Vec2& n, float, const Vec3& data)
{
    D_ += geom::distance(p, C_.point);
    C_ = {p, n, data};
    advance(false);
}

void OrthoSweptCurveTriangulator::end(bool cap)
{
    // Length left in D_ means advance held the last point back; the final call places it without
    // deferring again.
    if (D_ > 0)
        advance(true);
    finish(cap, true);
}

void OrthoSweptCurveTriangulator::advance(bool final)
{
    const float minStep = params_.minStep;
    if (!final && D_ < minStep && minStep > 0.0001f && sameCell(B_.point, C_.point, minStep))
        return;

    const Vec2 l0 = builder_.back_vertex(0).pt(), l1 = builder_.back_vertex(1).pt();
    const float hC = C_.data[0] / 2;
    const Vec2 minus = C_.point - hC * C_.normal, plus = C_.point + hC * C_.normal;
    // Two edges: this one and the end cap that finish may add later.
    const bool room = builder_.reserveEdges(2);
    const Vec3 q = (C_.data - B_.data) / params_.dataTolerance;
    const float change = std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])});
    // The turn must stay under 2 * bendFactor * D_ / width radians, and data may drift by at most
    // one tolerance per unit of length. With the default bendFactor, 10 units at width 20 allow
    // 0.3 radians.
    if (room && geom::dot(B_.normal, C_.normal) > std::cos(2 * params_.bendFactor * D_ / C_.data[0]) && change <= D_ &&
        geom::Predicates::crosses(l0, l1, minus, plus) == 0) {
        T_ += D_;
        D_ = 0;
        B_ = C_;
        builder_.append_convex(minus, plus, C_.data, u0_ + T_, hC, u1_ - T_);
        return;
    }

    if (!final) {
        const float g = C_.data[0] * params_.minStripFactor;
        if (D_ <= g && g > 0.0001f && sameCell(B_.point, C_.point, g))
            return;
    }

    finish(true, !room);
    const PointRecord from = B_, to = C_;
    join(from, to);
    moveTo(to.point, to.normal, to.data, true);
}

void OrthoSweptCurveTriangulator::finish(bool capEnd, bool flush)
{
    // Only an open strip is finished; a join may ask for a flush after its strip was already closed.
    if (builder_.stripEdges() > 0) {
        // T_ is zero until advance places an edge, so a strip holding just its starting edges is
        // dropped. That includes the one moveTo opens after a join on the last point.
        if (T_ > 0) {
            if (capEnd) {
                const float h = B_.data[0] / 2;
                const Vec2 t = travel(B_.normal);
                const Vec2 l0 = builder_.back_vertex(0).pt(), l1 = builder_.back_vertex(1).pt();
                builder_.append_convex(l0 + h * t, l1 + h * t, B_.data + Vec3{0, 0, h}, u0_ + h + T_, h, u1_ - h - T_);
            }
            // Rebases u to start at the cap and w to finish at it. A capped line of width 10 and
            // length 30 gets u of 0, 5, 35, 40 and w of 40, 35, 5, 0; without a cap the offset is
            // half the width instead.
            builder_.end_strip(capFlag_ ? 0.0f : A_.data[0] / 2, 400, capEnd ? 0.0f : B_.data[0] / 2, 400, 2);
        } else {
            builder_.abort_strip();
        }
    }
    if (flush) {
        builder_.output(receiver_);
        builder_.clear();
    }
}

void OrthoSweptCurveTriangulator::join(const PointRecord& from, const PointRecord& to)
{
    const Vec2 delta = to.point - from.point;
    const Vec2 n0 = from.normal, n1 = to.normal;
    // Signed angle from n0 to n1, so the stamps rotate the shorter way round.
    const float phi = std::atan2(n0[0] * n1[1] - n0[1] * n1[0], n0[0] * n1[0] + n0[1] * n1[1]);
    const float distance = geom::length(delta);

    const float nA = std::ceil(std::fabs(phi) / params_.joinAngleStep);
    const Vec3 q = (to.data - from.data) / params_.dataTolerance;
    const float nD = std::ceil(std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])}));
    const float nL = std::ceil(distance / (params_.joinStepFactor * from.data[0]));
    // Angle and data ask for a number of stamps, but distance limits it, and at least one is
    // drawn. With default steps, constant data, width 20, a turn of 88 degrees and a distance of
    // 0.9, the angle asks for 18 and the distance allows 5.
    const int count = std::max(1, int(std::min(nL, std::max(nA, nD))));

    const Vec2 step = delta / float(count);
    const float len = distance / float(count);
    const Vec3 dV = (to.data - from.data) / float(count);
    const float turn = phi / float(count);

    Vec2 centre = from.point + step / 2.0f;
    // The sum of two unit normals points midway between them, which gives the first stamp half a
    // turn step to match its centre at half a step.
    Vec2 normal = n0 + rotate(n0, turn);
    normal = normal / geom::length(normal);
    Vec3 data = from.data + dV / 2.0f;

    if (!builder_.reserveEdges(2 * count))
        finish(true, true);
    for (int i = 0; i < count; ++i) {
        stamp(centre, normal, data, len);
        normal = rotate(normal, turn);
        centre += step;
        data += dV;
    }
}

// Each stamp is a separate two-edge strip, longer than its step by a full width, so neighbours
// overlap. u and w run in opposite directions over its whole length.
void OrthoSweptCurveTriangulator::stamp(const Vec2& c, const Vec2& n, const Vec3& data, float length)
{
    const float h = data[0] / 2, e = (length + data[0]) / 2;
    const Vec2 t = travel(n);
    const Vec2 minus = c - h * n, plus = c + h * n;
    builder_.begin(minus - e * t, plus - e * t, data - Vec3{0, 0, e}, 0, h, 2 * e);
    builder_.append_convex(minus + e * t, plus + e * t, data + Vec3{0, 0, e}, 2 * e, h, 0);
}

void OrthoSweptCurveTriangulator::dot(const Vec2& p, const Vec3& data)
{
    const float h = data[0] / 2, s = params_.dotScale;
    builder_.begin({p[0] - h, p[1] - h}, {p[0] - h, p[1] + h}, data - Vec3{0, 0, h}, h * s, h, h * (s + 2));
    builder_.append_convex({p[0] + h, p[1] - h}, {p[0] + h, p[1] + h}, data + Vec3{0, 0, h}, h * (s + 2), h, h * s);
    builder_.output(receiver_);
    builder_.clear();
}

} // namespace renderer
