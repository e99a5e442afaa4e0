/*
 * Grows a caller's box by points, curves, paths or whole figures. The path overloads go through
 * the point overloads, which first add the segment ends and then, for cubics, the places where x
 * or y turns, found as roots of the derivative by find_zeros. Figures add their path to a box of
 * their own, widen it by the paint's reach and unite it with the caller's. The box must already
 * hold a segment's ends before its extremes are looked for.
 */
#include "engine/shapes/TightBounds.h"

#include "engine/shapes/Figure.h"

#include <cmath>

namespace numerics {

int find_zeros(double a, double b, double c, double roots[2])
{
    const double disc = b * b - 4 * a * c;
    // Written as a negation so that a NaN also gives no roots.
    if (!(disc >= 0)) {
        return 0;
    }
    // Adding the square root with the sign of b avoids cancellation. For 1, -3, 2 the discriminant
    // is 1 and q is 2, so the roots are q / a = 2 and c / q = 1.
    const double q = -0.5 * (b + (b >= 0 ? 1.0 : -1.0) * std::sqrt(disc));
    int n = 0;
    // With a near 0 the equation is linear and only c / q below is used: 0, 2, -1 gives q = -2 and
    // the root 0.5.
    if (std::fabs(a) > 1e-10) {
        roots[n++] = q / a;
    }
    if (std::fabs(q) > 1e-10) {
        const double r = c / q;
        // A double root comes out of both formulas and is kept once.
        if (!(n == 1 && r == roots[0])) {
            roots[n++] = r;
        }
    }
    return n;
}

} // namespace numerics

namespace shapes {

namespace {

bool inside(const geom::Vector<2, float>& p, const geom::Box<float>& box)
{
    return p.x() >= box.xmin && p.x() <= box.xmax && p.y() >= box.ymin && p.y() <= box.ymax;
}

void addSegmentExtremes(const geom::Vector<2, float>* s, geom::Box<float>& box)
{
    // A cubic stays within the hull of its four points. Its ends are already in the box, so with
    // both inner points inside as well there is nothing to find.
    if (inside(s[1], box) && inside(s[2], box)) {
        return;
    }
    const float* p = s[0].data();
    TightBounds::addCriticalPoints(p, box.xmin, box.xmax);
    TightBounds::addCriticalPoints(p + 1, box.ymin, box.ymax);
}

// The path's own bounds: the figure's reach is then added around them and united with the caller's box, so the
// caller's extremes stay exactly as they were (also when the path has no points).
template <class Add> void addFigure(const Figure& figure, float ox, float oy, geom::Box<float>& box, Add addPath)
{
    if (figure.paint().empty()) {
        return;
    }
    if (ox == 0 && oy == 0) {
        addPath(box);
        return;
    }
    geom::Box<float> own = geom::Box<float>::empty();
    addPath(own);
    // A path without points must not be widened into a box.
    if (own.isEmpty()) {
        return;
    }
    own.xmin -= ox;
    own.xmax += ox;
    own.ymin -= oy;
    own.ymax += oy;
    box.unite(own);
}

} // namespace

void TightBounds::addCriticalPoints(const float* p, float& min, float& max)
{
    // a, b and c are the coefficients of the cubic's derivative. For 0, 40, 40, 0 they are 0, -240
    // and 120, which gives t = 0.5 and the extreme 30.
    const float p0 = p[0], p1 = p[2], p2 = p[4], p3 = p[6];
    const float a = 3 * (p3 + 3 * p1 - p0 - 3 * p2);
    const float b = 6 * (p2 + p0 - 2 * p1);
    const float c = 3 * (p1 - p0);
    double roots[2];
    const int n = numerics::find_zeros(a, b, c, roots);
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        float v;
        // Roots at or beyond an end are clamped to that end's value, so the curve's continuation
        // outside 0 to 1 never widens the range.
        if (t < 1e-5) {
            v = p0;
        } else if (t > 0.99999) {
            v = p3;
        } else {
            const double u = 1 - t;
            v = float(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
}

void TightBounds::add(const geom::Vector<2, float>* points, int degree, std::size_t count, geom::Box<float>& box)
{
    // Neighbouring segments share an end, so a cubic's ends are points 0, 3, 6 and so on. Degree 0
    // steps by 1, as a step of 0 would never finish.
    const std::size_t step = degree > 0 ? std::size_t(degree) : 1;
    for (std::size_t i = 0; i < count; i += step) {
        box.add(points[i]);
    }
    if (degree == 3) {
        for (std::size_t k = 0; 3 * k + 3 < count; ++k) {
            addSegmentExtremes(points + 3 * k, box);
        }
    }
}

void TightBounds::add(const geom::Affinity<float>& affinity, const geom::Vector<2, float>* points, int degree,
                      std::size_t count, geom::Box<float>& box)
{
    const std::size_t step = degree > 0 ? std::size_t(degree) : 1;
    for (std::size_t i = 0; i < count; i += step) {
        box.add(affinity.transform(points[i]));
    }
    if (degree == 3) {
        for (std::size_t k = 0; 3 * k + 3 < count; ++k) {
            // Transformed before the search, because a rotation moves the places where x and y
            // turn.
            const geom::Vector<2, float> s[4] = {
                affinity.transform(points[3 * k]), affinity.transform(points[3 * k + 1]),
                affinity.transform(points[3 * k + 2]), affinity.transform(points[3 * k + 3])};
            addSegmentExtremes(s, box);
        }
    }
}

void TightBounds::add(const Path& path, geom::Box<float>& box)
{
    for (const Curve& curve : path) {
        add(curve.points.data(), curve.degree, curve.points.size(), box);
    }
}

void TightBounds::add(const geom::Affinity<float>& affinity, const Path& path, geom::Box<float>& box)
{
    for (const Curve& curve : path) {
        add(affinity, curve.points.data(), curve.degree, curve.points.size(), box);
    }
}

void TightBounds::add(const Figure& figure, geom::Box<float>& box)
{
    const float o = figure.paint().offset();
    addFigure(figure, o, o, box, [&](geom::Box<float>& b) { add(figure.path(), b); });
}

void TightBounds::add(const geom::Affinity<float>& m, const Figure& figure, geom::Box<float>& box)
{
    const float o = figure.paint().offset();
    // The reach is scaled for each axis: with a = 2, d = 3 and b = c = 0, a reach of 2 becomes 4
    // in x and 6 in y.
    const float ox = o * std::sqrt(m.a * m.a + m.b * m.b);
    const float oy = o * std::sqrt(m.c * m.c + m.d * m.d);
    addFigure(figure, ox, oy, box, [&](geom::Box<float>& b) { add(m, figure.path(), b); });
}

void LooseBounds::add(const Curve& curve, geom::Box<float>& box)
{
    for (const auto& p : curve.points) {
        box.add(p);
    }
}

} // namespace shapes
