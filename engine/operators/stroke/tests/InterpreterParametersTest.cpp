/*
 * Checks the pieces that turn stroke settings and pen attributes into numbers: response curves for
 * width and flow, the parser of the filter setting, number sequences read from text, and the
 * inversion of opacity into flow. Most cases are tables whose expected values are written as the
 * products they come from, so a failing row shows which factor is off. The parser and the
 * sequences are also checked on incomplete or unreadable text, where the earlier values matter.
 */
#include "engine/operators/stroke/InputSequence.h"
#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using operators::InterpreterParameters;
using V3 = geom::Vector<3, float>;

TEST(ResponseCurves, TableOfCases)
{
    InterpreterParameters::WidthResponse width;
    // Each pair gives the coefficient at 0 and at 1 of its input; values in between are
    // interpolated.
    width.assign(0.5f, 1.5f, 2, 4); // velocity 0.5..1.5, pressure 2..4
    InterpreterParameters::FlowResponse1 flow1;
    flow1.assign(0.2f, 0.6f, 0.5f, 1);
    InterpreterParameters::FlowResponse2 flow2;
    flow2.assign(0.1f, 0.3f, 0.7f, 0.9f);
    InterpreterParameters::DotWidth dotWidth;
    dotWidth.assign(1, 2, 6);
    InterpreterParameters::DotFlow dotFlow;
    dotFlow.assign(1.2f, 0.5f, 1.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* what;
        // Width, then y and z. A negative z means there is no pressure and y is the velocity;
        // otherwise y is the pressure and z the velocity.
        V3 attrs;
        // Multiplies the inputs of the width and flow curves before they are clamped to 0..1; the
        // dot curves take no scale.
        float scale;
        float width, flow1, flow2, dotWidth, dotFlow; // flows with base 2
    };
    // In the third row, pressure 0.25 * 2 = 0.5 gives width factor 2 + 0.5 * 2 = 3, and velocity
    // 0.5 * 2 = 1 gives flow1 its upper 0.6 times the pressure factor 0.75. The dot width has no
    // scale and stays at 0.25, so its factor is 2 + 0.25 * 4 = 3.
    const Case cases[] = {
        // no pressure: velocity coefficients follow y; flow1's pressure factor is its maximum a3
        {"velocity, mid", {10, 0.5f, -1}, 1, 10 * 1.0f, 1 * 2 * 0.4f, 2 * 0.2f, 10 * 1, 2 * 1.2f},
        // z exactly 0 is real pressure
        {"pressure, z 0", {10, 0.5f, 0}, 1, 10 * 3.0f, 2 * 0.2f * 0.75f, 2 * 0.8f, 10 * 4, 2 * 1.0f},
        {"pressure with velocity z", {10, 0.25f, 0.5f}, 2, 10 * 3.0f, 2 * 0.6f * 0.75f, 2 * 0.8f, 10 * 3, 2 * 0.75f},
        {"clamped above", {10, 3, 0.2f}, 1, 10 * 4.0f, 2 * 0.28f * 1, 2 * 0.9f, 10 * 6, 2 * 1.5f},
        {"clamped below", {10, -2, -1}, 1, 10 * 0.5f, 1 * 2 * 0.2f, 2 * 0.1f, 10 * 1, 2 * 1.2f},
        {"NaN pressure gives t 0", {10, nan, 0}, 1, 10 * 2.0f, 2 * 0.2f * 0.5f, 2 * 0.7f, 10 * 2, 2 * 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(width.eval(c.attrs, c.scale), c.width) << c.what;
        EXPECT_FLOAT_EQ(flow1.eval(c.attrs, 2, c.scale), c.flow1) << c.what;
        EXPECT_FLOAT_EQ(flow2.eval(c.attrs, 2, c.scale), c.flow2) << c.what;
        EXPECT_FLOAT_EQ(dotWidth.eval(c.attrs), c.dotWidth) << c.what;
        EXPECT_FLOAT_EQ(dotFlow.eval(c.attrs, 2), c.dotFlow) << c.what;
    }
    // Default coefficients pass width and base through.
    const InterpreterParameters::WidthResponse w1;
    const InterpreterParameters::FlowResponse1 f1;
    const InterpreterParameters::FlowResponse2 f2;
    // One input without pressure and one with it, so both branches must come out as a factor of
    // exactly 1.
    for (const V3& a : {V3{7, 0.3f, -1}, V3{7, 0.9f, 0.4f}}) {
        EXPECT_EQ(w1.eval(a, 3), 7);
        EXPECT_EQ(f1.eval(a, 0.4f, 3), 0.4f);
        EXPECT_EQ(f2.eval(a, 0.4f, 3), 0.4f);
    }
}

TEST(FilterParams, SettingGrammar)
{
    struct Case {
        const char* text;
        bool result;
        // The text gives two masses, the first for components 0 and 1, the second for 2 and 3.
        // Boost, speed ratio and smoothing follow as a group of three, then the exponent, which
        // becomes 0 when it is absent. The speed scale comes from the second argument of assign,
        // not from the text.
        float mass[4], massBoost, boostSpeedRatio, speedScale, speedSmoothing, frequencyExponent;
    };
    // Start from recognisable values so that "unchanged" shows.
    const Case cases[] = {
        {"dyna 0.3 0.1", true, {0.3f, 0.3f, 0.1f, 0.1f}, -1, 0, 2, 0, 0},
        {"dyna 0.3 0.1 40 10 0.5", true, {0.3f, 0.3f, 0.1f, 0.1f}, 40, 10, 2, 0.5f, 0},
        {"dyna 0.3 0.1 40 10 0.5 1.5", true, {0.3f, 0.3f, 0.1f, 0.1f}, 40, 10, 2, 0.5f, 1.5f},
        // a missing third optional number resets all three
        {"dyna 0.3 0.1 40 10", true, {0.3f, 0.3f, 0.1f, 0.1f}, -1, 0, 2, 0, 0},
        // the scale is taken before the masses fail
        {"dyna 0.3", false, {9, 9, 9, 9}, 9, 9, 2, 9, 9},
        {"dynamic 0.3 0.1", false, {9, 9, 9, 9}, 9, 9, 9, 9, 9},
        {"", false, {9, 9, 9, 9}, 9, 9, 9, 9, 9},
    };
    for (const auto& c : cases) {
        operators::MediaStrokeInterpreter::FilterParams p;
        // None of the texts contains a 9, so a 9 afterwards proves that the field was not written.
        // In the row "dyna 0.3" the first mass is readable, yet no mass may change because the
        // second is absent.
        for (float& m : p.mass)
            m = 9;
        p.massBoost = p.boostSpeedRatio = p.speedScale = p.speedSmoothing = p.frequencyExponent = 9;
        EXPECT_EQ(p.assign(c.text, 2), c.result) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(p.mass[i], c.mass[i]) << c.text;
        EXPECT_FLOAT_EQ(p.massBoost, c.massBoost) << c.text;
        EXPECT_FLOAT_EQ(p.boostSpeedRatio, c.boostSpeedRatio) << c.text;
        EXPECT_FLOAT_EQ(p.speedScale, c.speedScale) << c.text;
        EXPECT_FLOAT_EQ(p.speedSmoothing, c.speedSmoothing) << c.text;
        EXPECT_FLOAT_EQ(p.frequencyExponent, c.frequencyExponent) << c.text;
    }
    // Without any setting the boost is on, unlike after a text with only two masses, which
    // switches it to -1.
    const operators::MediaStrokeInterpreter::FilterParams defaults;
    EXPECT_EQ(defaults.mass[0], 0.2f);
    EXPECT_EQ(defaults.mass[2], 0.05f);
    EXPECT_EQ(defaults.massBoost, 50);
    EXPECT_EQ(defaults.boostSpeedRatio, 20);
}

TEST(InputSequences, RepeatTheLastValueOnceTheTextRunsOut)
{
    std::istringstream scaledText("4 7");
    // Each number is divided by the divisor at its own place: 4 / 1 = 4, 7 / 3.5 = 2. Once the
    // text ends, the finished 2 is repeated; the remaining divisors are not applied to it.
    const float divisors[] = {1, 3.5f, 10, 100};
    operators::pelloc::ScaledInputSequence scaled(scaledText, divisors, -1);
    std::vector<float> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(scaled());
    EXPECT_EQ(got, (std::vector<float>{4, 2, 2, 2}));

    // A failed numeric read can store 0 in its target, so the expected 1.5 also shows that the
    // last good value is not overwritten.
    std::istringstream plainText("1.5 x 3");
    operators::pelloc::InputSequence plain(plainText, 8);
    EXPECT_EQ(plain(), 1.5f);
    EXPECT_EQ(plain(), 1.5f); // "x" fails the stream: no later number is read
    EXPECT_EQ(plain(), 1.5f);

    std::istringstream empty("");
    operators::pelloc::InputSequence initial(empty, 8);
    // With nothing to read, the initial value is what gets repeated.
    EXPECT_EQ(initial(), 8);
}

TEST(FlowForScaledOpacity, InvertsThePenCompositingLaw)
{
    struct Case {
        float opacity, k, gamma;
    };
    const Case cases[] = {{0.5f, 3, 1}, {0.2f, 1, 2}, {0.9f, 5, 0.7f}, {0.05f, 0.5f, 1.3f}};
    for (const auto& c : cases) {
        const float flow = operators::pelloc::flowForScaledOpacity(c.opacity, c.k, c.gamma);
        // The forward law, scaled so that flow 1 gives opacity 1. For opacity 0.5, k 3 and gamma 1
        // the flow is -ln(1 - 0.5 * 0.9502) / 3, about 0.215, and putting it in here returns 0.5.
        const double opacity = (1 - std::exp(-c.k * std::pow(flow, c.gamma))) / (1 - std::exp(-c.k));
        EXPECT_NEAR(opacity, c.opacity, 1e-5) << c.opacity;
    }
    // Full opacity with a large k stays finite: the logarithm's argument is capped.
    const float capped = operators::pelloc::flowForScaledOpacity(1, 20, 1);
    EXPECT_TRUE(std::isfinite(capped));
    // Uncapped, 1 - exp(-20) rounds to 1 in float and the logarithm would be taken of 0. With the
    // cap the result is about 5.298 / 20 = 0.265.
    EXPECT_FLOAT_EQ(capped, float(-std::log(0.004999995231628418)) / 20);
}
