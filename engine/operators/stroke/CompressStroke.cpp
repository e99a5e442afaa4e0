/*
 * Replaces the cubic curves of a figure, and the attribute triples along them, with versions of
 * fewer segments that stay within a tolerance. A curve is resampled and refitted, its attributes
 * are carried over by arc length, and a dense set of reference samples is taken from the original.
 * Refiner then walks the fitted segments and splits those whose attributes stray too far from the
 * reference. Arc length along the stroke is the common coordinate that ties original, fit and
 * reference together.
 */
#include "engine/geom/Bezier2f.h"
#include "engine/geom/FitCubic.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/shapes/Figure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace operators::algorithms {

namespace {

using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

constexpr float lengthTolerance = 0.001f;

float pieceLength(const Vec2* c)
{
    return geom::Bezier2f::length(c, 0, 1, lengthTolerance);
}

// Cumulative lengths, one entry more than there are segments: pieces of 3 and 5 give 0, 3, 8.
// Neighbouring segments share an end point, hence the step of 3 points.
void length_parameterize(const shapes::Curve& curve, std::vector<float>& lengths)
{
    lengths.assign(1, 0.0f);
    for (int i = 0; i < curve.numSegments(); ++i)
        lengths.push_back(lengths.back() + pieceLength(curve.points.data() + 3 * i));
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t)
{
    return a * (1 - t) + b * t;
}

// Attribute triples at the piece ends of the refitted curve, from the original's by arc length.
void resample_data(const shapes::Curve& original, const std::vector<float>& lengths, const std::vector<Vec3>& d,
                   const shapes::Curve& fitted, std::vector<Vec3>& out)
{
    // The first and last triples are copied rather than looked up, so both ends stay exact even
    // though the fitted curve's length differs a little from the original's.
    out.assign(1, d.front());
    float b = 0;
    const int n = fitted.numSegments();
    std::size_t piece = 0;
    for (int i = 0; i + 1 < n; ++i) {
        b += pieceLength(fitted.points.data() + 3 * i);
        // b only grows, so the search resumes at the piece reached before. The negated comparison
        // also moves on when b is NaN, which then ends in the fallback to the last triple.
        while (piece + 1 < lengths.size() && !(b <= lengths[piece + 1]))
            ++piece;
        if (piece + 1 >= lengths.size()) {
            out.push_back(d.back());
            continue;
        }
        // The original attributes are linear in the curve parameter, not in length, so the
        // distance into the piece is turned into a parameter before interpolating.
        const float t =
            geom::Bezier2f::length_to_t(original.points.data() + 3 * piece, b - lengths[piece], lengthTolerance);
        out.push_back(lerp(d[piece], d[piece + 1], t));
    }
    out.push_back(d.back());
}

// Each line [A, B] becomes the cubic [A, A, B, B].
void raise(std::vector<Vec3>& values)
{
    // n values become 3n - 2, so 3 turn into 7. The doubled controls give a flat slope at each
    // knot; segments tested by Refiner get better inner controls from fit_data3.
    std::vector<Vec3> raised;
    raised.reserve(3 * values.size());
    raised.push_back(values.front());
    for (std::size_t i = 1; i < values.size(); ++i) {
        raised.push_back(values[i - 1]);
        raised.push_back(values[i]);
        raised.push_back(values[i]);
    }
    values.swap(raised);
}

// A dense reference of the original attributes with the lengths along the stroke at which they hold.
void interpolate_data(const shapes::Curve& curve, const std::vector<float>& lengths, const std::vector<Vec3>& d,
                      float s, std::vector<Vec3>& dense, std::vector<float>& denseLengths)
{
    dense.assign(1, d.front());
    denseLengths.assign(1, 0.0f);
    for (int i = 0; i < curve.numSegments(); ++i) {
        const Vec2* c = curve.points.data() + 3 * i;
        // Enough steps for both the spacing and the flatness of the piece, and at least one so
        // that the division below is defined.
        const int k = std::max(std::max(geom::Bezier2f::length_size(c, s * 4), 1),
                               geom::Bezier<3, Vec2>::flatness_size(c, s * 0.5f));
        geom::Bezier<3, Vec2>::ForwardDifferencer position(c, 1.0f / float(k));
        const Vec3 line[2] = {d[std::size_t(i)], d[std::size_t(i) + 1]};
        geom::Bezier<1, Vec3>::ForwardDifferencer value(line, 1.0f / float(k));
        Vec2 previous = c[0];
        float chord = 0;
        for (int j = 1; j < k; ++j) {
            ++position;
            ++value;
            chord += geom::distance(previous, position.p);
            previous = position.p;
            dense.push_back(value.p);
            // Summed chords stand in for arc length within a piece. Each piece starts again from
            // its measured length, so the error does not build up along the stroke.
            denseLengths.push_back(lengths[std::size_t(i)] + chord);
        }
        dense.push_back(d[std::size_t(i) + 1]);
        denseLengths.push_back(lengths[std::size_t(i) + 1]);
    }
}

// Edits the fitted curve f and its attributes n together, keeping them in step: n holds one value
// per knot for degree 1 and three per segment plus one for degree 3. dense and denseLengths are
// parallel arrays that are only read. ts and channel are scratch space kept to avoid reallocating.
struct Refiner {
    const std::vector<Vec3>& dense;
    const std::vector<float>& denseLengths;
    shapes::Curve& f;
    std::vector<Vec3>& n;
    int nDegree;
    Vec3 tolerances;
    long maxInserts;
    std::vector<float> ts;
    std::vector<float> channel;

    // Refits the inner control triples of cubic segment d to the samples [first, last).
    void fit_data3(int d, std::size_t first, std::size_t last)
    {
        Vec3* seg = n.data() + 3 * d;
        // A sample at the segment's very start says nothing about the inner controls, because the
        // end values are held fixed.
        std::size_t skip = !ts.empty() && ts.front() <= 1.1920929e-7f ? 1 : 0;
        const int count = int(last - first - skip);
        for (int comp = 0; comp < 3; ++comp) {
            channel.clear();
            for (std::size_t k = first + skip; k < last; ++k)
                channel.push_back(dense[k][comp]);
            float out[4];
            // Start and end values are inputs and only the two inner ones are written back, so
            // neighbouring segments keep sharing their knot.
            numerics::fit::fit_cubic(seg[0][comp], seg[3][comp], ts.data() + skip, 1, channel.data(), 1, count, out, 1);
            seg[1][comp] = out[1];
            seg[2][comp] = out[2];
        }
    }

    Vec3 evalData(int d, float t) const
    {
        if (nDegree == 1)
            return geom::Bezier<1, Vec3>::eval(n.data() + d, t);
        return geom::Bezier<3, Vec3>::eval(n.data() + 3 * d, t);
    }

    // Tests samples [first, last) against segment d, which starts at arc length g. With cubic data
    // it refits the inner controls first, so n changes even if the answer is false. All of ts is
    // filled before the comparison because run picks its split point from it.
    bool accepted(int d, float g, std::size_t first, std::size_t last)
    {
        const Vec2* c = f.points.data() + 3 * d;
        ts.clear();
        for (std::size_t k = first; k < last; ++k)
            ts.push_back(geom::Bezier2f::length_to_t(c, denseLengths[k] - g, lengthTolerance));
        if (nDegree == 3)
            fit_data3(d, first, last);
        for (std::size_t k = first; k < last; ++k) {
            const Vec3 e = evalData(d, ts[k - first]);
            // Written as a negated comparison so that a NaN counts as a miss.
            for (int comp = 0; comp < 3; ++comp)
                if (!(std::fabs(e[comp] - dense[k][comp]) <= tolerances[comp]))
                    return false;
        }
        return true;
    }

    void insertTriple(int d, const Vec3& v)
    {
        if (nDegree == 1) {
            n.insert(n.begin() + d + 1, v);
        } else {
            // A new knot after segment d's start; its inner controls are refitted when it is tested.
            const std::size_t e = std::size_t(3 * (d + 1));
            const Vec3 k = n[e];
            // With d = 0 the values a, p, q, k become a, p, q, v, (2v+k)/3, (2k+v)/3, k. The new
            // segment from v to k thus starts as a straight, even ramp.
            const Vec3 added[3] = {v, (2.0f * v + k) / 3.0f, (2.0f * k + v) / 3.0f};
            n.insert(n.begin() + std::ptrdiff_t(e), added, added + 3);
        }
    }

    void run()
    {
        long inserts = 0;
        std::size_t si = 0;
        float g = 0;
        for (int d = 0; d < f.numSegments(); ++d) {
            for (;;) {
                // g and o are the arc lengths at the start and end of segment d, and si is the
                // first sample not yet accounted for. After a split the loop tests the shortened
                // segment d again with the same si and g.
                const float o = g + pieceLength(f.points.data() + 3 * d);
                std::size_t e = si;
                while (e < denseLengths.size() && denseLengths[e] < o)
                    ++e;
                // One sample or none passes untested. Splitting therefore always has at least two
                // samples, which puts mid after si: with 7 samples from index 10 it is 13.
                if (e - si <= 1 || accepted(d, g, si, e)) {
                    si = e;
                    g = o;
                    break;
                }
                if (inserts >= maxInserts)
                    return;
                const std::size_t mid = si + (e - si) / 2;
                const float t = ts[mid - si];
                auto& pts = f.points;
                const std::size_t at = std::size_t(3 * d);
                Vec2 rest[4];
                // The first half overwrites segment d. rest[0] repeats the point shared by both
                // halves, so only the other three are inserted.
                geom::Bezier<3, Vec2>::split(pts.data() + at, t, pts.data() + at, rest);
                pts.insert(pts.begin() + std::ptrdiff_t(at + 4), rest + 1, rest + 4);
                insertTriple(d, dense[mid]);
                ++inserts;
            }
        }
    }
};

} // namespace

void compressStroke(graphics::FigureGraphic& graphic, float s, bool raiseData, bool limit)
{
    const shapes::Figure& figure = graphic.figure();
    const Vec3 tolerances{s / 4, 0.05f, s};
    std::vector<float> lengths, denseLengths;
    std::vector<Vec3> dense;
    // Stays null until a curve is really replaced, so a figure that cannot be compressed is never
    // opened for writing. From then on reading goes through the mutable figure.
    shapes::Figure* target = nullptr;
    const std::size_t curves = std::min(figure.path().size(), figure.data().curves.size());
    for (std::size_t ci = 0; ci < curves; ++ci) {
        const shapes::Curve& curve = (target ? target : &figure)->path()[ci];
        const shapes::CurveData& data = (target ? target : &figure)->data().curves[ci];
        const int pieces = curve.numSegments();
        // Only cubic curves with linear data and exactly one triple per knot are handled; others
        // stay unchanged.
        if (curve.degree != 3 || pieces < 1 || data.degree != 1 || data.values.size() != std::size_t(pieces) + 1)
            continue;
        length_parameterize(curve, lengths);
        shapes::Curve f = curve;
        try {
            f.sample(s * 0.5f, s * 4);
            f.fitCubic(s * 0.5f, 0.5f, 0, 0);
        } catch (const std::logic_error&) {
            // The fitter rejects some strokes that float rounding has collapsed (a pen trembling in place far
            // from the origin); such a subpath simply stays as drawn, since compression only saves space.
            continue;
        }
        if (f.degree != 3 || f.numSegments() < 1)
            continue;
        std::vector<Vec3> n;
        resample_data(curve, lengths, data.values, f, n);
        if (raiseData)
            raise(n);
        interpolate_data(curve, lengths, data.values, s, dense, denseLengths);
        Refiner refiner{dense,
                        denseLengths,
                        f,
                        n,
                        raiseData ? 3 : 1,
                        tolerances,
                        limit ? long(pieces) - long(f.numSegments()) : long(INT_MAX),
                        {},
                        {}};
        refiner.run();
        // Under the limit a result is kept only if it has fewer segments. This also discards a
        // refinement that stopped early, since it has used up the whole saving.
        if (!limit || f.numSegments() < pieces) {
            if (!target)
                target = &graphic.mutableFigure();
            target->mutablePath()[ci] = std::move(f);
            shapes::CurveData& out = target->mutableData().curves[ci];
            out.degree = raiseData ? 3 : 1;
            out.values = std::move(n);
        }
    }
}

} // namespace operators::algorithms
