// The end of a dynamic stroke: the run-out on the filter's momentum, the predicted tail, the taper and dots.
#include "engine/geom/Bezier2f.h"
#include "engine/operators/stroke/DynamicStrokeGeneratorImpl.h"

#include <algorithm>

namespace operators {

using dynamicstroke::floatEpsilon;
using dynamicstroke::lengthTolerance;

namespace {

// The critical filter slows geometrically, so its end run is short; this only bounds a filter that never settles.
constexpr int maxEndSteps = 1000;

} // namespace

// The budget is the distance covered at this speed in one time unit plus the momentum run-out:
// speed 200 with momentum 0.5 gives 300. A stroke that has no piece yet gets 0, since it will end
// as a dot.
float DynamicStrokeGenerator::Impl::beginTail(float speed) const
{
    return section_.size() > 0 ? speed * (1 + endMomentum_) : 0;
}

// Delivers the pieces from index from onwards, passing applyTail the fraction of total still ahead
// at each piece's end. With total 40 and pieces of 10 and 30 the fractions are 0.75 and 0. The
// caller must make sure total is above zero, because it is the divisor.
void DynamicStrokeGenerator::Impl::taperFrom(int from, float total, float speedOrLength, bool perSample,
                                             const Vec3& attrs0, const Sample& s)
{
    float acc = 0;
    for (int i = from; i < section_.size(); ++i) {
        acc += pieceLength(section_.piece(i));
        if (perSample) {
            // Sample i + 1 closes piece i. Its attributes are changed in place, so each piece
            // tapers from its own values.
            Sample& e = section_.samples[std::size_t(i) + 1];
            if (dynamics_)
                dynamics_->applyTail(1 - acc / total, speedOrLength, e.attrs);
            if (output_)
                output_->curveTo(e, section_.piece(i));
        } else {
            // Each piece starts again from the same attributes, so the taper depends on the
            // fraction alone and never compounds from piece to piece.
            PointSample e = s;
            e.attrs = attrs0;
            if (dynamics_)
                dynamics_->applyTail(std::max(1 - acc / total, 0.0f), speedOrLength, e.attrs);
            if (output_)
                output_->curveTo(e, section_.piece(i));
        }
    }
}

// Extends the stroke towards a target set by the filter's velocity, then tapers the undelivered
// pieces. It reads piece 0 unconditionally, so end handles the stroke without pieces beforehand.
void DynamicStrokeGenerator::Impl::endDynamic(double elapsed, float dt)
{
    flushAll();
    // The taper delivers attributes straight from the section's samples, so the leading ones must
    // first be turned into figure values here. This has to follow flushAll, which still works on
    // the samples as recorded.
    for (int i = 0; i < std::min(2, int(section_.samples.size())); ++i) {
        Sample& s = section_.samples[std::size_t(i)];
        if (dynamics_)
            dynamics_->apply(ramp(s), s.length, s.attrs);
    }
    const Vec2 v = stream_.velocity();
    // With velocity (100, 0) and momentum 0.5 the target lies 50 units beyond the last sample.
    const Vec2 target = section_.last().position + v * endMomentum_;
    const float speed = geom::length(v);
    float h = pieceLength(section_.piece(0));
    for (int k = 0; k < maxEndSteps && stream_.endPoints(dt, target, 0, 0); ++k) {
        Sample s;
        s.time = elapsed;
        s.position = target;
        s.attrs = section_.last().attrs;
        s.clock = clock_.clockTime;
        s.length = 0;
        section_.append(s, stream_.b().data());
        h += pieceLength(section_.piece(section_.size() - 1));
    }
    // A stroke end with practically no length has nothing to taper, and going on would divide by a
    // total near zero.
    if (h < floatEpsilon)
        return;
    // The last delivered piece is taken back so that the taper can cover it too. The output and
    // flushed_ must step back together, or a piece would be lost or delivered twice.
    if (dynamics_ && dynamics_->tailRewind()) {
        const int r = std::min(flushed_, 1);
        rewind(r);
        flushed_ -= r;
    }
    const float m = dynamics_ ? dynamics_->tailSampling(h) : h;
    if (h > m)
        resample(flushed_, section_.size() - 1, m, m / 4);
    taperFrom(flushed_, h, speed, true, {}, {});
}

// A stroke without pieces is delivered as a lone moveTo. The sample is a copy, so the section
// keeps its recorded attributes.
void DynamicStrokeGenerator::Impl::dot(bool withEnd)
{
    Sample s = section_.last();
    if (dynamics_)
        dynamics_->applyDot(s.attrs);
    if (output_) {
        output_->moveTo(s);
        if (withEnd)
            output_->endSamples();
    }
}

void DynamicStrokeGenerator::Impl::end(double t)
{
    const float dt = clock_.finish(t);
    if (section_.size() == 0) {
        dot(true);
        return;
    }
    splitEnd(dt);
    endDynamic(clock_.lastTime - clock_.startTime, dt);
    if (output_)
        output_->endSamples();
}

// Ends the stroke with a predicted tail of count cubics. The part of the taper that the prediction
// doesn't cover is taken from the end of the drawn stroke.
void DynamicStrokeGenerator::Impl::endStroke(double t, int count, const Vec2* points, float tailLength,
                                             float tailFraction)
{
    clock_.finish(t);
    if (section_.size() == 0) {
        dot(false);
        return;
    }
    flushAll();
    if (dynamics_ && dynamics_->tailRewind()) {
        const int r = std::min(flushed_, 1);
        rewind(r);
        flushed_ -= r;
    }
    float kept = 0;
    tail_.begin(section_.endPoint());
    if (count >= 1 && points && tailLength * tailFraction > 0) {
        // Neighbouring cubics share their joint, hence the stride of three points.
        for (int i = 0; i < count; ++i)
            tail_.append(points + 3 * i);
        kept = tail_.truncate(geom::Bezier2f::tangent(&section_.curve.points().back(), -1), tailLength * tailFraction,
                              cornerCos_);
    }
    // Scales the tail to what truncation really kept: 30 kept at a fraction of 0.75 means a taper
    // of 40, so 10 come from the drawn stroke. A fraction of 0 puts the whole tail on the drawn
    // stroke and avoids the division.
    const float rest = tailFraction > 0 ? kept / tailFraction - kept : tailLength;
    float ell = pieceLength(section_.piece(0));
    if (ell > rest) {
        // Only the last rest units of the piece may taper. With a length of 25 and a rest of 10 it
        // is cut 15 units in, and the first part is delivered without taper.
        const float u = geom::Bezier2f::length_to_t(section_.piece(0), ell - rest, lengthTolerance);
        if (u > 0) {
            section_.split(0, u);
            flushPending(1, section_.size());
        }
        ell = rest;
    }
    Sample ts = section_.last();
    ts.time = t - clock_.startTime;
    ts.clock = clock_.clockTime;
    ts.length = 0;
    for (int i = 0; i < tail_.size(); ++i)
        section_.append(ts, tail_.piece(i));
    const float w = kept + ell;
    const float m = dynamics_ ? dynamics_->tailSampling(w) : w;
    if (w > m)
        resample(flushed_, section_.size() - 1, m, m / 4);
    if (w > 0) {
        // The sample where the first undelivered piece starts supplies the attributes for the
        // whole taper. It is copied, and applied maps it once before the tapering begins.
        const Sample s = section_.samples[std::size_t(flushed_)];
        const PointSample start = applied(s);
        taperFrom(flushed_, w, w, false, start.attrs, s);
    }
    if (output_)
        output_->endSamples();
}

} // namespace operators
