/*
 * Checks BezierSpline on small chains whose results can be worked out by hand. Path splines of
 * Vector2f are split and refined by parameter; data splines of Vector3f gain knots by value and
 * are raised from lines to cubics. Expected points on a cut curve come from Bezier<3>::eval on a
 * copy taken before the change.
 */
#include "engine/geom/BezierSpline.h"

#include <gtest/gtest.h>

using geom::Bezier;
using geom::BezierSpline;
using geom::Vector2f;
using geom::Vector3f;

namespace {

// Seven points, with (3, 0) at index 3 ending the first cubic and starting the second. begin() has
// to come first, since it clears the points and sets the degree.
BezierSpline<Vector2f> twoCubics()
{
    BezierSpline<Vector2f> s;
    s.begin(3, {0, 0});
    s.append({1, 2}, {2, 2}, {3, 0});
    s.append({4, -2}, {5, -2}, {6, 0});
    return s;
}

} // namespace

TEST(BezierSpline, BeginAppendResize)
{
    auto s = twoCubics();
    EXPECT_EQ(s.points().size(), 7u);
    EXPECT_EQ(s.segmentCount(), 2);
    s.resize(1);
    EXPECT_EQ(s.points().size(), 4u);
    EXPECT_EQ(s.points()[3], (Vector2f{3, 0}));
    s.resize(2);
    EXPECT_EQ(s.points().size(), 7u);
    // The regrown segment is zero-filled: the old end point (6, 0) does not return.
    EXPECT_EQ(s.points()[6], (Vector2f{0, 0}));

    BezierSpline<Vector3f> d;
    d.begin(1, {1, 2, 3});
    d.append({4, 5, 6});
    EXPECT_EQ(d.points().size(), 2u);
    EXPECT_EQ(d.degree(), 1);
}

TEST(BezierSpline, SplitAtAFractionKeepsTheShapeOnBothSides)
{
    auto s = twoCubics();
    const auto original = s.points();
    BezierSpline<Vector2f> rest;
    // 1.5 means segment 1 at t = 0.5: s keeps the first cubic plus the left half, rest gets the
    // right half.
    s.split(1.5f, rest);
    ASSERT_EQ(s.points().size(), 7u);
    ASSERT_EQ(rest.points().size(), 4u);
    EXPECT_EQ(rest.degree(), 3);
    EXPECT_EQ(rest.points()[0], s.points()[6]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.points()[i], original[i]);
    const Vector2f at = Bezier<3, Vector2f>::eval(original.data() + 3, 0.5f);
    EXPECT_NEAR(s.points()[6].x(), at.x(), 1e-6f);
    EXPECT_NEAR(s.points()[6].y(), at.y(), 1e-6f);
    EXPECT_EQ(rest.points()[3], original[6]);
    const Vector2f q = Bezier<3, Vector2f>::eval(rest.points().data(), 0.5f);
    // The middle of rest is 0.5 + 0.5 · 0.5 = 0.75 on the uncut segment.
    const Vector2f expected = Bezier<3, Vector2f>::eval(original.data() + 3, 0.75f);
    EXPECT_NEAR(q.x(), expected.x(), 1e-5f);
    EXPECT_NEAR(q.y(), expected.y(), 1e-5f);
}

TEST(BezierSpline, SplitAtKnots)
{
    // At the inner knot kept and moved add up to 8, not 7, because both sides store that knot.
    struct Case {
        float x;
        size_t kept, moved;
    } cases[] = {
        {0, 0, 7}, // everything moves
        {1, 4, 4}, // at the inner knot
        {2, 7, 0}, // at the last knot nothing changes
        {-0.5f, 7, 0}, {7, 7, 0},
    };
    for (const auto& c : cases) {
        auto s = twoCubics();
        BezierSpline<Vector2f> rest;
        // Stale content shows that split() resets rest even when it returns early.
        rest.begin(1, {9, 9});
        s.split(c.x, rest);
        EXPECT_EQ(s.points().size(), c.kept) << c.x;
        EXPECT_EQ(rest.points().size(), c.moved) << c.x;
        EXPECT_EQ(rest.degree(), 3);
        if (c.kept && c.moved) {
            EXPECT_EQ(s.points().back(), rest.points().front());
        }
    }

    BezierSpline<Vector2f> line;
    line.begin(1, {0, 0});
    line.points().push_back({4, 0});
    line.points().push_back({4, 4});
    BezierSpline<Vector2f> rest;
    line.split(0.25f, rest);
    EXPECT_EQ(line.points(), (std::vector<Vector2f>{{0, 0}, {1, 0}}));
    EXPECT_EQ(rest.points(), (std::vector<Vector2f>{{1, 0}, {4, 0}, {4, 4}}));
}

TEST(BezierSpline, InsertSplitsASegment)
{
    BezierSpline<Vector2f> line;
    line.begin(1, {0, 0});
    line.points().push_back({2, 0});
    line.insert(0, 0.5f);
    EXPECT_EQ(line.points(), (std::vector<Vector2f>{{0, 0}, {1, 0}, {2, 0}}));

    auto s = twoCubics();
    const auto original = s.points();
    // One cubic becomes two, adding three points; the new knot lands at index 6 and the old end
    // moves to 9.
    s.insert(1, 0.25f);
    ASSERT_EQ(s.points().size(), 10u);
    EXPECT_EQ(s.points()[9], original[6]);
    const Vector2f at = Bezier<3, Vector2f>::eval(original.data() + 3, 0.25f);
    EXPECT_NEAR(s.points()[6].x(), at.x(), 1e-6f);
    EXPECT_NEAR(s.points()[6].y(), at.y(), 1e-6f);
}

TEST(BezierSpline, DataInsertAndRaiseDegree)
{
    BezierSpline<Vector3f> d;
    d.begin(3, {0, 0, 0});
    d.append({1, 1, 1});
    d.append({2, 2, 2});
    d.append({3, 3, 3});
    // Goes in front of the knot (3, 3, 3) at index 3; the first inner point is (2·(9, 0, 3) + (3,
    // 3, 3)) / 3 = (7, 1, 3).
    d.insert(1, Vector3f{9, 0, 3});
    ASSERT_EQ(d.points().size(), 7u);
    EXPECT_EQ(d.points()[3], (Vector3f{9, 0, 3}));
    EXPECT_EQ(d.points()[4], (Vector3f{7, 1, 3}));
    EXPECT_EQ(d.points()[5], (Vector3f{5, 2, 3}));
    EXPECT_EQ(d.points()[6], (Vector3f{3, 3, 3}));

    const Vector3f A{1, 0, 0}, B{2, 0, 0}, C{3, 0, 0};
    BezierSpline<Vector3f> l;
    l.begin(1, A);
    l.append(C);
    l.insert(1, B);
    EXPECT_EQ(l.points(), (std::vector<Vector3f>{A, B, C}));
    l.raiseDegree();
    EXPECT_EQ(l.degree(), 3);
    // Three points become 3·3 - 2 = 7, with the inner knot B doubled on both sides.
    EXPECT_EQ(l.points(), (std::vector<Vector3f>{A, A, B, B, B, C, C}));
    l.raiseDegree();
    EXPECT_EQ(l.points().size(), 7u);
}
