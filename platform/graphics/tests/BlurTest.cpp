#include "platform/graphics/Blur.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cg;

namespace {

int alphaAt(const Image& image, int x, int y)
{
    return image.row(y)[x * 4 + 3];
}

} // namespace

TEST(Blur, SpreadsAPointAsAGaussianOfTheRadius)
{
    Image dot = Image::create(41, 41, PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = dot.mutableData() + 20 * dot.bytesPerRow() + 20 * 4;
    p[0] = p[1] = p[2] = p[3] = 255;
    Image blurred = gaussianBlur(dot, 1.0);
    const double sigma = 1.0;
    double centre = alphaAt(blurred, 20, 20);
    EXPECT_NEAR(centre, 255 / (2 * M_PI * sigma * sigma), 1.5);
    EXPECT_NEAR(alphaAt(blurred, 21, 20) / centre, std::exp(-1 / (2 * sigma * sigma)), 0.03);
    EXPECT_NEAR(alphaAt(blurred, 22, 20) / centre, std::exp(-4 / (2 * sigma * sigma)), 0.03);
    EXPECT_EQ(alphaAt(blurred, 20, 21), alphaAt(blurred, 21, 20)); // the same in both directions
    EXPECT_EQ(alphaAt(blurred, 26, 20), 0);                        // nothing beyond three deviations
    // The colour stays premultiplied.
    const std::uint8_t* q = blurred.row(20) + 21 * 4;
    EXPECT_LE(q[0], q[3]);
}

TEST(Blur, EdgesFadeBecauseOutsideIsTransparent)
{
    Image white = Image::create(100, 60, PixelFormat::RGB8);
    std::fill(white.mutableData(), white.mutableData() + white.byteCount(), 255);
    Image blurred = gaussianBlur(white.withScale(2, ImageOrientation::Up), 5);
    EXPECT_EQ(blurred.format(), PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(blurred.width(), 100);
    EXPECT_EQ(blurred.height(), 60);
    EXPECT_EQ(blurred.scale(), 2);
    EXPECT_EQ(alphaAt(blurred, 50, 30), 255);            // the middle is untouched
    EXPECT_NEAR(alphaAt(blurred, 50, 0), 255 * 0.54, 4); // half a kernel (plus the pixel itself) at an edge
    EXPECT_NEAR(alphaAt(blurred, 0, 0), 255 * 0.54 * 0.54, 4);
    EXPECT_EQ(blurred.row(0)[0], blurred.row(0)[3]);

    // BGRA keeps its order; no radius leaves the picture as it was.
    Image bgra = cgtest::makeImage(1, 1, PixelFormat::BGRA8Premultiplied, {10, 20, 30, 40});
    EXPECT_EQ(gaussianBlur(bgra, 0).format(), PixelFormat::BGRA8Premultiplied);
    EXPECT_EQ(cgtest::pixelBytes(gaussianBlur(bgra, 0)), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(cgtest::pixelBytes(gaussianBlur(bgra, NAN)), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(gaussianBlur(Image(), 3).isNull());
    // A radius far beyond the picture spreads it thin without running for ages.
    Image huge = gaussianBlur(white, 1e9);
    EXPECT_LT(alphaAt(huge, 50, 30), 10);
}
