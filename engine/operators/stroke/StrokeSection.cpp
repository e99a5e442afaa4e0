/*
 * Keeps the samples and cubic pieces of a live stroke section in step, n pieces against n + 1
 * samples, while it is started, appended to, split and trimmed from the front. The extrapolated
 * view adds up to one straight piece at either end and shifts indices, so callers read real and
 * extended pieces alike.
 */
#include "engine/operators/stroke/StrokeSection.h"

#include "engine/geom/Bezier2f.h"

namespace operators::dynamicstroke {

float pieceLength(const Vec2* c)
{
    return geom::Bezier2f::length(c, 0, 1, lengthTolerance);
}

void Section::begin(const Sample& s, const Vec2& start)
{
    samples.clear();
    samples.push_back(s);
    curve.begin(3, start);
    droppedPieces = 0;
}

void Section::append(const Sample& s, const Vec2* c)
{
    samples.push_back(s);
    curve.append(c[1], c[2], c[3]);
}

void Section::split(int i, float x)
{
    curve.insert(i, x);
    // Blended at the curve parameter x, which need not be the same fraction of the arc length.
    samples.insert(samples.begin() + i + 1, blend(samples[std::size_t(i)], samples[std::size_t(i) + 1], x));
}

void Section::trimFront(int keep)
{
    if (keep <= 0)
        return;
    samples.erase(samples.begin(), samples.begin() + keep);
    // Three points go per piece and the shared joint stays as the new first point: keep = 2
    // removes points 0 to 5 and leaves point 6 in front.
    curve.points().erase(curve.points().begin(), curve.points().begin() + 3 * keep);
    droppedPieces += keep;
}

ExtrapolatedSection::ExtrapolatedSection(const Section& s, float startLength, float endLength)
    : s_(s), hasStart_(startLength > 0 && s.size() > 0), hasEnd_(endLength > 0 && s.size() > 0)
{
    if (hasStart_) {
        const Vec2 p = s.curve.points().front();
        const Vec2 t = geom::Bezier2f::tangent(s.piece(0), 1);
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

const Vec2* ExtrapolatedSection::piece(int i) const
{
    i -= offset();
    if (i < 0)
        return start_;
    return i < s_.size() ? s_.piece(i) : end_;
}

const Sample& ExtrapolatedSection::sample(int i) const
{
    // The outer ends of the extensions reuse the first and last samples, so attributes stay
    // constant there.
    i -= offset();
    if (i < 0)
        return s_.samples.front();
    return i <= s_.size() ? s_.sample(i) : s_.samples.back();
}

} // namespace operators::dynamicstroke
