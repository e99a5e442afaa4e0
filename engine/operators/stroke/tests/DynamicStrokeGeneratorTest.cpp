/*
 * Drives the generator with taps, sampled points and ready-made curves and checks the events it
 * sends out. `Recorder` logs these events and folds them into subpaths with the rewinds applied,
 * while `TestDynamics` makes the ramp, the taper and the dot readable from the attributes and
 * counts the patched joins. Each test connects both before `begin`, feeds input with rising times,
 * ends the stroke and only then reads the log.
 */
#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"
#include "engine/shapes/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using operators::DynamicStrokeGenerator;
using operators::inputfilters::PointSample;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

// One record serves all callbacks: `c` is filled only for Curve and `count` only for Rewind, and
// `sample` stays default for End and Rewind.
struct Event {
    enum Kind { Move, Curve, End, Rewind } kind;
    PointSample sample;
    V2 c[4];
    int count = 0;
};

struct Recorder final : PointSample::Receiver {
    std::vector<Event> events;
    void moveTo(const PointSample& s) override { events.push_back({Event::Move, s, {}, 0}); }
    bool lineTo(const PointSample&) override
    {
        // Non-fatal, so the stroke runs on and the test's other checks still report.
        ADD_FAILURE() << "the generator never draws lines";
        return false;
    }
    bool curveTo(const PointSample& s, const V2* c) override
    {
        events.push_back({Event::Curve, s, {c[0], c[1], c[2], c[3]}, 0});
        return true;
    }
    void endSamples() override { events.push_back({Event::End, {}, {}, 0}); }
    void rewind(int count) override { events.push_back({Event::Rewind, {}, {}, count}); }

    int count(Event::Kind k) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == k ? 1 : 0;
        return n;
    }
    // The drawn pieces per subpath, with rewinds applied.
    std::vector<std::vector<Event>> subpaths() const
    {
        // A move counts as one step of a rewind, just as a curve does: Move, Curve, Curve, Rewind
        // 3 drops both curves and then the subpath itself. End events change nothing here.
        std::vector<std::vector<Event>> out;
        for (const auto& e : events) {
            if (e.kind == Event::Move) {
                out.push_back({e});
            } else if (e.kind == Event::Curve) {
                // Relies on a Move having come first; with no subpath open, back() would be
                // undefined.
                out.back().push_back(e);
            } else if (e.kind == Event::Rewind) {
                for (int k = 0; k < e.count && !out.empty(); ++k) {
                    if (out.back().size() > 1)
                        out.back().pop_back();
                    else
                        out.pop_back();
                }
            }
        }
        return out;
    }
};

// Width from the ramp, flow from the pressure; counts what the generator asks.
struct TestDynamics final : DynamicStrokeGenerator::Dynamics {
    std::vector<float> ramps;
    int patches = 0;
    bool makePatch = true;
    bool rewindTail = false;
    std::vector<float> tailLengths;

    // Longer than any stroke in these tests, so the ramp is not cut for length unless a test
    // lowers it.
    float rampLimit = 1e9f;
    float rampSampling(float, float) override { return rampLimit; }
    void apply(float ramp, float, V3& attrs) override
    {
        ramps.push_back(ramp);
        // Width runs from half at ramp 0 to full at ramp 1, a law a test can invert to get the
        // ramp back from a delivered sample.
        attrs = {attrs[0] * (0.5f + 0.5f * ramp), attrs[1], 0};
    }
    bool tailRewind() override { return rewindTail; }
    float tailSampling(float) override { return 1e9f; }
    void applyTail(float remaining, float w, V3& attrs) override
    {
        // Logged so that a test can tell that a taper took place and over which length.
        tailLengths.push_back(w);
        attrs[0] *= remaining;
    }
    // Neither the ramp nor the taper raises the width, so a tap coming out three times as wide
    // shows that this call was made.
    void applyDot(V3& attrs) override { attrs[0] *= 3; }
    void patchJoin(const V2& joint, const V2&, const V2&, const V3& attrs, shapes::Curve& curve,
                   shapes::CurveData& data) override
    {
        ++patches;
        if (!makePatch)
            return;
        // A cubic shrunk onto the joint, with one value for each end of its single piece: enough
        // to come out as a subpath whose place is known exactly.
        curve.points = {joint, joint, joint, joint};
        data.values = {attrs, attrs};
    }
};

// Checks that pieces meet end to start and run on without a kink. `tangentTolerance` is one minus
// the cosine of the allowed angle: 0.02 lets through about 11 degrees, 1e-3 about 2.5. A failed
// ASSERT leaves this helper but not the calling test.
void expectConnected(const std::vector<std::vector<Event>>& subpaths, float tangentTolerance)
{
    for (const auto& sp : subpaths) {
        ASSERT_EQ(sp.front().kind, Event::Move);
        for (std::size_t i = 1; i < sp.size(); ++i) {
            ASSERT_EQ(sp[i].kind, Event::Curve);
            // The entry before the first curve is the move, whose `c` holds no piece to compare
            // with.
            if (i == 1)
                continue;
            const auto& a = sp[i - 1].c;
            const auto& b = sp[i].c;
            EXPECT_NEAR(geom::distance(a[3], b[0]), 0, 1e-4) << i;
            const V2 ta = a[3] - a[2], tb = b[1] - b[0];
            // Handles this short have no dependable direction, and a zero one would divide by
            // zero.
            if (geom::length(ta) > 1e-3f && geom::length(tb) > 1e-3f) {
                EXPECT_GT(geom::dot(ta, tb) / (geom::length(ta) * geom::length(tb)), 1 - tangentTolerance) << i;
            }
        }
    }
}

} // namespace

// Without any added point the stroke has no piece to draw, so the dot must come out as a lone move
// at the pen's position, followed by the end.
TEST(DynamicStrokeGenerator, TapIsOneDot)
{
    DynamicStrokeGenerator g;
    Recorder r;
    TestDynamics dyn;
    g.setOutput(&r);
    g.setDynamics(&dyn);
    g.begin({5, 6}, 100.0, {4, 0.5f, -1});
    g.end(100.05);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].kind, Event::Move);
    EXPECT_EQ(r.events[0].sample.position, (V2{5, 6}));
    EXPECT_EQ(r.events[0].sample.attrs[0], 12); // from applyDot
    EXPECT_EQ(r.events[1].kind, Event::End);
    EXPECT_EQ(g.beginTail(100.05, 3), 0); // nothing to extend
}

TEST(DynamicStrokeGenerator, FilteredStrokeOpensWithMoveToAndKeepsTangents)
{
    DynamicStrokeGenerator g;
    Recorder r;
    TestDynamics dyn;
    g.setOutput(&r);
    g.setDynamics(&dyn);
    const operators::MediaStrokeInterpreter::FilterParams p;
    g.setFilter(p.mass, p.massBoost, p.boostSpeedRatio, 1, p.speedSmoothing, p.frequencyExponent);
    // With no speed scale the ramp is measured in seconds: 0.2 s spans 24 samples of 1/120 s, so
    // it is still rising at index 5 and full by index 30.
    g.setStartDuration(0.2f, 0);
    g.setEndMomentum(0.5f);
    double t = 10;
    g.begin({0, 0}, t, {6, 0.5f, 0.2f});
    for (int i = 1; i <= 120; ++i) {
        t += 1.0 / 120;
        // The last sample lies at x = 240; the check on the end point asks only for 200, which
        // leaves room for the filter's lag.
        const float x = float(i) * 2;
        g.addPoint({x, 20 * std::sin(x / 25)}, t, {6, 0.5f, 0.3f});
    }
    g.end(t + 1.0 / 120);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front().kind, Event::Move);
    EXPECT_EQ(r.events.back().kind, Event::End);
    const auto subpaths = r.subpaths();
    // One subpath means that a smooth wave gives neither a corner nor a cusp.
    ASSERT_EQ(subpaths.size(), 1u);
    EXPECT_GT(subpaths[0].size(), 50u);
    expectConnected(subpaths, 1e-3f);
    // The stroke runs on past its last sample by the end momentum, then stops.
    EXPECT_GT(subpaths[0].back().c[3][0], 200);
    // The start ramp rises with the elapsed clock and then stays at 1.
    ASSERT_GT(dyn.ramps.size(), 30u);
    EXPECT_EQ(dyn.ramps.front(), 0);
    EXPECT_GT(dyn.ramps[5], 0);
    EXPECT_LT(dyn.ramps[5], 1);
    EXPECT_EQ(dyn.ramps[30], 1);
}

TEST(DynamicStrokeGenerator, ClockFollowsSpeedWhenScaled)
{
    // A pen held still does not advance a speed-scaled clock; with no scale the clock is the elapsed time.
    for (float speedScale : {0.0f, 60.0f}) {
        DynamicStrokeGenerator g;
        Recorder r;
        TestDynamics dyn;
        g.setOutput(&r);
        g.setDynamics(&dyn);
        // A duration of 1 makes the ramp equal to the clock while that is below 1, so the values
        // in `ramps` can be read as clock times.
        g.setStartDuration(1, speedScale);
        g.begin({0, 0}, 0, {2, 1, -1});
        g.addPoint({0, 0}, 0.25, {2, 1, -1}); // still
        g.addPoint({10, 0}, 0.5, {2, 1, -1});
        g.addPoint({20, 0}, 0.50005, {2, 1, -1}); // too close in time: clock unchanged, still filtered
        g.end(0.6);
        // Deliveries: the first sample, then one per added point.
        ASSERT_GE(dyn.ramps.size(), 4u);
        if (speedScale == 0) {
            EXPECT_FLOAT_EQ(dyn.ramps[1], 0.25f);
            EXPECT_FLOAT_EQ(dyn.ramps[2], 0.5f);
        } else {
            // Held still for 0.25 s, then 40 units per second: tanh(40 / 60 × 60) is 1.
            EXPECT_EQ(dyn.ramps[1], 0);
            EXPECT_FLOAT_EQ(dyn.ramps[2], 0.25f);
        }
        EXPECT_EQ(dyn.ramps[3], dyn.ramps[2]); // 0.00005 s later the clock has not moved
    }
}

// Brackets the corner threshold from both sides: two straight pieces of 30 units meet at (30, 0),
// and only the angle between them changes from case to case.
TEST(DynamicStrokeGenerator, SixDegreeJoinIsPatchedAndFourDegreeJoinIsSmooth)
{
    struct Case {
        float degrees;
        int patches, moves;
    };
    for (const Case& c : {Case{6, 1, 3}, Case{4, 0, 1}, Case{30, 1, 3}}) {
        DynamicStrokeGenerator g;
        Recorder r;
        TestDynamics dyn;
        g.setOutput(&r);
        g.setDynamics(&dyn);
        g.begin({0, 0}, 0, {4, 1, -1});
        const V2 first[3] = {{10, 0}, {20, 0}, {30, 0}};
        g.addCurve(1, first, 0.1, {4, 1, -1});
        const float a = c.degrees * float(M_PI) / 180;
        const V2 d{std::cos(a), std::sin(a)};
        // Evenly spaced control points on a line keep the piece straight, so its start direction
        // is exactly the angle under test.
        const V2 second[3] = {V2{30, 0} + 10.0f * d, V2{30, 0} + 20.0f * d, V2{30, 0} + 30.0f * d};
        g.addCurve(1, second, 0.2, {4, 1, -1});
        g.end(0.3);
        EXPECT_EQ(dyn.patches, c.patches) << c.degrees;
        // Corner: the patch is its own subpath and the stroke resumes in a new one from the joint.
        EXPECT_EQ(r.count(Event::Move), c.moves) << c.degrees;
        const auto subpaths = r.subpaths();
        if (c.patches) {
            ASSERT_EQ(subpaths.size(), 3u);
            EXPECT_EQ(subpaths[1][0].sample.position, (V2{30, 0}));
            EXPECT_EQ(subpaths[2][0].sample.position, (V2{30, 0}));
        } else {
            // A bend of 4 degrees costs 1 - cos 4° = 0.0024, well within the 0.01 allowed.
            expectConnected(subpaths, 1e-2f);
        }
    }
}

// The two cases share the same legs and number of points, so the radius alone decides: the half
// circle is about 3.1 units long at radius 1 and 78.5 at radius 25.
TEST(DynamicStrokeGenerator, TightHairpinBecomesTwoSubpathsAndAWideTurnDoesNot)
{
    struct Case {
        float radius;
        std::size_t subpaths;
    };
    for (const Case& c : {Case{1, 2}, Case{25, 1}}) {
        DynamicStrokeGenerator g;
        Recorder r;
        TestDynamics dyn;
        g.setOutput(&r);
        g.setDynamics(&dyn);
        g.setCurvatureLimit(0, 4, 0.5f, 20, 0.5f);
        // Out along y = 0, round a half circle of the radius, back along y = 2r.
        std::vector<V2> points;
        for (int i = 0; i <= 60; ++i)
            points.push_back({float(i), 0});
        for (int k = 1; k <= 24; ++k) {
            // Each step turns by 180 / 24 = 7.5 degrees whatever the radius; one minus its cosine
            // is 0.0086, below the 0.02 passed to `expectConnected`.
            const float a = float(M_PI) * float(k) / 24;
            points.push_back({60 + c.radius * std::sin(a), c.radius - c.radius * std::cos(a)});
        }
        for (int i = 1; i <= 60; ++i)
            points.push_back({60.0f - float(i), 2 * c.radius});
        double t = 0;
        g.begin(points[0], t, {2, 1, -1});
        for (std::size_t i = 1; i < points.size(); ++i)
            g.addPoint(points[i], t += 0.01, {2, 1, -1});
        g.end(t + 0.01);
        const auto subpaths = r.subpaths();
        ASSERT_EQ(subpaths.size(), c.subpaths) << c.radius;
        expectConnected(subpaths, 0.02f);
        if (c.subpaths == 2) {
            // They meet at the apex, near the far end of the turn.
            const V2 end0 = subpaths[0].back().c[3], start1 = subpaths[1][0].sample.position;
            EXPECT_NEAR(geom::distance(end0, start1), 0, 1e-3);
            // The outward leg stops at x = 60 and the arc reaches 61, so a start beyond 60 puts
            // the cusp on the turn and not on a leg.
            EXPECT_GT(start1[0], 60);
        }
    }
}

TEST(DynamicStrokeGenerator, PredictedTailIsKeptUpToTheBudgetAndDroppedAtACorner)
{
    struct Case {
        const char* what;
        V2 tailDirection;
        float expectedTaper; // kept + the same length of the drawn stroke
    };
    // The direction (0.9848, 0.1736) is the cosine and sine of 10 degrees. An expected taper of 0
    // marks the case where the tail is dropped whole and nothing may be tapered.
    const Case cases[] = {{"straight tail", {1, 0}, 8}, {"tail turning by 10 degrees", {0.9848f, 0.1736f}, 0}};
    for (const auto& c : cases) {
        DynamicStrokeGenerator g;
        Recorder r;
        TestDynamics dyn;
        dyn.rewindTail = true;
        g.setOutput(&r);
        g.setDynamics(&dyn);
        g.begin({0, 0}, 0, {4, 1, -1});
        const V2 piece[3] = {{10, 0}, {20, 0}, {30, 0}};
        g.addCurve(1, piece, 0.1, {4, 1, -1});
        EXPECT_EQ(g.beginTail(0.2, 3), 3);
        // Ten units of predicted tail; the budget 8 × 0.5 keeps four.
        const V2 d = c.tailDirection;
        const V2 tail[3] = {V2{30, 0} + 3.0f * d, V2{30, 0} + 6.0f * d, V2{30, 0} + 10.0f * d};
        g.endStroke(0.2, 1, tail, 8, 0.5f);
        if (c.expectedTaper > 0) {
            // Without this the loop below would pass on an empty list.
            ASSERT_FALSE(dyn.tailLengths.empty()) << c.what;
            for (float w : dyn.tailLengths)
                EXPECT_NEAR(w, c.expectedTaper, 1e-2) << c.what;
            // The drawn stroke now ends four units into the tail.
            const auto subpaths = r.subpaths();
            // The drawn piece ends at 30 and 4 units of tail are kept, hence 34; the taper of 8 is
            // those 4 plus as many units of the stroke before them.
            EXPECT_NEAR(subpaths.back().back().c[3][0], 34, 1e-2) << c.what;
            EXPECT_NEAR(subpaths.back().back().sample.attrs[0], 0, 0.01) << c.what; // tapered to nothing
        } else {
            EXPECT_TRUE(dyn.tailLengths.empty()) << c.what;
            // With the tail gone, the stroke must still end where it was drawn, unshortened.
            EXPECT_NEAR(r.subpaths().back().back().c[3][0], 30, 1e-3) << c.what;
        }
    }
}

// Checks both cuts made in one long curve: at the end of the start ramp, and within the ramp at
// the length the dynamics allow.
TEST(DynamicStrokeGenerator, CurveCrossingTheStartRampIsSplitAndResampled)
{
    DynamicStrokeGenerator g;
    Recorder r;
    TestDynamics dyn;
    dyn.rampLimit = 10;
    g.setOutput(&r);
    g.setDynamics(&dyn);
    g.setStartDuration(0.5f, 0);
    g.begin({0, 0}, 0, {4, 1, -1});
    // 100 units in one second: the ramp ends half way, and its part is cut into pieces of at most 10.
    const V2 piece[3] = {{100.0f / 3, 0}, {200.0f / 3, 0}, {100, 0}};
    g.addCurve(1, piece, 1.0, {4, 1, -1});
    std::vector<float> lengths, ramps;
    for (const auto& e : r.events)
        if (e.kind == Event::Curve) {
            lengths.push_back(e.c[3][0] - e.c[0][0]);
            // For a width of 4, ramp 0.2 is delivered as 4 * 0.6 = 2.4, and 2 * 2.4 / 4 - 1 gives
            // 0.2 again.
            ramps.push_back(2 * e.sample.attrs[0] / 4 - 1); // undo the test dynamics' width law
        }
    ASSERT_EQ(lengths.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(lengths[std::size_t(i)], 10, 0.05) << i;
        // Each sample belongs to the end of its piece, so the first already shows 0.2 and the
        // fifth a full 1.
        EXPECT_NEAR(ramps[std::size_t(i)], 0.2f * float(i + 1), 1e-3) << i;
    }
    EXPECT_NEAR(lengths[5], 50, 0.05);
    EXPECT_NEAR(ramps[5], 1, 1e-6);
}
