/*
 * Checks the templated curve code against independent facts: forward differencing and splitting
 * against direct evaluation, flattening against a measured distance, and derivatives and segment
 * intersections against values worked out by hand. The helpers in the unnamed namespace supply
 * random control points and compare points component by component, so the same checks run for 2D
 * and 3D points. Random inputs come from generators with fixed seeds, which makes a failure
 * repeatable. The tests share no state and can run in any order.
 */
#include "engine/geom/Bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using geom::Bezier;
using geom::Linear2f;
using geom::Vector2f;
using geom::Vector3f;

namespace {

// The component count comes from the size of V, so V must hold nothing but floats and be
// indexable. Padding or an extra member would make the loop read components that do not exist.
template <class V> void expectNear(const V& a, const V& b, float tol)
{
    for (int i = 0; i < int(sizeof(V) / sizeof(float)); ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

template <class V> V randomPoint(std::mt19937& rng)
{
    // Coordinates up to 100 in magnitude set the scale for the absolute tolerances used by the
    // callers; a wider range would need looser ones.
    std::uniform_real_distribution<float> u(-100, 100);
    V v{};
    for (int i = 0; i < int(sizeof(V) / sizeof(float)); ++i)
        v[i] = u(rng);
    return v;
}

float distanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float l2 = geom::lengthSquared(d);
    // The clamp turns distance to the infinite line into distance to the segment: a projection
    // before a or past b is measured to that end. When a and b coincide, l2 is 0, and t = 0 avoids
    // the division and measures to a.
    const float t = l2 > 0 ? std::clamp(geom::dot(p - a, d) / l2, 0.0f, 1.0f) : 0.0f;
    return geom::length(p - (a + d * t));
}

// Forward differencing after i steps of 1/n must land on the de Casteljau point at i/n.
template <int N, class V> void checkDifferencerMatchesEval()
{
    // The seed depends on the degree and the point size, so instantiations draw different but
    // repeatable points. Degree 3 with an 8-byte point seeds 29.
    std::mt19937 rng(N * 7 + int(sizeof(V)));
    for (int trial = 0; trial < 20; ++trial) {
        V P[N + 1];
        for (auto& p : P)
            p = randomPoint<V>(rng);
        // A power of two keeps 1/n and each i/n exact in float, so the tolerance only has to
        // absorb rounding in the curve arithmetic and not a drifting parameter.
        const int n = 64;
        typename Bezier<N, V>::ForwardDifferencer fd(P, 1.0f / n);
        for (int i = 1; i <= n; ++i) {
            ++fd;
            expectNear(fd.p, Bezier<N, V>::eval(P, float(i) / n), 2e-3f);
        }
    }
}

} // namespace

TEST(Bezier, ForwardDifferencingMatchesDeCasteljau)
{
    checkDifferencerMatchesEval<1, Vector2f>();
    checkDifferencerMatchesEval<1, Vector3f>();
    checkDifferencerMatchesEval<2, Vector2f>();
    checkDifferencerMatchesEval<3, Vector2f>();
    checkDifferencerMatchesEval<3, Vector3f>();
}

TEST(Bezier, HalvingAndDoublingTheStepStayOnTheCurve)
{
    const Vector2f P[4] = {{0, 0}, {10, 30}, {40, -20}, {50, 10}};
    using FD = Bezier<3, Vector2f>::ForwardDifferencer;

    // Both start at t = 0 with step 1/4. Halving the step of one means that two of its increments
    // must equal a single increment of the other.
    FD coarse(P, 0.25f), fine(P, 0.25f);
    ++coarse;
    fine.decrease();
    ++fine;
    ++fine;
    expectNear(fine.p, coarse.p, 1e-4f);
    // Keep going at the finer step, then double back: still on the curve at 3/4.
    ++fine;
    ++fine;
    // Four steps of 1/8 have reached t = 1/2. Doubling restores the step of 1/4, so one more
    // increment lands on 3/4.
    fine.increase();
    ++fine;
    expectNear(fine.p, Bezier<3, Vector2f>::eval(P, 0.75f), 1e-3f);

    // Halving and then doubling without moving must give back the original differences. Comparing
    // d1, d2 and d3 directly catches an error that a single position might hide.
    FD a(P, 0.125f), b(P, 0.125f);
    b.decrease();
    b.increase();
    expectNear(b.d1, a.d1, 1e-5f);
    expectNear(b.d2, a.d2, 1e-5f);
    expectNear(b.d3, a.d3, 1e-5f);

    using FD2 = Bezier<2, Vector2f>::ForwardDifferencer;
    // The quadratic reads only the first three points of P. Two steps of 1/4 match one step of
    // 1/2, and after doubling, one more step reaches t = 1, where r arrives by two plain steps.
    FD2 q(P, 0.5f), qq(P, 0.5f);
    ++q;
    qq.decrease();
    ++qq;
    ++qq;
    expectNear(qq.p, q.p, 1e-4f);
    qq.increase();
    FD2 r(P, 0.5f);
    ++r;
    ++r;
    ++qq;
    expectNear(qq.p, r.p, 1e-4f);
}

TEST(Bezier, FlatnessSize)
{
    const Vector2f straight[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // Evenly spaced points have zero second differences, yet the answer is 1 and not 0, because
    // callers divide by the segment count.
    EXPECT_EQ((Bezier<3, Vector2f>::flatness_size(straight, 0.01f)), 1);
    // Second differences (3, 0) and (0, 0): M = 3.
    const Vector2f m3[4] = {{0, 0}, {0, 0}, {3, 0}, {9, 0}};
    // The classical bound sqrt(N(N-1)/8 · M/tol) gives sqrt(0.75 · 3) = 1.5 for N = 3, which
    // rounds up to 2.
    EXPECT_EQ((Bezier<3, Vector2f>::flatness_size(m3, 1.0f)), 2);
    // The norm covers all three data channels.
    const Vector3f d3[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 3}, {0, 0, 9}};
    EXPECT_EQ((Bezier<3, Vector3f>::flatness_size(d3, 1.0f)), 2);
}

TEST(Bezier, FlatteningAtFlatnessSizeStaysWithinTolerance)
{
    std::mt19937 rng(42);
    for (float tol : {0.01f, 0.25f, 2.0f}) {
        for (int trial = 0; trial < 30; ++trial) {
            Vector2f P[4];
            for (auto& p : P)
                p = randomPoint<Vector2f>(rng);
            const int n = Bezier<3, Vector2f>::flatness_size(P, tol);
            float worst = 0;
            for (int i = 0; i < n; ++i) {
                const Vector2f a = Bezier<3, Vector2f>::eval(P, float(i) / n);
                const Vector2f b = Bezier<3, Vector2f>::eval(P, float(i + 1) / n);
                // k runs from 1 to 31 because the ends of each chord lie on the curve by
                // construction and add nothing to the worst distance.
                for (int k = 1; k < 32; ++k) {
                    const float t = (i + k / 32.0f) / n;
                    // The distance goes to the nearest place on the chord, not to the chord point
                    // at the same parameter, since uneven speed along the curve is no flattening
                    // error.
                    worst = std::max(worst, distanceToSegment(Bezier<3, Vector2f>::eval(P, t), a, b));
                }
            }
            EXPECT_LE(worst, tol * 1.001f + 1e-4f) << "n=" << n;
        }
    }
}

TEST(Bezier, SplitInPlaceJoinsAtTheCurvePoint)
{
    const Vector2f P[4] = {{0, 0}, {1, 3}, {4, 3}, {5, 0}};
    for (float t : {0.25f, 0.75f}) {
        Vector2f left[4] = {P[0], P[1], P[2], P[3]};
        Vector2f right[4];
        // left is input and first output at once, so split must not overwrite a control point it
        // still needs. P stays untouched as the reference.
        Bezier<3, Vector2f>::split(left, t, left, right);
        const Vector2f at = Bezier<3, Vector2f>::eval(P, t);
        expectNear(left[3], at, 1e-6f);
        // Exact equality is intended here: the halves must share one identical join point and keep
        // the original ends, or adjoining pieces would show gaps.
        EXPECT_EQ(left[3], right[0]);
        EXPECT_EQ(left[0], P[0]);
        EXPECT_EQ(right[3], P[3]);
        for (float s : {0.3f, 0.6f}) {
            // Each half is the original curve with a rescaled parameter. For t = 0.25 and s = 0.6,
            // the left half corresponds to 0.15 and the right half to 0.25 + 0.6 · 0.75 = 0.7.
            expectNear(Bezier<3, Vector2f>::eval(left, s), Bezier<3, Vector2f>::eval(P, s * t), 1e-5f);
            expectNear(Bezier<3, Vector2f>::eval(right, s), Bezier<3, Vector2f>::eval(P, t + s * (1 - t)), 1e-5f);
        }
    }
    Vector2f line[2] = {{0, 0}, {4, 2}};
    Vector2f rest[2];
    Bezier<1, Vector2f>::split(line, 0.25f, line, rest);
    EXPECT_EQ(line[1], (Vector2f{1, 0.5f}));
    EXPECT_EQ(rest[0], (Vector2f{1, 0.5f}));
    EXPECT_EQ(rest[1], (Vector2f{4, 2}));
}

TEST(Bezier, Derivatives)
{
    const Vector2f P[4] = {{0, 0}, {1, 3}, {4, 3}, {5, 0}};
    Vector2f d[3];
    Bezier<3, Vector2f>::derivative(P, d);
    // Each derivative point is the degree times a difference of neighbours: 3 · ((1, 3) - (0, 0))
    // = (3, 9). The second derivative repeats this with factor 2: 2 · ((9, 0) - (3, 9)) = (12,
    // -18).
    EXPECT_EQ(d[0], (Vector2f{3, 9}));
    EXPECT_EQ(d[1], (Vector2f{9, 0}));
    EXPECT_EQ(d[2], (Vector2f{3, -9}));
    Vector2f dd[2];
    Bezier<2, Vector2f>::derivative(d, dd);
    EXPECT_EQ(dd[0], (Vector2f{12, -18}));
    EXPECT_EQ(dd[1], (Vector2f{-12, -18}));
}

TEST(Linear2f, Intersect)
{
    struct Case {
        Vector2f a0, a1, b0, b1;
        int result;
        // For an overlap each pair is in ascending order on its own segment, so equal slots need
        // not name the same point. With B reversed, tA[0] = 0.5 is x = 1 while tB[0] = 0.5 is x =
        // 2.
        float tA0, tA1, tB0, tB1; // the second of each pair only for overlaps
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 0.5f, 0, 0.5f, 0}, // X
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, 0.5f, 1, 0, 0.5f}, // collinear, half overlap
        {{0, 0}, {2, 0}, {3, 0}, {1, 0}, 2, 0.5f, 1, 0.5f, 1}, // same, B reversed
        {{0, 0}, {0, 2}, {0, 2}, {0, 5}, 1, 1, 1, 0, 0},       // collinear, end to end (vertical)
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, 0, 0, 0, 0},       // parallel apart
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, 0, 0, 0, 0},       // collinear, disjoint
        {{0, 0}, {1, 1}, {3, 0}, {2, 1}, 0, 0, 0, 0, 0},       // lines cross outside both
    };
    for (const auto& c : cases) {
        const Vector2f A[2] = {c.a0, c.a1}, B[2] = {c.b0, c.b1};
        // -9 lies outside the range of any expected parameter, so a slot that was not written is
        // told apart from a real result.
        float tA[2] = {-9, -9}, tB[2] = {-9, -9};
        const int r = Linear2f::intersect(A, B, tA, tB);
        ASSERT_EQ(r, c.result);
        if (r >= 1) {
            EXPECT_FLOAT_EQ(tA[0], c.tA0);
            EXPECT_FLOAT_EQ(tB[0], c.tB0);
        }
        if (r == 2) {
            EXPECT_FLOAT_EQ(tA[1], c.tA1);
            EXPECT_FLOAT_EQ(tB[1], c.tB1);
        }
    }
    // A crossing outside the segments still reports its parameters, and only in the first slots.
    const Vector2f A[2] = {{0, 0}, {1, 1}}, B[2] = {{3, 0}, {2, 1}};
    float tA[2] = {-9, -9}, tB[2] = {-9, -9};
    // The points (t, t) and (3 - s, s) meet at t = s = 1.5, beyond both segments. The second slots
    // must keep their -9.
    Linear2f::intersect(A, B, tA, tB);
    EXPECT_FLOAT_EQ(tA[0], 1.5f);
    EXPECT_FLOAT_EQ(tB[0], 1.5f);
    EXPECT_EQ(tA[1], -9);
    EXPECT_EQ(tB[1], -9);
}
