/*
 * Turns timed pen input into cubic pieces with width attributes for a receiver. Each point or
 * curve goes through a smoothing stream. The resulting pieces gather in a Section beside their
 * samples, and Dynamics adjusts a copy of each sample's attributes on delivery. Recent pieces stay
 * in the section after delivery, so a hairpin recognised later can be taken back with rewind() and
 * redrawn as a cusp. begin() has to come first because it sets the clock, stream and section that
 * later calls continue from; end() or endStroke() then adds the taper.
 */
#include "engine/operators/DynamicStrokeGenerator.h"

#include "engine/geom/Bezier2f.h"
#include "engine/geom/BezierSpline.h"
#include "engine/operators/InputFilters.h"
#include "engine/shapes/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace operators {

using inputfilters::PointSample;
using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

// The default leaves both outputs empty. addSinglePiece() sends a patch only when it has segments,
// so a corner then simply starts a new run of pieces.
void DynamicStrokeGenerator::Dynamics::patchJoin(const Vec2&, const Vec2&, const Vec2&, const Vec3&, shapes::Curve&,
                                                 shapes::CurveData&)
{
}

namespace {

constexpr float floatEpsilon = 1.1920929e-7f;
constexpr float lengthTolerance = 0.001f;
// The critical filter slows geometrically, so its end run is short; this only bounds a filter that never settles.
constexpr int maxEndSteps = 1000;

// `clock` is pen time scaled by the speed-dependent rate and drives the start ramp, while `time`
// runs unscaled. `length` is the distance drawn so far, summed from straight lines between
// samples.
struct Sample : PointSample {
    float clock = 0;
    float length = 0;
};

// Linear in every field, with x = 0 giving `a` and x = 1 giving `b`. The position therefore lies
// on the chord between the samples, not on the curve, so callers that need a curve point overwrite
// it.
Sample blend(const Sample& a, const Sample& b, float x)
{
    Sample s;
    s.time = a.time * double(1 - x) + b.time * double(x);
    s.position = a.position * (1 - x) + b.position * x;
    s.attrs = a.attrs * (1 - x) + b.attrs * x;
    s.clock = a.clock * (1 - x) + b.clock * x;
    s.length = a.length * (1 - x) + b.length * x;
    return s;
}

float pieceLength(const Vec2* c)
{
    return geom::Bezier2f::length(c, 0, 1, lengthTolerance);
}

Vec2 unit(const Vec2& v)
{
    const float l = geom::length(v);
    return l > 0 ? v / l : Vec2{0, 0};
}

// Odd in k, so left and right bends cancel when averaged: k = 1 gives about 0.693 and k = -1 gives
// -0.693. The logarithm keeps one very sharp spot from dominating the mean.
double logCurvature(double k)
{
    return k >= 0 ? std::log(1 + k) : -std::log(1 - k);
}

class AnySection {
public:
    virtual int size() const = 0;
    virtual const Vec2* piece(int i) const = 0;
    virtual const Sample& sample(int i) const = 0;

protected:
    // Protected and not virtual: a section can't be deleted through this base, which only lends a
    // common view to the iterator.
    ~AnySection() = default;
};

// The live end of the stroke: sample i starts piece i, sample i + 1 ends it.
class Section final : public AnySection {
public:
    // Pieces trimmed since begin(). Above zero, the section starts in the middle of a run, which
    // addPoint() uses to decide whether a straight lead-in may be added.
    int droppedPieces = 0;
    // Holds one entry more than there are pieces. append(), split() and trimFront() each change
    // samples and curve together to keep it so.
    std::vector<Sample> samples;
    geom::BezierSpline<Vec2> curve;

    int size() const override { return curve.segmentCount(); }
    // Neighbouring pieces share an end point, so two pieces take 7 points and piece 1 starts at
    // index 3. The pointer goes into the point vector; fetch it again after the section is
    // changed.
    const Vec2* piece(int i) const override { return curve.points().data() + 3 * i; }
    const Sample& sample(int i) const override { return samples[std::size_t(i)]; }

    void begin(const Sample& s, const Vec2& start)
    {
        samples.clear();
        samples.push_back(s);
        curve.begin(3, start);
        droppedPieces = 0;
    }
    void append(const Sample& s, const Vec2* c)
    {
        samples.push_back(s);
        curve.append(c[1], c[2], c[3]);
    }
    // Piece i becomes pieces i and i + 1, so the indices of all later pieces move up by one. The
    // new sample lands at i + 1, between the two halves.
    void split(int i, float x)
    {
        curve.insert(i, x);
        samples.insert(samples.begin() + i + 1, blend(samples[std::size_t(i)], samples[std::size_t(i) + 1], x));
    }
    void trimFront(int keep)
    {
        if (keep <= 0)
            return;
        // The sample that ends the last removed piece stays, as it now starts the first remaining
        // one. The same holds for the curve point at 3 * keep.
        samples.erase(samples.begin(), samples.begin() + keep);
        curve.points().erase(curve.points().begin(), curve.points().begin() + 3 * keep);
        droppedPieces += keep;
    }
    const Vec2& endPoint() const { return curve.points().back(); }
    Sample& last() { return samples.back(); }
};

// A section seen with straight extensions before its start and after its end.
class ExtrapolatedSection final : public AnySection {
public:
    // An extension needs a piece to take its direction from, so an empty section gets none. The
    // section is held by reference and the extension points are computed here once, so the view
    // must not be used after the section changes.
    ExtrapolatedSection(const Section& s, float startLength, float endLength)
        : s_(s), hasStart_(startLength > 0 && s.size() > 0), hasEnd_(endLength > 0 && s.size() > 0)
    {
        if (hasStart_) {
            const Vec2 p = s.curve.points().front();
            const Vec2 t = geom::Bezier2f::tangent(s.piece(0), 1);
            // Doubled control points make the cubic a straight line that ends exactly at the
            // section's first point.
            start_[0] = start_[1] = p - startLength * t;
            start_[2] = start_[3] = p;
        }
        if (hasEnd_) {
            const Vec2 q = s.endPoint();
            const Vec2 t = -geom::Bezier2f::tangent(&s.curve.points().back(), -1);
            end_[0] = end_[1] = q;
            end_[2] = end_[3] = q + endLength * t;
        }
    }
    int offset() const { return hasStart_ ? 1 : 0; }
    int size() const override { return s_.size() + (hasStart_ ? 1 : 0) + (hasEnd_ ? 1 : 0); }
    const Vec2* piece(int i) const override
    {
        i -= offset();
        if (i < 0)
            return start_;
        return i < s_.size() ? s_.piece(i) : end_;
    }
    const Sample& sample(int i) const override
    {
        // Both ends of an extension carry the same sample: with a lead-in, indices 0 and 1 both
        // give the first sample. Attributes and clock therefore stay constant along it.
        i -= offset();
        if (i < 0)
            return s_.samples.front();
        return i <= s_.size() ? s_.sample(i) : s_.samples.back();
    }

private:
    const Section& s_;
    bool hasStart_, hasEnd_;
    Vec2 start_[4]{}, end_[4]{};
};

// Walks a section by arc length along its flattened pieces.
class CurveIterator {
public:
    // Starts at the first segment that has length. If there is none, the iterator rests at the end
    // point and advance() returns false at once.
    CurveIterator(const AnySection& s, float tolerance, int piece = 0) : s_(&s), tolerance_(tolerance)
    {
        piece_ = piece;
        if (piece_ >= s.size() || !enter(piece_, 0)) {
            end_ = true;
            seekEnd();
        }
    }

    int pieceIndex() const { return piece_; }
    // Flattening cuts a piece into n_ equal parameter steps, and the position inside a step is
    // taken as linear. Halfway through segment 1 of 4 this gives (1 + 0.5) / 4 = 0.375.
    float parameter() const { return (float(seg_) + (segLen_ > 0 ? travelled_ / segLen_ : 1)) / float(n_); }
    Vec2 position() const { return segLen_ > 0 ? a_ + (b_ - a_) * (travelled_ / segLen_) : b_; }
    Vec2 direction() const { return unit(b_ - a_); }
    Sample sample() const
    {
        Sample s = blend(s_->sample(piece_), s_->sample(piece_ + 1), parameter());
        s.position = position();
        return s;
    }

    // False once the end of the last piece is reached.
    bool advance(float d)
    {
        if (end_)
            return false;
        // Distance left over at the end of a segment carries into the next one, across pieces too,
        // so steps keep their length at joints.
        for (;;) {
            const float rest = segLen_ - travelled_;
            if (d <= rest) {
                travelled_ += d;
                return true;
            }
            d -= rest;
            if (!next()) {
                travelled_ = segLen_;
                end_ = true;
                return false;
            }
        }
    }

    friend bool operator<(const CurveIterator& a, const CurveIterator& b)
    {
        // Order is by piece and then parameter, so only iterators over the same section can be
        // compared.
        return a.piece_ < b.piece_ || (a.piece_ == b.piece_ && a.parameter() < b.parameter());
    }

private:
    // The first segment of length from (piece, segment) on; false when there is none.
    bool enter(int piece, int seg)
    {
        // Segments without length are skipped, since direction() and parameter() need a length.
        // Members are written only on success, so a failed call leaves advance() on the last real
        // segment.
        for (int p = piece; p < s_->size(); ++p, seg = 0) {
            const Vec2* c = s_->piece(p);
            const int n = geom::Bezier<3, Vec2>::flatness_size(c, tolerance_);
            for (int k = seg; k < n; ++k) {
                const Vec2 a = geom::Bezier<3, Vec2>::eval(c, float(k) / float(n));
                const Vec2 b = geom::Bezier<3, Vec2>::eval(c, float(k + 1) / float(n));
                const float l = geom::distance(a, b);
                if (l > 0) {
                    piece_ = p;
                    n_ = n;
                    seg_ = k;
                    a_ = a;
                    b_ = b;
                    segLen_ = l;
                    travelled_ = 0;
                    return true;
                }
            }
        }
        return false;
    }
    bool next() { return enter(piece_, seg_ + 1); }
    void seekEnd()
    {
        const int n = s_->size();
        piece_ = std::max(n - 1, 0);
        n_ = 1;
        seg_ = 0;
        segLen_ = travelled_ = 0;
        a_ = b_ = n > 0 ? s_->piece(n - 1)[3] : Vec2{0, 0};
    }

    const AnySection* s_;
    float tolerance_;
    int piece_ = 0;
    int n_ = 1;
    int seg_ = 0;
    float travelled_ = 0;
    float segLen_ = 0;
    Vec2 a_{}, b_{};
    bool end_ = false;
};

// Infinite lines through a0-a1 and b0-b1; false when parallel.
bool lineIntersection(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1, Vec2& at)
{
    const Vec2 da = a1 - a0, db = b1 - b0;
    const float den = geom::cross(da, db);
    // The cross product also shrinks with short inputs, so very short direction vectors count as
    // parallel too.
    if (std::fabs(den) <= floatEpsilon)
        return false;
    at = a0 + da * (geom::cross(b0 - a0, db) / den);
    return true;
}

void niceCubic(Vec2* c)
{
    // Keeps the end points and end directions and sets only the handle lengths. From (0,0) heading
    // right to (1,1) arriving upwards, dot(a, b) is 0 and h starts at the chord, 1.414. The
    // tangent lines meet at (1,0), distance 1, which limits h to 0.667. Opposed tangents, as on a
    // straight line, give h = 0.
    const Vec2 a = geom::Bezier2f::tangent(c, 1), b = geom::Bezier2f::tangent(c + 3, -1);
    float h = std::sqrt(std::max(geom::dot(a, b) + 1, 0.0f)) * geom::distance(c[0], c[3]);
    Vec2 x;
    if (lineIntersection(c[0], c[1], c[3], c[2], x))
        h = std::min(h, 0.6666667f * geom::distance(c[0], x));
    c[1] = c[0] + h * a;
    c[2] = c[3] + h * b;
}

float parabolicRadius(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& axis)
{
    // Fits a parabola that opens along `axis` through the three points and returns the radius at
    // its vertex. For (-1,1), (0,0), (1,1) and axis (0,1), num and den are both 2, so the result
    // is 0.5, as for y = x * x. Without a usable axis or any bend it returns a very large radius,
    // which reads as almost straight.
    const float l = geom::length(axis);
    if (l < floatEpsilon)
        return 8388608;
    const float ax = axis[0] / l, ay = axis[1] / l;
    auto across = [&](const Vec2& p) { return ax * p[1] - ay * p[0]; };
    auto along = [&](const Vec2& p) { return ay * p[1] + ax * p[0]; };
    const float c1 = across(p1), c2 = across(p2), c3 = across(p3);
    const float d1 = along(p1), d2 = along(p2), d3 = along(p3);
    const float den = d1 * (c2 - c3) + d2 * (c3 - c1) + d3 * (c1 - c2);
    if (std::fabs(den) < floatEpsilon)
        return 8388608;
    const float num = c1 * c1 * (c2 - c3) + c2 * c2 * (c3 - c1) + c3 * c3 * (c1 - c2);
    return std::fabs(0.5f * num / den);
}

} // namespace

class DynamicStrokeGenerator::Impl {
public:
    // `rate` and `clockTime` make the clock run slower while the pen is slow. The rate lies
    // between 0 and 1, and stays at 1 when speedScale is 0.
    struct Clock {
        float speedScale = 0;
        double startTime = 0;
        double lastTime = 0;
        Vec2 lastPosition{};
        float rate = 1;
        float clockTime = 0;
    };

    PointSample::Receiver* output = nullptr;
    // Owned here while the stream is only pointed at it. Being declared before the stream, it is
    // destroyed after it.
    std::unique_ptr<inputfilters::FilteredPointStream> filter =
        std::make_unique<inputfilters::PassThroughPointStream>();
    inputfilters::CubicFilteredPointStream stream;
    Dynamics* dynamics = nullptr;
    float startDuration = 0;
    float endMomentum = 0;
    float halfWindow = 0;
    float step = 0;
    float tolerance = 0.5f;
    float statsWeight = 0;
    // Zero turns the hairpin search off; addPoint() and splitEnd() both test it.
    float apexRadius = 0;
    float cosTurn = -1;
    float meanCurvatureLimit = 0;
    // The cosine of 175 degrees. Tangents at a joint are both taken pointing away from it, so a
    // smooth joint gives -1, and a dot product at or above this value means a bend of 5 degrees or
    // more.
    float cornerCos = -0.9961947f;
    Clock clock;
    Section section;
    // Pieces at the front of the section that the receiver already has. They can still be taken
    // back, unlike trimmed ones.
    int flushed = 0;
    int statsCount = 0;
    float meanLogCurvature = 0;

    // Scratch kept between calls so that strokes reuse their capacity.
    geom::BezierSpline<Vec2> tail;
    shapes::Curve patch;
    shapes::CurveData patchData;
    struct Stop {
        int piece;
        float parameter;
        Sample sample;
    };
    std::vector<Stop> stops;

    Impl() { stream.setFilter(*filter); }

    // Rises from 0 to 1 over startDuration: a clock of 0.05 with a duration of 0.2 gives 0.25. A
    // duration of 0 gives 1 throughout, with no division.
    float ramp(const Sample& s) const { return startDuration > s.clock ? s.clock / startDuration : 1; }

    PointSample applied(const Sample& s) const
    {
        // Works on a copy, so the section keeps the raw attributes. A piece that is rewound and
        // sent again would otherwise have the dynamics applied twice.
        PointSample p = s;
        if (dynamics)
            dynamics->apply(ramp(s), s.length, p.attrs);
        return p;
    }

    void deliverMove(const Sample& s)
    {
        if (output)
            output->moveTo(applied(s));
    }
    void deliverPiece(int i)
    {
        // A piece is sent with the sample at its end; its start was covered by the move or by the
        // piece before.
        if (output)
            output->curveTo(applied(section.samples[std::size_t(i) + 1]), section.piece(i));
    }
    void rewind(int count)
    {
        if (output && count > 0)
            output->rewind(count);
    }

    float clockUpdate(double t, const Vec2& p)
    {
        const float dt = float(t - clock.lastTime);
        // A tiny or negative interval leaves the clock untouched, lastTime included, so its time
        // counts towards the next update and the division below stays away from zero.
        if (dt < 0.0001f)
            return dt;
        // With speedScale * distance / dt = 0.5 the rate is tanh(0.5), about 0.46, so clockTime
        // advances by a little under half of dt.
        clock.rate =
            clock.speedScale > 0 ? std::tanh(clock.speedScale * geom::distance(p, clock.lastPosition) / dt) : 1;
        clock.lastTime = t;
        clock.lastPosition = p;
        clock.clockTime += dt * clock.rate;
        return dt;
    }

    Sample newSample(const Vec2& p, float width)
    {
        Sample s;
        s.time = double(float(clock.lastTime - clock.startTime));
        s.position = p;
        // The first attribute is passed through as given, while the other two come from the
        // stream, so this must run after the stream has taken the point.
        s.attrs = {width, stream.r(), stream.s()};
        s.clock = clock.clockTime;
        s.length = section.last().length + geom::distance(p, section.last().position);
        return s;
    }

    // Starts a new run from `s`. Its clock and length carry on, so a restart in the middle of a
    // stroke doesn't repeat the start ramp.
    void restart(const Sample& s, const Vec2& start)
    {
        section.begin(s, start);
        flushed = 0;
        statsCount = 0;
        meanLogCurvature = 0;
    }

    void appendCurve(const Sample& s, const Vec2* c)
    {
        // The move is sent only for the first piece of a run. flushPending() keeps at least one
        // piece in the section, so a continuing run is never opened twice.
        if (section.size() == 0)
            deliverMove(section.last());
        section.append(s, c);
    }

    // Running average of the log curvature over positions from `it` up to (piece, parameter) of the plain section.
    void curvatureStats(CurveIterator it, int toPiece, float toParameter, int offset, int& count, float& mean) const
    {
        geom::Bezier2f::DifferentialGeometry dg;
        int assigned = -1;
        for (;;) {
            const int piece = it.pieceIndex() - offset;
            if (piece > toPiece || (piece == toPiece && it.parameter() >= toParameter))
                break;
            // Pieces of a lead-in have a negative index here and don't count towards the mean.
            if (piece >= 0) {
                if (assigned != it.pieceIndex()) {
                    dg.assign(section.piece(piece));
                    assigned = it.pieceIndex();
                }
                const float g = float(logCurvature(double(dg.curvature(it.parameter()))));
                const int n = count;
                count = n + 1;
                // With a statsWeight of 0.05 the first 20 values are averaged evenly. From then on
                // each new value weighs 0.05, so older curvature fades out.
                const float w = std::max(1.0f / float(n + 1), statsWeight);
                mean += w * (g - mean);
            }
            if (step <= 0 || !it.advance(step))
                break;
        }
    }

    void flushPending(int limit, int settled)
    {
        // Sends pieces up to `limit`, then forgets those that are both sent and settled. With 5
        // pieces, limit 5 and settled 2, all 5 are sent, 2 are dropped and `flushed` ends at 3.
        const int count = section.size();
        while (flushed < std::min(limit, count)) {
            deliverPiece(flushed);
            ++flushed;
        }
        // The last piece stays even when settled: its end tangent is needed for corners, and the
        // end of the stroke tapers it. A negative `settled`, which a position in the lead-in
        // gives, drops nothing.
        const int keep = std::max(std::min({flushed, settled, count - 1}), 0);
        // The dropped pieces enter the running mean before trimming, because their geometry is
        // gone afterwards.
        if (statsWeight > 0 && keep > 0)
            curvatureStats(CurveIterator(section, tolerance), keep, 0, 0, statsCount, meanLogCurvature);
        section.trimFront(keep);
        flushed -= keep;
    }

    void flushAll() { flushPending(section.size(), section.size()); }

    // True when a hairpin tight enough for a cusp is found; `it` is left where the settled part ends.
    bool findUTurn(const AnySection& view, int offset, CurveIterator& it, Sample& apex, Vec2& t1, Vec2& t2, bool atEnd)
    {
        // Moves two positions, a full window apart along the stroke, and keeps the pair that comes
        // closest in a straight line. A stroke shorter than the window leaves `it` at the start,
        // so nothing is settled yet.
        CurveIterator f = it;
        if (!f.advance(2 * halfWindow))
            return false;
        CurveIterator bestB = it, bestF = f;
        float best = geom::lengthSquared(f.position() - it.position());
        while (f.advance(step)) {
            it.advance(step);
            const float d = geom::lengthSquared(f.position() - it.position());
            if (d < best) {
                best = d;
                bestB = it;
                bestF = f;
            }
        }
        // Headings at both sides, the second one reversed so that both point towards the tip. A
        // full U-turn gives a dot product of 1 and a straight run gives -1.
        t1 = bestB.direction();
        t2 = -bestF.direction();
        if (geom::dot(t1, t2) < cosTurn)
            return false;

        const Vec2 axis = t1 + t2;
        CurveIterator walk = bestB;
        // Walks from the near side until the heading along the axis changes sign, which is where
        // the stroke turns back. The apex is taken half a step beyond the last position before
        // that.
        const bool sign = geom::dot(walk.direction(), axis) >= 0;
        for (;;) {
            CurveIterator next = walk;
            if (!next.advance(step) || !(next < bestF))
                break;
            if ((geom::dot(next.direction(), axis) >= 0) != sign)
                break;
            walk = next;
        }
        CurveIterator a = walk;
        a.advance(step / 2);

        const float r = parabolicRadius(bestB.position(), a.position(), bestF.position(), axis);
        // Too wide a tip is no cusp. Piece 0 is ruled out as well; in a view with a lead-in that
        // is the extension itself.
        if (r > apexRadius || a.pieceIndex() == 0)
            return false;
        CurveIterator ahead = a;
        if (!atEnd && !ahead.advance(halfWindow)) {
            it = bestB; // decide later, when more of the stroke is known
            return false;
        }

        // Works on copies, since the pieces up to bestB are still in the section and will enter
        // the stored mean when they are trimmed.
        int count = statsCount;
        float mean = meanLogCurvature;
        curvatureStats(CurveIterator(section, tolerance), bestB.pieceIndex() - offset, bestB.parameter(), 0, count,
                       mean);
        float turn = 0;
        CurveIterator w = bestB;
        Vec2 p0 = w.position(), previous{};
        bool havePrevious = false;
        while (w.advance(step) && w < bestF) {
            const Vec2 d = w.position() - p0;
            // Sums signed heading changes, so wobbles cancel out while a loop keeps adding up.
            if (havePrevious)
                turn += std::atan2(geom::cross(previous, d), geom::dot(previous, d));
            previous = d;
            havePrevious = true;
            p0 = w.position();
        }
        (void)view;
        // Rejects a turn of more than 200 degrees, which is a loop, and a tip that follows a
        // stretch of steady tight curvature, as in small circles.
        if (std::fabs(turn) > 3.490658503988659f || std::fabs(mean) > meanCurvatureLimit)
            return false;
        apex = a.sample();
        return true;
    }

    Vec2 splitSection(const Sample& s, const Vec2& t1, const Vec2& t2)
    {
        // Replaces everything in the section by one cubic from its start to the apex, arriving
        // along the hairpin's axis. The old end point is copied first because begin() clears the
        // curve.
        const Vec2 u = unit(t1 + t2);
        const Vec2 e = section.endPoint();
        Vec2 c[4] = {section.curve.points()[0], section.curve.points()[1], s.position - u, s.position};
        niceCubic(c);
        // Only pieces still in the section are taken back. The receiver's position is then the
        // section's start, so the new piece goes in through append(), without another move.
        rewind(flushed);
        flushed = 0;
        const Sample first = section.samples.front();
        section.begin(first, c[0]);
        section.append(s, c);
        flushAll();
        // Velocity for leaving the cusp: back along the axis, with a third of the distance from
        // the apex to the old end.
        return -u * (geom::distance(e, s.position) / 3);
    }

    void restartAtApex(const Sample& apex, const Vec2& velocity)
    {
        stream.beginPoints(apex.position, velocity, apex.attrs[1], apex.attrs[1]);
        // The section is empty after this, so the next appendCurve() sends a new move at the apex.
        restart(apex, apex.position);
    }

    void resample(int first, int lastPiece, float maxLength, float tol)
    {
        // Written as a negation so that a NaN length is rejected too.
        if (!(maxLength > 0))
            return;
        // All stops are collected before the first split, because splitting changes the section
        // under the iterator.
        stops.clear();
        CurveIterator it(section, tol, first);
        while (it.advance(maxLength)) {
            if (it.pieceIndex() > lastPiece)
                break;
            const float p = it.parameter();
            // Stops within 1 percent of a piece's ends are left out, as they would create slivers.
            if (p > 0.01f && p < 0.99f)
                stops.push_back({it.pieceIndex(), p, it.sample()});
        }
        // From the back, so that earlier indices stay valid; within a piece each split shortens it.
        float spanEnd = 1;
        int spanPiece = -1;
        for (auto s = stops.rbegin(); s != stops.rend(); ++s) {
            if (s->piece != spanPiece) {
                spanPiece = s->piece;
                spanEnd = 1;
            }
            // Parameters refer to the uncut piece. With stops at 0.25 and 0.5, the cut at 0.5
            // comes first; what remains spans 0 to 0.5, so the next cut is at 0.25 / 0.5 = 0.5.
            section.split(s->piece, s->parameter / spanEnd);
            // Replaces the blend made by split() with the sample read on the flattened curve
            // before any cut.
            section.samples[std::size_t(s->piece) + 1] = s->sample;
            spanEnd = s->parameter;
        }
    }

    // `points` holds two control points and the end point; the start is wherever the stream
    // stands.
    void addSinglePiece(const Vec2* points, double t, const Vec3& a)
    {
        const float dt = clockUpdate(t, points[2]);
        stream.addCurve(dt, points, a[1], a[2]);
        const Vec2* c = stream.b().data();
        // A degenerate piece adds nothing to the section, though the clock and the stream have
        // already moved on.
        if (geom::Bezier2f::is_degenerate(c, 0.01f))
            return;
        const Sample s = newSample(points[2], a[0]);

        if (section.size() > 0) {
            const Vec2 tIn = geom::Bezier2f::tangent(&section.curve.points().back(), -1);
            const Vec2 tOut = geom::Bezier2f::tangent(c, 1);
            if (geom::dot(tIn, tOut) >= cornerCos) {
                const PointSample joint = applied(section.last());
                patch.degree = 3;
                patch.points.clear();
                patchData.degree = 1;
                patchData.values.clear();
                if (dynamics)
                    dynamics->patchJoin(section.endPoint(), tIn, tOut, joint.attrs, patch, patchData);
                // A usable patch has one attribute value per node, one more than its segments. It
                // is sent as a run of its own, with a single time for all nodes.
                if (output && patch.numSegments() > 0 && patchData.values.size() > std::size_t(patch.numSegments())) {
                    PointSample m{joint.time, patch.points[0], patchData.values[0]};
                    output->moveTo(m);
                    for (int k = 0; k < patch.numSegments(); ++k) {
                        const PointSample e{joint.time, patch.points[std::size_t(3 * k + 3)],
                                            patchData.values[std::size_t(k + 1)]};
                        output->curveTo(e, patch.points.data() + 3 * k);
                    }
                }
                // Copied because restart() clears the samples it would refer to. With the section
                // empty, the piece after the corner opens a new run.
                const Sample last = section.last();
                restart(last, section.endPoint());
            }
        }

        // Read before appending, while last() is still the start of the new piece.
        const float before = section.last().clock;
        appendCurve(s, c);
        const float limit = startDuration;
        if (before < limit) {
            int j = section.size() - 1;
            if (clock.clockTime > limit) {
                // Cuts the piece where the start ramp ends, so that only the ramp part is sampled
                // densely. With limit 0.2 and a clock going from 0.15 to 0.25, x is 0.5. Piece j
                // is the part before the cut.
                const float x = std::max((limit - before) / (clock.clockTime - before), 0.01f);
                if (x < 0.99f)
                    section.split(j, x);
            }
            const float len = pieceLength(section.piece(j));
            const float allowed =
                dynamics
                    ? dynamics->rampSampling(
                          (section.samples[std::size_t(j) + 1].clock - section.samples[std::size_t(j)].clock) / limit,
                          len)
                    : std::numeric_limits<float>::max();
            if (len > allowed)
                resample(j, j, allowed, allowed / 4);
        }
        flushAll();
    }

    // Cuts the tail at its first corner or where the budget runs out; returns the kept length.
    float truncateTail(const Vec2& incoming, float budget)
    {
        float total = 0;
        Vec2 before = incoming;
        const int n = tail.segmentCount();
        for (int i = 0; i < n; ++i) {
            const Vec2* c = tail.points().data() + 3 * i;
            // The first round compares with the stroke's own end, so a corner right there drops
            // the whole tail and returns 0.
            if (geom::dot(before, geom::Bezier2f::tangent(c, 1)) >= cornerCos) {
                tail.resize(i);
                return total;
            }
            const float l = pieceLength(c);
            if (total + l > budget) {
                // With a budget of 10 and pieces of 6 and 8, the second is cut at length 4 and 10
                // is returned.
                const float u = geom::Bezier2f::length_to_t(c, budget - total, lengthTolerance);
                if (u > 0 && u < 1) {
                    tail.insert(i, u);
                    tail.resize(i + 1);
                } else if (u <= 0) {
                    tail.resize(i);
                } else {
                    tail.resize(i + 1);
                }
                return budget;
            }
            total += l;
            before = geom::Bezier2f::tangent(c + 3, -1);
        }
        return total;
    }

    void taperFrom(int from, float total, float speedOrLength, bool perSample, const Vec3& attrs0, const Sample& s)
    {
        // The factor passed on falls with the length covered: pieces of 3 and 1 with a total of 4
        // give 0.25 and then 0. `total` has to be above zero, which both callers check.
        float acc = 0;
        for (int i = from; i < section.size(); ++i) {
            acc += pieceLength(section.piece(i));
            if (perSample) {
                // Here the samples already carry the dynamics, so they are changed in place and
                // sent without applied().
                Sample& e = section.samples[std::size_t(i) + 1];
                if (dynamics)
                    dynamics->applyTail(1 - acc / total, speedOrLength, e.attrs);
                if (output)
                    output->curveTo(e, section.piece(i));
            } else {
                // Every piece starts afresh from the same attributes, so the taper doesn't
                // compound from piece to piece.
                PointSample e = s;
                e.attrs = attrs0;
                if (dynamics)
                    dynamics->applyTail(std::max(1 - acc / total, 0.0f), speedOrLength, e.attrs);
                if (output)
                    output->curveTo(e, section.piece(i));
            }
        }
    }

    void endDynamic(double elapsed, float, float dt)
    {
        // Leaves one piece and its two samples in the section, with that piece already sent.
        flushAll();
        for (int i = 0; i < std::min(2, int(section.samples.size())); ++i) {
            // Applied in place from here on. The pieces added below copy the last sample's
            // attributes and so inherit them; deliverPiece() would apply the dynamics a second
            // time.
            Sample& s = section.samples[std::size_t(i)];
            if (dynamics)
                dynamics->apply(ramp(s), s.length, s.attrs);
        }
        const Vec2 v = stream.velocity();
        const Vec2 target = section.last().position + v * endMomentum;
        const float speed = geom::length(v);
        float h = pieceLength(section.piece(0));
        // Lets the filter run out towards the target, one piece per step, until the stream reports
        // that it has settled.
        for (int k = 0; k < maxEndSteps && stream.endPoints(dt, target, 0, 0); ++k) {
            Sample s;
            s.time = elapsed;
            s.position = target;
            s.attrs = section.last().attrs;
            s.clock = clock.clockTime;
            s.length = 0;
            section.append(s, stream.b().data());
            h += pieceLength(section.piece(section.size() - 1));
        }
        if (h < floatEpsilon)
            return;
        if (dynamics && dynamics->tailRewind()) {
            // Takes back the last sent piece so that the taper can begin inside it rather than
            // after it.
            const int r = std::min(flushed, 1);
            rewind(r);
            flushed -= r;
        }
        const float m = dynamics ? dynamics->tailSampling(h) : h;
        if (h > m)
            resample(flushed, section.size() - 1, m, m / 4);
        taperFrom(flushed, h, speed, true, {}, {});
    }

    void splitEnd(float dt)
    {
        if (apexRadius == 0)
            return;
        // The straight run-out lets the window pass the real end, so a hairpin close to the end is
        // found too.
        ExtrapolatedSection view(section, 0, halfWindow);
        CurveIterator it(view, tolerance);
        Sample apex;
        Vec2 t1, t2;
        if (!findUTurn(view, 0, it, apex, t1, t2, true))
            return;
        // Copied before the section is replaced; the stretch from the apex to this point is then
        // filtered and drawn again.
        const Sample last = section.last();
        const Vec2 v = splitSection(apex, t1, t2);
        restartAtApex(apex, v);
        stream.addPoint(dt, last.position, last.attrs[1], last.attrs[2]);
        appendCurve(last, stream.b().data());
    }

    void dot(bool withEnd)
    {
        // For a stroke that never produced a piece: no move has been sent yet, so this one is all
        // the receiver gets.
        Sample s = section.last();
        if (dynamics)
            dynamics->applyDot(s.attrs);
        if (output) {
            output->moveTo(s);
            if (withEnd)
                output->endSamples();
        }
    }

    float endClock(double t)
    {
        // There is no new position to measure speed from, so the clock runs on at its last rate.
        const float dt = float(t - clock.lastTime);
        clock.lastTime = t;
        clock.clockTime += clock.rate * dt;
        return dt;
    }
};

DynamicStrokeGenerator::DynamicStrokeGenerator() : impl_(new Impl) {}

DynamicStrokeGenerator::~DynamicStrokeGenerator()
{
    delete impl_;
}

void DynamicStrokeGenerator::setOutput(inputfilters::PointSample::Receiver* receiver)
{
    impl_->output = receiver;
}

void DynamicStrokeGenerator::setFilter(const float mass[4], float massBoost, float boostSpeedRatio, float speedScale,
                                       float speedSmoothing, float frequencyExponent)
{
    auto filter = std::make_unique<inputfilters::DynaDrawPointStream>(inputfilters::DynaDrawPointStream::Critical);
    filter->setMassDrag({mass[0], mass[1], mass[2], mass[3]}, {0.5f, 0.5f, 0.5f, 0.5f});
    filter->setMassAdjustment(massBoost, speedScale, boostSpeedRatio * speedScale, speedSmoothing);
    filter->setFrequencyAdjustment(frequencyExponent);
    filter->setEndVelocity(speedScale);
    // The assignment destroys the previous filter, so the stream must be given the new one before
    // it is used again.
    impl_->filter = std::move(filter);
    impl_->stream.setFilter(*impl_->filter);
}

void DynamicStrokeGenerator::setDynamics(Dynamics* dynamics)
{
    impl_->dynamics = dynamics;
}

void DynamicStrokeGenerator::setStartDuration(float duration, float speedScale)
{
    impl_->startDuration = duration;
    impl_->clock.speedScale = speedScale / 60;
}

void DynamicStrokeGenerator::setEndMomentum(float momentum)
{
    impl_->endMomentum = momentum;
}

void DynamicStrokeGenerator::setCurvatureLimit(float meanRadius, float apexRadius, float angle, float windowLength,
                                               float step)
{
    Impl& d = *impl_;
    // Zero resets the search settings together; with statsWeight at 0, flushPending() skips the
    // curvature mean as well.
    if (apexRadius == 0) {
        d.apexRadius = 0;
        d.cosTurn = -1;
        d.meanCurvatureLimit = 0;
        d.halfWindow = 0;
        d.step = 0;
        d.statsWeight = 0;
        return;
    }
    // `step` must be above zero here: findUTurn() walks by it until the section ends, and a zero
    // step would never get there.
    d.apexRadius = apexRadius;
    d.cosTurn = std::cos(angle);
    // The limit is on the same logarithmic scale as the mean: a radius of 1 gives log(2), about
    // 0.693. A radius of 0 or less means no limit.
    d.meanCurvatureLimit =
        meanRadius > 0 ? float(logCurvature(1.0 / double(meanRadius))) : std::numeric_limits<float>::max();
    d.halfWindow = windowLength / 2;
    d.step = d.tolerance = step;
    d.statsWeight = 0.05f;
}

void DynamicStrokeGenerator::begin(const Vec2& p, double t, const Vec3& a)
{
    // Sends nothing yet. The first move goes out with the first piece, so a mere tap is left to
    // dot().
    Impl& d = *impl_;
    d.clock.startTime = d.clock.lastTime = t;
    d.clock.lastPosition = p;
    d.clock.rate = 1;
    d.clock.clockTime = 0;
    d.stream.beginPoints(p, a[1], a[2]);
    Sample s;
    s.time = 0;
    s.position = p;
    s.attrs = a;
    d.restart(s, p);
}

void DynamicStrokeGenerator::addPoint(const Vec2& p, double t, const Vec3& a)
{
    Impl& d = *impl_;
    // Once per input point, outside the loop, because the loop feeds the same point again after a
    // cusp.
    const float dt = d.clockUpdate(t, p);
    for (;;) {
        // False means the stream produced no piece, so there is nothing to append or send.
        if (!d.stream.addPoint(dt, p, a[1], a[2]))
            return;
        const Sample s = d.newSample(p, a[0]);
        d.appendCurve(s, d.stream.b().data());
        if (d.apexRadius == 0) {
            d.flushAll();
            return;
        }
        Sample apex;
        Vec2 t1, t2;
        bool found;
        int settled;
        // Once pieces have been trimmed, the section's start is no real start and gets no lead-in.
        // Otherwise the lead-in gives the window room before the first piece, and its index is
        // subtracted again below.
        if (d.section.droppedPieces > 0) {
            CurveIterator it(d.section, d.tolerance);
            found = d.findUTurn(d.section, 0, it, apex, t1, t2, false);
            settled = it.pieceIndex();
        } else {
            ExtrapolatedSection view(d.section, d.halfWindow, 0);
            CurveIterator it(view, d.tolerance);
            found = d.findUTurn(view, view.offset(), it, apex, t1, t2, false);
            settled = it.pieceIndex() - view.offset();
        }
        if (!found) {
            // Everything is sent at once so that the stroke keeps up with the pen. Pieces from
            // `settled` on stay in the section in case a later point completes a hairpin.
            d.flushPending(d.section.size(), settled);
            return;
        }
        const Vec2 v = d.splitSection(apex, t1, t2);
        d.restartAtApex(apex, v);
    }
}

void DynamicStrokeGenerator::addCurve(int count, const Vec2* points, double t, const Vec3& a)
{
    Impl& d = *impl_;
    if (count <= 0)
        return;
    if (count == 1) {
        d.addSinglePiece(points, t, a);
        return;
    }
    float total = 0;
    // A copy, since adding pieces moves or rebuilds the section. The same goes for the last time
    // and attributes below, which every added piece replaces.
    Vec2 start = d.section.endPoint();
    for (int i = 0; i < count; ++i) {
        const Vec2 c[4] = {i == 0 ? start : points[3 * i - 1], points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        total += pieceLength(c);
    }
    const double lastTime = d.clock.lastTime;
    const Vec3 lastAttrs = d.section.last().attrs;
    float upTo = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2 c[4] = {i == 0 ? start : points[3 * i - 1], points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        upTo += pieceLength(c);
        if (i == count - 1) {
            d.addSinglePiece(points + 3 * i, t, a);
        } else {
            // Time and attributes are shared out by length. For pieces of 1 and 3, from time 0 to
            // t = 8, the first ends at time 2 with a quarter of the new attributes; the last takes
            // t and `a` exactly.
            const float e = total > 0 ? upTo / total : 1;
            d.addSinglePiece(points + 3 * i, double(e) * t + double(1 - e) * lastTime, lastAttrs * (1 - e) + a * e);
        }
    }
}

float DynamicStrokeGenerator::beginTail(double, float speed)
{
    return impl_->section.size() > 0 ? speed * (1 + impl_->endMomentum) : 0;
}

void DynamicStrokeGenerator::end(double t)
{
    Impl& d = *impl_;
    const float dt = d.endClock(t);
    if (d.section.size() == 0) {
        d.dot(true);
        return;
    }
    // The cusp search comes first, as it may replace the section that endDynamic() then extends
    // and tapers.
    d.splitEnd(dt);
    d.endDynamic(d.clock.lastTime - d.clock.startTime, d.clock.clockTime, dt);
    if (d.output)
        d.output->endSamples();
}

void DynamicStrokeGenerator::endStroke(double t, int count, const Vec2* points, float tailLength, float tailFraction)
{
    Impl& d = *impl_;
    d.endClock(t);
    if (d.section.size() == 0) {
        d.dot(false);
        return;
    }
    d.flushAll();
    if (d.dynamics && d.dynamics->tailRewind()) {
        const int r = std::min(d.flushed, 1);
        d.rewind(r);
        d.flushed -= r;
    }
    float kept = 0;
    d.tail.begin(3, d.section.endPoint());
    // The given tail may use at most tailLength * tailFraction. Without points or budget it stays
    // empty and `kept` is 0.
    if (count >= 1 && points && tailLength * tailFraction > 0) {
        for (int i = 0; i < count; ++i)
            d.tail.append(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        kept = d.truncateTail(geom::Bezier2f::tangent(&d.section.curve.points().back(), -1), tailLength * tailFraction);
    }
    // The part of the taper that falls on the stroke already drawn, in proportion to the tail
    // kept. With length 20 and fraction 0.25, a kept tail of 5 gives 15; if a corner cuts it to 2,
    // only 6 remain.
    const float rest = tailFraction > 0 ? kept / tailFraction - kept : tailLength;
    float ell = pieceLength(d.section.piece(0));
    if (ell > rest) {
        // The last piece is longer than the taper needs, so it is cut where the taper starts and
        // the front part is dropped from the section, leaving the taper to begin at piece 0.
        const float u = geom::Bezier2f::length_to_t(d.section.piece(0), ell - rest, lengthTolerance);
        if (u > 0) {
            d.section.split(0, u);
            d.flushPending(1, d.section.size());
        }
        ell = rest;
    }
    Sample ts = d.section.last();
    ts.time = t - d.clock.startTime;
    ts.clock = d.clock.clockTime;
    ts.length = 0;
    for (int i = 0; i < d.tail.segmentCount(); ++i)
        d.section.append(ts, d.tail.points().data() + 3 * i);
    const float w = kept + ell;
    const float m = d.dynamics ? d.dynamics->tailSampling(w) : w;
    if (w > m)
        d.resample(d.flushed, d.section.size() - 1, m, m / 4);
    if (w > 0) {
        // Copied after resampling, which may move the samples. It is the sample where the taper
        // starts, and its attributes, with the dynamics applied once, are the base for the whole
        // taper.
        const Sample s = d.section.samples[std::size_t(d.flushed)];
        const PointSample start = d.applied(s);
        d.taperFrom(d.flushed, w, w, false, start.attrs, s);
    }
    if (d.output)
        d.output->endSamples();
}

} // namespace operators
