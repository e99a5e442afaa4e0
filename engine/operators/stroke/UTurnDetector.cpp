/*
 * Searches a walked stretch of stroke for a hairpin and gives its apex. `find` moves two walkers a
 * fixed arc length apart and keeps the closest pair, then locates the apex between them, where the
 * heading turns against the axis. It rejects the candidate on direction, apex radius, total
 * winding or mean curvature. It needs the limits set by `configure` with a non-zero apex radius;
 * `cuspPiece` shapes a cubic that ends at the apex.
 */
#include "engine/operators/stroke/UTurnDetector.h"

#include "engine/geom/Bezier2f.h"

#include <cmath>
#include <limits>

namespace operators::dynamicstroke {

namespace {

// Infinite lines through a0-a1 and b0-b1; false when parallel.
bool lineIntersection(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1, Vec2& at)
{
    const Vec2 da = a1 - a0, db = b1 - b0;
    const float den = geom::cross(da, db);
    if (std::fabs(den) <= floatEpsilon)
        return false;
    at = a0 + da * (geom::cross(b0 - a0, db) / den);
    return true;
}

void niceCubic(Vec2* c)
{
    const Vec2 a = geom::Bezier2f::tangent(c, 1), b = geom::Bezier2f::tangent(c + 3, -1);
    // On a straight piece the tangents oppose, the dot is -1 and both handles shrink to nothing;
    // the max keeps rounding below -1 out of the root. Where the tangent lines cross, h is capped
    // at two thirds of the way there, the handle length of a quadratic raised to a cubic.
    float h = std::sqrt(std::max(geom::dot(a, b) + 1, 0.0f)) * geom::distance(c[0], c[3]);
    Vec2 x;
    if (lineIntersection(c[0], c[1], c[3], c[2], x))
        h = std::min(h, 0.6666667f * geom::distance(c[0], x));
    c[1] = c[0] + h * a;
    c[2] = c[3] + h * b;
}

// Fits a parabola, along = A * across^2 + ..., through the three points and returns the radius at
// its vertex, 1 / (2|A|). Across -1, 0, 1 with along 0, 1, 0 gives num -2 and den 2, so 0.5.
// Degenerate points return a huge radius, which reads as no turn.
float parabolicRadius(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& axis)
{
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

void UTurnDetector::configure(float meanRadius, float apexRadius, float angle, float windowLength, float step)
{
    if (apexRadius == 0) {
        apexRadius_ = 0;
        cosTurn_ = -1;
        meanCurvatureLimit_ = 0;
        halfWindow_ = 0;
        step_ = 0;
        statsWeight_ = 0;
        return;
    }
    apexRadius_ = apexRadius;
    cosTurn_ = std::cos(angle);
    // A mean radius of 0 or less lifts the curvature limit altogether.
    meanCurvatureLimit_ =
        meanRadius > 0 ? float(logCurvature(1.0 / double(meanRadius))) : std::numeric_limits<float>::max();
    halfWindow_ = windowLength / 2;
    step_ = tolerance_ = step;
    statsWeight_ = 0.05f;
}

bool UTurnDetector::find(const Section& section, int offset, const CurvatureStatistics& stats, SectionWalker& it,
                         Sample& apex, Vec2& t1, Vec2& t2, bool atEnd) const
{
    SectionWalker f = it;
    if (!f.advance(2 * halfWindow_))
        return false;
    SectionWalker bestB = it, bestF = f;
    float best = geom::lengthSquared(f.position() - it.position());
    // `it` trails `f` by one window, so when `f` runs out, `it` rests about one window before the
    // end.
    while (f.advance(step_)) {
        it.advance(step_);
        const float d = geom::lengthSquared(f.position() - it.position());
        if (d < best) {
            best = d;
            bestB = it;
            bestF = f;
        }
    }
    t1 = bestB.direction();
    t2 = -bestF.direction();
    // `t2` is reversed, so a perfect hairpin gives 1 and a straight run -1.
    if (geom::dot(t1, t2) < cosTurn_)
        return false;

    const Vec2 axis = t1 + t2;
    SectionWalker walk = bestB;
    const bool sign = geom::dot(walk.direction(), axis) >= 0;
    for (;;) {
        SectionWalker next = walk;
        if (!next.advance(step_) || !(next < bestF))
            break;
        if ((geom::dot(next.direction(), axis) >= 0) != sign)
            break;
        walk = next;
    }
    SectionWalker a = walk;
    a.advance(step_ / 2);

    const float r = parabolicRadius(bestB.position(), a.position(), bestF.position(), axis);
    if (r > apexRadius_ || a.pieceIndex() == 0)
        return false;
    SectionWalker ahead = a;
    if (!atEnd && !ahead.advance(halfWindow_)) {
        it = bestB; // decide later, when more of the stroke is known
        return false;
    }

    CurvatureStatistics upTo = stats;
    // A copy takes in the curvature up to the turn, so the caller's statistics stay as they were;
    // `offset` turns the view's piece index into the section's.
    upTo.add(SectionWalker(section, tolerance_), section, bestB.pieceIndex() - offset, bestB.parameter(), step_,
             statsWeight_);
    float turn = 0;
    SectionWalker w = bestB;
    Vec2 p0 = w.position(), previous{};
    bool havePrevious = false;
    while (w.advance(step_) && w < bestF) {
        const Vec2 d = w.position() - p0;
        // Signed angles between successive chords: an S-bend cancels out, while a plain half
        // circle adds up to about pi, within the limit below.
        if (havePrevious)
            turn += std::atan2(geom::cross(previous, d), geom::dot(previous, d));
        previous = d;
        havePrevious = true;
        p0 = w.position();
    }
    if (std::fabs(turn) > 3.490658503988659f || std::fabs(upTo.mean()) > meanCurvatureLimit_)
        return false;
    apex = a.sample();
    return true;
}

void UTurnDetector::cuspPiece(const Section& section, const Sample& apex, const Vec2& axis, Vec2 c[4])
{
    c[0] = section.curve.points()[0];
    c[1] = section.curve.points()[1];
    // This handle only gives the direction at the apex; `niceCubic` sets its length.
    c[2] = apex.position - axis;
    c[3] = apex.position;
    niceCubic(c);
}

} // namespace operators::dynamicstroke
