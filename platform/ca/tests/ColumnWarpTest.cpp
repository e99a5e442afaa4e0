#include "platform/ca/ColumnWarp.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace ca;

namespace {

// Target to source for a picture of `sw` x `sh` turned by `degrees` about its vertical middle, seen from
// `eye` pixels away, drawn at `offsetX`, `offsetY` in a target of `dw` x `dh`: the inverse of the projection,
// scaled into pixman's range as the compositor scales it.
FixedHomography turnedCard(double degrees, double eye, int sw, int sh, double offsetX, double offsetY, int dw, int dh)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // Source (u, v) to target: x = (cx + (u - cx) c) / d + ox, y = (cy + (v - cy)) / d, d = 1 + (u - cx) s / eye.
    const double cx = sw / 2.0, cy = sh / 2.0;
    // Homogeneous forward map, columns u, v, 1.
    const double f[3][3] = {{c + offsetX * s / eye, 0, cx - cx * c + offsetX * (1 - cx * s / eye)},
                            {offsetY * s / eye + cy * s / eye, 1, offsetY * (1 - cx * s / eye) - cy * cx * s / eye},
                            {s / eye, 0, 1 - cx * s / eye}};
    // Its inverse by cofactors.
    const double det = f[0][0] * (f[1][1] * f[2][2] - f[1][2] * f[2][1]) -
                       f[0][1] * (f[1][0] * f[2][2] - f[1][2] * f[2][0]) +
                       f[0][2] * (f[1][0] * f[2][1] - f[1][1] * f[2][0]);
    double m[3][3];
    m[0][0] = (f[1][1] * f[2][2] - f[1][2] * f[2][1]) / det;
    m[0][1] = (f[0][2] * f[2][1] - f[0][1] * f[2][2]) / det;
    m[0][2] = (f[0][1] * f[1][2] - f[0][2] * f[1][1]) / det;
    m[1][0] = (f[1][2] * f[2][0] - f[1][0] * f[2][2]) / det;
    m[1][1] = (f[0][0] * f[2][2] - f[0][2] * f[2][0]) / det;
    m[1][2] = (f[0][2] * f[1][0] - f[0][0] * f[1][2]) / det;
    m[2][0] = (f[1][0] * f[2][1] - f[1][1] * f[2][0]) / det;
    m[2][1] = (f[0][1] * f[2][0] - f[0][0] * f[2][1]) / det;
    m[2][2] = (f[0][0] * f[1][1] - f[0][1] * f[1][0]) / det;
    double largest = 0;
    for (double u : {0.0, double(dw) + 1})
        for (double v : {0.0, double(dh) + 1})
            for (const auto& row : m)
                largest = std::max(largest, std::abs(row[0] * u + row[1] * v + row[2]));
    FixedHomography fixed;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fixed[i][j] = pixman_double_to_fixed(m[i][j] * 30000 / largest);
    return fixed;
}

std::vector<std::uint32_t> pixmanWarp(const FixedHomography& m, std::vector<std::uint32_t>& source, int sw, int sh,
                                      int dw, int dh)
{
    std::vector<std::uint32_t> out(std::size_t(dw) * dh);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, source.data(), sw * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, out.data(), dw * 4);
    pixman_transform_t t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.matrix[i][j] = m[i][j];
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    return out;
}

} // namespace

// The column warp stands in for pixman's projective bilinear path: every pixel must come out the same, at the
// picture's edges and outside it too, for turns either way, near and far.
TEST(ColumnWarpTest, TurnedPicturesComeOutAsPixmanWarpsThem)
{
    std::mt19937 random(7);
    const int sw = 173, sh = 131;
    std::vector<std::uint32_t> source(std::size_t(sw) * sh);
    for (auto& p : source) {
        const std::uint32_t alpha = random() % 4 == 0 ? random() % 256 : 255;
        const auto channel = [&] { return alpha == 0 ? 0u : std::uint32_t(random() % (alpha + 1)); };
        p = alpha << 24 | channel() << 16 | channel() << 8 | channel();
    }
    struct Case {
        double degrees, eye, offsetX, offsetY;
        int dw, dh;
    };
    const Case cases[] = {
        {20, 650, 0, 0, 190, 150},
        {-35, 650, 4.5, -3.25, 180, 160},
        {50, 650, -20.75, 10.5, 220, 170},
        {-60, 1300, 30, 7, 160, 140},
        {5, 650, -0.4, 0.3, 175, 133},
        {-12, 300, -40, -30, 230, 190},
        // Rows above the picture, where a column's wrapped pixman quotient lands back in it.
        {-16, 926, 37.5, 32.2, 221, 155},
        {18, 1022, -25.3, 26.6, 234, 151},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const FixedHomography m = turnedCard(c.degrees, c.eye, sw, sh, c.offsetX, c.offsetY, c.dw, c.dh);
        ASSERT_TRUE(warpsByColumns(m, c.dw, c.dh));
        const auto want = pixmanWarp(m, source, sw, sh, c.dw, c.dh);
        std::vector<std::uint32_t> got(want.size(), 0xdeadbeef);
        warpColumns(m, {source.data(), sw, sh, std::size_t(sw) * 4}, got.data(), c.dw, c.dh, std::size_t(c.dw) * 4);
        const auto drawn = std::count_if(want.begin(), want.end(), [](std::uint32_t p) { return p != 0; });
        EXPECT_GT(drawn, long(want.size()) / 3) << "the picture lies in the target";
        EXPECT_LT(drawn, long(want.size())) << "and the target reaches past it";
        int differing = 0, first = -1;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i] && differing++ == 0)
                first = int(i);
        EXPECT_EQ(differing, 0) << "first at x " << first % c.dw << " y " << first / c.dw << ": pixman " << std::hex
                                << (first >= 0 ? want[std::size_t(first)] : 0) << " columns "
                                << (first >= 0 ? got[std::size_t(first)] : 0);

        // In bands of rows, the last first, each started from its own first row: the same pixels.
        const ColumnWarp warp(m, {source.data(), sw, sh, std::size_t(sw) * 4}, c.dw, c.dh);
        std::vector<std::uint32_t> banded(want.size(), 0xdeadbeef);
        for (int end = c.dh; end > 0; end -= 23) {
            const int first = std::max(0, end - 23);
            warp.warpRows(banded.data() + std::size_t(first) * std::size_t(c.dw), std::size_t(c.dw) * 4, first, end);
        }
        EXPECT_TRUE(banded == want) << "warped in bands";
    }
}

// Maps the column warp would round otherwise are left to pixman.
TEST(ColumnWarpTest, TakesOnlyProjectiveMapsThatKeepColumns)
{
    const FixedHomography turned = turnedCard(30, 650, 100, 80, 0, 0, 120, 100);
    EXPECT_TRUE(warpsByColumns(turned, 120, 100));
    FixedHomography skewed = turned;
    skewed[0][1] = 100;
    EXPECT_FALSE(warpsByColumns(skewed, 120, 100));
    FixedHomography tilted = turned;
    tilted[2][1] = 3;
    EXPECT_FALSE(warpsByColumns(tilted, 120, 100));
    const FixedHomography affine{{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 65536}}};
    EXPECT_FALSE(warpsByColumns(affine, 120, 100));
    EXPECT_FALSE(warpsByColumns(turned, 0, 100));
    // Source rows a pixman quotient still holds, but too far down to be stepped in 32 bits, and nearer ones.
    const FixedHomography far{{{65536, 0, 0}, {0, 65536, 3 << 29}, {16, 0, 65536}}};
    EXPECT_FALSE(warpsByColumns(far, 120, 100));
    const FixedHomography near{{{65536, 0, 0}, {0, 65536, 1 << 29}, {16, 0, 65536}}};
    EXPECT_TRUE(warpsByColumns(near, 120, 100));
}
