/*
 * Draws strokes into a group through the strategy and checks the resulting curve, the data along
 * it and whether the group keeps the figure. A stroke passes through `setupStroke`, `beginStroke`,
 * `addSample`, `endStroke` and then `applyStroke` or `cancelStroke`; the fixture does the set-up
 * and its `stroke` helper the middle part. Two tests go below that, one to the builder's rewind
 * and one to the compression itself, while two others reach compression through `applyStroke` with
 * post-fit switched on.
 */
#include "engine/operators/stroke/DynamicStrokeStrategy.h"

#include "engine/geom/Bezier2f.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PaintLayer.h"

#include <gtest/gtest.h>

#include <cmath>

using operators::DynamicStrokeStrategy;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

struct Strategy : DynamicStrokeStrategy {};

// Members are built in the order declared, so `collective` exists before the group is created with
// its address, and it is destroyed after the `group` pointer.
struct Fixture : testing::Test {
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    Strategy strategy;

    void SetUp() override
    {
        strategy.setupStroke(group.get(), shapes::StrokeLayer({0, 0, 0, 1}, 1, false), true, false);
    }
    // Refers to the live figure, so a test that compares before and after has to take a copy
    // first.
    const shapes::Figure& figure() const { return strategy.figure()->figure(); }

    // Samples along a line from a to b, width varying as given.
    void stroke(V2 a, V2 b, int n, float w0, float w1)
    {
        // The first sample goes in with `beginStroke` and n more follow at steps of 0.01 s; at i =
        // n the fraction is 1, so the last one lies at b with width w1.
        strategy.beginStroke(0, a, {w0, 0.5f, -1});
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n);
            strategy.addSample(0.01 * i, a + (b - a) * t, {w0 + (w1 - w0) * t, 0.5f, -1});
        }
        strategy.endStroke(0.01 * (n + 1));
    }
};

} // namespace

using DynamicStrokeStrategyTest = Fixture;

TEST_F(DynamicStrokeStrategyTest, BuildsOneCubicCurveWithWidthFlowAndDistance)
{
    // A 3-4-5 triangle scaled by ten: the line is exactly 50 units long.
    stroke({0, 0}, {30, 40}, 10, 2, 6);
    ASSERT_EQ(group->numChildren(), 1u);
    const shapes::Figure& f = figure();
    ASSERT_EQ(f.path().size(), 1u);
    const shapes::Curve& c = f.path()[0];
    const shapes::CurveData& d = f.data().curves[0];
    EXPECT_EQ(c.degree, 3);
    EXPECT_EQ(d.degree, 1);
    EXPECT_EQ(f.data().dimension, 3);
    // Linear data holds one value per joint, so n pieces need n + 1 values.
    ASSERT_EQ(d.values.size(), std::size_t(c.numSegments()) + 1);
    EXPECT_EQ(c.points.front(), (V2{0, 0}));
    EXPECT_FLOAT_EQ(d.values[0][2], 1); // half the first width
    for (std::size_t i = 1; i < d.values.size(); ++i) {
        // The line is straight, so the chord of a piece equals its arc length and can be held
        // against the rise in the distance component.
        const float chord = geom::distance(c.points[3 * (i - 1)], c.points[3 * i]);
        EXPECT_NEAR(d.values[i][2] - d.values[i - 1][2], chord, 1e-4) << i;
        EXPECT_EQ(d.values[i][1], 0.5f);
    }
    EXPECT_NEAR(d.values.back()[2], 1 + 50, 1e-3);
    EXPECT_EQ(f.paint().strokeLayer().width(), 6); // raised to the widest sample
    EXPECT_TRUE(strategy.applyStroke(1));
    EXPECT_EQ(group->numChildren(), 1u);
}

TEST_F(DynamicStrokeStrategyTest, StrokeOutsideTheCanvasIsRejectedAndOneCrossingItIsKept)
{
    struct Case {
        V2 a, b;
        bool kept;
    };
    const Case cases[] = {
        {{500, 500}, {600, 520}, false},
        {{-50, 50}, {50, 50}, true},   // starts outside, crosses in
        {{103, 50}, {103, 90}, true},  // within a width of the edge
        {{110, 50}, {110, 90}, false}, // beyond it
    };
    for (const auto& c : cases) {
        // A strategy and group of its own for each case, so the child count starts from nothing
        // and an earlier verdict cannot leak in.
        Strategy s;
        auto g = graphics::Group::create(&collective);
        s.setClipRect({0, 100, 0, 100});
        s.setupStroke(g.get(), shapes::StrokeLayer({0, 0, 0, 1}, 4, false), true, false);
        s.beginStroke(0, c.a, {4, 1, -1});
        for (int i = 1; i <= 10; ++i)
            s.addSample(0.01 * i, c.a + (c.b - c.a) * (float(i) / 10), {4, 1, -1});
        s.endStroke(0.2);
        // The result and the group must agree: a rejected stroke also takes its figure out of the
        // group.
        EXPECT_EQ(s.applyStroke(1), c.kept) << c.a[0];
        EXPECT_EQ(g->numChildren(), c.kept ? 1u : 0u) << c.a[0];
    }
}

// Two ways of losing the figure, by cancelling and by removal from outside. In both, `applyStroke`
// must return false and the group must stay empty.
TEST_F(DynamicStrokeStrategyTest, CancelAndAFigureRemovedBehindTheStrategysBack)
{
    stroke({0, 0}, {10, 0}, 4, 2, 2);
    strategy.cancelStroke();
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_FALSE(strategy.applyStroke(1));

    strategy.setupStroke(group.get(), shapes::StrokeLayer({0, 0, 0, 1}, 1, false), true, false);
    // Takes out the figure that `setupStroke` has just added, before the stroke begins.
    group->removeLastChild();
    stroke({0, 0}, {10, 0}, 4, 2, 2); // ignored: nothing to prepare
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_FALSE(strategy.applyStroke(1));
}

TEST_F(DynamicStrokeStrategyTest, RewindTakesBackPiecesAcrossSubpaths)
{
    // This builder works on the figure that the fixture's set-up left in the group, which is why
    // `figure()` shows its result.
    operators::DynamicStrokeBuilder builder;
    ASSERT_TRUE(builder.prepare(group.get()));
    auto sample = [](V2 p, float w) {
        operators::inputfilters::PointSample s;
        s.position = p;
        s.attrs = {w, 1, 0};
        return s;
    };
    builder.moveTo(sample({0, 0}, 2));
    const V2 c1[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    builder.curveTo(sample({3, 0}, 2), c1);
    builder.moveTo(sample({10, 0}, 2));
    const V2 c2[4] = {{10, 0}, {11, 0}, {12, 0}, {13, 0}};
    builder.curveTo(sample({13, 0}, 2), c2);
    builder.curveTo(sample({16, 0}, 2), c2); // geometry is taken as given
    // Moves count too: two moves and three curves make 5.
    EXPECT_EQ(builder.entered, 5);
    // Two pieces, then the second curve's start point, then one piece of the first curve.
    builder.rewind(4);
    const shapes::Figure& f = figure();
    ASSERT_EQ(f.path().size(), 1u);
    EXPECT_EQ(f.path()[0].points.size(), 1u);
    EXPECT_EQ(f.data().curves[0].values.size(), 1u);
    EXPECT_EQ(builder.entered, 1);
    // Asks for more than the one entry left, so the rewind has to stop at an empty path with the
    // count at 0, not below.
    builder.rewind(5);
    EXPECT_TRUE(f.path().empty());
    EXPECT_EQ(builder.entered, 0);
}

namespace {

// The data triple at arc length b of a curve with degree-1 or cubic data.
V3 dataAt(const shapes::Curve& c, const shapes::CurveData& d, float b)
{
    for (int i = 0; i < c.numSegments(); ++i) {
        const V2* p = c.points.data() + 3 * i;
        const float l = geom::Bezier2f::length(p, 0, 1, 0.001f);
        // The last piece takes whatever is left, so a b slightly past the end through rounding
        // still lands on the curve, and the min holds it there.
        if (b <= l || i + 1 == c.numSegments()) {
            const float t = geom::Bezier2f::length_to_t(p, std::min(b, l), 0.001f);
            // Linear data advances one value per piece, cubic data three, sharing the value at
            // each joint as the points do.
            if (d.degree == 1)
                return geom::Bezier<1, V3>::eval(d.values.data() + i, t);
            return geom::Bezier<3, V3>::eval(d.values.data() + 3 * i, t);
        }
        b -= l;
    }
    return d.values.back();
}

float curveLength(const shapes::Curve& c)
{
    float l = 0;
    for (int i = 0; i < c.numSegments(); ++i)
        l += geom::Bezier2f::length(c.points.data() + 3 * i, 0, 1, 0.001f);
    return l;
}

} // namespace

// The arc has radius 100 and spans 3 radians, so it is about 300 units long in steps of 1.5; width
// goes from 2 up to 8 and back to about 2.8, flow from 1 down to 0.7.
TEST_F(DynamicStrokeStrategyTest, CompressionKeepsAttributesWithinTolerance)
{
    // A smooth arc of many short pieces with a width that swells and a flow that fades.
    const int n = 200;
    strategy.beginStroke(0, {100, 0}, {2, 1, -1});
    for (int i = 1; i <= n; ++i) {
        const float a = float(i) / float(n) * 3.0f;
        const float w = 2 + 6 * std::sin(a);
        strategy.addSample(0.01 * i, {100 * std::cos(a), 100 * std::sin(a)}, {w, 1 - 0.3f * a / 3, -1});
    }
    strategy.endStroke(0.01 * (n + 1));
    // Copied because `applyStroke` changes the figure or replaces it.
    const shapes::Figure before = figure();
    strategy.setPostFit(true);
    const float s = 1;
    ASSERT_TRUE(strategy.applyStroke(s));
    // If the group came back empty, `before` stands in and the check on the piece count fails,
    // instead of a read from an empty list.
    const shapes::Figure& after =
        group->children().empty() ? before : static_cast<graphics::FigureGraphic&>(group->getLastChild()).figure();
    const shapes::Curve& c0 = before.path()[0];
    const shapes::Curve& c1 = after.path()[0];
    const shapes::CurveData& d0 = before.data().curves[0];
    const shapes::CurveData& d1 = after.data().curves[0];
    EXPECT_LT(c1.numSegments(), c0.numSegments() / 4);
    EXPECT_EQ(d1.degree, 3);
    // Cubic data needs 3n + 1 values for n pieces, like the points themselves.
    EXPECT_EQ(d1.values.size(), std::size_t(3 * c1.numSegments() + 1));
    EXPECT_EQ(d1.values.front(), d0.values.front());
    EXPECT_EQ(d1.values.back(), d0.values.back());
    const float l0 = curveLength(c0), l1 = curveLength(c1);
    EXPECT_NEAR(l1, l0, 0.01 * l0);
    for (int k = 1; k < 100; ++k) {
        const float f = float(k) / 100;
        // Compared at equal fractions of each curve's own length, since the lengths may differ by
        // up to 1%, about 3 units, and equal distances would drift apart towards the end.
        const V3 a = dataAt(c0, d0, f * l0), b = dataAt(c1, d1, f * l1);
        // The tolerances plus what the small difference in length moves along the stroke.
        EXPECT_NEAR(b[0], a[0], s / 4 + 0.1f) << f;
        EXPECT_NEAR(b[1], a[1], 0.05f + 0.01f) << f;
    }
}

// A single piece cannot be replaced by fewer, so the points must stay equal to the copy and the
// data must stay linear instead of becoming cubic.
TEST_F(DynamicStrokeStrategyTest, CompressionWithLimitLeavesAStrokeThatCannotShrink)
{
    stroke({0, 0}, {10, 0}, 1, 2, 2);
    const shapes::Figure before = figure();
    ASSERT_EQ(before.path()[0].numSegments(), 1);
    operators::algorithms::compressStroke(*strategy.figure(), 1, true, true);
    EXPECT_EQ(figure().path()[0].points, before.path()[0].points);
    EXPECT_EQ(figure().data().curves[0].degree, 1);
}

TEST_F(DynamicStrokeStrategyTest, StrokeTheFitterRejectsIsKeptUncompressed)
{
    // A pen trembling by a thousandth of a unit far from the origin: rounding collapses the refitted curve to a
    // point while its samples still have length, and the fitter gives up on it.
    const V2 base{5000, 8000};
    strategy.beginStroke(0, base, {2, 0.5f, -1});
    // x flips with every sample and y with every second one, so the pen visits the four corners of
    // a tiny square over and over.
    for (int i = 1; i <= 40; ++i)
        strategy.addSample(0.01 * i, base + V2{float(i % 2), float(i / 2 % 2)} * 1e-3f, {2, 0.5f, -1});
    strategy.endStroke(0.41);
    const shapes::Figure before = figure();
    strategy.setPostFit(true);
    // Failing to compress must not cost the stroke: it is still applied, with points and data
    // equal to the copy taken before.
    EXPECT_TRUE(strategy.applyStroke(1));
    ASSERT_EQ(group->numChildren(), 1u);
    const auto& after = static_cast<graphics::FigureGraphic&>(group->getLastChild()).figure();
    EXPECT_EQ(after.path()[0].points, before.path()[0].points);
    EXPECT_EQ(after.data().curves[0].values, before.data().curves[0].values);
}
