/*
 * Checks the per-point values that Stroker prepares before any mesh is built: directions,
 * half-widths, opacities, arc lengths and colours. Tests build Parameters with brush, run them
 * through prepare and compare the arrays with values worked out by hand. The static helpers for
 * tangents and end ramps are also called directly, so that their arithmetic can be checked apart
 * from a whole stroke.
 */
#include "engine/brushengine/Stroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace BrushEngine;

// Owns the five arrays that PreTriangulate fills, in the order in which it takes them.
struct Prepared {
    std::vector<Vec2f> D;
    std::vector<float> W, O, L;
    std::vector<ColorRGBA8> C;
};

Prepared prepare(const Parameters& p, const std::vector<Vec2f>& points, const std::vector<float>& pressures = {},
                 std::vector<float> speeds = {}, const std::vector<ColorRGBA8>& colors = {},
                 const std::vector<float>& offsets = {})
{
    Stroker stroker;
    stroker.Setup(p);
    // Speeds left out become zeros, one per point. Pressures, colours and offsets stay empty,
    // which is how a test says that the stroke has none.
    if (speeds.empty()) {
        speeds.assign(points.size(), 0);
    }
    Prepared out;
    stroker.PreTriangulate(points, pressures, speeds, colors, offsets, out.D, out.W, out.O, out.L, out.C);
    return out;
}

std::vector<Vec2f> line(int count, float spacing)
{
    std::vector<Vec2f> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({float(i) * spacing, 0});
    }
    return points;
}

Parameters brush(std::initializer_list<std::pair<const char*, double>> numbers)
{
    Parameters p;
    p["widthscale"].SetNumber(0.1); // half-widths bounded to [0.05, 50]
    p["minwidth"].SetNumber(0);
    // Runs after the defaults, so a test can override them, as the one that passes widthscale 1
    // does.
    for (const auto& [key, value] : numbers) {
        p[key].SetNumber(value);
    }
    return p;
}

TEST(BrushPreparation, ResponsesToPressureSpeedAndEnds)
{
    // Smoothstep at 0.75, which is 0.5625 × 1.5 = 0.84375.
    const float smooth075 = 0.75f * 0.75f * (3 - 2 * 0.75f);
    struct Case {
        const char* name;
        Parameters params;
        std::vector<Vec2f> points;
        std::vector<float> pressures, speeds;
        std::vector<float> expectedW; // at the points listed, for width 10 unless given
    };
    // Takes the parameters by value and returns them, so calls can be nested to set several flags.
    auto withFlag = [](Parameters p, const char* key) {
        p[key].SetBoolean(true);
        return p;
    };
    // Width 10 means a base half-width of 5. A pressure response scales it about half pressure,
    // 250 of 500: with −50, pressure 0 gives 5 × 1.5 = 7.5 and pressure 1 gives 5 × 1.498 = 7.49.
    // The speed case is 5 + 10 × 0.5 × 8 = 45. A minwidth of 80 holds the half-width at 80% of 5,
    // so 4 wins over the halved 2.5. In the taper case the middle point is 15 units from both
    // ends, 0.75 of a 20-unit ramp, and is scaled once for each end.
    const Case cases[] = {
        {"half pressure leaves the width",
         brush({{"width", 10}, {"pressurewidth", 100}}),
         line(3, 5),
         {250, 250, 250},
         {},
         {5, 5, 5}},
        {"full pressure doubles it",
         brush({{"width", 10}, {"pressurewidth", 100}}),
         line(3, 5),
         {500, 500, 500},
         {},
         {10, 10, 10}},
        {"negative response at full pressure",
         brush({{"width", 10}, {"pressurewidth", -100}}),
         line(3, 5),
         {500, 500, 500},
         {},
         {0.05f, 0.05f, 0.05f}},
        {"negative response at no pressure",
         brush({{"width", 10}, {"pressurewidth", -50}}),
         line(3, 5),
         {0, 1, 0},
         {},
         {7.5f, 7.49f, 7.5f}},
        {"pressure sets the width",
         withFlag(brush({{"width", 10}}), "pspressurewidth"),
         line(3, 5),
         {100, 250, 500},
         {},
         {1, 2.5f, 5}},
        {"speed clamps to 8",
         brush({{"width", 10}, {"velocitywidth", 50}}),
         line(3, 5),
         {},
         {20000, 20000, 20000},
         {45, 45, 45}},
        {"no pressure with aipressurewidth 0 halves",
         brush({{"width", 10}, {"aipressurewidth", 0}}),
         line(3, 5),
         {},
         {},
         {2.5f, 2.5f, 2.5f}},
        {"zero pressure width with pressure",
         brush({{"width", 10}, {"aipressurewidth", 0}}),
         line(3, 5),
         {0, 250, 500},
         {},
         {0.05f, 2.5f, 5}},
        {"the floor", brush({{"width", 10}, {"aipressurewidth", 0}, {"minwidth", 80}}), line(3, 5), {}, {}, {4, 4, 4}},
        {"taper on three widths",
         withFlag(brush({{"width", 10}}), "taper"),
         line(3, 15),
         {},
         {},
         {0.05f, 5 * smooth075 * smooth075, 0.05f}},
        {"a 0.8-unit stroke gets no ramps",
         withFlag(withFlag(brush({{"width", 10}}), "taper"), "fade"),
         line(3, 0.4f),
         {},
         {},
         {0.05f, 0.05f, 0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Prepared out = prepare(c.params, c.points, c.pressures, c.speeds);
        // Stops before the loop if the sizes differ, since it indexes both arrays.
        ASSERT_EQ(out.W.size(), c.expectedW.size());
        for (std::size_t k = 0; k < out.W.size(); ++k) {
            EXPECT_NEAR(out.W[k], c.expectedW[k], 1e-5f) << k;
        }
    }
}

TEST(BrushPreparation, DegenerateStrokes)
{
    Parameters p = brush({{"width", 10}, {"opacity", 40}});
    Prepared one = prepare(p, {{3, 3}});
    ASSERT_EQ(one.D.size(), 1u);
    // A single point has no way to go, so its direction falls back to +x.
    EXPECT_EQ(one.D[0], (Vec2f{1, 0}));
    EXPECT_EQ(one.W[0], 5);
    EXPECT_FLOAT_EQ(one.O[0], 0.4f);
    EXPECT_EQ(one.L[0], 0);
    EXPECT_EQ(one.C[0], ColorRGBA8::FromPacked(0xFF000000u));

    p["taper"].SetBoolean(true);
    p["fade"].SetBoolean(true);
    // 10% of the half-width 5 is the 0.5 expected next. Opacity has no such floor, so fade takes
    // it to 0.
    p["minwidth"].SetNumber(10);
    one = prepare(p, {{3, 3}});
    EXPECT_EQ(one.W[0], 0.5f); // raised to the floor
    EXPECT_EQ(one.O[0], 0);
    p["widthscale"].SetNumber(4);
    EXPECT_EQ(prepare(p, {{3, 3}}).W[0], 2); // and to width scale / 2

    // A long stroke with fade and taper: the ramps are applied.
    const Prepared ramped = prepare(p, line(21, 2));
    EXPECT_EQ(ramped.O.front(), 0);
    EXPECT_EQ(ramped.O.back(), 0);
    EXPECT_FLOAT_EQ(ramped.O[10], 0.4f);
    EXPECT_EQ(ramped.W.front(), 2);

    EXPECT_TRUE(prepare(p, {}).W.empty());
}

TEST(BrushPreparation, OffsetsColoursAndBounds)
{
    Parameters p = brush({{"width", 10}, {"opacity", 100}, {"velocityopacity", 100}, {"widthscale", 1}});
    const std::vector<ColorRGBA8> colors{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const Prepared out = prepare(p, line(3, 5), {}, {4000, 0, 0}, colors, {1, 2, 3});
    // Offsets are added to the half-width in units: 5 + 1, 5 + 2, 5 + 3.
    EXPECT_EQ(out.W, (std::vector<float>{6, 7, 8}));
    EXPECT_EQ(out.C, colors);
    EXPECT_EQ(out.O[0], 1); // 1 + 2 clamps to 1
    EXPECT_EQ(out.L, (std::vector<float>{0, 5, 10}));

    p["width"].SetNumber(2000);
    // Half of 2000 would be 1000. The upper bound grows with the width scale: 50 at 0.1, 500 at 1.
    EXPECT_EQ(prepare(p, line(3, 5)).W[1], 500);
}

TEST(BrushPreparation, VersionTwoDirections)
{
    Parameters p = brush({{"version", 2}});
    // A right angle: directions turn smoothly from +x to +y.
    const Prepared corner = prepare(p, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_NEAR(Length(corner.D[1]), 1, 1e-6f);
    EXPECT_GT(corner.D[1].x, 0.5f);
    EXPECT_GT(corner.D[1].y, 0.5f);
    EXPECT_GT(corner.D[0].x, corner.D[0].y);
    EXPECT_LT(corner.D[2].x, corner.D[2].y);

    // Straight back on itself: the turning point's direction starts across the outgoing way.
    const Prepared back = prepare(p, {{0, 0}, {10, 0}, {0, 0.1f}});
    // The ways in and out nearly cancel, so their plain sum would be close to zero, yet each
    // direction must still have length 1.
    for (const Vec2f& d : back.D) {
        EXPECT_NEAR(Length(d), 1, 1e-5f);
    }
}

void expectNear(Vec2f actual, Vec2f expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST(BrushPreparation, VersionOneTangentsFromArcLength)
{
    // A polyline along x, then up: within 16 units of the start A is P[0].
    const std::vector<Vec2f> P{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}};
    std::vector<float> L{0, 10, 20, 30, 40};
    // Arc lengths before the start or past the end give the end points themselves, with no
    // extrapolation.
    EXPECT_EQ(Stroker::EvalLineSegements_Broken(P, L, -6, 1), P[0]);
    EXPECT_EQ(Stroker::EvalLineSegements_Broken(P, L, 50, 1), P[4]);
    // Going forward, 26 lies between the arc lengths 20 and 30, so t = 0.6 on the segment from
    // (20, 0) to (20, 10).
    expectNear(Stroker::EvalLineSegements_Broken(P, L, 26, 1), {20, 6});
    expectNear(Stroker::EvalLineSegements_Broken(P, L, 26, -1), {20, 6}); // hint n / 2
    // Backward: the first j ≤ s is found, and t is taken with the inverted denominator, so the point lies
    // behind P[j]: s = 14 from hint 3 gives j = 1, t = 4 / −10, P[1] − 0.4 × (P[2] − P[1]).
    expectNear(Stroker::EvalLineSegements_Broken(P, L, 14, 3), {6, 0});
    // Going back as far as point 0 gives P[0] itself. The formula above would give t = 4 / −10 and
    // the point (−4, 0).
    EXPECT_EQ(Stroker::EvalLineSegements_Broken(P, L, 4, 1), P[0]);

    // brush({}) sets no version and still gets these tangents. Each runs from A, 16 units back
    // along the stroke, to B, 16 units ahead.
    const Prepared out = prepare(brush({}), P);
    // Point 0: A = P[0], B at arc length 16 = (16, 0).
    EXPECT_EQ(out.D[0], (Vec2f{1, 0}));
    // Point 1 (L = 10): A = P[0] still, B at arc 26 = (20, 6).
    const Vec2f d1 = Unit(Vec2f{20, 6});
    EXPECT_NEAR(out.D[1].x, d1.x, 1e-6f);
    EXPECT_NEAR(out.D[1].y, d1.y, 1e-6f);
}

TEST(BrushPreparation, ModulationFunctions)
{
    EXPECT_EQ(ModFuncLinear(0.25f), 0.25f);
    EXPECT_NEAR(ModFuncCosineSmooth(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ModFuncSine(1), 1, 1e-6f);
    EXPECT_EQ(ModFuncSmoothstep(0.5f), 0.5f);
    // Points near both ends are multiplied twice.
    std::vector<float> values(3, 1);
    // The ramp of 4 is longer than the stroke of 2, so the middle value lies on both ramps, a
    // quarter of the way up each.
    Stroker::ModulateEnds(values, {0, 1, 2}, 4, kModFuncLinear);
    EXPECT_EQ(values, (std::vector<float>{0, 0.25f * 0.25f, 0}));
}

} // namespace
