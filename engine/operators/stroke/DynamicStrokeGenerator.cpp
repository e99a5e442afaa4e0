/*
 * Turns incoming points or curves into filtered cubic pieces and passes them to a receiver as
 * moves and curves. Input advances a clock, runs through the filter stream and is appended to a
 * section, the recent part of the stroke that can still change. Points are checked for U-turns, at
 * which the section is replaced by one piece up to the apex and a new section starts there; curves
 * are checked for corners at their joins. Pieces are delivered early and taken back with rewind if
 * a U-turn is found later. The public class at the end forwards to Impl.
 */
#include "engine/operators/stroke/DynamicStrokeGenerator.h"

#include "engine/geom/Bezier2f.h"
#include "engine/operators/stroke/DynamicStrokeGeneratorImpl.h"
#include "engine/operators/stroke/InputFilters.h"
#include "engine/operators/stroke/SectionWalker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace operators {

using dynamicstroke::ExtrapolatedSection;
using dynamicstroke::SectionWalker;
using dynamicstroke::unit;

// By default a corner gets no patch: the curve stays empty and addSinglePiece just starts a new
// section.
void DynamicStrokeGenerator::Dynamics::patchJoin(const Vec2&, const Vec2&, const Vec2&, const Vec3&, shapes::Curve&,
                                                 shapes::CurveData&)
{
}

DynamicStrokeGenerator::Impl::Impl()
{
    stream_.setFilter(*filter_);
}

void DynamicStrokeGenerator::Impl::setFilter(std::unique_ptr<inputfilters::FilteredPointStream> filter)
{
    filter_ = std::move(filter);
    // The assignment above destroys the previous filter, so the stream must be given the new one
    // before it is used again.
    stream_.setFilter(*filter_);
}

void DynamicStrokeGenerator::Impl::setStartDuration(float duration, float speedScale)
{
    startDuration_ = duration;
    clock_.speedScale = speedScale / 60;
}

float DynamicStrokeGenerator::Impl::Clock::update(double t, const Vec2& p)
{
    const float dt = float(t - lastTime);
    // Intervals this short, or negative, change nothing. As lastTime stays put, several short
    // steps add up until they count, and the division below never sees a zero interval.
    if (dt < 0.0001f)
        return dt;
    // The clock runs slower than real time when the pen is slow: a scaled speed of 1 gives a rate
    // of 0.76, and a resting pen adds nothing. Without a speed scale it follows real time.
    rate = speedScale > 0 ? std::tanh(speedScale * geom::distance(p, lastPosition) / dt) : 1;
    lastTime = t;
    lastPosition = p;
    clockTime += dt * rate;
    return dt;
}

float DynamicStrokeGenerator::Impl::Clock::finish(double t)
{
    const float dt = float(t - lastTime);
    lastTime = t;
    // There is no new position to measure a speed from, so the last rate carries on.
    clockTime += rate * dt;
    return dt;
}

PointSample DynamicStrokeGenerator::Impl::applied(const Sample& s) const
{
    // Dynamics act on a copy. The section keeps the raw attributes, because its pieces may still
    // be split, walked or delivered again.
    PointSample p = s;
    if (dynamics_)
        dynamics_->apply(ramp(s), s.length, p.attrs);
    return p;
}

void DynamicStrokeGenerator::Impl::deliverMove(const Sample& s)
{
    if (output_)
        output_->moveTo(applied(s));
}

void DynamicStrokeGenerator::Impl::deliverPiece(int i)
{
    // Piece i runs from sample i to sample i + 1, so the sample at its end goes with it.
    if (output_)
        output_->curveTo(applied(section_.samples[std::size_t(i) + 1]), section_.piece(i));
}

void DynamicStrokeGenerator::Impl::rewind(int count)
{
    if (output_ && count > 0)
        output_->rewind(count);
}

Sample DynamicStrokeGenerator::Impl::newSample(const Vec2& p, float width)
{
    Sample s;
    s.time = double(float(clock_.lastTime - clock_.startTime));
    s.position = p;
    // Width comes straight from the caller, while the other two attributes are taken from the
    // stream after filtering.
    s.attrs = {width, stream_.r(), stream_.s()};
    s.clock = clock_.clockTime;
    s.length = section_.last().length + geom::distance(p, section_.last().position);
    return s;
}

void DynamicStrokeGenerator::Impl::restart(const Sample& s, const Vec2& start)
{
    section_.begin(s, start);
    flushed_ = 0;
    stats_.reset();
}

void DynamicStrokeGenerator::Impl::appendCurve(const Sample& s, const Vec2* c)
{
    // The move is sent only when a first piece arrives, so a section that never gets one leaves no
    // empty subpath.
    if (section_.size() == 0)
        deliverMove(section_.last());
    section_.append(s, c);
}

void DynamicStrokeGenerator::Impl::flushPending(int limit, int settled)
{
    const int count = section_.size();
    while (flushed_ < std::min(limit, count)) {
        deliverPiece(flushed_);
        ++flushed_;
    }
    // Only pieces that are both delivered and settled are dropped, and one always stays, so the
    // section does not look new to appendCurve. With 5 pieces all delivered and 3 settled, 3 go
    // and flushed_ becomes 2, the number rewind can still take back.
    const int keep = std::max(std::min({flushed_, settled, count - 1}), 0);
    // The statistics need the settled pieces, so they are read before trimFront removes them.
    if (uturn_.statsWeight() > 0 && keep > 0)
        stats_.add(SectionWalker(section_, uturn_.tolerance()), section_, keep, 0, uturn_.step(), uturn_.statsWeight());
    section_.trimFront(keep);
    flushed_ -= keep;
}

Vec2 DynamicStrokeGenerator::Impl::splitSection(const Sample& s, const Vec2& t1, const Vec2& t2)
{
    const Vec2 u = unit(t1 + t2);
    // The old end is read before the section is rebuilt, since the returned velocity depends on
    // it.
    const Vec2 e = section_.endPoint();
    Vec2 c[4];
    dynamicstroke::UTurnDetector::cuspPiece(section_, s, u, c);
    rewind(flushed_);
    flushed_ = 0;
    const Sample first = section_.samples.front();
    section_.begin(first, c[0]);
    // Appended directly rather than through appendCurve: the move for this section has already
    // been sent, and a second one would break the subpath.
    section_.append(s, c);
    flushAll();
    // Points back out of the turn, against the bisector of the two tangents, with a third of the
    // distance from the apex to the old end.
    return -u * (geom::distance(e, s.position) / 3);
}

void DynamicStrokeGenerator::Impl::restartAtApex(const Sample& apex, const Vec2& velocity)
{
    stream_.beginPoints(apex.position, velocity, apex.attrs[1], apex.attrs[1]);
    restart(apex, apex.position);
}

// A hairpin at the very end is found against a straight run past the last sample.
void DynamicStrokeGenerator::Impl::splitEnd(float dt)
{
    if (!uturn_.enabled())
        return;
    ExtrapolatedSection view(section_, 0, uturn_.halfWindow());
    SectionWalker it(view, uturn_.tolerance());
    Sample apex;
    Vec2 t1, t2;
    if (!uturn_.find(section_, 0, stats_, it, apex, t1, t2, true))
        return;
    // Copied before splitSection replaces the section; the point is then fed in again to form the
    // run from the apex to the end.
    const Sample last = section_.last();
    const Vec2 v = splitSection(apex, t1, t2);
    restartAtApex(apex, v);
    stream_.addPoint(dt, last.position, last.attrs[1], last.attrs[2]);
    appendCurve(last, stream_.b().data());
}

void DynamicStrokeGenerator::Impl::resample(int first, int lastPiece, float maxLength, float tol)
{
    if (!(maxLength > 0))
        return;
    stops_.clear();
    SectionWalker it(section_, tol, first);
    while (it.advance(maxLength)) {
        if (it.pieceIndex() > lastPiece)
            break;
        const float p = it.parameter();
        // Stops within one percent of a piece's ends are left out, since a knot is already there.
        if (p > 0.01f && p < 0.99f)
            stops_.push_back({it.pieceIndex(), p, it.sample()});
    }
    // From the back, so that earlier indices stay valid; within a piece each split shortens it.
    float spanEnd = 1;
    int spanPiece = -1;
    for (auto s = stops_.rbegin(); s != stops_.rend(); ++s) {
        if (s->piece != spanPiece) {
            spanPiece = s->piece;
            spanEnd = 1;
        }
        // Stops at 0.25, 0.5 and 0.75 are split at 0.75, then 0.5 / 0.75 = 0.67, then 0.25 / 0.5 =
        // 0.5. The samples were taken before any split, so they describe the undivided piece.
        section_.split(s->piece, s->parameter / spanEnd);
        section_.samples[std::size_t(s->piece) + 1] = s->sample;
        spanEnd = s->parameter;
    }
}

void DynamicStrokeGenerator::Impl::addSinglePiece(const Vec2* points, double t, const Vec3& a)
{
    const float dt = clock_.update(t, points[2]);
    stream_.addCurve(dt, points, a[1], a[2]);
    const Vec2* c = stream_.b().data();
    // A curve collapsed to nearly a point adds no piece, though clock and stream have already
    // moved on.
    if (geom::Bezier2f::is_degenerate(c, 0.01f))
        return;
    const Sample s = newSample(points[2], a[0]);

    if (section_.size() > 0) {
        const Vec2 tIn = geom::Bezier2f::tangent(&section_.curve.points().back(), -1);
        const Vec2 tOut = geom::Bezier2f::tangent(c, 1);
        // tIn is taken backwards from the end of the old piece, so a straight continuation gives
        // the lowest value and a full reversal the highest.
        if (geom::dot(tIn, tOut) >= cornerCos_) {
            const PointSample joint = applied(section_.last());
            patch_.degree = 3;
            patch_.points.clear();
            patchData_.degree = 1;
            patchData_.values.clear();
            if (dynamics_)
                dynamics_->patchJoin(section_.endPoint(), tIn, tOut, joint.attrs, patch_, patchData_);
            // The patch needs one data value more than it has segments. It is sent as a subpath of
            // its own at the joint's time, and its values are not passed through the dynamics
            // again.
            if (output_ && patch_.numSegments() > 0 && patchData_.values.size() > std::size_t(patch_.numSegments())) {
                PointSample m{joint.time, patch_.points[0], patchData_.values[0]};
                output_->moveTo(m);
                for (int k = 0; k < patch_.numSegments(); ++k) {
                    const PointSample e{joint.time, patch_.points[std::size_t(3 * k + 3)],
                                        patchData_.values[std::size_t(k + 1)]};
                    output_->curveTo(e, patch_.points.data() + 3 * k);
                }
            }
            const Sample last = section_.last();
            restart(last, section_.endPoint());
        }
    }

    // Read before appending, because afterwards the last sample is the new one.
    const float before = section_.last().clock;
    appendCurve(s, c);
    const float limit = startDuration_;
    if (before < limit) {
        int j = section_.size() - 1;
        if (clock_.clockTime > limit) {
            // The piece crosses the end of the start phase and is cut there. From clock 0.2 to 1.0
            // with a limit of 0.5 the cut is at 0.375, and index j then denotes the part inside
            // the phase.
            const float x = std::max((limit - before) / (clock_.clockTime - before), 0.01f);
            if (x < 0.99f)
                section_.split(j, x);
        }
        const float len = pieceLength(section_.piece(j));
        const float allowed =
            dynamics_
                ? dynamics_->rampSampling(
                      (section_.samples[std::size_t(j) + 1].clock - section_.samples[std::size_t(j)].clock) / limit,
                      len)
                : std::numeric_limits<float>::max();
        // The ramp is applied only at samples, so a long piece is divided until it follows the
        // ramp closely enough. This has to happen before flushAll delivers it.
        if (len > allowed)
            resample(j, j, allowed, allowed / 4);
    }
    flushAll();
}

void DynamicStrokeGenerator::Impl::begin(const Vec2& p, double t, const Vec3& a)
{
    clock_.startTime = clock_.lastTime = t;
    clock_.lastPosition = p;
    clock_.rate = 1;
    clock_.clockTime = 0;
    stream_.beginPoints(p, a[1], a[2]);
    Sample s;
    s.time = 0;
    s.position = p;
    s.attrs = a;
    restart(s, p);
}

void DynamicStrokeGenerator::Impl::addPoint(const Vec2& p, double t, const Vec3& a)
{
    // Taken once, outside the loop: a second update with the same time would return zero.
    const float dt = clock_.update(t, p);
    for (;;) {
        if (!stream_.addPoint(dt, p, a[1], a[2]))
            return;
        const Sample s = newSample(p, a[0]);
        appendCurve(s, stream_.b().data());
        if (!uturn_.enabled()) {
            flushAll();
            return;
        }
        Sample apex;
        Vec2 t1, t2;
        bool found;
        int settled;
        // A section that has lost pieces has enough history of its own. A young one is viewed with
        // a straight run put before its start, and the piece index found there is shifted back by
        // the view's offset.
        if (section_.droppedPieces > 0) {
            SectionWalker it(section_, uturn_.tolerance());
            found = uturn_.find(section_, 0, stats_, it, apex, t1, t2, false);
            settled = it.pieceIndex();
        } else {
            ExtrapolatedSection view(section_, uturn_.halfWindow(), 0);
            SectionWalker it(view, uturn_.tolerance());
            found = uturn_.find(section_, view.offset(), stats_, it, apex, t1, t2, false);
            settled = it.pieceIndex() - view.offset();
        }
        if (!found) {
            flushPending(section_.size(), settled);
            return;
        }
        // After a U-turn the loop feeds the same point to the stream restarted at the apex, which
        // yields the outgoing piece and checks it in turn.
        const Vec2 v = splitSection(apex, t1, t2);
        restartAtApex(apex, v);
    }
}

void DynamicStrokeGenerator::Impl::addCurve(int count, const Vec2* points, double t, const Vec3& a)
{
    if (count <= 0)
        return;
    if (count == 1) {
        addSinglePiece(points, t, a);
        return;
    }
    float total = 0;
    Vec2 start = section_.endPoint();
    for (int i = 0; i < count; ++i) {
        const Vec2 c[4] = {i == 0 ? start : points[3 * i - 1], points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        total += pieceLength(c);
    }
    // Saved up front because each addSinglePiece call changes the clock and the section.
    const double lastTime = clock_.lastTime;
    const Vec3 lastAttrs = section_.last().attrs;
    float upTo = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2 c[4] = {i == 0 ? start : points[3 * i - 1], points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        upTo += pieceLength(c);
        if (i == count - 1) {
            addSinglePiece(points + 3 * i, t, a);
        } else {
            // Time and attributes are shared out by arc length: pieces of length 30 and 10 put the
            // first joint at 0.75. The last piece takes the caller's values exactly.
            const float e = total > 0 ? upTo / total : 1;
            addSinglePiece(points + 3 * i, double(e) * t + double(1 - e) * lastTime, lastAttrs * (1 - e) + a * e);
        }
    }
}

DynamicStrokeGenerator::DynamicStrokeGenerator() : impl_(std::make_unique<Impl>()) {}

// Defined where Impl is a complete type, which deleting it through its unique_ptr requires.
DynamicStrokeGenerator::~DynamicStrokeGenerator() = default;

void DynamicStrokeGenerator::setOutput(inputfilters::PointSample::Receiver* receiver)
{
    impl_->setOutput(receiver);
}

void DynamicStrokeGenerator::setFilter(const float mass[4], float massBoost, float boostSpeedRatio, float speedScale,
                                       float speedSmoothing, float frequencyExponent)
{
    auto filter = std::make_unique<inputfilters::DynaDrawPointStream>(inputfilters::DynaDrawPointStream::Critical);
    filter->setMassDrag({mass[0], mass[1], mass[2], mass[3]}, {0.5f, 0.5f, 0.5f, 0.5f});
    // The boost speed is given relative to speedScale: a ratio of 2 with a scale of 100 becomes
    // 200.
    filter->setMassAdjustment(massBoost, speedScale, boostSpeedRatio * speedScale, speedSmoothing);
    filter->setFrequencyAdjustment(frequencyExponent);
    filter->setEndVelocity(speedScale);
    impl_->setFilter(std::move(filter));
}

void DynamicStrokeGenerator::setDynamics(Dynamics* dynamics)
{
    impl_->setDynamics(dynamics);
}

void DynamicStrokeGenerator::setStartDuration(float duration, float speedScale)
{
    impl_->setStartDuration(duration, speedScale);
}

void DynamicStrokeGenerator::setEndMomentum(float momentum)
{
    impl_->setEndMomentum(momentum);
}

void DynamicStrokeGenerator::setCurvatureLimit(float meanRadius, float apexRadius, float angle, float windowLength,
                                               float step)
{
    impl_->setCurvatureLimit(meanRadius, apexRadius, angle, windowLength, step);
}

void DynamicStrokeGenerator::begin(const Vec2& position, double time, const Vec3& attrs)
{
    impl_->begin(position, time, attrs);
}

void DynamicStrokeGenerator::addPoint(const Vec2& position, double time, const Vec3& attrs)
{
    impl_->addPoint(position, time, attrs);
}

void DynamicStrokeGenerator::addCurve(int count, const Vec2* points, double time, const Vec3& attrs)
{
    impl_->addCurve(count, points, time, attrs);
}

float DynamicStrokeGenerator::beginTail(double, float speed)
{
    return impl_->beginTail(speed);
}

void DynamicStrokeGenerator::endStroke(double time, int count, const Vec2* points, float tailLength, float tailFraction)
{
    impl_->endStroke(time, count, points, tailLength, tailFraction);
}

void DynamicStrokeGenerator::end(double time)
{
    impl_->end(time);
}

} // namespace operators
