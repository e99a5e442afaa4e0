/*
 * Checks the point filters by feeding them samples of four components, position in 0 and 1 and
 * attributes in 2 and 3, and comparing what comes out with independently derived values. A filter
 * is configured first, then started with beginSamples, advanced by addSample, read through value()
 * and velocity(), and closed by endSamples. The spring solver is held against a numerical
 * integration; the other cases pin mass boosting, sample rate, ending and zero mass. The last case
 * drives the cubic stream through a filter and checks that successive pieces join.
 */
#include "engine/operators/stroke/InputFilters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace operators::inputfilters;
using V2 = geom::Vector<2, float>;

namespace {

// m x'' + 2 sqrt(m) x' + x = p0 + (p1 - p0) t over one unit step, by classical Runge-Kutta.
void integrateStep(double m, double p0, double p1, double& x, double& v)
{
    // The step is fine enough, and the arithmetic in double, so that the integration error stays
    // far below the 2e-4 that the caller allows.
    const int n = 2000;
    const double h = 1.0 / n, c = 2 * std::sqrt(m);
    // The spring equation solved for x''. The division means m must not be zero here.
    auto acc = [&](double t, double xx, double vv) { return (p0 + (p1 - p0) * t - c * vv - xx) / m; };
    for (int i = 0; i < n; ++i) {
        const double t = i * h;
        // All four slopes are taken from the old x and v; updating either one earlier would spoil
        // the later slopes.
        const double k1x = v, k1v = acc(t, x, v);
        const double k2x = v + h / 2 * k1v, k2v = acc(t + h / 2, x + h / 2 * k1x, v + h / 2 * k1v);
        const double k3x = v + h / 2 * k2v, k3v = acc(t + h / 2, x + h / 2 * k2x, v + h / 2 * k2v);
        const double k4x = v + h * k3v, k4v = acc(t + h, x + h * k3x, v + h * k3v);
        x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
}

// With the default arguments the boost is off, so the adjusted mass is the given one. A test that
// boosts passes the factor and the two speeds between which the boost fades.
DynaDrawPointStream critical(Value4 mass, float massBoost = -1, float low = 0, float high = 0)
{
    DynaDrawPointStream s(DynaDrawPointStream::Critical);
    s.setMassDrag(mass, {0.5f, 0.5f, 0.5f, 0.5f});
    s.setMassAdjustment(massBoost, low, high, 0);
    return s;
}

} // namespace

TEST(DynaDrawPointStream, CriticalSolverMatchesTheSpringEquation)
{
    // Four different masses, so a component solved with its neighbour's mass would show.
    const Value4 mass{0.2f, 0.5f, 0.05f, 1.5f};
    DynaDrawPointStream s = critical(mass);
    const Value4 start{1, 2, 0.5f, 0.1f}, startVelocity{0.3f, -0.2f, 0, 0};
    s.beginSamples(start, startVelocity);
    double x[4], v[4], prev[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = start[i];
        v[i] = startVelocity[i];
        prev[i] = start[i];
    }
    // The last input is repeated on purpose: the ramp is then flat, while the spring goes on
    // moving towards it.
    const Value4 inputs[] = {{3, 2, 0.6f, 0.2f}, {6, 5, 0.9f, 0.2f}, {7, 9, 0.4f, 0.8f}, {7, 9, 0.4f, 0.8f}};
    for (const Value4& in : inputs) {
        EXPECT_TRUE(s.addSample(1.0f / 60, in));
        for (int i = 0; i < 4; ++i) {
            // One sample is one unit of time in the equation, so velocity is movement per sample
            // and the 1/60 passed to addSample does not enter. The ramp runs from the previous
            // input to the new one, which is why prev changes only after this call.
            integrateStep(mass[i], prev[i], in[i], x[i], v[i]);
            prev[i] = in[i];
            EXPECT_NEAR(s.value()[i], x[i], 2e-4) << i;
            EXPECT_NEAR(s.velocity()[i], v[i], 2e-4) << i;
        }
    }
    // value(t) at both ends of the last step.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.value(1)[i], s.value()[i], 1e-5);
}

TEST(DynaDrawPointStream, MassBoostIsFiftyFoldAtRestAndGoneAtHighSpeed)
{
    struct Case {
        const char* what;
        float massBoost;
        V2 step; // input movement per sample at 60 samples per second
        // Expected adjusted mass over nominal mass. It is the reciprocal that fades linearly with
        // speed: 10.5 lies (10.5 - 1) / 19 = 0.5 of the way from low to high, which gives 50 /
        // 25.5, about 1.96, and not the mean of 50 and 1.
        float factor;
    };
    // lowSpeed 1, highSpeed 20 (per frame).
    const Case cases[] = {
        {"at rest", 50, {0, 0}, 50},
        {"below low speed", 50, {0.5f, 0}, 50},
        {"at high speed", 50, {20, 0}, 1},
        {"above high speed", 50, {30, 40}, 1},
        {"half way", 50, {10.5f, 0}, 50.0f / (49 * 0.5f + 1)},
        {"boost off", -1, {0, 0}, 1},
    };
    const Value4 mass{0.2f, 0.2f, 0.05f, 0.05f};
    for (const auto& c : cases) {
        DynaDrawPointStream s = critical(mass, c.massBoost, 1, 20);
        // The attributes start at the values they are then fed, so only the position moves.
        s.beginSamples({0, 0, 0.5f, 0.5f}, {});
        s.addSample(1.0f / 60, {c.step[0], c.step[1], 0.5f, 0.5f});
        // Both position components take the same factor, even where the input moves along x alone.
        EXPECT_FLOAT_EQ(s.adjustedMass()[0], mass[0] * c.factor) << c.what;
        EXPECT_FLOAT_EQ(s.adjustedMass()[1], mass[1] * c.factor) << c.what;
        EXPECT_FLOAT_EQ(s.adjustedMass()[2], mass[2]) << c.what; // attributes are never boosted
    }
}

TEST(DynaDrawPointStream, SampleRateMattersOnlyWithAFrequencyExponent)
{
    // Runs the same five inputs through a fresh filter, so that two results can differ only
    // through the exponent or the sample interval.
    auto run = [](float exponent, float dt) {
        DynaDrawPointStream s = critical({0.2f, 0.2f, 0.05f, 0.05f});
        s.setFrequencyAdjustment(exponent);
        s.beginSamples({0, 0, 0, 0}, {});
        for (int i = 1; i <= 5; ++i)
            s.addSample(dt, {float(i), float(i * i), 0, 0});
        return s.value();
    };
    // Compared exactly: with exponent 0 the interval must not enter the arithmetic at all, not
    // even as a rounding difference.
    EXPECT_EQ(run(0, 1.0f / 60), run(0, 1.0f / 240));
    EXPECT_NE(run(1, 1.0f / 60), run(1, 1.0f / 240));
}

TEST(DynaDrawPointStream, EndTakesAnExtraStepOnlyWhenStillMoving)
{
    DynaDrawPointStream s = critical({0.2f, 0.2f, 0.05f, 0.05f});
    // The limit is compared with the speed left after the last sample. From rest, mass 0.2 reaches
    // about 0.65 of the input movement as velocity in one step: about 33 for a jump of 50, well
    // above 1, but about 0.065 for the jump of 0.1 further down.
    s.setEndVelocity(1);
    s.beginSamples({0, 0, 0, 0}, {});
    // Fast: the filter lags and is still moving quickly.
    s.addSample(1.0f / 60, {50, 0, 0, 0});
    const Value4 before = s.adjustedMass();
    EXPECT_TRUE(s.endSamples(1.0f / 60, {50, 0, 0, 0}));
    EXPECT_EQ(s.adjustedMass(), before); // frozen after the end

    DynaDrawPointStream slow = critical({0.2f, 0.2f, 0.05f, 0.05f});
    slow.setEndVelocity(1);
    slow.beginSamples({0, 0, 0, 0}, {});
    slow.addSample(1.0f / 60, {0.1f, 0, 0, 0});
    EXPECT_FALSE(slow.endSamples(1.0f / 60, {0.1f, 0, 0, 0}));
}

TEST(DynaDrawPointStream, ZeroMassStillGivesFinitePositions)
{
    // A zero mass has no spring solution; it is kept above zero and the filter follows the input.
    for (float boost : {-1.0f, 0.0f, 50.0f}) {
        // A boost of 0 or 50 leaves a zero mass at zero as well, so the lower bound has to hold
        // with boosting on or off.
        DynaDrawPointStream s = critical({0, 0, 0, 0}, boost, 1, 20);
        s.beginSamples({0, 0, 0, 0}, {});
        for (int i = 1; i <= 4; ++i) {
            s.addSample(1.0f / 60, {float(3 * i), float(i), 0.5f, 0.5f});
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(std::isfinite(s.value()[k])) << boost;
                ASSERT_TRUE(std::isfinite(s.velocity()[k])) << boost;
                // Positions inside the step are evaluated separately from its end, so they are
                // checked too.
                ASSERT_TRUE(std::isfinite(s.value(0.5f)[k])) << boost;
            }
        }
        // The fourth input is (12, 4); with almost no mass the filter has practically no lag.
        EXPECT_NEAR(s.value()[0], 12, 0.01) << boost;
        EXPECT_NEAR(s.value()[1], 4, 0.01) << boost;
    }
}

TEST(PassThroughPointStream, FollowsTheInputAndEndsWithoutAStepInPlace)
{
    PassThroughPointStream s;
    s.beginSamples({1, 1, 0, 0}, {});
    EXPECT_TRUE(s.addSample(0.01f, {3, 2, 0.5f, 0}));
    EXPECT_EQ(s.value(), (Value4{3, 2, 0.5f, 0}));
    // Velocity is the plain difference of consecutive samples, (3 - 1, 2 - 1, 0.5 - 0, 0), not
    // divided by the interval of 0.01.
    EXPECT_EQ(s.velocity(), (Value4{2, 1, 0.5f, 0}));
    // Only an attribute changed, 0.5 to 0.9, and that does not count as a step; the next call
    // moves x from 3 to 4 and does.
    EXPECT_FALSE(s.endSamples(0.01f, {3, 2, 0.9f, 0}));
    EXPECT_TRUE(s.endSamples(0.01f, {4, 2, 0.9f, 0}));
}

TEST(CubicFilteredPointStream, PiecesShareEndsAndTangentsAcrossPointsAndCurves)
{
    DynaDrawPointStream filter = critical({0.2f, 0.2f, 0.05f, 0.05f});
    CubicFilteredPointStream stream;
    // The test reads filter.value() after adding points, so the stream has to advance this very
    // object. It is declared before the stream and therefore outlives it.
    stream.setFilter(filter);
    stream.beginPoints({0, 0}, {3, 0}, 0.5f, 0.2f);
    // The look-ahead point lies a third of the way from the first point to the next: 3 / 3 = 1.
    EXPECT_EQ(stream.b()[4], (V2{1, 0}));
    EXPECT_EQ(stream.param(), std::vector<float>{1});

    // A copy, because each addPoint replaces the stream's control points.
    std::vector<V2> prev(stream.b());
    for (V2 p : {V2{2, 1}, V2{4, 3}, V2{7, 3}}) {
        ASSERT_TRUE(stream.addPoint(1.0f / 60, p, 0.5f, 0.2f));
        const auto& b = stream.b();
        EXPECT_EQ(b[0], prev[3]);
        EXPECT_EQ(b[1], prev[4]); // the previous look-ahead continues the tangent
        // The piece ends at the filtered position, not at the raw input p.
        EXPECT_NEAR(b[3][0], filter.value()[0], 1e-6);
        prev = b;
    }
    const V2 curve[3] = {{9, 4}, {11, 6}, {12, 8}};
    EXPECT_TRUE(stream.addCurve(1.0f / 60, curve, 0.5f, 0.2f));
    EXPECT_EQ(stream.b()[0], prev[3]);
    // Unlike a point, a curve is taken as given: it ends exactly on its own last control point.
    EXPECT_EQ(stream.b()[3], curve[2]);
    EXPECT_EQ(stream.b()[4], (V2{13, 10})); // mirrors c2 about the end
    // Kept before the next point replaces the piece. For a cubic it is three times the last leg, 3
    // * ((12, 8) - (11, 6)) = (3, 6), and the next piece must start with the same tangent.
    const V2 endTangent = stream.velocity();
    ASSERT_TRUE(stream.addPoint(1.0f / 60, {14, 9}, 0.5f, 0.2f));
    EXPECT_EQ(stream.b()[0], curve[2]);
    EXPECT_EQ(3.0f * (stream.b()[1] - stream.b()[0]), endTangent);
    EXPECT_NEAR(stream.r(), filter.value()[2], 1e-7);
}
