/*
 * Checks the boxes computed around painted paths. One test runs figures with known answers,
 * another compares random cubics with a box grown from dense samples of the same curves, and the
 * last covers the quadratic solver. Boxes are written xmin, xmax, ymin, ymax, and adding to a box
 * extends what is already there.
 */
#include "engine/shapes/Figure.h"
#include "engine/shapes/TightBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace shapes;
using Box = geom::Box<float>;
using V2 = geom::Vector<2, float>;

namespace {

// Builds a figure of one curve. A stroke width of 0 means no stroke at all, so with fill false the
// figure has no paint.
Figure figure(int degree, std::vector<V2> points, float strokeWidth, bool fill)
{
    Figure f;
    f.mutablePath().push_back(Curve{degree, std::move(points)});
    if (fill)
        f.mutablePaint().setFill(FillLayer({1, 0, 0, 1}, false));
    if (strokeWidth > 0)
        f.mutablePaint().setStroke(StrokeLayer({1, 0, 0, 1}, strokeWidth, false));
    return f;
}

// Evaluates one cubic segment from its four control points. The sum is done in double and rounded
// to float once, which keeps the reference more exact than the boxes tested against it.
V2 cubicAt(const V2* p, double t)
{
    const double u = 1 - t;
    auto at = [&](int i) {
        return float(u * u * u * p[0][i] + 3 * u * u * t * p[1][i] + 3 * u * t * t * p[2][i] + t * t * t * p[3][i]);
    };
    return {at(0), at(1)};
}

} // namespace

TEST(TightBounds, FiguresAndTheirReach)
{
    struct Case {
        const char* name;
        Figure figure;
        geom::Affinity<float> affinity;
        Box start;
        Box expected;
    };
    const auto id = geom::Affinity<float>::identity();
    const Box none = Box::empty();
    // In the cubic case y peaks at t = 0.5: 3/8 * 10 + 3/8 * 10 = 7.5, below the control points at
    // 10. In the scaled case a width of 6 reaches 3, and x is doubled with the path: 0 - 6 = -6
    // and 20 + 6 = 26, while y stays at 3 either way.
    const Case cases[] = {
        {"fill-only polyline", figure(1, {{0, 0}, {10, 5}}, 0, true), id, none, {0, 10, 0, 5}},
        {"stroke of width 4", figure(1, {{0, 0}, {10, 5}}, 4, false), id, none, {-2, 12, -2, 7}},
        {"cubic extreme", figure(3, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, true), id, none, {0, 10, 0, 7.5f}},
        {"controls inside", figure(3, {{0, 0}, {2, 1}, {8, 2}, {10, 4}}, 0, true), id, none, {0, 10, 0, 4}},
        {"no paint", figure(1, {{0, 0}, {10, 5}}, 0, false), id, {1, 2, 1, 2}, {1, 2, 1, 2}},
        {"earlier extremes stay", figure(1, {{0, 0}, {1, 1}}, 2, false), id, {-5, 6, -5, 6}, {-5, 6, -5, 6}},
        {"scaled reach", figure(1, {{0, 0}, {10, 0}}, 6, false), {2, 0, 0, 1, 0, 0}, none, {-6, 26, -3, 3}},
        // A painted figure without points leaves a box smaller than its reach as it was.
        {"no points", figure(1, {}, 10, false), id, {0, 1, 0, 1}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy, because add changes the box and the start is needed again below.
        Box box = c.start;
        TightBounds::add(c.affinity, c.figure, box);
        EXPECT_EQ(box, c.expected);
        // The overload without a transform must agree with the one given the identity.
        if (c.affinity == id) {
            Box plain = c.start;
            TightBounds::add(c.figure, plain);
            EXPECT_EQ(plain, c.expected);
        }
    }
}

TEST(TightBounds, RandomCubicsAgreeWithDenseSampling)
{
    // A fixed seed makes every run use the same curves, so a failing trial can be repeated by its
    // number.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-100, 100);
    std::uniform_real_distribution<float> coef(-2, 2);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<V2> points;
        // Seven points make two cubic segments that share point 3.
        for (int i = 0; i < 7; ++i)
            points.push_back({coord(rng), coord(rng)});
        const geom::Affinity<float> m =
            trial % 2 ? geom::Affinity<float>{coef(rng), coef(rng), coef(rng), coef(rng), coord(rng), coord(rng)}
                      : geom::Affinity<float>::identity();

        Box tight = Box::empty();
        TightBounds::add(m, points.data(), 3, points.size(), tight);
        Box sampled = Box::empty();
        for (int k = 0; k < 2; ++k) {
            // Transforming the control points gives the same curve as transforming each point on
            // it, so the samples can be taken after the mapping.
            const V2 mapped[4] = {m.transform(points[3 * k]), m.transform(points[3 * k + 1]),
                                  m.transform(points[3 * k + 2]), m.transform(points[3 * k + 3])};
            for (int s = 0; s <= 4000; ++s)
                sampled.add(cubicAt(mapped, s / 4000.0));
        }
        // Samples can step over an extreme by a little, so the allowed gap grows with the box:
        // 0.101 for one whose longer side is 100. The one-sided checks further down are stricter,
        // as the tight box may not cut into the curve.
        const float scale = 1e-3f * std::max(tight.width(), tight.height()) + 1e-3f;
        EXPECT_NEAR(tight.xmin, sampled.xmin, scale);
        EXPECT_NEAR(tight.xmax, sampled.xmax, scale);
        EXPECT_NEAR(tight.ymin, sampled.ymin, scale);
        EXPECT_NEAR(tight.ymax, sampled.ymax, scale);
        // Never smaller than the curve.
        EXPECT_LE(tight.xmin, sampled.xmin + 1e-3f);
        EXPECT_GE(tight.xmax, sampled.xmax - 1e-3f);
        EXPECT_LE(tight.ymin, sampled.ymin + 1e-3f);
        EXPECT_GE(tight.ymax, sampled.ymax - 1e-3f);

        // Works on the points without the transform, so the tight box is computed again without it
        // before the two are compared.
        Box loose = Box::empty();
        LooseBounds::add(Curve{3, points}, loose);
        Box plain = Box::empty();
        TightBounds::add(points.data(), 3, points.size(), plain);
        EXPECT_LE(loose.xmin, plain.xmin);
        EXPECT_GE(loose.xmax, plain.xmax);
    }
}

TEST(TightBounds, FindZeros)
{
    struct Case {
        double a, b, c;
        std::vector<double> roots;
    };
    // The order of the roots counts, as they are compared by index. For 1, -3, 2 the discriminant
    // is 9 - 8 = 1, so q = (3 + 1) / 2 = 2, and the roots are q / a = 2 and then c / q = 1.
    const Case cases[] = {
        {0, 0, 1, {}},      // constant
        {0, 2, -1, {0.5}},  // linear: -c/b
        {1, 0, 1, {}},      // no real roots
        {1, -3, 2, {2, 1}}, // two roots, q/a first
        {1, -2, 1, {1}},    // a double root once
        {NAN, 1, 1, {}},    // a NaN discriminant gives none
    };
    for (const Case& c : cases) {
        double roots[2];
        const int n = numerics::find_zeros(c.a, c.b, c.c, roots);
        // Stops the test on a wrong count, because the loop below would otherwise index past the
        // expected roots.
        ASSERT_EQ(n, int(c.roots.size())) << c.a << " " << c.b << " " << c.c;
        for (int i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(roots[i], c.roots[i]);
    }
}
