#include "engine/operators/swept/CircularSweptCurveTriangulator.h"

#include "engine/geom/Predicates.h"
#include "engine/operators/swept/SweptGeometry.h"
#include "engine/operators/swept/TriDataReceiver.h"

#include <algorithm>
#include <cmath>

namespace renderer {

using swept::leftNormal;
using swept::travel;
using swept::unitFrom;

SweptSampling::SweptSampling(float d, float theta, float k, float s)
    : minStep(d), minStepSquared(d * d), maxTurn(theta), turnCos(std::cos(theta)),
      straightCos((std::cos(theta) + 3) / 4), minStripFactor(k), dotScale(s)
{
}

CircularSweptCurveTriangulator::CircularSweptCurveTriangulator(const TriDataReceiver& receiver, const Params& params,
                                                               float u0, float u1)
    : receiver_(receiver), params_(params), u0_(u0), u1_(u1)
{
}

CircularSweptCurveTriangulator::~CircularSweptCurveTriangulator()
{
    builder_.release();
}

int CircularSweptCurveTriangulator::adapt(const Vec2& normal)
{
    return params_.adapt(C_.normal, normal);
}

void CircularSweptCurveTriangulator::moveTo(const Vec2& point, const Vec2& normal, const Vec3& data, bool cap)
{
    T_ = 0;
    A_ = B_ = C_ = {point, normal, data};
    Q_ = point;
    capFlag_ = cap ? 1 : 0;
    resume_ = false;
    merged_.clear();
    trail_.clear();
    trailFull_ = false;
    dropped_.clear();
}

int CircularSweptCurveTriangulator::check_convex(const Vec2& centre, const Vec2& normal, float h, float& reach)
{
    reach = h;
    const TriListBuilder::VtxRef lastMinus = builder_.back_vertex(0), lastPlus = builder_.back_vertex(1);
    const Vec2 lm = lastMinus.pt(), lp = lastPlus.pt();
    const Vec2 e = unitFrom(lm, lp, normal);
    if (geom::dot(e, normal) < params_.turnCos)
        return -1;
    // Where the two edges' lines meet: at lastCentre + sB e = centre + sC normal.
    const float vPlus = lastPlus.p[3], vMinus = lastMinus.p[3];
    const Vec2 lastCentre = lp - vPlus * e;
    const float lastH = std::max(vPlus, -vMinus);
    auto cross = [](const Vec2& a, const Vec2& b) { return a[0] * b[1] - a[1] * b[0]; };
    // How far each side of the last edge reaches towards the new one (minus, plus).
    float lastReach[2] = {lastH, lastH};
    int side = -1;
    const float det = cross(e, normal);
    if (std::fabs(det) > 1e-7f) {
        const Vec2 d = centre - lastCentre;
        const float sB = cross(d, normal) / det, sC = cross(d, e) / det;
        // Meeting on the one side of both, within reach of either, is the curve turning tighter than the half
        // width there: beyond the meeting point the quad between them would turn over and lay that side over
        // ground its neighbours already cover, so both edges stop there. A new edge that crosses the last
        // one's line anywhere else folds over it, which only a new strip mends.
        if (sB * sC > 0 && (std::fabs(sB) < lastH || std::fabs(sC) < h)) {
            side = sC > 0 ? 1 : 0;
            reach = std::min(h, std::fabs(sC));
            lastReach[side] = std::min(lastH, std::fabs(sB));
        } else if (std::fabs(sC) < h) {
            return -1;
        }
    }
    // The last edge's sides as they stand stop where the edge before meets them.
    const float stored[2] = {-vMinus, vPlus};
    bool move[2] = {false, false}, copy = false;
    for (int s = 0; s < 2; ++s) {
        move[s] = std::fabs(stored[s] - lastReach[s]) > 1e-4f * lastH;
        if (move[s] && builder_.stripEdges() >= 2) {
            // The quad behind keeps its shape only where its side already ends on the last edge's line and
            // the side draws back along it: drawn out, it would turn the quad's triangle on that side over.
            const float* before = builder_.back_vertex(s).p - 2 * TriListBuilder::vertexFloats;
            copy = copy || lastReach[s] > stored[s] ||
                   std::fabs(cross(e, Vec2{before[0], before[1]} - lastCentre)) > 1e-3f * lastH;
        }
    }
    if (copy) {
        // The new reach goes on a copy of the last edge; the quad between the two has no area.
        if (!builder_.reserveEdges(2))
            return -1;
        float plusCopy[TriListBuilder::vertexFloats];
        std::copy_n(lastPlus.p, TriListBuilder::vertexFloats, plusCopy);
        builder_.append_convex(lm, lp, {plusCopy[5], plusCopy[6], plusCopy[7]}, plusCopy[2], vPlus, plusCopy[4]);
        builder_.back_vertex(0).p[3] = vMinus;
    }
    for (int s = 0; s < 2; ++s) {
        if (move[s]) {
            const float sign = s == 1 ? 1.0f : -1.0f;
            const TriListBuilder::VtxRef inner = builder_.back_vertex(s);
            inner.pt() = lastCentre + (sign * lastReach[s]) * e;
            inner.p[3] = sign * lastReach[s];
        }
    }
    return side >= 0 && reach < h ? side + 1 : 0;
}

bool CircularSweptCurveTriangulator::appendEdge(const Vec2& centre, const Vec2& normal, float h, const Vec3& data,
                                                float u, float w)
{
    float reach;
    const int trimmed = check_convex(centre, normal, h, reach);
    if (trimmed < 0)
        return false;
    builder_.append_convex(centre - h * normal, centre + h * normal, data, u, h, w);
    if (trimmed > 0) {
        // The inner side stops where it meets the last edge; its v is its distance from the centre there.
        const int side = trimmed - 1;
        const float sign = side == 1 ? 1.0f : -1.0f;
        const TriListBuilder::VtxRef inner = builder_.back_vertex(side);
        inner.pt() = centre + (sign * reach) * normal;
        inner.p[3] = sign * reach;
    }
    return true;
}

bool CircularSweptCurveTriangulator::append(const PointRecord& p, float u)
{
    return appendEdge(p.point, p.normal, p.data[0] / 2, p.data, u0_ + u, u1_ - u);
}

void CircularSweptCurveTriangulator::begin(const PointRecord& p, const Vec2& next, bool cap)
{
    const float h = p.data[0] / 2;
    const Vec2 t = unitFrom(p.point, next, travel(p.normal));
    const float f = cap ? h : 0;
    const Vec2 q = p.point - f * t, n = leftNormal(t);
    Vec3 data = p.data;
    data[2] -= f;
    const float m = cap ? -h : 0;
    builder_.begin(q - h * n, q + h * n, data, u0_ + m, h, u1_ - m);
}

bool CircularSweptCurveTriangulator::end(const PointRecord& p, const Vec2& previous, float u, bool cap)
{
    const float h = p.data[0] / 2;
    const Vec2 t = unitFrom(previous, p.point, travel(p.normal));
    const float f = cap ? h : 0;
    const Vec2 q = p.point + f * t, n = leftNormal(t);
    Vec3 data = p.data;
    data[2] += f;
    return appendEdge(q, n, h, data, u0_ + f + u, u1_ - (f + u));
}

void CircularSweptCurveTriangulator::applycap(const PointRecord& p, const Vec2& previous, float u)
{
    const float h = p.data[0] / 2;
    const Vec2 t = unitFrom(previous, p.point, travel(p.normal));
    const Vec2 q = p.point + h * t, n = leftNormal(t);
    Vec3 data = p.data;
    data[2] += h;
    builder_.assign_back(q - h * n, q + h * n, data, u0_ + h + u, h, u1_ - (h + u));
}

void CircularSweptCurveTriangulator::splitBatch()
{
    // The index batch is full. The strip goes on in the next batch without caps, the two meeting edge to edge at
    // B, so a translucent stroke gets no double ink where it was cut.
    endStrip(B_.data[0] / 2);
    builder_.output(receiver_);
    builder_.clear();
    T_ = 0;
    capFlag_ = 0;
    A_ = B_;
    resume_ = true;
}

void CircularSweptCurveTriangulator::resume(const PointRecord& p)
{
    // The same edge as the one the last batch ended on.
    const float h = p.data[0] / 2;
    builder_.begin(p.point - h * p.normal, p.point + h * p.normal, p.data, u0_, h, u1_);
    resume_ = false;
}

void CircularSweptCurveTriangulator::endStrip(float endOffset)
{
    builder_.end_strip(capFlag_ ? 0.0f : A_.data[0] / 2, 100, endOffset, 100, 2);
}

bool CircularSweptCurveTriangulator::mergeable(const PointRecord& next) const
{
    constexpr std::size_t kMostMerged = 16;
    if (builder_.stripEdges() == 0 || resume_ || merged_.size() >= kMostMerged) {
        return false;
    }
    const float h = B_.data[0] / 2;
    const Vec2 chord = next.point - B_.point;
    const float length = geom::length(chord);
    // Short enough that the quad's outer side stays on the swept disc's rim, and no sharper a turn than the
    // strip allows between edges.
    if (length <= 0 || length > std::max(h, 8 * params_.minStep) ||
        geom::dot(B_.normal, next.normal) < params_.turnCos) {
        return false;
    }
    const Vec2 along = chord / length;
    const float tolerance = params_.minStep / 4;
    auto onChord = [&](const PointRecord& p) {
        const Vec2 d = p.point - B_.point;
        const float t = std::clamp(geom::dot(d, along) / length, 0.0f, 1.0f);
        if (std::fabs(d[0] * along[1] - d[1] * along[0]) > tolerance ||
            geom::dot(B_.normal, p.normal) < params_.turnCos) {
            return false;
        }
        const Vec3 ramp = B_.data + (next.data - B_.data) * t;
        return std::fabs(p.data[0] - ramp[0]) <= 0.01f * std::max(ramp[0], 1e-6f) &&
               std::fabs(p.data[1] - ramp[1]) <= 0.01f;
    };
    if (!onChord(C_)) {
        return false;
    }
    for (const PointRecord& p : merged_) {
        if (!onChord(p)) {
            return false;
        }
    }
    return true;
}

bool CircularSweptCurveTriangulator::onChord(const std::vector<PointRecord>& points, const Vec2& a, const Vec2& b) const
{
    const float tolerance = params_.minStep / 2;
    const Vec2 chord = b - a;
    const float lengthSquared = geom::dot(chord, chord);
    for (const PointRecord& p : points) {
        const Vec2 d = p.point - a;
        const float t = lengthSquared > 0 ? std::clamp(geom::dot(d, chord) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        if (geom::length(d - chord * t) > tolerance) {
            return false;
        }
    }
    return true;
}

void CircularSweptCurveTriangulator::record(const PointRecord& p)
{
    // Only a short strip is ever dropped; one of more points than this is kept as it stands.
    constexpr std::size_t kMostTrail = 64;
    if (trail_.size() < kMostTrail) {
        trail_.push_back(p);
    } else {
        trailFull_ = true;
    }
}

void CircularSweptCurveTriangulator::capDropped()
{
    const PointRecord last = dropped_.back();
    if (!builder_.reserveEdges(10)) {
        builder_.output(receiver_);
        builder_.clear();
    }
    begin(B_, last.point, capFlag_ != 0);
    end(last, B_.point, geom::distance(B_.point, last.point), true);
    endStrip(0);
    T_ = 0;
    capFlag_ = 1;
    A_ = B_ = last;
    dropped_.clear();
}

void CircularSweptCurveTriangulator::lineTo(const Vec2& point, const Vec2& normal, float, const Vec3& data)
{
    const PointRecord next{point, normal, data};
    if (mergeable(next)) {
        merged_.push_back(C_);
        C_ = next;
        return;
    }
    merged_.clear();
    float dist = geom::distance(B_.point, C_.point);
    if (dist >= params_.minStep) {
        bool committed = false;
        if (builder_.stripEdges() > 0) {
            const bool room = builder_.reserveEdges(1);
            if (room && append(C_, dist + T_)) {
                T_ += dist;
                Q_ = B_.point;
                B_ = C_;
                record(C_);
                committed = true;
            } else if (!room) {
                splitBatch();
            } else if (T_ > B_.data[0] * params_.minStripFactor || trailFull_ || !onChord(trail_, A_.point, C_.point)) {
                // Long enough to keep, or one that a chord from its start would cut across, as at a turn too
                // tight for the flattener's finest step: dropped, its points' discs would go undrawn.
                applycap(B_, Q_, T_);
                endStrip(0);
                T_ = 0;
                capFlag_ = 1;
                A_ = B_;
            } else {
                // Too short to keep, and its points lie on the chord from its start: rebuild it from there.
                builder_.abort_strip();
                T_ = 0;
                B_ = A_;
                dropped_ = trail_;
                dist = geom::distance(B_.point, C_.point);
            }
            if (!committed) {
                trail_.clear();
                trailFull_ = false;
            }
        }
        if (!committed && builder_.stripEdges() == 0) {
            if (!dropped_.empty() && !onChord(dropped_, B_.point, C_.point)) {
                capDropped();
                dist = geom::distance(B_.point, C_.point);
            }
            if (!builder_.reserveEdges(10)) {
                builder_.output(receiver_);
                builder_.clear();
            }
            if (resume_) {
                resume(B_);
            } else {
                begin(B_, C_.point, capFlag_ != 0);
            }
            const float s = T_ + dist;
            if (append(C_, s)) {
                T_ = s;
                Q_ = B_.point;
                B_ = C_;
                trail_.clear();
                trailFull_ = false;
                record(C_);
                dropped_.clear();
            } else if (s > C_.data[0] * params_.minStripFactor) {
                end(C_, B_.point, s, true);
                endStrip(0);
                T_ = 0;
                capFlag_ = 1;
                A_ = C_;
                B_ = C_;
                dropped_.clear();
            } else {
                builder_.abort_strip();
                T_ = 0;
                B_ = A_;
                dropped_.push_back(C_);
            }
        }
    }
    C_ = {point, normal, data};
}

void CircularSweptCurveTriangulator::end(bool cap)
{
    if (builder_.stripEdges() == 0 && !dropped_.empty() && !onChord(dropped_, B_.point, C_.point)) {
        capDropped();
    }
    const float dist = geom::distance(B_.point, C_.point);
    if (builder_.stripEdges() > 0 && !builder_.reserveEdges(1)) {
        splitBatch();
        resume(B_);
    }
    if (builder_.stripEdges() > 0 && !end(C_, B_.point, T_ + dist, cap)) {
        applycap(B_, Q_, T_);
        endStrip(0);
        T_ = 0;
        capFlag_ = 1;
        A_ = B_;
    }
    if (builder_.stripEdges() == 0) {
        if (!builder_.reserveEdges(2)) {
            builder_.output(receiver_);
            builder_.clear();
        }
        begin(B_, C_.point, capFlag_ != 0);
        end(C_, B_.point, dist, cap);
    }
    endStrip(cap ? 0.0f : C_.data[0] / 2);
    builder_.output(receiver_);
    builder_.clear();
}

void CircularSweptCurveTriangulator::dot(const Vec2& p, const Vec3& data)
{
    const float h = data[0] / 2, s = params_.dotScale;
    builder_.begin({p[0] - h, p[1] - h}, {p[0] - h, p[1] + h}, data - Vec3{0, 0, h}, h * s, h, h * (s + 2));
    builder_.append_convex({p[0] + h, p[1] - h}, {p[0] + h, p[1] + h}, data + Vec3{0, 0, h}, h * (s + 2), h, h * s);
    builder_.output(receiver_);
    builder_.clear();
}

} // namespace renderer
