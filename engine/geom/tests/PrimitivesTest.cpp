/*
 * Tests the small value types: boxes, affine maps, 2×2 matrices and the line-crossing predicate.
 * The expected values pin down conventions that other code depends on, such as the order of box
 * edges, the layout of map coefficients, which factor of a product acts first and which box edges
 * count as outside. Most cases are exact and small enough to verify by hand.
 */
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Matrix.h"
#include "engine/geom/Predicates.h"

#include <gtest/gtest.h>

#include <cmath>

using geom::Affinity;
using geom::Box;
using geom::Vector2f;

namespace {

void expectNear(const Affinity<float>& m, const Affinity<float>& n, float tol)
{
    EXPECT_NEAR(m.a, n.a, tol);
    EXPECT_NEAR(m.b, n.b, tol);
    EXPECT_NEAR(m.c, n.c, tol);
    EXPECT_NEAR(m.d, n.d, tol);
    EXPECT_NEAR(m.tx, n.tx, tol);
    EXPECT_NEAR(m.ty, n.ty, tol);
}

} // namespace

TEST(Box, EmptyAndUnboundedAreTheExtremeFloats)
{
    // An empty box has its limits inverted, with each minimum at the largest float and each
    // maximum at the lowest. Taking minima and maxima with any real box or point then simply
    // yields the other operand, without a special case.
    const auto e = Box<float>::empty();
    EXPECT_EQ(e.xmin, 3.4028235e38f);
    EXPECT_EQ(e.xmax, -3.4028235e38f);
    EXPECT_EQ(e.ymin, 3.4028235e38f);
    EXPECT_EQ(e.ymax, -3.4028235e38f);
    EXPECT_TRUE(e.isEmpty());
    const auto u = Box<float>::unbounded();
    EXPECT_EQ(u.xmin, -3.4028235e38f);
    EXPECT_EQ(u.ymax, 3.4028235e38f);
    EXPECT_FALSE(u.isEmpty());
}

TEST(Box, UnionIntersectionAndAccumulation)
{
    const Box<float> b{1, 3, -2, 5};
    EXPECT_EQ(unite(Box<float>::empty(), b), b);
    EXPECT_EQ(unite(b, Box<float>::empty()), b);

    const Box<float> far{10, 11, 10, 11};
    // Boxes that do not meet give inverted limits, here xmin 10 over xmax 3, which isEmpty
    // recognizes.
    EXPECT_TRUE(intersection(b, far).isEmpty());
    // The edges are listed as xmin, xmax, ymin, ymax. The result takes the larger minimum and the
    // smaller maximum on each axis: x from 2 to 3, y from 0 to 5.
    EXPECT_EQ(intersection(b, Box<float>{2, 4, 0, 9}), (Box<float>{2, 3, 0, 5}));

    Box<float> acc = Box<float>::empty();
    // Accumulation has to start from the empty box; starting from zeros would wrongly include the
    // origin.
    acc.add({2, -1}).add({-3, 4});
    EXPECT_EQ(acc, (Box<float>{-3, 2, -1, 4}));
    acc.grow(1);
    EXPECT_EQ(acc, (Box<float>{-4, 3, -2, 5}));
}

TEST(Box, IntegralRoundsOutwards)
{
    Box<float> b{0.2f, 3.7f, -1.5f, 2.0f};
    // Minima round down and maxima round up, also for negative values: -1.5 becomes -2. Whole
    // numbers stay as they are.
    EXPECT_EQ(b.integral(), (Box<float>{0, 4, -2, 2}));
    Box<float> whole{-3, 5, 1, 2};
    EXPECT_EQ(whole.integral(), (Box<float>{-3, 5, 1, 2}));
}

TEST(Box, SegmentIntersection)
{
    const Box<float> unit{0, 1, 0, 1};
    // The two corner cases differ only in slope. From (-1, 0.5) to (0.5, -1) the line is at y =
    // -0.5 when x = 0 and misses the box; ending at (0.5, -0.1) it is at y = 0.1 and enters.
    struct Case {
        Vector2f p, q;
        bool expected;
    } cases[] = {
        {{0.5f, 0.5f}, {1000, -1000}, true}, // one endpoint inside
        {{-1, 0.5f}, {2, 0.5f}, true},       // left to right
        {{0.5f, -1}, {0.5f, 3}, true},       // below to above
        {{-1, 0.5f}, {0.5f, -1}, false},     // left to below, cutting outside the corner
        {{-1, 0.5f}, {0.5f, -0.1f}, true},   // left to below, cutting through the corner
        {{-1, 2}, {2, -1.5f}, true},         // above-left to below-right through the box
        {{-1, 2}, {2, 1.5f}, false},         // above-left to right, passing above
        {{-1, -1}, {2, 2}, true},            // diagonal through
        {{-1, 0.2f}, {-0.5f, 0.8f}, false},  // both left
        {{1, 0.5f}, {3, 0.5f}, false},       // xmax edge counts as outside
        {{0.999f, 0.5f}, {3, 0.5f}, true},
        {{0.5f, 1}, {0.5f, 3}, false}, // ymax edge counts as outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(unit.intersects(c.p, c.q), c.expected)
            << "(" << c.p.x() << "," << c.p.y() << ")-(" << c.q.x() << "," << c.q.y() << ")";
}

TEST(Affinity, CompositionAppliesTheRightOperandFirst)
{
    const Affinity<float> m{2, 1, -1, 3, 5, -7};
    const Affinity<float> n{0.5f, -2, 4, 1, -1, 2};
    const Vector2f p{3, -4};
    // n takes (3, -4) to (8.5, 10), and m takes that to (32, 14.5). The product must do the same
    // in one step, so swapping the factors changes the result.
    const Vector2f viaProduct = (m * n).transform(p);
    const Vector2f stepwise = m.transform(n.transform(p));
    EXPECT_FLOAT_EQ(viaProduct.x(), stepwise.x());
    EXPECT_FLOAT_EQ(viaProduct.y(), stepwise.y());

    const auto& id = Affinity<float>::identity();
    EXPECT_EQ(id, (Affinity<float>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(id * m, m);
    EXPECT_EQ(m * id, m);
    // An inverse has to work from both sides; the tolerance is there because dividing by the
    // determinant, 7, rounds.
    expectNear(m * m.inverse(), id, 1e-5f);
    expectNear(m.inverse() * m, id, 1e-5f);
}

TEST(Affinity, LayoutIsTheTransposeOfSvg)
{
    // SVG matrix(1 0 2 1 0 0) is a shear x' = x + 2y; here that coefficient is b.
    const Affinity<float> shear{1, 2, 0, 1, 0, 0};
    const Vector2f q = shear.transform(Vector2f{1, 1});
    EXPECT_EQ(q, (Vector2f{3, 1}));
}

TEST(Affinity, SingularInverseIsNonFiniteWithoutError)
{
    // The determinant is 0, so the division produces infinities or NaN. Callers that may hold a
    // singular map have to test for finite values themselves.
    const auto inv = Affinity<float>{0, 0, 0, 0, 1, 1}.inverse();
    EXPECT_FALSE(std::isfinite(inv.a));
    EXPECT_FALSE(std::isfinite(inv.tx));
}

TEST(Affinity, BoxUnderRotationSwapsWidthAndHeight)
{
    // This map sends (x, y) to (-y, x). The y range 2 to 3 becomes the x range -3 to -2, so the
    // limits must be sorted again after the transform.
    const Affinity<float> rot{0, -1, 1, 0, 0, 0};
    const Box<float> r = rot.transform(Box<float>{1, 4, 2, 3});
    EXPECT_EQ(r, (Box<float>{-3, -2, 1, 4}));
    EXPECT_FLOAT_EQ(r.width(), 1);
    EXPECT_FLOAT_EQ(r.height(), 3);
}

TEST(Matrix, MulIsTheRowMajorProduct)
{
    const geom::Matrix<2, float> m{1, 2, 3, 4}, n{5, 6, 7, 8};
    // The first row gives 1·5 + 2·7 = 19 and 1·6 + 2·8 = 22. A column-major reading would give
    // different numbers.
    EXPECT_EQ(m.mul(n), (geom::Matrix<2, float>{19, 22, 43, 50}));
}

TEST(Predicates, CrossesCountsStrictSides)
{
    const Vector2f a{0, 0}, b{1, 0};
    // The result is +1 when the path goes from not left of the line to strictly left, and -1 for
    // the reverse. A point on the line counts as not left, so a path that pauses on the line is
    // not counted twice.
    struct Case {
        Vector2f c, d;
        int expected;
    } cases[] = {
        {{0.5f, 0}, {0.5f, 1}, 1},  // c on the line, d strictly left
        {{0.5f, 1}, {0.5f, 0}, -1}, // the reverse
        {{0.5f, 0}, {2, 0}, 0},     // both on the line
        {{0.5f, 1}, {3, 2}, 0},     // both left
        {{0.5f, -1}, {3, -2}, 0},   // both right
        {{0.5f, -1}, {3, 2}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geom::Predicates::crosses(a, b, c.c, c.d), c.expected);
}
