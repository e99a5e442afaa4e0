/*
 * Checks how an image reports its size, shares and copies its pixels, refuses impossible geometry
 * and converts between pixel formats. Inputs come from makeImage or straight from Image::create,
 * and results are read back through pixelBytes, which lists bytes in memory order without row
 * padding. The tests share no state, so they can run in any order.
 */
#include "platform/graphics/Image.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace cg;
using cgtest::makeImage;
using cgtest::pixelBytes;

TEST(Image, PointSizeFollowsScaleAndOrientation)
{
    // The pixel size stays 640 x 480 throughout, while size() divides by the scale and then swaps
    // the sides for quarter turns: scale 2 with Right gives 480 / 2 = 240 by 640 / 2 = 320.
    // DownMirrored is a half turn, so its sides stay put.
    Image base = Image::create(640, 480, PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(base.size(), (Size{640, 480}));
    EXPECT_EQ(base.withScale(2, ImageOrientation::Up).size(), (Size{320, 240}));
    EXPECT_EQ(base.withScale(2, ImageOrientation::Right).size(), (Size{240, 320}));
    EXPECT_EQ(base.withScale(1, ImageOrientation::LeftMirrored).size(), (Size{480, 640}));
    EXPECT_EQ(base.withScale(1, ImageOrientation::DownMirrored).size(), (Size{640, 480}));
}

TEST(Image, SharedPixelsAreCopiedBeforeAWrite)
{
    Image a = makeImage(1, 1, PixelFormat::Gray8, {10});
    Image b = a;
    // Asking for writable bytes is what separates the two images; without that step the 99 would
    // show up in a as well.
    b.mutableData()[0] = 99;
    EXPECT_EQ(a.data()[0], 10);
    EXPECT_EQ(b.data()[0], 99);
}

TEST(Image, RejectsBadGeometry)
{
    // 70000 x 1 needs a mere 70000 bytes, so that case is refused for the length of a side,
    // whereas 20000 x 20000 comes to 400,000,000 pixels.
    EXPECT_THROW(Image::create(0, 5, PixelFormat::Gray8), ImageError);
    EXPECT_THROW(Image::create(-3, 5, PixelFormat::Gray8), ImageError);
    EXPECT_THROW(Image::create(70000, 1, PixelFormat::Gray8), ImageError);
    EXPECT_THROW(Image::create(20000, 20000, PixelFormat::Gray8), ImageError);
    // Rows must fit the buffer, and the stride must hold a row.
    EXPECT_THROW(Image::create(2, 2, PixelFormat::RGB8, std::vector<std::uint8_t>(11)), std::invalid_argument);
    // Two RGB pixels take 6 bytes, so a stride of 5 cannot hold a row even though the 12 bytes
    // would hold the picture.
    EXPECT_THROW(Image::create(2, 2, PixelFormat::RGB8, std::vector<std::uint8_t>(12), 5), std::invalid_argument);
    // A stride so large that stride x height wraps around is still too large.
    EXPECT_THROW(Image::create(1, 3, PixelFormat::Gray8, std::vector<std::uint8_t>(4), SIZE_MAX / 2 + 2),
                 std::invalid_argument);
    // The last row need not carry padding.
    EXPECT_NO_THROW(Image::create(2, 2, PixelFormat::RGB8, std::vector<std::uint8_t>(14), 8));
}

TEST(Image, ConversionsKeepThePicture)
{
    struct Case {
        PixelFormat from;
        std::initializer_list<int> in;
        PixelFormat to;
        std::vector<int> out;
    };
    // Premultiplied 64 at alpha 128 stays 64 when alpha is dropped; dividing the alpha out first
    // would give about 128.
    const Case cases[] = {
        {PixelFormat::RGBA8Premultiplied, {10, 20, 30, 40}, PixelFormat::BGRA8Premultiplied, {30, 20, 10, 40}},
        {PixelFormat::BGRA8Premultiplied, {30, 20, 10, 40}, PixelFormat::RGBA8Premultiplied, {10, 20, 30, 40}},
        {PixelFormat::Gray8, {77}, PixelFormat::RGBA8Premultiplied, {77, 77, 77, 255}},
        {PixelFormat::RGB8, {255, 0, 0}, PixelFormat::BGRA8Premultiplied, {0, 0, 255, 255}},
        // Without alpha the colour is what shows over black.
        {PixelFormat::RGBA8Premultiplied, {64, 64, 64, 128}, PixelFormat::RGB8, {64, 64, 64}},
        {PixelFormat::RGB8, {255, 255, 255}, PixelFormat::Gray8, {255}},
        {PixelFormat::CMYK8, {0, 0, 0, 0}, PixelFormat::RGB8, {255, 255, 255}},
        {PixelFormat::CMYK8, {0, 255, 255, 0}, PixelFormat::RGB8, {255, 0, 0}},
        {PixelFormat::RGB8, {0, 0, 0}, PixelFormat::CMYK8, {0, 0, 0, 255}},
        {PixelFormat::RGB8, {0, 255, 255}, PixelFormat::CMYK8, {255, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Scale 2 and Left are set before the conversion so that the checks below would notice if
        // it fell back to defaults.
        Image converted = makeImage(1, 1, c.from, c.in).withScale(2, ImageOrientation::Left).converted(c.to);
        EXPECT_EQ(converted.format(), c.to);
        EXPECT_EQ(pixelBytes(converted), c.out) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(converted.scale(), 2);
        EXPECT_EQ(converted.orientation(), ImageOrientation::Left);
    }
}

TEST(Image, OpaqueRowsWithPaddingConvertPixelByPixel)
{
    // Two rows of three pixels, each row padded to 11 bytes: the padding is no pixel.
    const Image rgb = Image::create(3, 2, PixelFormat::RGB8,
                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 11);
    // The buffer is 11 + 9 = 20 bytes, as the second row carries no padding. A converter that ran
    // over the row end would put 0xEE, 238, into the output and shift what follows.
    EXPECT_EQ(pixelBytes(rgb.converted(PixelFormat::BGRA8Premultiplied)),
              (std::vector<int>{3,  2,  1,  255, 6,  5,  4,  255, 9,  8,  7,  255,
                                12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255}));
    EXPECT_EQ(pixelBytes(rgb.converted(PixelFormat::RGBA8Premultiplied)),
              (std::vector<int>{1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                                10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}));
}
