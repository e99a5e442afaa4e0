/*
 * Checks with small literal numbers how a marker stroke's width and flow are shaped at its start,
 * tail and corners, then how whole strokes leave the interpreter and reach a surface. The first
 * three tests call the dynamics directly, without the fixtures' graphics context. The fixtures
 * drive one shared interpreter instance in a fixed order: parameters, clip rectangle, setupStroke,
 * beginStroke, addSample, endStroke. The finished figure is then read from the last child of the
 * fixture's group. Because the instance outlives a single test, both stroke() helpers set
 * parameters and clip again before starting.
 */
#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/marker/CopicStrokeInterpreter.h"
#include "engine/operators/marker/CopicStrokeInterpreterImpl.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/MarkerShading.h"

namespace strokes_test {
namespace {

using operators::CopicStrokeInterpreter;
using Dynamics = CopicStrokeInterpreter::Impl::Dynamics;

TEST(CopicDynamicsTest, StartRampAndWidthTable)
{
    Dynamics d;
    // The triple is width, flow and a third value, and apply() rewrites it in place. It has to be
    // refilled before each call, or one case's result would feed the next.
    V3 attrs{10, 0.5f, -1};
    d.apply(1, 0, attrs);
    EXPECT_EQ(attrs, (V3{10, 1, 0})) << "default start: no factors";

    d.start.assign(1, 0.5f, 0.2f, 0);
    attrs = V3{10, 0.5f, -1};
    d.apply(0, 0, attrs);
    EXPECT_FLOAT_EQ(attrs[0], 10) << "width factors 1";
    EXPECT_FLOAT_EQ(attrs[1], 0.5f) << "half the flow at ramp 0";

    CopicStrokeInterpreter::StartDynamics start;
    const float breakpoints[4] = {4, 15, 30, 100};
    // The text gives absolute starting widths, one per breakpoint, and the table keeps them as
    // fractions of the breakpoint: 2/4 = 0.5, then 6/15, 12/30 and 40/100, which are all 0.4.
    start.parseWidths(breakpoints, "2 6 12 40");
    const float expected[4] = {0.5f, 0.4f, 0.4f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(start.startWidths.y[i], expected[i]) << i;
    }
    d.start = start;
    attrs = V3{15, 0.5f, -1};
    d.apply(0, 0, attrs);
    EXPECT_FLOAT_EQ(attrs[0], 6) << "a 15-unit marker starts at 40 % of its width";
}

TEST(CopicDynamicsTest, TailExponentFollowsTheTailLength)
{
    Dynamics d;
    V3 attrs{10, 0.8f, 2};
    // Without a taper the third value keeps its 2; the tapering cases below expect it to become 0,
    // even at remaining 1, where width and flow are unchanged.
    d.applyTail(0.5f, 100, attrs);
    EXPECT_EQ(attrs, (V3{10, 0.8f, 2})) << "endScale 1: no taper";
    d.end.assign(0, 50, 0.3f, 1);
    // A larger exponent holds the width longer and then drops it faster. At remaining 0.6 the
    // 100-unit tail is down to r = 0.67, while the 10-unit tail is still at 0.99.
    struct Case {
        float length, exponent;
    } cases[] = {{100, 1.2f}, {10, 5}};
    for (const Case& c : cases) {
        for (const float remaining : {1.0f, 0.6f, 0.2f, 0.0f}) {
            V3 t{10, 0.8f, 2};
            d.applyTail(remaining, c.length, t);
            const float r = float(1 - std::pow(1.0 - remaining, double(c.exponent)));
            // The 3 is the full width 10 times the end scale 0.3. Width therefore runs from 10 at
            // remaining 1 to 3 at remaining 0, while flow runs from 0.8 to nothing.
            EXPECT_NEAR(t[0], 10 * r + 3 * (1 - r), 1e-4) << c.length << " " << remaining;
            EXPECT_NEAR(t[1], 0.8f * r, 1e-5) << c.length << " " << remaining;
            EXPECT_EQ(t[2], 0);
        }
    }
}

TEST(CopicDynamicsTest, CornerPatchesWithinTheAngleRange)
{
    Dynamics d;
    // Ratio lists carry no length; a negative entry ends them, so each of these holds one value.
    const float low[] = {0.5f, -1}, high[] = {1, -1};
    auto patch = [&](float theta) {
        const V2 T1{1, 0}, T2{std::cos(theta), std::sin(theta)};
        shapes::Curve curve;
        shapes::CurveData data;
        d.patchJoin(V2{50, 50}, T1, T2, V3{10, 0.6f, 0}, curve, data);
        return std::pair{curve, data};
    };
    // The angle as the patch measures it from the tangents.
    auto measured = [](float theta) { return std::acos(std::clamp(std::cos(theta), -1.0f, 1.0f)); };
    // The limits are 20 and 160 degrees, both exclusive. They take the same cosine and arccosine
    // round trip as the tangents, since float rounding could otherwise put an angle meant to equal
    // the limit just inside it.
    d.joinPatching.assign(measured(0.34906584f), measured(2.7925267f), low, nullptr, nullptr);
    EXPECT_TRUE(patch(0.34906584f).first.points.empty()) << "exactly the minimum angle";
    EXPECT_TRUE(patch(2.7925267f).first.points.empty()) << "exactly the maximum angle";
    EXPECT_TRUE(patch(float(170 * M_PI / 180)).first.points.empty()) << "a 10 degree bend";
    const auto [curve, data] = patch(float(M_PI / 2));
    ASSERT_EQ(curve.points.size(), 4u) << "a right angle with aspect ratio 0.5 is patched";
    EXPECT_EQ(curve.degree, 3);
    // Doubled end points turn the cubic into a straight segment, so its length is the distance
    // between its ends. The third value of the two data entries has to advance by that same
    // length.
    EXPECT_EQ(curve.points[0], curve.points[1]);
    EXPECT_EQ(curve.points[2], curve.points[3]);
    ASSERT_EQ(data.values.size(), 2u);
    EXPECT_FLOAT_EQ(data.values[0][1], 0.6f);
    EXPECT_NEAR(data.values[1][2] - data.values[0][2],
                std::hypot(curve.points[3][0] - curve.points[0][0], curve.points[3][1] - curve.points[0][1]), 1e-4);
    d.joinPatching.assign(0.34906584f, 2.7925267f, high, nullptr, nullptr);
    EXPECT_TRUE(patch(float(M_PI / 2)).first.points.empty()) << "aspect ratio 1 at a right angle";

    std::vector<float> table;
    const float negative[] = {-1};
    operators::setInterpolationValues(table, negative, 2);
    // A list that ends at once leaves the table with the fallback value, here 2.
    EXPECT_EQ(table, std::vector<float>{2});
    const float three[] = {0, 1, 4, -1};
    operators::setInterpolationValues(table, three, 2);
    // Entries are spread evenly over 0 to 1, so 0, 1, 4 sit at 0, 0.5 and 1. Position 0.25 is
    // halfway between the first two and gives 0.5; positions outside the range take the nearest
    // end entry.
    EXPECT_FLOAT_EQ(operators::interpolate(table, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(operators::interpolate(table, -1), 0);
    EXPECT_FLOAT_EQ(operators::interpolate(table, 2), 4);
}

class CopicInterpreterTest : public StrokerTest {
protected:
    void SetUp() override
    {
        StrokerTest::SetUp();
        sharedFactory();
        // A fatal failure here makes the test framework skip the test body, so no stroke is
        // started without a current context.
        ASSERT_TRUE(context().makeCurrent());
    }

    // The returned reference points into the group's last child, so it is good only while that
    // graphic lives. The cast is unchecked and relies on the stroke having left a FigureGraphic
    // there.
    const shapes::Figure& stroke(const std::vector<V2>& points)
    {
        CopicStrokeInterpreter& marker = CopicStrokeInterpreter::instance();
        CopicStrokeInterpreter::Parameters p;
        const float ratios[] = {0.5f, -1};
        p.joinPatching.assign(0.34906584f, 2.7925267f, ratios, nullptr, nullptr);
        marker.setParameters(p);
        marker.setClipRect(geom::Box<float>{0, 400, 0, 400});
        marker.setupStroke(group_.get(),
                           shapes::StrokeLayer(V4{0, 0, 0, 1}, 8, shapes::Shading(shapes::MarkerShading(3, -1)),
                                               shapes::BlendModePigment::get()),
                           1);
        double time = 0;
        // Time advances after the last sample too, so endStroke() is called 0.01 later than the
        // final point.
        for (std::size_t i = 0; i < points.size(); ++i, time += 0.01) {
            if (i == 0) {
                marker.beginStroke(time, points[i], V3{8, 0.5f, -1});
            } else {
                marker.addSample(time, points[i], V3{8, 0.5f, -1});
            }
        }
        marker.endStroke(time);
        return static_cast<const graphics::FigureGraphic&>(group_->getLastChild()).figure();
    }

    // Declared before the group, which is created with its address; members are destroyed in
    // reverse order, so the group goes first.
    graphics::Collective collective_;
    std::shared_ptr<graphics::Group> group_ = graphics::Group::create(&collective_);
};

std::vector<V2> square(float gap)
{
    std::vector<V2> p;
    auto edge = [&](V2 a, V2 b) {
        // Each edge stops one step short of its end, at t = 0.95, because the next edge begins
        // with that corner. No point is sampled twice in a row, and the very last one is added
        // separately.
        for (int i = 0; i < 20; ++i) {
            const float t = i / 20.0f;
            p.push_back(V2{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
        }
    };
    edge(V2{100, 100}, V2{200, 100});
    edge(V2{200, 100}, V2{200, 200});
    edge(V2{200, 200}, V2{100, 200});
    edge(V2{100, 200}, V2{100, 100 + gap});
    p.push_back(V2{100, 100 + gap});
    return p;
}

TEST_F(CopicInterpreterTest, ClosedStrokesGetTheClosingPatchAndEveryStrokeASeed)
{
    std::vector<int> seeds;
    for (const float gap : {0.0005f, 0.01f}) {
        SCOPED_TRACE(gap);
        stroke(square(0));
        // The filter leaves the stroke's end where it likes: put it at the gap, and close again.
        auto& graphic = static_cast<graphics::FigureGraphic&>(group_->getLastChild());
        shapes::Figure& figure = graphic.mutableFigure();
        // Cuts the figure back to its first curve, dropping any patches already made. Path and
        // data curves are popped together because they must stay equal in number.
        while (figure.path().size() > 1) {
            figure.mutablePath().pop_back();
            figure.mutableData().curves.pop_back();
        }
        const V2 start = figure.path().front().points.front();
        figure.mutablePath().back().points.back() = V2{start[0], start[1] + gap};
        CopicStrokeInterpreter::instance().impl().closeJoin();
        // A gap of 0.0005 counts as closed and adds one patch curve to the remaining one; a gap of
        // 0.01 stays open.
        EXPECT_EQ(graphic.figure().path().size(), gap < 0.001f ? 2u : 1u);
        EXPECT_EQ(graphic.figure().data().curves.size(), graphic.figure().path().size());
        const auto* shading =
            dynamic_cast<const shapes::MarkerShading*>(graphic.figure().paint().strokeLayer().shading().value());
        ASSERT_TRUE(shading);
        EXPECT_EQ(shading->type(), 3);
        seeds.push_back(shading->seed());
    }
    EXPECT_NE(seeds[0], seeds[1]) << "two strokes, two seeds";
    // The layer was set up with seed -1, so a positive value shows that a seed was assigned along
    // the way.
    EXPECT_GT(seeds[0], 0);
}

} // namespace
} // namespace strokes_test

namespace strokes_test {
namespace {

// The small marker's settings as the application makes them: a brush tip whose end tapers its width to a tenth
// and its flow to nothing, composited min-multiply.
class SmallMarkerTest : public CopicInterpreterTest {
protected:
    void SetUp() override
    {
        // Runs ahead of the base set-up, and so before sharedFactory() is called and the context
        // is made current.
        renderer::MinMulCompositor::require("pelloc.bundle");
        CopicInterpreterTest::SetUp();
    }

    // Hides the base class's stroke() that takes points, so a plain call in this fixture's tests
    // takes a colour.
    const shapes::Figure& stroke(const V4& colour)
    {
        CopicStrokeInterpreter& marker = CopicStrokeInterpreter::instance();
        CopicStrokeInterpreter::Parameters p;
        p.filter.assign("", 1);
        p.width.assign(0.8f, 1.25f, 0.8f, 1.25f);
        p.dotWidth.assign(0.8f, 0.64f, 1.0f);
        p.flow.assign(1.0f, 0.25f, 0.6f, 1.2f);
        p.dotFlow.assign(2.28f, 1.9f, 3.0f);
        static const float widths[4] = {4, 15, 30, 100};
        // As fractions these widths are 0.25, 0.1, 0.1 and 0.1, so the 15-unit marker drawn below
        // starts at 1.5.
        p.start.parseWidths(widths, "1.0 1.5 3.0 10.0");
        p.start.parseDurations(widths, "0.05 0.1 0.2 0.6");
        p.end.assign(1.0f, 50.0f, 0.1f, 1.5f);
        p.joinPatching.assign();
        marker.setParameters(p);
        marker.setClipRect(geom::Box<float>{0, 400, 0, 200});
        marker.setupStroke(group_.get(),
                           shapes::StrokeLayer(colour, 1, shapes::Shading(shapes::MarkerShading(2, -1)),
                                               shapes::BlendModeMinMul::get()),
                           1);
        double time = 0;
        for (int i = 0; i < 60; ++i, time += 1.0 / 120) {
            const V2 at{20 + 300 * float(i) / 59, 100};
            if (i == 0) {
                marker.beginStroke(time, at, V3{15, 0.5f, -1});
            } else {
                marker.addSample(time, at, V3{15, 0.5f, -1});
            }
        }
        // Takes back the loop's last increment, so the stroke ends at the time of its final
        // sample.
        marker.endStroke(time - 1.0 / 120);
        return static_cast<const graphics::FigureGraphic&>(group_->getLastChild()).figure();
    }
};

// Where the tapering end's strips restart over the body, the stroke still lays its ink once: no dark disc.
TEST_F(SmallMarkerTest, TheEndKeepsTheBodysInk)
{
    const V4 colour{0.2f, 0.4f, 0.43f, 1};
    const shapes::Figure& figure = stroke(colour);
    // The 2 is the same marker type that stroke() puts into the layer's shading.
    renderer::CopicStroker::configure(*factory, 2, renderer::MarkerParameters::default_round_marker2());
    ASSERT_TRUE(context().makeCurrent());
    makeSurface(400, 200);
    // On white paper a lower red value means more ink, which is why the checks below read channel
    // 0 alone.
    textured->fillRect(0, 0, 400, 200, V4{1, 1, 1, 1});
    textured->draw(figure);
    const Picture picture = read();
    writeForInspection("small_marker_end", picture);
    // The inked run along the middle row, its body, and its last twentieth short of the rim.
    int first = -1, last = -1;
    for (int x = 0; x < picture.width; ++x) {
        if (picture.at(x, 100)[0] < 250) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    // Also stops a blank picture, where both ends are still -1, before the average divides by a
    // zero count.
    ASSERT_GT(last - first, 200);
    const int length = last - first;
    double body = 0;
    int n = 0;
    // Averages from two to four fifths of the run, clear of the tapered start and end. For a run
    // of 300 pixels that is offsets 120 to 239.
    for (int x = first + length * 2 / 5; x < first + length * 4 / 5; ++x, ++n) {
        body += picture.at(x, 100)[0];
    }
    body /= n;
    int darkest = 255;
    for (int x = last - length / 20; x <= last; ++x) {
        // Searches 21 rows, not just the middle one, so a dark spot off the centre line is found
        // as well.
        for (int y = 90; y <= 110; ++y) {
            darkest = std::min<int>(darkest, picture.at(x, y)[0]);
        }
        // The last three columns are left out of the comparison because the rim fades into the
        // paper.
        if (x <= last - 3) {
            EXPECT_NEAR(picture.at(x, 100)[0], body, 10) << "at " << x;
        }
    }
    std::printf("small marker: body R %.1f, darkest R in the last twentieth %d\n", body, darkest);
    EXPECT_GE(darkest, body - 10);
}

} // namespace
} // namespace strokes_test
