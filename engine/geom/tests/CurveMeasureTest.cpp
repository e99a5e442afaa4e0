/*
 * Tests numerical integration, cubic arc length and its inverse, shape queries on cubics,
 * polynomials in Bernstein form and binomial coefficients. Arc lengths are compared with a
 * separate double-precision integrator defined here, so an error in the quadrature under test
 * cannot hide in its own reference. The inverse is checked by measuring the length again at the
 * parameter it returns. The remaining expectations are small closed-form cases.
 */
#include "engine/geom/Bernstein.h"
#include "engine/geom/Bezier2f.h"
#include "engine/geom/Binomial.h"
#include "engine/geom/GaussKronrod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using geom::Bezier2f;
using geom::Vector2f;
using Poly = geom::bernstein::Polynomial<float>;

namespace {

// Independent reference: adaptive Simpson on the speed, in double.
double simpson(const std::function<double(double)>& f, double a, double b, double fa, double fm, double fb,
               double whole, double tol, int depth)
{
    // The caller passes the values at both ends and the middle, so each level evaluates f at only
    // the two new quarter points.
    const double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
    const double flm = f(lm), frm = f(rm);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    // Halving the interval cuts Simpson's error about 16 times, so the change between the two
    // estimates is about 15 times the error left in the finer one. That explains both the test
    // against 15 · tol and the correction by a fifteenth. The depth limit ends the recursion where
    // the tolerance cannot be met.
    if (depth > 40 || std::fabs(left + right - whole) <= 15 * tol)
        return left + right + (left + right - whole) / 15;
    // Each half gets half the tolerance, so the errors of both together stay within what the
    // caller asked for.
    return simpson(f, a, m, fa, flm, fm, left, tol / 2, depth + 1) +
           simpson(f, m, b, fm, frm, fb, right, tol / 2, depth + 1);
}

double referenceLength(const Vector2f* P, double t0, double t1)
{
    // The speed is the length of the cubic's derivative, written out as a quadratic in Bernstein
    // form over the three control point differences.
    auto speed = [P](double t) {
        const double u = 1 - t;
        const double dx =
            3 * (u * u * (P[1].x() - P[0].x()) + 2 * u * t * (P[2].x() - P[1].x()) + t * t * (P[3].x() - P[2].x()));
        const double dy =
            3 * (u * u * (P[1].y() - P[0].y()) + 2 * u * t * (P[2].y() - P[1].y()) + t * t * (P[3].y() - P[2].y()));
        return std::sqrt(dx * dx + dy * dy);
    };
    const double fa = speed(t0), fb = speed(t1), fm = speed((t0 + t1) / 2);
    // The first whole-interval estimate has to be supplied here, because the recursion only
    // compares against an estimate it was given.
    return simpson(speed, t0, t1, fa, fm, fb, (t1 - t0) / 6 * (fa + 4 * fm + fb), 1e-10, 0);
}

void randomCubic(std::mt19937& rng, Vector2f* P)
{
    std::uniform_real_distribution<float> u(-50, 50);
    for (int i = 0; i < 4; ++i)
        P[i] = {u(rng), u(rng)};
}

} // namespace

TEST(GaussKronrod, RuleIsExactForHighDegreeAndAdaptiveMeetsTolerance)
{
    // Starting at -1 makes the later check for a non-negative value prove that integrate wrote the
    // estimate.
    float err = -1;
    const float r =
        numerics::quadrature::GaussKronrod::integrate([](double x) { return std::pow(x, 20); }, 0.0f, 1.0f, err);
    // Seven Gauss nodes reach degree 13, and their 15-point Kronrod extension reaches at least
    // degree 22. Degree 20 therefore leaves only rounding error.
    EXPECT_NEAR(r, 1.0 / 21, 1e-7);
    EXPECT_GE(err, 0);
    // The embedded Gauss rule is exact to degree 13 only, so the estimate is positive for degree 14.
    numerics::quadrature::GaussKronrod::integrate([](double x) { return std::pow(x, 14); }, 0.0f, 1.0f, err);
    EXPECT_GT(err, 0);

    for (float tol : {1e-2f, 1e-4f, 1e-6f}) {
        // The square root has an infinite slope at 0, where a polynomial rule converges slowly, so
        // this exercises the subdivision and not just the base rule.
        const float s =
            numerics::quadrature::GaussKronrod::adaptive([](double x) { return std::sqrt(x); }, 0.0f, 1.0f, tol);
        EXPECT_NEAR(s, 2.0 / 3, tol + 1e-7);
    }
}

TEST(Bezier2f, LengthOfAStraightCubic)
{
    const Vector2f P[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // Evenly spaced collinear points give x = 3t with constant speed 3, so length and parameter
    // are proportional: half the parameter range is 1.5 long, and length 1.5 maps back to 0.5.
    EXPECT_NEAR(Bezier2f::length(P, 0, 1, 0.001f), 3.0f, 0.001f);
    EXPECT_NEAR(Bezier2f::length(P, 0, 0.5f, 0.001f), 1.5f, 0.001f);
    EXPECT_NEAR(Bezier2f::length_to_t(P, 1.5f, 0.001f), 0.5f, 0.001f);
    // Lengths of zero and of the full curve must return exactly 0 and 1, so that callers can rely
    // on hitting the ends.
    EXPECT_EQ(Bezier2f::length_to_t(P, 0, 0.001f), 0.0f);
    EXPECT_EQ(Bezier2f::length_to_t(P, 3, 0.001f), 1.0f);
}

TEST(Bezier2f, LengthsOfRandomCubicsMatchAnIndependentQuadrature)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        Vector2f P[4];
        randomCubic(rng, P);
        for (float tol : {0.1f, 0.001f}) {
            // The extra 1e-4 allows for single-precision rounding on top of the requested
            // tolerance.
            EXPECT_NEAR(Bezier2f::length(P, 0, 1, tol), referenceLength(P, 0, 1), tol + 1e-4);
            EXPECT_NEAR(Bezier2f::length(P, 0.2f, 0.7f, tol), referenceLength(P, 0.2f, 0.7f), tol + 1e-4);
        }
    }
    // Loops and cusps have a speed that nearly vanishes.
    const Vector2f cusp[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}};
    // Here x' = 30(1 - 2t)² and y' = 30(1 - 2t), so the speed reaches zero at t = 0.5 and has a
    // kink there, which is hard for a smooth quadrature rule.
    EXPECT_NEAR(Bezier2f::length(cusp, 0, 1, 0.001f), referenceLength(cusp, 0, 1), 0.0011);
}

TEST(Bezier2f, LengthToTInvertsLength)
{
    std::mt19937 rng(11);
    const float rel = 0.001f;
    for (int trial = 0; trial < 100; ++trial) {
        Vector2f P[4];
        randomCubic(rng, P);
        const float L = Bezier2f::length(P, 0, 1, 0.001f);
        for (float t : {0.05f, 0.3f, 0.5f, 0.81f, 0.97f}) {
            const float s = Bezier2f::length(P, 0, t, 0.001f);
            const float back = Bezier2f::length_to_t(P, s, rel);
            ASSERT_GE(back, 0);
            ASSERT_LE(back, 1);
            // The search stops within L·rel of the asked length; compare lengths, since speed may be small.
            EXPECT_NEAR(Bezier2f::length(P, 0, back, 0.001f), s, L * rel + 0.003f) << "t=" << t;
            // Dividing a length error by the speed turns it into a parameter error. The check is
            // skipped where the curve is slow, since a tiny length error there can mean a large
            // change in t. The factor 2 allows for speed varying between t and the result.
            const float speed = geom::DBezier2f(P)(t);
            if (speed > 0.2f * L) {
                EXPECT_NEAR(back, t, (L * rel + 0.003f) / speed * 2 + 1e-4f);
            }
        }
    }
}

TEST(Bezier2f, TangentSkipsCoincidentPoints)
{
    const Vector2f a[4] = {{1, 1}, {1, 1}, {1, 4}, {5, 4}};
    // The sign is the direction of the walk through the control points, starting at the pointer
    // given. P1 equals P0, so the first usable difference is P2 - P0 = (0, 3), normalized to (0,
    // 1).
    EXPECT_EQ(Bezier2f::tangent(a, 1), (Vector2f{0, 1}));
    // Walking backwards needs a pointer to the last point, and the result points back into the
    // curve.
    EXPECT_EQ(Bezier2f::tangent(a + 3, -1), (Vector2f{-1, 0}));
    const Vector2f b[4] = {{2, 2}, {2, 2}, {2, 2}, {2, 5}};
    EXPECT_EQ(Bezier2f::tangent(b, 1), (Vector2f{0, 1}));
    const Vector2f same[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    // With no distinct point to aim at, the result is the zero vector and not a division by zero,
    // so callers must not assume unit length.
    EXPECT_EQ(Bezier2f::tangent(same, 1), (Vector2f{0, 0}));
}

TEST(Bezier2f, LinearityAndDegeneracy)
{
    const Vector2f onChord[4] = {{0, 0}, {-5, 0}, {12, 0}, {4, 0}}; // inner points beyond the ends
    // Linearity means distance from the line through the ends, so inner points may overshoot the
    // chord and still pass.
    EXPECT_TRUE(Bezier2f::is_linear(onChord, 1e-6f));
    const Vector2f bent[4] = {{0, 0}, {1, 0.5f}, {3, 0}, {4, 0}};
    // The deviation is left multiplied by the chord length, 0.5 · 4 = 2, while is_linear takes its
    // tolerance as a true distance, as the pair 0.51 and 0.49 shows.
    EXPECT_FLOAT_EQ(Bezier2f::scaled_max_deviation(bent), 2.0f); // 0.5 off a chord of length 4
    EXPECT_TRUE(Bezier2f::is_linear(bent, 0.51f));
    EXPECT_FALSE(Bezier2f::is_linear(bent, 0.49f));

    const Vector2f point[4] = {{100, 100}, {100, 100}, {100, 100.000001f}, {500, 7}}; // P3 is not consulted
    // 100.000001f rounds to 100 in single precision, so the first three points are identical.
    EXPECT_TRUE(Bezier2f::is_degenerate(point, 1.0f));
    const Vector2f spread[4] = {{100, 100}, {100.1f, 100}, {100, 100}, {100, 100}};
    // A spread of 0.1 is rejected even with an argument of 1, so that argument does not act as a
    // plain distance limit.
    EXPECT_FALSE(Bezier2f::is_degenerate(spread, 1.0f));

    const Vector2f legs[4] = {{0, 0}, {3, 4}, {4, 4}, {4, 6}};
    // The legs measure 5, 1 and 2. Three times the longest leg bounds the speed of a cubic, giving
    // 15 / 1 = 15 pieces; at 100 the quotient 0.15 rounds up to 1.
    EXPECT_EQ(Bezier2f::length_size(legs, 1.0f), 15);
    EXPECT_EQ(Bezier2f::length_size(legs, 100.0f), 1);
}

TEST(Bezier2f, CurvatureOfACircularArcAndAtACusp)
{
    for (float r : {1.0f, 25.0f}) {
        // This is the usual handle length for a quarter circle drawn as one cubic. The arc is only
        // approximate, hence the one percent tolerance on the curvature.
        const float k = 0.5522847f * r;
        const Vector2f ccw[4] = {{r, 0}, {r, k}, {k, r}, {0, r}};
        Bezier2f::DifferentialGeometry g;
        g.assign(ccw);
        for (float t : {0.25f, 0.5f, 0.75f})
            EXPECT_NEAR(g.curvature(t), 1 / r, 0.01f / r) << "t=" << t;
        // At an end the curvature of a cubic is 2/3 · cross(P1 - P0, P2 - P1) / |P1 - P0|^3.
        EXPECT_NEAR(g.curvature(0), 2.0f / 3 * k * (r - k) / (k * k * k), 1e-4f / r);
        // Reversing the control points keeps the shape but turns the other way, so the curvature
        // changes sign: positive is counter-clockwise.
        const Vector2f cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
        g.assign(cw);
        EXPECT_NEAR(g.curvature(0.5f), -1 / r, 0.01f / r);
    }
    const Vector2f cusp[4] = {{0, 0}, {0, 0}, {1, 1}, {2, 0}};
    Bezier2f::DifferentialGeometry g;
    g.assign(cusp);
    // P0 = P1 makes the first derivative vanish at t = 0, where the curvature formula would divide
    // by zero. A finite limit of 1e10 is expected in its place, with either sign.
    EXPECT_EQ(std::fabs(g.curvature(0)), 1e10f);
}

TEST(Bernstein, PolynomialArithmeticAndEvaluation)
{
    const float pc[3] = {1, -2, 3}, qc[3] = {0.5f, 4, -1};
    // The arguments are the degree, the coefficients and the stride between them, so degree 2
    // reads three values.
    const Poly p(2, pc, 1), q(2, qc, 1);
    Poly pq;
    Poly::multiply(p, q, pq);
    // Degrees add under multiplication: 2 + 2 = 4, which takes five coefficients.
    EXPECT_EQ(pq.count(), 5);
    EXPECT_TRUE(pq.isInline());
    Poly sum;
    Poly::add(p, q, sum);
    for (float t : {0.0f, 0.1f, 0.4999f, 0.5f, 0.8f, 1.0f}) {
        EXPECT_NEAR(pq.eval(t), p.eval(t) * q.eval(t), 1e-5f) << t;
        EXPECT_NEAR(sum.eval(t), p.eval(t) + q.eval(t), 1e-6f);
        const float u = 1 - t;
        // The middle term carries the binomial weight 2 explicitly, which shows that the stored
        // coefficients are unscaled.
        EXPECT_NEAR(p.eval(t), u * u * 1 + 2 * u * t * -2 + t * t * 3, 1e-6f);
        float v, slope;
        pq.eval(t, v, slope);
        const float h = 1e-3f;
        // A central difference in single precision is noisy, hence the loose tolerance. At t = 0
        // and t = 1 it also evaluates slightly outside the unit interval.
        EXPECT_NEAR(slope, (pq.eval(t + h) - pq.eval(t - h)) / (2 * h), 2e-2f) << t;
    }

    // Past ten coefficients the storage moves to the heap; copies are deep.
    const float big[7] = {1, 2, 3, 4, 5, 6, 7};
    const Poly b(6, big, 1);
    Poly bb;
    Poly::multiply(b, b, bb);
    EXPECT_EQ(bb.count(), 13);
    EXPECT_FALSE(bb.isInline());
    Poly copy = bb;
    // Writing to the copy must leave the source alone; shared heap storage would show up here as
    // bb[0] turning into 99.
    copy[0] = 99;
    EXPECT_EQ(bb[0], 1);
    EXPECT_NEAR(bb.eval(0.3f), b.eval(0.3f) * b.eval(0.3f), 1e-3f);

    const float strided[6] = {5, -1, 6, -1, 7, -1};
    // Stride 2 picks 5, 6 and 7 and skips the -1 entries. The derivative is then 2 · (6 - 5) = 2
    // and 2 · (7 - 6) = 2.
    Poly s(2, strided, 2);
    EXPECT_EQ(s[2], 7);
    s.derivative();
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(s[1], 2);

    const float one = 4;
    Poly c(0, &one, 1);
    // Differentiating a constant leaves no coefficients at all, not a single zero, so callers must
    // handle an empty polynomial.
    c.derivative();
    EXPECT_TRUE(c.empty());
}

TEST(Binomial, Values)
{
    // Choosing 2 or 3 out of 5 must agree by symmetry, and the cases below cover both ends of a
    // row, where the value is 1.
    EXPECT_EQ(numerics::binomial(5, 2), 10);
    EXPECT_EQ(numerics::binomial(5, 3), 10);
    EXPECT_EQ(numerics::binomial(4, 0), 1);
    EXPECT_EQ(numerics::binomial(4, 4), 1);
    EXPECT_EQ(numerics::binomial(10, 5), 252);
}
