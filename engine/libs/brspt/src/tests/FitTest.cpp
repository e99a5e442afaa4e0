/*
 * Fits Bezier chains to synthetic strokes, spirals and corners and measures the result from
 * outside. The tests flatten a chain with their own evaluator and take distances from the samples
 * to that polyline, so an error in sample_points can't hide an error in the fit. Further tests
 * cover joints, corner marks, repeated samples and the optional filters. The last one checks
 * sample_points and its step counts on control points small enough to work by hand.
 */
#include "engine/libs/brspt/src/brs1_xy_bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Samples = std::vector<brs1_lcd_xy_point>;

Samples samples(const std::vector<brs1_xy_point>& points)
{
    Samples s;
    for (const auto& p : points) {
        brs1_lcd_xy_point q{};
        q.x = p.x;
        q.y = p.y;
        s.push_back(q);
    }
    return s;
}

// De Casteljau's scheme: each round replaces neighbours by their interpolation at t until one
// point is left. Going upwards in i allows it in place, as q[i + 1] still holds the previous
// round's value.
brs1_xy_point evalBezier(const brs1_xy_point* P, int d, float t)
{
    // Six slots fit the highest degree, 5, which has d + 1 = 6 control points.
    brs1_xy_point q[6];
    std::copy(P, P + d + 1, q);
    for (int r = d; r > 0; --r)
        for (int i = 0; i < r; ++i)
            q[i] = {q[i].x + (q[i + 1].x - q[i].x) * t, q[i].y + (q[i + 1].y - q[i].y) * t};
    return q[0];
}

// A dense polyline of the chain, independent of sample_points.
std::vector<brs1_xy_point> dense(const brs1_xy_bezier& b)
{
    std::vector<brs1_xy_point> out;
    const auto& p = b.points();
    const int d = b.degree();
    // A fit can collapse to one point and still report degree 3, so the size has to be tested as
    // well as the degree.
    if (p.size() == 1 || d == 0)
        return {p[0]};
    for (size_t e = 0; e + size_t(d) < p.size(); e += size_t(d))
        for (int i = e == 0 ? 0 : 1; i <= 64; ++i)
            out.push_back(evalBezier(p.data() + e, d, i / 64.0f));
    return out;
}

float distanceToPolyline(const brs1_xy_point& s, const std::vector<brs1_xy_point>& poly)
{
    float best = std::hypot(s.x - poly[0].x, s.y - poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i) {
        const float ex = poly[i].x - poly[i - 1].x, ey = poly[i].y - poly[i - 1].y;
        const float e2 = ex * ex + ey * ey;
        // Repeated points make an edge of length zero; t = 0 then measures to its start and avoids
        // dividing by zero.
        float t = e2 > 0 ? ((s.x - poly[i - 1].x) * ex + (s.y - poly[i - 1].y) * ey) / e2 : 0;
        // Clamping keeps the foot point on the edge, since a projection beyond the ends would
        // report too small a distance.
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(s.x - poly[i - 1].x - t * ex, s.y - poly[i - 1].y - t * ey));
    }
    return best;
}

// A wandering hand-drawn stroke: smooth turns with a little tremor.
std::vector<brs1_xy_point> stroke(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> turn(0, 0.08f), tremor(0, 0.05f);
    std::vector<brs1_xy_point> p;
    float x = 0, y = 0, heading = 0, bend = 0;
    for (int i = 0; i < n; ++i) {
        // Each bend keeps nine tenths of the one before, so the direction drifts gradually, while
        // the tremor is drawn anew for each coordinate. Steps are about 1 long, which gives a
        // scale for the tolerances used below.
        bend = 0.9f * bend + turn(rng);
        heading += bend;
        x += std::cos(heading) + tremor(rng);
        y += std::sin(heading) + tremor(rng);
        p.push_back({x, y});
    }
    return p;
}

int cornerCount(const brs1_xy_bezier& b)
{
    // Counts in the fit's working samples; a chain wrapped around given control points has none
    // and yields 0.
    return int(std::count_if(b.samples().begin(), b.samples().end(),
                             [](const brs1_lcd_xy_point& s) { return s.c == brs1_lcd_xy_point::corner; }));
}

} // namespace

TEST(StrokeFit, EverySampleLiesWithinTheToleranceOfTheChain)
{
    struct Case {
        int degree;
        float pt, ct;
    } cases[] = {{3, 0.5f, 0.5f}, {3, 0.05f, 0.5f}, {3, 2.0f, -1}, {2, 0.25f, 0.5f}, {5, 0.25f, 0.5f}, {1, 0.5f, 0}};
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto points = stroke(500, seed);
        for (const auto& c : cases) {
            const brs1_xy_bezier b(samples(points), c.degree, c.pt, c.ct, 0, 0);
            // Must hold before dense is called, which walks the control points in strides of the
            // degree.
            ASSERT_EQ((b.points().size() - 1) % size_t(c.degree), 0u);
            const auto poly = dense(b);
            float worst = 0;
            for (const auto& s : points)
                worst = std::max(worst, distanceToPolyline(s, poly));
            // The extra one percent covers rounding and the 64 straight pieces that stand in for
            // each curved segment.
            EXPECT_LE(worst, c.pt * 1.01f) << "degree " << c.degree << " pt " << c.pt << " seed " << seed;
            // The chain starts and ends on the stroke.
            EXPECT_EQ(b.points().front().x, points.front().x);
            EXPECT_EQ(b.points().back().y, points.back().y);
        }
    }
    // A smooth stroke compresses: far fewer segments than samples.
    const brs1_xy_bezier b(samples(stroke(500, 1)), 3, 0.5f, 0.5f, 0, 0);
    // A cubic chain has 3k + 1 points, so this allows at most 82 segments for 500 samples.
    EXPECT_LT(b.points().size(), 250u);
}

TEST(StrokeFit, SegmentsJoinSmoothlyAwayFromCorners)
{
    // A spiral sampled densely: long pieces, so every segment is fitted with its end tangents fixed.
    std::vector<brs1_xy_point> spiral;
    for (int i = 0; i < 400; ++i) {
        const float a = i * 0.02f, r = 20 + 5 * a;
        spiral.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const brs1_xy_bezier b(samples(spiral), 3, 0.01f, 0.5f, 0, 0);
    const auto& p = b.points();
    // More than 7 points means at least three cubic segments, hence two or more inner knots for
    // the loop to check.
    ASSERT_GT(p.size(), 7u);
    EXPECT_EQ(cornerCount(b), 0);
    for (size_t k = 3; k + 3 < p.size(); k += 3) {
        const float ax = p[k].x - p[k - 1].x, ay = p[k].y - p[k - 1].y;
        const float bx = p[k + 1].x - p[k].x, by = p[k + 1].y - p[k].y;
        // Dividing by both lengths leaves the sine of the angle between the arriving and the
        // leaving handle. Only the directions have to agree; the handles may differ in length.
        const float sine = (ax * by - ay * bx) / (std::hypot(ax, ay) * std::hypot(bx, by));
        EXPECT_NEAR(sine, 0, 1e-3f) << "knot " << k / 3;
    }
}

TEST(StrokeFit, RightAngleGivesACornerWhereTwoSegmentsMeet)
{
    std::vector<brs1_xy_point> l;
    for (int i = 0; i <= 20; ++i)
        l.push_back({float(i), 0});
    // Starts at 1 so that the turning point (20, 0) isn't repeated and stays at index 20.
    for (int i = 1; i <= 20; ++i)
        l.push_back({20, float(i)});
    const brs1_xy_bezier b(samples(l), 3, 0.25f, 0.5f, 0, 0);
    ASSERT_EQ(cornerCount(b), 1);
    EXPECT_EQ(b.samples()[20].c, brs1_lcd_xy_point::corner);
    // Two cubics sharing one point make 4 + 3 = 7, with the shared point at index 3, exactly on
    // the corner sample.
    ASSERT_EQ(b.points().size(), 7u);
    EXPECT_EQ(b.points()[3].x, 20);
    EXPECT_EQ(b.points()[3].y, 0);
    // Point 3 belongs to both loops: the first segment has to stay on y = 0 and the second on x =
    // 20.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(b.points()[size_t(i)].y, 0, 1e-4f);
    for (int i = 3; i < 7; ++i)
        EXPECT_NEAR(b.points()[size_t(i)].x, 20, 1e-4f);

    const brs1_xy_bezier none(samples(l), 3, 0.25f, -1, 0, 0);
    EXPECT_EQ(cornerCount(none), 0);
    // Without a corner the fit still holds the tolerance, with more segments around the bend.
    const auto poly = dense(none);
    for (const auto& s : l)
        EXPECT_LE(distanceToPolyline(s, poly), 0.2501f);
    EXPECT_GT(none.points().size(), 7u);
}

TEST(StrokeFit, SmallInputs)
{
    // The samples lie on y = x, so one cubic is enough and its handles have to lie on that line
    // too.
    const brs1_xy_bezier line(samples({{0, 0}, {1, 1}, {2, 2}}), 3, 0.1f, 0.5f, 0, 0);
    ASSERT_EQ(line.points().size(), 4u);
    for (const auto& p : line.points())
        EXPECT_NEAR(p.x, p.y, 1e-5f);

    // Repeated samples fit as if they were absent.
    const brs1_xy_bezier a(samples({{0, 0}, {3, 1}, {5, 4}, {6, 8}, {9, 9}}), 3, 0.1f, 0.5f, 0, 0);
    const brs1_xy_bezier b(samples({{0, 0}, {0, 0}, {3, 1}, {5, 4}, {5, 4}, {5, 4}, {6, 8}, {9, 9}, {9, 9}}), 3, 0.1f,
                           0.5f, 0, 0);
    ASSERT_EQ(a.points().size(), b.points().size());
    for (size_t i = 0; i < a.points().size(); ++i) {
        EXPECT_EQ(a.points()[i].x, b.points()[i].x);
        EXPECT_EQ(a.points()[i].y, b.points()[i].y);
    }
    // Nine samples go in and the four repeats are dropped, so indexes into samples() need not
    // match the input.
    EXPECT_EQ(b.samples().size(), 5u);

    // Two equal samples reduce to a single point. The degree stays 3, and sampling has to give one
    // output at length 0 and parameter 0.
    const brs1_xy_bezier one(samples({{4, 5}, {4, 5}}), 3, 1, 0.5f, 0, 0);
    ASSERT_EQ(one.points().size(), 1u);
    EXPECT_EQ(one.degree(), 3);
    std::vector<brs1_lb_xy_point> out;
    one.sample_points(0.1f, 0.1f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].l, 0);
    EXPECT_EQ(out[0].b, 0);
    EXPECT_EQ(out[0].x, 4);
    EXPECT_EQ(out[0].y, 5);
}

TEST(StrokeFit, NoiseFilterAndSmoothingStayNearTheStroke)
{
    const auto points = stroke(300, 4);
    const brs1_xy_bezier plain(samples(points), 3, 0.5f, 0.5f, 0, 0);
    // The smoothing fraction is of the whole detail energy, which the stroke's large shape dominates.
    for (float st : {0.0f, 1e-4f}) {
        for (int fn : {0, 4}) {
            // With both filters off the fit would equal plain, and the check for a difference
            // below would fail.
            if (st == 0 && fn == 0)
                continue;
            const brs1_xy_bezier b(samples(points), 3, 0.5f, 0.5f, st, fn);
            // The sizes are compared first, because std::equal with three iterators reads as many
            // points from plain as b has.
            const bool unchanged = b.points().size() == plain.points().size() &&
                                   std::equal(b.points().begin(), b.points().end(), plain.points().begin(),
                                              [](auto& p, auto& q) { return p.x == q.x && p.y == q.y; });
            EXPECT_FALSE(unchanged) << "filters changed nothing";
            const auto poly = dense(b);
            float worst = 0;
            for (const auto& s : points)
                worst = std::max(worst, distanceToPolyline(s, poly));
            // Measured against the unfiltered stroke: the fit tolerance is 0.5, so filtering may
            // add about 1.0.
            EXPECT_LE(worst, 1.5f) << st << " " << fn;
        }
    }
}

TEST(BezierSampling, KnotsAndRefinedPolylines)
{
    const std::vector<brs1_xy_point> p = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 4}};
    const brs1_xy_bezier b(p, 3);
    // The leftover entry shows that sample_points replaces the contents of out and doesn't append.
    std::vector<brs1_lb_xy_point> out = {{9, 9, 9, 9}};
    b.sample_points(0, 0, out);
    ASSERT_EQ(out.size(), 3u);
    // With both tolerances off only the knots come out. The lengths are those of the straight
    // pieces, 3 and then 3 + 4 = 7, and b grows by 1 per segment.
    const float expected[3][4] = {{0, 0, 0, 0}, {3, 1, 3, 0}, {7, 2, 3, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out[size_t(i)].l, expected[i][0]);
        EXPECT_FLOAT_EQ(out[size_t(i)].b, expected[i][1]);
        EXPECT_FLOAT_EQ(out[size_t(i)].x, expected[i][2]);
        EXPECT_FLOAT_EQ(out[size_t(i)].y, expected[i][3]);
    }

    // Length tolerance 1: the largest steps per coordinate are (2, 2), so 3·|(2, 2)| gives 9 steps.
    const std::vector<brs1_xy_point> q = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const brs1_xy_bezier c(q, 3);
    c.sample_points(0, 1, out);
    ASSERT_EQ(out.size(), 10u);
    for (size_t i = 0; i < out.size(); ++i) {
        // The nine steps are even in the parameter, not in arc length, so b is i / 9.
        EXPECT_FLOAT_EQ(out[i].b, float(i) / 9);
        const auto at = evalBezier(q.data(), 3, out[i].b);
        EXPECT_NEAR(out[i].x, at.x, 1e-6f);
        EXPECT_NEAR(out[i].y, at.y, 1e-6f);
        if (i > 0) {
            EXPECT_NEAR(out[i].l - out[i - 1].l, std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y), 1e-5f);
        }
    }
    EXPECT_EQ(brs1_xy_bezier::length_size(q.data(), 3, 1), 9);
    // Second differences (-2, 2) and (-2, -2): |M| = |(2, 2)|.
    EXPECT_EQ(brs1_xy_bezier::flatness_size(q.data(), 3, 0.01f),
              int(std::ceil(std::sqrt(6 * std::sqrt(8.0f) / 0.08f))));
    // A segment of degree 1 is already straight, so one step does for any tolerance. The cubic
    // above needs sqrt(212.1), about 14.6, rounded up to 15.
    EXPECT_EQ(brs1_xy_bezier::flatness_size(q.data(), 1, 0.01f), 1);
}
