/*
 * Checks how raw stroke samples become evenly timed, smoothed points. Smoothing amounts and a
 * version are read from a key-value set by Setup, then Filter turns parallel sample arrays into
 * parallel output arrays matched by index. The local helpers wrap those two steps so that a test
 * can compare results with smoothing on and off. The remaining tests call the kernel, convolution,
 * short-segment, spline and colour-blend functions directly, with inputs small enough to work out
 * by hand.
 */
#include "engine/brushengine/Input.h"
#include "engine/brushengine/Parameters.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using namespace BrushEngine;

// Gathers the output arrays of Filter and FromCubicSpline. Entry k of each filled array belongs to
// the same output point; an attribute that was not supplied leaves its array empty.
struct Filtered {
    std::vector<Vec2f> positions, spares;
    std::vector<float> speeds, pressures, offsets;
    std::vector<ColorRGBA8> colors;
};

// Arguments left out are passed as empty arrays, which Filter takes as absent. The fourth input
// array is passed empty here, so spares comes back empty.
Filtered filter(const Input& input, const std::vector<Vec2f>& positions, const std::vector<float>& times,
                const std::vector<float>& pressures = {}, const std::vector<ColorRGBA8>& colors = {},
                const std::vector<float>& offsets = {})
{
    Filtered out;
    input.Filter(positions, times, pressures, {}, colors, offsets, out.positions, out.speeds, out.pressures, out.spares,
                 out.colors, out.offsets);
    return out;
}

// Turns off the three smoothing stages so that resampling can be checked against exact numbers.
// The sample rate is left alone and stays at 60.
Input unsmoothed(std::uint32_t version)
{
    Parameters p;
    p["inputsmoothing"].SetNumber(0);
    p["inputvelocitysmoothing"].SetNumber(0);
    p["inputpressuresmoothing"].SetNumber(0);
    p["version"].SetNumber(version);
    Input input;
    input.Setup(p);
    return input;
}

TEST(BrushInput, SetupKeepsWhatIsNotGiven)
{
    Input input;
    EXPECT_EQ(input.positionSmoothing(), 1);
    EXPECT_EQ(input.speedSmoothing(), 2);
    EXPECT_EQ(input.pressureSmoothing(), 2);
    EXPECT_EQ(input.sampleRate(), 60);
    EXPECT_EQ(input.version(), 1u);
    Parameters p;
    p["inputsmoothing"].SetNumber(3);
    p["inputpressuresmoothing"] = "5"; // wrong kind: keeps the current value
    p["version"].SetNumber(2);
    EXPECT_TRUE(input.Setup(p));
    EXPECT_EQ(input.positionSmoothing(), 3);
    EXPECT_EQ(input.pressureSmoothing(), 2);
    EXPECT_EQ(input.version(), 2u);
    // An empty set does not act alike on the two values: the smoothing stays at 3, but the version
    // falls back to 1. A caller that needs version 2 has to give it at each Setup.
    EXPECT_TRUE(input.Setup(Parameters()));
    EXPECT_EQ(input.positionSmoothing(), 3);
    EXPECT_EQ(input.version(), 1u);
}

TEST(BrushInput, ResamplesAtSixtyPerSecond)
{
    // Two samples 50 ms apart: outputs at 0, 16.67 and 33.33 ms, then the raw last sample from version 2.
    const std::vector<Vec2f> positions{{0, 0}, {50, 0}};
    // Times are in milliseconds. The third step of 16.67 ms would land on the last sample at 50,
    // and version 1 stops before it.
    const std::vector<float> times{0, 50};
    const std::vector<float> pressures{0, 500};
    const std::vector<ColorRGBA8> colors{{0, 0, 0, 255}, {255, 255, 255, 255}};
    const std::vector<float> offsets{1, 4};
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        const Filtered out = filter(unsmoothed(version), positions, times, pressures, colors, offsets);
        const std::size_t count = version == 1 ? 3 : 4;
        ASSERT_EQ(out.positions.size(), count);
        ASSERT_EQ(out.pressures.size(), count);
        ASSERT_EQ(out.colors.size(), count);
        ASSERT_EQ(out.offsets.size(), count);
        ASSERT_EQ(out.speeds.size(), count);
        // The fourth value is read only for version 2, where the count is 4.
        const float expected[] = {0, 50.0f / 3, 100.0f / 3, 50};
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_NEAR(out.positions[k].x, expected[k], 1e-4f) << k;
            // Pressure runs from 0 to 500 while x runs from 0 to 50, so it is ten times x at each
            // output.
            EXPECT_NEAR(out.pressures[k], expected[k] * 10, 1e-3f) << k;
            // Offsets run from 1 to 4 over the same 50 units; at x = 16.67 that gives 1 + 1 = 2.
            EXPECT_NEAR(out.offsets[k], 1 + expected[k] * 3 / 50, 1e-5f) << k;
        }
        EXPECT_EQ(out.colors[1].r, 84); // w = 85: 255 × 85 >> 8
        // 50/3 units per sample at 60 samples per second; the last speed repeats the one before.
        EXPECT_NEAR(out.speeds[0], 1000, 0.05f);
        EXPECT_EQ(out.speeds[count - 1], out.speeds[count - 2]);
        EXPECT_TRUE(out.spares.empty());
    }
    // Arrays of another length are treated as absent.
    const Filtered out = filter(unsmoothed(1), positions, times, {1}, {});
    // One pressure for two positions: the output is left empty rather than padded or stretched.
    EXPECT_TRUE(out.pressures.empty());
}

TEST(BrushInput, SingleAndSimultaneousSamples)
{
    // Uses default smoothing, so a kernel wider than the stroke runs over a single point.
    const Filtered single = filter(Input(), {{3, 4}}, {7}, {250});
    ASSERT_EQ(single.positions.size(), 1u);
    // Smoothing one point leaves it, within the rounding of the kernel's sum.
    EXPECT_NEAR(single.positions[0].x, 3, 1e-5f);
    EXPECT_NEAR(single.positions[0].y, 4, 1e-5f);
    // With no second point there is no distance to measure, and the speed is exactly 0.
    EXPECT_EQ(single.speeds, std::vector<float>{0});
    ASSERT_EQ(single.pressures.size(), 1u);
    EXPECT_NEAR(single.pressures[0], 250, 1e-3f);

    // Both samples have time 10, so the stroke lasts no time and version 1 outputs nothing at all.
    // Version 2 still adds the raw last sample, which gives the single point {5, 5} below.
    EXPECT_TRUE(filter(unsmoothed(1), {{0, 0}, {5, 5}}, {10, 10}).positions.empty());
    EXPECT_TRUE(filter(unsmoothed(1), {{0, 0}, {5, 5}}, {10, 10}).speeds.empty());
    const Filtered last = filter(unsmoothed(2), {{0, 0}, {5, 5}}, {10, 10});
    ASSERT_EQ(last.positions.size(), 1u);
    EXPECT_EQ(last.positions[0], (Vec2f{5, 5}));
    EXPECT_TRUE(filter(Input(), {}, {}).positions.empty());
}

TEST(BrushInput, GaussianAndConvolution)
{
    std::vector<float> kernel;
    MakeGausian(1, kernel);
    // Three weights on each side of the middle one, so index 3 is the peak. The weights sum to 1,
    // which keeps a constant input constant.
    ASSERT_EQ(kernel.size(), 7u);
    EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0f), 1, 1e-6f);
    EXPECT_EQ(kernel[0], kernel[6]);
    EXPECT_GT(kernel[3], kernel[2]);
    // The same vector is passed again: its old 7 weights are replaced, not added to.
    MakeGausian(1.5f, kernel);
    EXPECT_EQ(kernel.size(), 13u);

    // Ends are clamped: a constant stays constant, a step is smoothed symmetrically.
    const std::vector<float> box{0.25f, 0.5f, 0.25f};
    std::vector<float> out;
    ConvolutionFilterf({2, 2, 2}, out, box, 1);
    EXPECT_EQ(out, (std::vector<float>{2, 2, 2}));
    // At index 1: 0.25 × 0 + 0.5 × 0 + 0.25 × 4 = 1. At index 3 the missing right neighbour is
    // taken as the end value 4, so the result is 1 + 2 + 1 = 4.
    ConvolutionFilterf({0, 0, 4, 4}, out, box, 1);
    EXPECT_EQ(out, (std::vector<float>{0, 1, 3, 4}));
    std::vector<Vec2f> points;
    // Each axis is filtered on its own. For the first point x = 0.25 × 4 = 1 and y = 0.25 × 8 +
    // 0.5 × 8 = 6, the end point standing in for its missing neighbour.
    ConvolutionFilterVec2f({{0, 8}, {4, 0}}, points, box, 1);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (Vec2f{1, 6}));
    EXPECT_EQ(points[1], (Vec2f{3, 2}));
    float strided[4] = {-1, -1, -1, -1};
    const float in[2] = {0, 4};
    // Only the output is strided: the two inputs are read next to each other, while results go to
    // slots 0 and 2. The -1 left in slot 1 shows that the gap is not written.
    ConvolutionFilterf(in, strided, 2, 2, box.data(), box.size(), 1);
    EXPECT_EQ(strided[0], 1);
    EXPECT_EQ(strided[1], -1);
    EXPECT_EQ(strided[2], 3);
}

TEST(BrushInput, SmoothingTouchesPositionsPressuresAndSpeedsOnly)
{
    std::vector<Vec2f> positions;
    std::vector<float> times, pressures;
    std::vector<ColorRGBA8> colors;
    for (int i = 0; i < 20; ++i) {
        positions.push_back({float(i * 10), i % 2 ? 5.0f : -5.0f});
        // Samples are spaced one output step apart, so resampling alone leaves the zigzag nearly
        // as it was and any flattening comes from the smoothing.
        times.push_back(float(i) * 1000 / 60);
        pressures.push_back(i % 2 ? 500 : 0);
        colors.push_back({std::uint8_t(i), 0, 0, 255});
    }
    const Filtered raw = filter(unsmoothed(1), positions, times, pressures, colors);
    const Filtered smooth = filter(Input(), positions, times, pressures, colors);
    ASSERT_EQ(raw.positions.size(), smooth.positions.size());
    // The raw y swings between -5 and 5, so a size below 4 at an inner point shows that the kernel
    // has mixed in its neighbours.
    EXPECT_LT(std::abs(smooth.positions[10].y), 4.0f);
    // Raw pressures are 0 or 500; smoothing has to pull index 10 well away from both ends.
    EXPECT_LT(smooth.pressures[10], 400);
    EXPECT_GT(smooth.pressures[10], 100);
    for (std::size_t k = 0; k < raw.colors.size(); ++k) {
        // Colours must match exactly, as they are resampled but pass through no kernel.
        EXPECT_EQ(raw.colors[k], smooth.colors[k]);
    }
}

TEST(BrushInput, RemovesShortSegments)
{
    std::vector<Vec2f> positions{{0, 0}, {0.2f, 0}, {0.6f, 0}, {0.7f, 0}};
    std::vector<float> speeds{1, 2, 3, 4}, pressures{10, 20, 30, 40}, offsets;
    std::vector<Vec2f> spares{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    std::vector<ColorRGBA8> colors;
    // Distance is measured from the last point kept, not from the previous input. 0.2 is dropped,
    // 0.6 is kept because it lies 0.6 from 0, and 0.7 is dropped although it is the last point.
    // The filled attribute arrays lose the same entries, and the empty ones stay empty.
    Input::RemoveShortLineSegmentsInPlace(0.5f, positions, speeds, pressures, spares, colors, offsets);
    EXPECT_EQ(positions, (std::vector<Vec2f>{{0, 0}, {0.6f, 0}}));
    EXPECT_EQ(speeds, (std::vector<float>{1, 3}));
    EXPECT_EQ(pressures, (std::vector<float>{10, 30}));
    EXPECT_EQ(spares, (std::vector<Vec2f>{{1, 1}, {3, 3}}));
    EXPECT_TRUE(colors.empty());
    EXPECT_TRUE(offsets.empty());

    // Comparisons with NaN are false, so the length test must drop a point when the comparison
    // fails. The next point is then measured from {0, 0} and kept.
    std::vector<Vec2f> withNaN{{0, 0}, {std::nanf(""), 0}, {1, 0}};
    std::vector<float> s{0, 0, 0};
    Input::RemoveShortLineSegmentsInPlace(0.5f, withNaN, s, pressures, spares, colors, offsets);
    EXPECT_EQ(withNaN, (std::vector<Vec2f>{{0, 0}, {1, 0}}));
}

TEST(BrushInput, CubicSplineThereAndBack)
{
    std::vector<Vec2f> controls;
    // Two points are too few: the call returns false and writes no controls.
    EXPECT_FALSE(Input::ToCubicSpline(1, {{0, 0}, {1, 0}}, controls));
    EXPECT_TRUE(controls.empty());
    ASSERT_TRUE(Input::ToCubicSpline(1, {{0, 0}, {1, 0}, {2, 0}}, controls));
    // Two controls for each segment between anchors: 2 × (3 - 1) = 4.
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_NEAR(controls[0].x, 1.0f / 3, 1e-6f);
    EXPECT_NEAR(controls[1].x, 1.0f / 3, 1e-6f);
    EXPECT_NEAR(controls[2].x, 1.8f, 1e-6f);
    EXPECT_NEAR(controls[3].x, 1.8f, 1e-6f);
    for (const Vec2f& c : controls) {
        EXPECT_EQ(c.y, 0);
    }

    // A bent three-point stroke comes back as points on the curve with attributes along it.
    const std::vector<Vec2f> anchors{{0, 0}, {40, 40}, {80, 0}};
    controls.clear();
    ASSERT_TRUE(Input::ToCubicSpline(1, anchors, controls));
    Filtered out;
    Input::FromCubicSpline(2, anchors, controls, {0, 100, 200}, {0, 500, 0}, {},
                           {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}, {}, out.positions, out.speeds,
                           out.pressures, out.spares, out.colors, out.offsets);
    ASSERT_GT(out.positions.size(), 4u);
    // Exact comparison: the end anchors are output unchanged, not evaluated with rounding.
    EXPECT_EQ(out.positions.front(), anchors[0]);
    EXPECT_EQ(out.positions.back(), anchors[2]);
    EXPECT_EQ(out.speeds.size(), out.positions.size());
    EXPECT_EQ(out.pressures.size(), out.positions.size());
    EXPECT_EQ(out.colors.size(), out.positions.size());
    EXPECT_TRUE(out.spares.empty());
    EXPECT_TRUE(out.offsets.empty());
    EXPECT_EQ(out.speeds.back(), 200);
    for (std::size_t k = 1; k < out.speeds.size(); ++k) {
        EXPECT_LE(out.speeds[k - 1], out.speeds[k]); // speeds rise along both segments
    }
    // The search also compares exactly, so the middle anchor has to appear bit for bit. Its index
    // then gives the attributes at that point, which must be the given 500 and 255, not blended
    // values.
    const auto apex = std::find(out.positions.begin(), out.positions.end(), anchors[1]);
    ASSERT_NE(apex, out.positions.end());
    const std::size_t i = std::size_t(apex - out.positions.begin());
    EXPECT_EQ(out.pressures[i], 500);
    EXPECT_EQ(out.colors[i].r, 255);
}

TEST(BrushInput, ColourBlendHalfway)
{
    // Half of 255 is 127.5 and is rounded down, as in (255 × 128) >> 8 = 127. Alpha is 255 at both
    // ends and stays so.
    EXPECT_EQ(BlendColor({0, 0, 0, 255}, {255, 255, 255, 255}, 0.5f), (ColorRGBA8{127, 127, 127, 255}));
}

} // namespace
