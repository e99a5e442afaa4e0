/*
 * Checks how finger speed becomes a pen-like pressure, using tables of timed points and values
 * worked out by hand. Samples go in with times in seconds, speeds are in points per millisecond,
 * and a speed is mapped linearly from the range 0.1 to 2.2 onto pressures from 0.05 to 1. Type 1
 * presses harder when faster, type 2 when slower, and type 0 is constantly full. A stylus carries
 * state from one sample to the next, so each case starts with a new one and feeds its samples in
 * order.
 */
#include "device/STYFingerStylus.h"
#include "device/STYLowPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// One sample: where, when (seconds), whether it starts a stroke, and what must come out (NaN: none).
struct Sample {
    double x, y, t;
    bool newStroke;
    double expected;
};
struct Case {
    const char* name;
    int velocityType;
    bool filter;
    std::vector<Sample> samples;
};
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// 1.15 pt/ms maps to c = 0.5 between 0.1 and 2.2.
const double kScale = 1.0 - double(0.05f);
// 0.5 * 0.95 + 0.05 = 0.525. The constant is widened from float because the expected values must
// match single precision 0.05 to within 1e-12, and a plain double 0.05 is about 7e-10 away.
const double kMid = 0.5 * kScale + double(0.05f);
// A first speed of 1.0 damped: ((1.0 - 0.5) * 0.5)^2.2 * 0.95 + 0.05 of it.
const double kDamped1 = 1.0 * (std::pow(0.25, 2.2) * 0.95 + 0.05);
// Takes the lower branch: 0.25^2.2 is about 0.0474, so the damped speed is about 0.095. That is
// below the minimum of 0.1, c comes out negative, and the pressure stays at its floor of 0.05.
const double kMappedDamped1 =
    (kDamped1 - 0.1) / 2.1 < 0 ? double(0.05f) : ((kDamped1 - 0.1) / 2.1) * kScale + double(0.05f);
} // namespace

TEST(STYFingerStylusTest, PressureFromSpeed)
{
    const std::vector<Case> cases = {
        {"type 0 is always full",
         0,
         true,
         {{0, 0, 1.0, true, 1.0}, {50, 0, 1.001, false, 1.0}, {50, 0, 1.001, false, 1.0}}},
        {"first samples carry none", 1, false, {{0, 0, 1.0, true, NaN}, {1, 0, 1.0005, false, NaN}}},
        {"first speed damped, unaveraged", 1, false, {{0, 0, 1.0, true, NaN}, {10, 0, 1.010, false, kMappedDamped1}}},
        {"at the top heavier",
         1,
         false,
         {{0, 0, 1.0, true, NaN}, {30, 0, 1.010, false, 1.0}, {60, 0, 1.020, false, 1.0}}},
        {"at the top lighter",
         2,
         false,
         {{0, 0, 1.0, true, NaN}, {30, 0, 1.010, false, double(0.05f)}, {60, 0, 1.020, false, double(0.05f)}}},
        {"a stop after moving: none once, then speed 0",
         1,
         false,
         {{0, 0, 1.0, true, NaN},
          {30, 0, 1.010, false, 1.0},
          {30, 0, 1.020, false, NaN},
          // Speed 0 from the last sample that moved: c = -0.1/2.1 averaged with 1.0476 -> 0.5
          {30, 0, 1.030, false, ((0 - 0.1) / 2.1 + (30.0 / 10 - 0.1) / 2.1) / 2 * kScale + double(0.05f)}}},
        {"same time as the last sample: none, nothing changes",
         1,
         false,
         {{0, 0, 1.0, true, NaN}, {30, 0, 1.010, false, 1.0}, {45, 0, 1.010, false, NaN}}},
    };
    for (const auto& c : cases) {
        auto finger = STYFingerStylus::create();
        finger->setVelocityType(c.velocityType);
        finger->setMinVelocity(0.1);
        finger->setMaxVelocity(2.2);
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            const auto& s = c.samples[i];
            // Kept so that a sample without a pressure can be shown to leave the stored one
            // untouched.
            double raw = finger->rawPressure();
            double p = finger->getFilteredPressure({s.x, s.y}, s.t, s.newStroke, c.filter);
            // NaN is unequal to itself, so "no pressure" has to be tested with isnan rather than
            // by comparing with the expected value.
            if (std::isnan(s.expected)) {
                EXPECT_TRUE(std::isnan(p)) << c.name << " sample " << i << " gave " << p;
                EXPECT_EQ(finger->rawPressure(), raw) << c.name << " sample " << i;
            } else {
                EXPECT_NEAR(p, s.expected, 1e-12) << c.name << " sample " << i;
                EXPECT_EQ(finger->pressure(), p) << c.name;
                // Raw and returned pressure agree because the filter is off in these cases, except
                // for type 0, whose value is a constant 1.0.
                EXPECT_EQ(finger->rawPressure(), p) << c.name;
            }
        }
    }
}

TEST(STYFingerStylusTest, SpeedMapsIntoTheRangeBothWays)
{
    struct Map {
        double speed;
        int type;
        double expected;
    } cases[] = {{1.15, 1, kMid}, {1.15, 2, kMid},         {2.2, 1, 1.0},           {2.2, 2, double(0.05f)},
                 {9.0, 1, 1.0},   {9.0, 2, double(0.05f)}, {0.1, 1, double(0.05f)}, {0.0, 2, 1.0}};
    for (const auto& c : cases) {
        auto finger = STYFingerStylus::create();
        // No speed range is set here, so the expected values also pin the defaults to 0.1 and 2.2.
        finger->setVelocityType(c.type);
        EXPECT_NEAR(finger->mapVelocity(c.speed, 10, true, false), c.expected, 1e-12) << c.speed << " " << c.type;
        // Steady: the next sample averages with an equal one and stays put.
        EXPECT_NEAR(finger->canonicalVelocity(), (c.speed - 0.1) / 2.1, 1e-12);
    }
    EXPECT_NEAR(kMid, 0.525, 1e-8);
}

TEST(STYFingerStylusTest, DampingAndStopKeepTheirFields)
{
    auto finger = STYFingerStylus::create();
    finger->setVelocityType(1);
    finger->getFilteredPressure({0, 0}, 1.0, true, false);
    finger->getFilteredPressure({10, 0}, 1.010, false, false);
    EXPECT_NEAR(finger->velocity(), 0.0950, 5e-4); // about 0.1 of the measured 1.0
    EXPECT_NEAR(finger->velocity(), kDamped1, 1e-15);
    finger->getFilteredPressure({10, 0}, 1.020, false, false);
    EXPECT_EQ(finger->velocity(), 0);
    EXPECT_EQ(finger->timeStamp(), 1010); // the next sample measures from the last one that moved
    // The stop counts as a second speed even though it returned no pressure and left the time
    // stamp alone.
    EXPECT_EQ(finger->velocityCount(), 2);
}

TEST(STYFingerStylusTest, FilterAndSinglePrecisionConstants)
{
    STYLowPassFilter filter;
    filter.setRC(0.6);
    EXPECT_EQ(filter.applyFilter(1.0, 1, true), 1.0);
    // The old value keeps the share RC / (RC + step) = 0.6 / 1.6 = 0.375, so going from 1.0 to 0.0
    // leaves 0.375. The call before it, with true, starts the filter afresh and returns its input
    // as it is.
    EXPECT_DOUBLE_EQ(filter.applyFilter(0.0, 1, false), 0.375);
    EXPECT_NEAR(kScale, 0.949999999255, 1e-12);
    EXPECT_NEAR(double(0.05f), 0.050000000745, 1e-12);

    // A filtered stroke: the first mapped sample primes the filter with its own value.
    auto finger = STYFingerStylus::create();
    finger->setVelocityType(1);
    finger->getFilteredPressure({0, 0}, 1.0, true, true);
    EXPECT_DOUBLE_EQ(finger->getFilteredPressure({30, 0}, 1.010, false, true), 1.0);
    EXPECT_DOUBLE_EQ(finger->lowPassFilter()->RC(), 0.6);
    EXPECT_DOUBLE_EQ(finger->lowPassFilter()->prevValue(), 1.0);
}
