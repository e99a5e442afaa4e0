/*
 * Checks the swept stamp's texture, in which a row holds running integrals of a tip's flow along
 * x, one channel for each power from 1 to 4. Tips go through providerFor into a provider, whose
 * half floats are decoded and compared with two integrals: one over the provider's own shape and
 * flow functions, which tests the summation, and one over AnalyticTip, written apart from them,
 * which tests the functions too. Further tests run the integrator on an outline smaller than its
 * grid and check the fall-off and outline functions at hand-worked points.
 */
#include "engine/operators/swept/SweptStampTextureProvider.h"
#include "engine/operators/swept/TipShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace renderer;
using namespace renderer::texture;

namespace {

// Decodes an IEEE half: 1 sign bit, 5 exponent bits, 10 mantissa bits. A normal value is (1024 +
// mantissa) · 2^(exponent − 25), so 0x3C00, with exponent 15 and mantissa 0, gives 1024 · 2^-10 =
// 1; exponent 0 has no implied 1024.
float halfToFloat(unsigned short h)
{
    const unsigned sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v;
    if (exponent == 0)
        v = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? NAN : INFINITY;
    else
        v = std::ldexp(float(mantissa + 1024), int(exponent) - 25);
    return sign ? -v : v;
}

// The tip's rate and gamma are not passed on, so no texture built here can depend on them.
SweptStampTextureProvider providerFor(const TipShape& tip, float flowScale)
{
    return SweptStampTextureProvider(tip.shape, tip.angle, tip.scale, flowScale, tip.spread, tip.edge0, tip.edge1,
                                     tip.radius, tip.resolution);
}

// The analytic tip along one row, integrated over [-1, 1] by a fine midpoint rule.
double rowIntegral(const SweptStampTextureProvider& p, unsigned level, float y, int power)
{
    const AnyShapeFunction shape = p.shapeFunction();
    const AnyForceFunction force = p.flowFunction(level);
    const int n = 20000;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const float x = -1 + (float(k) + 0.5f) * 2 / float(n);
        sum += std::pow(double((*force.value())((*shape.value())(x, y))), power);
    }
    return sum * 2 / n;
}

// The tip written out from its definition: outline distance d of (k·x, y) turned by the angle, the rim [b, 1]
// stretched to [0, 1], then flowScale · (1 − smoothstep(spread, 1, ·)).
struct AnalyticTip {
    bool pointed;
    // b and spread must both stay under 1, as the call operator divides by 1 - b and by 1 -
    // spread.
    float angle, scale, flowScale, spread, b;

    double operator()(double x, double y) const
    {
        const double sx = scale * x, c = std::cos(double(angle)), s = std::sin(double(angle));
        const double qx = sx * c - y * s, qy = sx * s + y * c;
        double d = std::min(1.0, pointed ? std::fabs(qx) + std::fabs(qy) : std::hypot(qx, qy));
        // With b = 0.625 and spread = 0.2, d = 0.8125 stretches to 0.5, t is 0.375 and the
        // fall-off is 1 - 0.316 = 0.684, which a flow scale of 0.5 halves to 0.342.
        d = d < b ? 0 : (d - b) / (1 - b);
        const double t = std::clamp((d - spread) / (1 - spread), 0.0, 1.0);
        return flowScale * (1 - t * t * (3 - 2 * t));
    }
};

double analyticRowIntegral(const AnalyticTip& tip, double y, int power)
{
    const int n = 20000;
    double sum = 0;
    for (int k = 0; k < n; ++k)
        sum += std::pow(tip(-1 + (k + 0.5) * 2 / n, y), power);
    return sum * 2 / n;
}

} // namespace

TEST(SweptStampTexture, SizesNamesAndLevelsOfThePencilTips)
{
    struct Case {
        TipShape tip;
        unsigned size;
        const char* name;
        unsigned levels;
    };
    // The sizes fit 2 · radius · resolution raised to a power of two: the defaults 16 and 2 give
    // 64, while 5 and 1 give 10, hence 16. Names list the angle, scale and spread, then the two
    // edges when they are finite; the tip with finite edges is also the one with more than one
    // level.
    const Case cases[] = {
        {TipShape("circle").setSpread(0.3f), 64, "circle:0:1:0.3", 1},
        {[] {
             TipShape t("circle");
             t.setRadius(8).setResolution(4);
             t.setEdge(1.5f, 1.05f, 8, 3);
             return t;
         }(),
         64, "circle:0:1:0:0.6:3", 2147483647u},
        {TipShape("flat-4.0").setRadius(64).setAngle(0.5f).setScale(0.25f), 256, "flat-4.0:0.5:0.25:0", 1},
        {TipShape("square").setRadius(5).setResolution(1), 16, "square:0:1:0", 1},
    };
    for (const auto& c : cases) {
        const SweptStampTextureProvider p = providerFor(c.tip, 1);
        EXPECT_EQ(p.width(), c.size) << c.name;
        EXPECT_EQ(p.height(), c.size) << c.name;
        EXPECT_STREQ(p.name(), c.name);
        EXPECT_EQ(p.levels(), c.levels) << c.name;
        EXPECT_EQ(p.format(), gpu::TextureProvider::Format::RGBA);
        EXPECT_EQ(p.type(), gpu::TextureProvider::Type::HalfFloat);
    }
    // The flow scale and the radius are not part of the name.
    EXPECT_STREQ(providerFor(TipShape("circle").setRadius(20), 0.5f).name(), "circle:0:1:0");
}

TEST(SweptStampTexture, RowsAccumulateTheIntegralOfTheTipAndItsPowers)
{
    TipShape soft("circle");
    soft.setRadius(8).setResolution(4).setSpread(0.2f);
    soft.setEdge(1.5f, 1.05f, 8, 3);
    struct Case {
        const char* what;
        TipShape tip;
        float flowScale;
        unsigned level;
        AnalyticTip analytic;
    };
    // The soft edge law gives edges 0.6 at the centre and 3 at radius 8: level 0 (radius 8) keeps an edge of 3,
    // so its rim starts at 5/8; level 3 (radius 1) has an edge of 0.9, so its rim starts at 0.1.
    const Case cases[] = {
        {"hard circle", TipShape("circle").setSpread(0.3f), 1, 0, {false, 0, 1, 1, 0.3f, 0}},
        {"pointed, rotated",
         TipShape("pointed").setAngle(0.7f).setScale(0.6f).setSpread(0.5f),
         0.5f,
         0,
         {true, 0.7f, 0.6f, 0.5f, 0.5f, 0}},
        {"soft edge, level 0", soft, 0.5f, 0, {false, 0, 1, 0.5f, 0.2f, 0.625f}},
        {"soft edge, level 3", soft, 0.5f, 3, {false, 0, 1, 0.5f, 0.2f, 0.1f}},
    };
    for (const auto& c : cases) {
        const SweptStampTextureProvider p = providerFor(c.tip, c.flowScale);
        const unsigned n = p.width() >> c.level;
        const auto* texels = static_cast<const unsigned short*>(p.data(c.level));
        for (unsigned i = 0; i < n; ++i) {
            const unsigned short* row = texels + std::size_t(i) * n * 4;
            // The flow is never negative, so a running sum cannot fall along a row; only the first
            // channel is checked for this.
            for (unsigned j = 1; j < n; ++j)
                ASSERT_GE(halfToFloat(row[j * 4]), halfToFloat(row[(j - 1) * 4])) << c.what << " row " << i;
        }
        // The last texel of a row holds the row's integral (less half a texel at the tip's outer rim,
        // where the flow is 0), for every power.
        for (unsigned i : {n / 2, n / 3, n / 8}) {
            const float y = ((float(i) + 0.5f) / float(n) - 0.5f) * 2;
            for (int c4 = 0; c4 < 4; ++c4) {
                const float last = halfToFloat(texels[(std::size_t(i) * n + n - 1) * 4 + std::size_t(c4)]);
                // Channel c4 holds the integral of the flow to the power c4 + 1. The tolerance
                // allows one texel's width, 2 / n, at full flow plus 0.2% of the value: at level
                // 3, with n = 8 and a flow scale of 0.5, the first part is 0.125.
                const double expected = rowIntegral(p, c.level, y, c4 + 1);
                EXPECT_NEAR(last, expected, 2.0 / n * c.flowScale + 2e-3 * expected) << c.what << " row " << i;
                const double analytic = analyticRowIntegral(c.analytic, y, c4 + 1);
                EXPECT_NEAR(last, analytic, 2.0 / n * c.flowScale + 2e-3 * analytic) << c.what << " row " << i;
            }
        }
    }
}

TEST(SweptStampTexture, RowsOutsideTheOutlineAreEmpty)
{
    // An outline of half the texture's size: rows with |y| > 0.5 lie wholly outside it.
    struct HalfCircle final : BrushShapeFunction {
        // Reaches 1, where the flow falls to 0, at a distance of 0.5 from the centre.
        float operator()(float x, float y) const override { return std::min(1.0f, 2 * std::sqrt(x * x + y * y)); }
    } outline;
    const SweptStampTextureProvider p("circle", 0, 1, 1, 0.3f, 3.4028235e38f, 3.4028235e38f, 16, 1);
    const AnyForceFunction force = p.flowFunction(0);
    const ShapeForceFunction tip(outline, *force.value());
    BrushShapeIntegrator integrator(32, 32);
    integrator.init(tip, false);
    const BrushIntegralTable& table = integrator.table();
    for (std::uint32_t i = 0; i < table.height; ++i) {
        // Row 7 has y = -0.53 and must be exactly 0 in every float; row 8 has y = -0.47, where the
        // outline is about 0.94 near x = 0, so a little flow remains.
        const float y = ((float(i) + 0.5f) / 32 - 0.5f) * 2;
        const float* row = integrator.data() + i * table.rowStride;
        if (std::fabs(y) > 0.5f) {
            for (std::uint32_t k = 0; k < table.rowStride; ++k)
                ASSERT_EQ(row[k], 0) << i;
        } else {
            EXPECT_GT(row[table.rowStride - 4], 0) << i;
        }
    }
}

TEST(SweptStampTexture, FallOffFunctions)
{
    const SmoothForceFunction smooth(0.2f, 0.8f);
    EXPECT_EQ(smooth(0), 1);
    EXPECT_EQ(smooth(0.2f), 1);
    EXPECT_FLOAT_EQ(smooth(0.5f), 0.5f);
    EXPECT_EQ(smooth(0.8f), 0);
    EXPECT_EQ(smooth(2), 0);
    EXPECT_EQ(SmoothForceFunction(0.5f, 0.5f)(0.5f), 1); // 0/0 is taken as 0
    // With a first parameter of 1 the input comes back as it is; 5, 6 and 7 would show in the
    // result if they took part.
    const PiecewiseLinearForceFunction identity(1, 5, 6, 7);
    EXPECT_EQ(identity(0.3f), 0.3f);
    const PiecewiseLinearForceFunction rim(0.6f, 0, 0, 1);
    EXPECT_EQ(rim(0.3f), 0);
    EXPECT_FLOAT_EQ(rim(0.8f), 0.5f);
    EXPECT_FLOAT_EQ(rim(1), 1);
    EXPECT_FLOAT_EQ(LinearForceFunction(0.5f, 0.1f)(2), 1.1f);

    // Values compare by their parameters, also through compositions.
    const AnyForceFunction a = ComposedForceFunction(SmoothForceFunction(0.3f, 1), LinearForceFunction(0.5f, 0));
    const AnyForceFunction b = ComposedForceFunction(SmoothForceFunction(0.3f, 1), LinearForceFunction(0.5f, 0));
    const AnyForceFunction c = ComposedForceFunction(SmoothForceFunction(0.3f, 1), LinearForceFunction(1, 0));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // The first function runs first: smooth(0) = 1, then 0.5 · 1 + 0 = 0.5. The other way round
    // the result would be smooth(0) = 1.
    EXPECT_FLOAT_EQ((*a.value())(0), 0.5f);
    EXPECT_TRUE(AnyShapeFunction(RoundedShapeFunction(4, 0, 1)) == AnyShapeFunction(RoundedShapeFunction(4, 0, 1)));
    EXPECT_FALSE(AnyShapeFunction(RoundedShapeFunction(4, 0, 1)) == AnyShapeFunction(RoundedShapeFunction(2, 0, 1)));

    // Outlines: the x stretch comes before the rotation.
    const CircleShapeFunction stretched(0, 2);
    EXPECT_FLOAT_EQ(stretched(0.25f, 0), 0.5f);
    const SquareShapeFunction turned(float(M_PI / 4), 2);
    // This point tells the order: turning first would put (0, 0.25) at |x| = 0.177 and stretch
    // that to 0.354, instead of the 0.177 expected. The next point gives 0.354 either way.
    EXPECT_NEAR(turned(0, 0.25f), 0.25f / std::sqrt(2.0f), 1e-6); // y is not stretched, only turned
    EXPECT_NEAR(turned(0.25f, 0), 0.5f / std::sqrt(2.0f), 1e-6);
    // The square takes the larger of |x| and |y|, the pointed outline their sum.
    EXPECT_FLOAT_EQ(SquareShapeFunction(0, 1)(0.3f, -0.6f), 0.6f);
    EXPECT_FLOAT_EQ(PointedShapeFunction(0, 1)(0.3f, -0.6f), 0.9f);
    // The fourth root of the summed fourth powers, about 0.595, lies between the square's 0.5 and
    // the circle's 0.707.
    EXPECT_NEAR(RoundedShapeFunction(4, 0, 1)(0.5f, 0.5f), std::pow(2 * 0.0625f, 0.25f), 1e-6);
}
