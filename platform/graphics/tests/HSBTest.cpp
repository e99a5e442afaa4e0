/*
 * Converts known RGB colours to HSB, compares the results with a table, then converts them back
 * and expects the starting colour.
 */
#include "platform/graphics/HSB.h"

#include <gtest/gtest.h>

namespace {

TEST(HSBTest, KnownColoursAndRoundTrips)
{
    struct {
        cg::Color rgb;
        // Hue is a fraction of a turn, and greys expect hue and saturation 0. For {0.2, 0.4, 0.3},
        // the spread 0.2 over the maximum 0.4 gives saturation 0.5, and hue is (2 + 0.1 / 0.2) / 6
        // = 5/12.
        cg::HSB hsb;
    } cases[] = {
        {{1, 0, 0, 1}, {0, 1, 1, 1}},          {{0, 1, 0, 0.5}, {1 / 3.0, 1, 1, 0.5}},
        {{0, 0, 1, 1}, {2 / 3.0, 1, 1, 1}},    {{1, 0, 1, 1}, {5 / 6.0, 1, 1, 1}},
        {{0.5, 0.5, 0.5, 1}, {0, 0, 0.5, 1}},  {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{1, 0.5, 0, 1}, {1 / 12.0, 1, 1, 1}}, {{0.2, 0.4, 0.3, 1}, {5 / 12.0, 0.5, 0.4, 1}},
    };
    for (const auto& c : cases) {
        cg::HSB got = cg::hsbFromColor(c.rgb);
        EXPECT_NEAR(got.hue, c.hsb.hue, 1e-9);
        EXPECT_NEAR(got.saturation, c.hsb.saturation, 1e-9);
        EXPECT_NEAR(got.brightness, c.hsb.brightness, 1e-9);
        EXPECT_EQ(got.alpha, c.hsb.alpha);
        cg::Color back = cg::colorFromHSB(got);
        EXPECT_NEAR(back.red, c.rgb.red, 1e-9);
        EXPECT_NEAR(back.green, c.rgb.green, 1e-9);
        EXPECT_NEAR(back.blue, c.rgb.blue, 1e-9);
    }
    cg::Color wrapped = cg::colorFromHSB({1.0, 1, 1, 1});
    EXPECT_NEAR(wrapped.red, 1, 1e-12) << "a hue of one turn is red again";
}

} // namespace
