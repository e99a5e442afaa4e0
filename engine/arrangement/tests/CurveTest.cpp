#include "engine/arrangement/Curve.h"
#include "engine/arrangement/Painters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Piece = std::array<int, 8>;

// Bernstein form, for comparison with the de Casteljau evaluation.
double bernstein(const Piece& p, int c, double t)
{
    const double u = 1 - t;
    return u * u * u * p[c] + 3 * u * u * t * p[2 + c] + 3 * u * t * t * p[4 + c] + t * t * t * p[6 + c];
}

const Piece curved = {0, 0, 100, 300, 300, 400, 400, 400};

TEST(BezierPiece, EvaluatesEitherCoordinateAndItsDerivative)
{
    for (double t : {0.0, 0.125, 0.3, 0.5, 0.9, 1.0}) {
        EXPECT_NEAR(rartwork::bezier_evaluate(curved.data(), t), bernstein(curved, 0, t), 1e-9);
        EXPECT_NEAR(rartwork::bezier_evaluate(curved.data() + 1, t), bernstein(curved, 1, t), 1e-9);
        const double h = 1e-6;
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(rartwork::bezier_evaluate_derivative(curved.data() + c, t),
                        (bernstein(curved, c, t + h) - bernstein(curved, c, t - h)) / (2 * h), 1e-4);
    }
}

TEST(BezierPiece, SubdivisionRoundsThePartBetweenTwoParameters)
{
    Piece out{};
    rartwork::curve_subdivide(curved.data(), 0, 1, out.data());
    EXPECT_EQ(out, curved);

    const Piece straight = {0, 0, 0, 0, 100, 0, 100, 0};
    rartwork::curve_subdivide(straight.data(), 0, 0.5, out.data());
    EXPECT_EQ(out, (Piece{0, 0, 0, 0, 50, 0, 50, 0}));
    // Half-way points round to even.
    const Piece odd = {0, 0, 0, 0, 5, 3, 5, 3};
    rartwork::curve_subdivide(odd.data(), 0.5, 1, out.data());
    EXPECT_EQ(out, (Piece{2, 2, 2, 2, 5, 3, 5, 3}));

    // A general part follows the piece to within the rounding, also when read backwards.
    for (auto [a, b] : {std::pair{0.2, 0.7}, std::pair{0.9, 0.1}}) {
        rartwork::curve_subdivide(curved.data(), a, b, out.data());
        for (double s : {0.0, 0.25, 0.5, 0.75, 1.0})
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(bernstein(out, c, s), bernstein(curved, c, a + s * (b - a)), 1.0) << a << " " << s;
    }
}

// One curve of one piece, flattened into two monotone segments at its parameter 0.5, each polyline with
// points at quarter steps of its own parameter.
struct SplitCurve {
    rartwork::curve curve;
    rartwork::segment* first;
    rartwork::segment* second;

    explicit SplitCurve(const Piece& p)
    {
        curve.points.assign(p.begin(), p.end());
        first = &curve.segments.emplace_back();
        second = &curve.segments.emplace_back();
        first->next = second;
        second->previous = first;
        fill(*first, 0.0, 0.5);
        fill(*second, 0.5, 1.0);
    }
    void fill(rartwork::segment& s, double t0, double t1)
    {
        s.owner = &curve;
        s.piece = 0;
        s.t0 = t0;
        s.t1 = t1;
        s.parameter_scale = 1 << 20;
        for (int i = 0; i <= 4; ++i) {
            const double u = i / 4.0, t = t0 + u * (t1 - t0);
            s.polyline.push_back(
                {std::nearbyint(bernstein(curve_piece(), 0, t)), std::nearbyint(bernstein(curve_piece(), 1, t))});
            s.parameters.push_back(std::int64_t(u * s.parameter_scale));
        }
    }
    Piece curve_piece() const
    {
        Piece p;
        std::copy(curve.points.begin(), curve.points.end(), p.begin());
        return p;
    }
};

TEST(Segment, ReconstructsParametersOfPointsOnItsPolyline)
{
    SplitCurve c(curved);
    const rartwork::segment& s = *c.first;
    EXPECT_EQ(s.piece_parameter(0), 0.0);
    EXPECT_EQ(s.piece_parameter(2), 0.25);
    EXPECT_EQ(s.reconstruct_parameter(1, s.polyline[1]), s.piece_parameter(1));
    EXPECT_EQ(s.reconstruct_parameter(1, s.polyline[2]), s.piece_parameter(2));
    // A point between two polyline points: the parameter found puts the rounded curve coordinate on the
    // point's coordinate along the longer axis (y here) and stays inside the polyline edge's range.
    const rartwork::point a = s.polyline[1], b = s.polyline[2];
    ASSERT_GT(std::fabs(b.y - a.y), std::fabs(b.x - a.x));
    for (double y = a.y + 1; y < b.y; y += 7) {
        const rartwork::point p{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        const double t = s.reconstruct_parameter(1, p);
        EXPECT_GT(t, s.piece_parameter(1));
        EXPECT_LT(t, s.piece_parameter(2));
        EXPECT_EQ(std::nearbyint(rartwork::bezier_evaluate(curved.data() + 1, t)), y) << y;
    }
    // Beyond the edge's ends the parameter is clamped to them.
    EXPECT_EQ(s.reconstruct_parameter(1, {a.x - 5, a.y - 5}), s.piece_parameter(1));
    EXPECT_EQ(s.reconstruct_parameter(1, {b.x + 5, b.y + 5}), s.piece_parameter(2));
}

TEST(Segment, PolylineEdgeOfNoLengthGivesItsOwnParameter)
{
    // A repeated polyline point must not turn into a parameter of 0/0.
    SplitCurve c(curved);
    rartwork::segment& s = *c.first;
    s.polyline[2] = s.polyline[1];
    const double t = s.reconstruct_parameter(1, {s.polyline[1].x, s.polyline[1].y + 1});
    EXPECT_EQ(t, s.piece_parameter(1));
    int out[8];
    s.reconstruct_curve(1, {s.polyline[1].x, s.polyline[1].y + 1}, 3, s.polyline[4], out);
    EXPECT_EQ(out[0], int(s.polyline[1].x));
    EXPECT_EQ(out[1], int(s.polyline[1].y) + 1);
}

TEST(Segment, ReconstructsTheCubicOfAStretch)
{
    SplitCurve c(curved);
    const rartwork::segment& s = *c.first;
    Piece out{}, expected{};
    // From one polyline point to another: the piece's part between their parameters.
    s.reconstruct_curve(1, s.polyline[1], 3, s.polyline[4], out.data());
    rartwork::curve_subdivide(curved.data(), s.piece_parameter(1), s.piece_parameter(4), expected.data());
    expected[0] = int(s.polyline[1].x), expected[1] = int(s.polyline[1].y);
    expected[6] = int(s.polyline[4].x), expected[7] = int(s.polyline[4].y);
    EXPECT_EQ(out, expected);
    // The ends are the given points rounded, even when they are off the curve.
    s.reconstruct_curve(0, {0.4, -0.4}, 3, {s.polyline[4].x + 0.6, s.polyline[4].y}, out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[6], int(s.polyline[4].x) + 1);

    // Across the two segments of the piece, forwards and backwards.
    const rartwork::segment& t = *c.second;
    c.curve.reconstruct_curve(&s, 1, s.polyline[1], &t, 2, t.polyline[3], out.data());
    rartwork::curve_subdivide(curved.data(), s.piece_parameter(1), t.piece_parameter(3), expected.data());
    EXPECT_EQ(out, expected);
    c.curve.reconstruct_curve(&t, 2, t.polyline[3], &s, 1, s.polyline[1], out.data());
    rartwork::curve_subdivide(curved.data(), t.piece_parameter(3), s.piece_parameter(1), expected.data());
    EXPECT_EQ(out, expected);

    // A straight piece keeps its control points on its ends.
    const Piece line = {0, 0, 0, 0, 400, 200, 400, 200};
    SplitCurve l(line);
    l.first->reconstruct_curve(0, {100, 50}, 3, {180, 90}, out.data());
    EXPECT_EQ(out, (Piece{100, 50, 100, 50, 180, 90, 180, 90}));
}

TEST(Segment, FindsTheAdjacentSegmentAtItsEnds)
{
    using Adjacent = std::pair<const rartwork::segment*, std::size_t>;
    SplitCurve c(curved);
    EXPECT_EQ(c.first->adjacent_segment(4), Adjacent(c.second, 0));
    EXPECT_EQ(c.second->adjacent_segment(0), Adjacent(c.first, 4));
    EXPECT_EQ(c.first->adjacent_segment(2), Adjacent(c.first, 2));
    // The curve's own ends have no neighbour.
    EXPECT_EQ(c.first->adjacent_segment(0), Adjacent(c.first, 0));
    EXPECT_EQ(c.second->adjacent_segment(4), Adjacent(c.second, 4));
}

TEST(Painters, StartsEmpty)
{
    rpainters::rpainters painters(1);
    EXPECT_EQ(painters.capacity(), 1u);
    EXPECT_EQ(painters.painter_count(), 0u);
    EXPECT_EQ(painters.next_identifier(), 0u);
    EXPECT_TRUE(painters.paths().empty());
    EXPECT_TRUE(painters.identifiers().empty());
}

} // namespace
