/*
 * Checks the colour model behind the marker: the conversions between colour spaces, the K and S
 * coefficients computed for a colour, the lookup table of S values, and the built-in coefficient
 * sets. Several tests build a model from the shared basic set and compare its results with known
 * corner colours or with the formula solved backwards. The table test recomputes every texel
 * through the model, so table and model have to change together.
 */
#include "engine/operators/marker/ColorMixing.h"
#include "engine/operators/marker/KubelkaMunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

namespace renderer {
namespace {

using gpu::glsl::vec3;
using gpu::glsl::vec4;

KubelkaMunkSynth basicModel()
{
    const ColorMixing& m = ColorMixing::basic();
    return KubelkaMunkSynth(m.kappa.data(), m.lambda.data());
}

// Decodes a finite half float, so that the half table can be compared with float results. 0x3800
// has exponent 14 and mantissa 0, which gives 1024 * 2^-11 = 0.5.
float halfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1f;
    const int mantissa = h & 0x3ff;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    // Subnormals lack the implied leading bit that the other branch adds with 0x400, so 0x0001 is
    // 1 * 2^-24.
    if (exponent == 0) {
        return sign * std::ldexp(float(mantissa), -24);
    }
    return sign * std::ldexp(float(mantissa | 0x400), exponent - 25);
}

// Hue counts in turns, so green sits at 1/3. Black and white have no hue of their own and must
// come back with hue and saturation 0.
TEST(KubelkaMunkTest, HsvOfTheCornerColours)
{
    struct Case {
        vec3 rgb, hsv;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 1}},
        {{0, 1, 0}, {1.0f / 3, 1, 1}},
    };
    for (const Case& c : cases) {
        const vec3 hsv = KubelkaMunk::rgb_to_hsv(c.rgb);
        EXPECT_NEAR(hsv.x, c.hsv.x, 1e-6) << c.rgb.x << c.rgb.y << c.rgb.z;
        EXPECT_NEAR(hsv.y, c.hsv.y, 1e-6);
        EXPECT_NEAR(hsv.z, c.hsv.z, 1e-6);
    }
}

// With v = 1, the angle of (a, b) is the hue and a radius of 0.5 is full saturation: (0, 0.5) is a
// quarter turn, which lies between yellow and green at {0.5, 1, 0}.
TEST(KubelkaMunkTest, OpponentCornersAndTheWrappedHue)
{
    struct Case {
        float a, b;
        vec3 rgb;
    } cases[] = {
        {0, 0, {1, 1, 1}},       {0.5f, 0, {1, 0, 0}},     {-0.5f, 0, {0, 1, 1}},
        {0, 0.5f, {0.5f, 1, 0}}, {0, -0.5f, {0.5f, 0, 1}},
    };
    for (const Case& c : cases) {
        const vec3 rgb = KubelkaMunk::vab_to_rgb({1, c.a, c.b});
        EXPECT_FLOAT_EQ(rgb.x, c.rgb.x) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(rgb.y, c.rgb.y) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(rgb.z, c.rgb.z) << c.a << " " << c.b;
    }
    const KubelkaMunkSynth model = basicModel();
    // Hue 1 is the same colour as hue 0, so both must read the first hue entry, with exactly equal
    // results.
    const vec3 at0 = model.hsv_to_S({0, 1, 1}), at1 = model.hsv_to_S({1, 1, 1});
    EXPECT_EQ(at0.x, at1.x);
    EXPECT_EQ(at0.y, at1.y);
    EXPECT_EQ(at0.z, at1.z);
    EXPECT_FLOAT_EQ(at0.x, model.hue[0][0]);
    EXPECT_FLOAT_EQ(at0.z, model.hue[0][2]);
}

// White has reflectance R = 0.9, so K/S = (1 - R)^2 / (2R) = 0.01 / 1.8 = 0.0055556.
TEST(KubelkaMunkTest, ReflectanceComesBackThroughTheKubelkaMunkRelation)
{
    const KubelkaMunkSynth model = basicModel();
    vec4 K, S;
    model.rgb_to_K_S({1, 1, 1}, K, S);
    EXPECT_NEAR(K.x / S.x, 0.0055556, 1e-6);
    EXPECT_NEAR(K.z / S.z, 0.0055556, 1e-6);
    EXPECT_EQ(K.w, 0);
    EXPECT_EQ(S.w, 0);

    for (int r = 0; r <= 4; ++r) {
        for (int g = 0; g <= 4; ++g) {
            for (int b = 0; b <= 4; ++b) {
                const vec3 rgb{r / 4.0f, g / 4.0f, b / 4.0f};
                model.rgb_to_K_S(rgb, K, S);
                const float k[3] = {K.x, K.y, K.z}, s[3] = {S.x, S.y, S.z}, c[3] = {rgb.x, rgb.y, rgb.z};
                for (int i = 0; i < 3; ++i) {
                    // Solves K/S back for R in double, because dark channels subtract close
                    // numbers: R = 0.04 gives q = 11.52 and 12.52 - 12.48.
                    const double q = double(k[i]) / s[i];
                    const double R = 1 + q - std::sqrt(q * q + 2 * q);
                    // The model squares the channel before scaling it between kappa[1] and
                    // kappa[2]: 0.5 gives 0.04 + 0.25 * 0.86 = 0.255.
                    EXPECT_NEAR(R, model.kappa[1] + c[i] * c[i] * (model.kappa[2] - model.kappa[1]), 1e-5)
                        << r << g << b << " channel " << i;
                }
            }
        }
    }
}

TEST(KubelkaMunkTest, TableHoldsTheScatteringOfTheOpponentPlane)
{
    const ColorMixing& m = ColorMixing::basic();
    const KubelkaMunkSynth model = basicModel();
    for (bool half : {false, true}) {
        KMVabLUTProvider provider(half, m.kappa.data(), m.lambda.data(), "km");
        EXPECT_STREQ(provider.name(), "km");
        EXPECT_EQ(provider.width(), 17u);
        EXPECT_EQ(provider.type(), half ? gpu::TextureProvider::Type::HalfFloat : gpu::TextureProvider::Type::Float);
        const void* first = provider.data(0);
        // The argument of data() must not change the buffer, as the loops below read everything
        // through the first pointer.
        ASSERT_EQ(provider.data(3), first);
        for (int i = 0; i < 17; ++i) {
            for (int j = 0; j < 17; ++j) {
                // Columns step a and rows step b from -0.5 to 0.5, with v fixed at 1; index 8 is
                // the neutral middle.
                vec3 rgb = KubelkaMunk::vab_to_rgb({1, j / 16.0f - 0.5f, i / 16.0f - 0.5f});
                rgb = {std::clamp(rgb.x, 0.0f, 1.0f), std::clamp(rgb.y, 0.0f, 1.0f), std::clamp(rgb.z, 0.0f, 1.0f)};
                vec4 K, S;
                model.rgb_to_K_S(rgb, K, S);
                const float want[4] = {S.x, S.y, S.z, 0};
                for (int c = 0; c < 4; ++c) {
                    const int index = (i * 17 + j) * 4 + c;
                    const float got = half ? halfToFloat(static_cast<const std::uint16_t*>(first)[index])
                                           : static_cast<const float*>(first)[index];
                    // Rounding to a half costs up to about 0.05 percent, hence the relative
                    // tolerance. For the fourth channel it becomes 0, so that value must be
                    // exactly zero.
                    EXPECT_NEAR(got, want[c], half ? std::fabs(want[c]) * 1e-3 : 1e-6) << i << "," << j << "," << c;
                }
            }
        }
    }
}

TEST(KubelkaMunkTest, OutOfRangeCoefficientsWarn)
{
    // A zero kappa[1] gives black a reflectance of 0, and the division by 2R makes K infinite.
    const float kappa[4] = {0.4f, 0, 0.9f, 0};
    const KubelkaMunkSynth model(kappa, ColorMixing::lambda_set(5));
    vec4 K, S;
    testing::internal::CaptureStdout();
    model.rgb_to_K_S({0, 0, 0}, K, S);
    EXPECT_TRUE(std::isinf(K.x)); // returned as computed
    model.rgb_to_K_S({1, 1, 1}, K, S);
    // The exact match covers both calls: black warns once and white, at reflectance 0.9, prints
    // nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: KM coefficients out of range for color\n");
}

TEST(KubelkaMunkTest, BuiltInTablesAreClampedAndShareTheirScalars)
{
    // Compares pointers, so an index outside 0 to 8 must return the very table of the nearest end.
    EXPECT_EQ(ColorMixing::lambda_set(-3), ColorMixing::lambda_set(0));
    EXPECT_EQ(ColorMixing::lambda_set(12), ColorMixing::lambda_set(8));
    EXPECT_FLOAT_EQ(ColorMixing::lambda_set(2)[9], 0.0138f);
    EXPECT_FLOAT_EQ(ColorMixing::lambda_set(2)[12], ColorMixing::lambda_set(1)[12]);
    EXPECT_FLOAT_EQ(ColorMixing::lambda_set(8)[5], 0.009f);
    for (int s = 0; s < 9; ++s) {
        const float* t = ColorMixing::lambda_set(s);
        EXPECT_EQ(t[18], 0.5f);
        EXPECT_EQ(t[23], 0.5f);
        EXPECT_EQ(t[24], 8);
        EXPECT_EQ(t[25], 1);
    }
    const ColorMixing& basic = ColorMixing::basic();
    EXPECT_EQ(basic.method, 1);
    EXPECT_EQ(basic.kappa, (std::array<float, 4>{0.4f, 0.04f, 0.9f, 0}));
    EXPECT_EQ(basic.lambda[0], 0.6024f);
}

} // namespace
} // namespace renderer
