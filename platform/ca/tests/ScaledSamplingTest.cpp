#include "platform/ca/ScaledSampling.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using ca::PixelPlane;
using ca::SampleAxis;

// Pixman's own bilinear sampling of the same points: a scale and translation whose target pixel `i` samples at
// `first + i * step` (pixman maps the pixel's centre, rounding half the step away, then takes half a pixel off).
std::vector<std::uint32_t> pixmanSamples(std::vector<std::uint32_t>& source, int sw, int sh, SampleAxis x, SampleAxis y,
                                         int dw, int dh)
{
    const auto translation = [](SampleAxis a) {
        return pixman_fixed_t(a.first + 0x8000 - ((std::int64_t(a.step) * 0x8000 + 0x8000) >> 16));
    };
    std::vector<std::uint32_t> out(std::size_t(dw) * dh, 0xdeadbeef);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, source.data(), sw * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, out.data(), dw * 4);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = x.step;
    t.matrix[0][2] = translation(x);
    t.matrix[1][1] = y.step;
    t.matrix[1][2] = translation(y);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    return out;
}

// The separable sampling stands in for pixman's bilinear filter on a moving picture: every pixel must come out
// the same, magnified and reduced, unevenly on the two axes, at fractions that fall anywhere, and over the
// picture's edges, where its edge pixels repeat.
TEST(ScaledSamplingTest, ScaledPicturesComeOutAsPixmanSamplesThem)
{
    std::mt19937 random(11);
    const int sw = 61, sh = 47;
    std::vector<std::uint32_t> source(std::size_t(sw) * sh);
    for (auto& p : source) {
        const std::uint32_t alpha = random() & 0xff;
        const auto channel = [&] { return std::uint32_t(random() % (alpha + 1)); };
        p = alpha << 24 | channel() << 16 | channel() << 8 | channel();
    }
    const PixelPlane plane{source.data(), sw, sh, std::size_t(sw) * 4};
    // Steps of the transitions (a picture at twice its size, at two thirds, a list at 0.665), then any.
    std::vector<double> scales{2.0, 1.0 / 0.665, 0.665, 0.5, 1.0, 3.7, 0.31};
    std::uniform_real_distribution<double> anyScale(0.25, 4.0);
    while (scales.size() < 120)
        scales.push_back(anyScale(random));
    std::uniform_int_distribution<std::int64_t> anyStart(-3 << 16, 20 << 16);
    for (std::size_t n = 0; n < scales.size(); ++n) {
        const double sx = scales[n], sy = scales[(n * 7 + 3) % scales.size()];
        const SampleAxis x{anyStart(random), std::int32_t(65536 / sx)};
        const SampleAxis y{anyStart(random), std::int32_t(65536 / sy)};
        const int dw = int(sw * sx) + 9, dh = int(sh * sy) + 7;
        const std::vector<std::uint32_t> expected = pixmanSamples(source, sw, sh, x, y, dw, dh);
        std::vector<std::uint32_t> got(std::size_t(dw) * dh, 0xdeadbeef);
        ca::sampleScaled(plane, x, y, got.data(), dw, dh, std::size_t(dw) * 4);
        int differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i];
        ASSERT_EQ(differing, 0) << "scale " << sx << " x " << sy << ", first " << x.first << ", " << y.first
                                << "; first differing pixel "
                                << std::distance(got.begin(),
                                                 std::mismatch(got.begin(), got.end(), expected.begin()).first);
    }
}

} // namespace
