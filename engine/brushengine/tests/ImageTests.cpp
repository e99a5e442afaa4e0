/*
 * Checks the brush image class and the cubic curve helpers against values worked out by hand or
 * computed separately. The image tests build small pictures with filled, run one operation and
 * compare the raw bytes through bytesOf, or use isEmpty where no picture should result. Noise is
 * compared with the output of a Python script, so that test needs python3 on the path. The cubic
 * tests cover subdivision, tangents and segment crossing.
 */
#include "engine/brushengine/Geometry.h"
#include "engine/brushengine/Image.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace BrushEngine;

// A default ImageRef already holds an image, so it can be resized at once. The bytes must match
// the resized image exactly: EXPECT_EQ reports a difference but does not stop the copy below it.
ImageRef filled(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                const std::vector<std::uint8_t>& bytes)
{
    ImageRef image;
    image->ResizeImage(width, height, channels);
    EXPECT_EQ(image->ByteCount(), bytes.size());
    std::copy(bytes.begin(), bytes.end(), image->pixels.get());
    return image;
}

std::vector<std::uint8_t> bytesOf(const ImageRef& image)
{
    return {image->pixels.get(), image->pixels.get() + image->ByteCount()};
}

// An empty result is a live reference to an image of 0 by 0 without pixels, which differs from a
// reference that holds no image.
bool isEmpty(const ImageRef& image)
{
    return !image.empty() && image->width == 0 && image->height == 0 && !image->pixels;
}

TEST(BrushImage, ReferencesShareAndFree)
{
    ImageRef a;
    EXPECT_EQ(a->references, 1);
    EXPECT_EQ(a->channels, 4u);
    EXPECT_EQ(a->width, 0u);
    {
        ImageRef b = a;
        EXPECT_EQ(a->references, 2);
        b.SetInvalid();
        // SetInvalid gives up b's share at once, so the count is back to 1 before b goes out of
        // scope.
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(a->references, 1);
    }
    const ImageRef deep = a->CloneDeep();
    EXPECT_NE(deep.get(), a.get());
    EXPECT_EQ(deep->references, 1);
}

TEST(BrushImage, ByteCountsThatDoNotFitAreOutOfMemory)
{
    ImageRef image;
    EXPECT_THROW(image->ResizeImage(0xFFFFFFFFu, 0xFFFFFFFFu, 4), std::bad_alloc);
    EXPECT_EQ(image->width, 0u); // untouched by the failed resize
    // 2^31 × 2^31 × 4 is exactly 2^64, which wraps to 0 in 64 bits. A plain product would ask for
    // no memory and appear to succeed.
    EXPECT_THROW(image->InitConstantColor32(0x80000000u, 0x80000000u, {}), std::bad_alloc);
    // Width times height still fits 64 bits here; only the factor for the channels overflows.
    EXPECT_THROW(Image::ByteCount(0xFFFFFFFFu, 0xFFFFFFFFu, 2), std::bad_alloc);
}

TEST(BrushImage, ConstantColourAndLuminanceConversion)
{
    ImageRef image;
    image->InitConstantColor32(2, 1, {1, 2, 3, 4});
    EXPECT_EQ(bytesOf(image), (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    // The image already has four channels, so there is nothing to convert and the call returns
    // false.
    EXPECT_FALSE(image->ConvertLuminance8toRGBA32());

    ImageRef grey = filled(2, 1, 1, {7, 200});
    EXPECT_TRUE(grey->ConvertLuminance8toRGBA32());
    EXPECT_EQ(grey->channels, 4u);
    EXPECT_EQ(bytesOf(grey), (std::vector<std::uint8_t>{7, 7, 7, 255, 200, 200, 200, 255}));
}

TEST(BrushImage, PadYClear)
{
    // Padding to the height the image already has gives an empty image, not a copy.
    EXPECT_TRUE(isEmpty(filled(4, 8, 4, std::vector<std::uint8_t>(128, 9))->PadYClear(8)));
    EXPECT_TRUE(isEmpty(ImageRef()->PadYClear(8)));

    const ImageRef luminance = filled(4, 5, 1, std::vector<std::uint8_t>(20, 3));
    const ImageRef padded = luminance->PadYClear(8);
    ASSERT_EQ(padded->width, 4u);
    ASSERT_EQ(padded->height, 8u);
    EXPECT_EQ(padded->channels, 1u);
    const auto bytes = bytesOf(padded);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The 4 × 5 source fills the first 20 bytes and the three added rows the other 12.
        // One-channel padding is 255, while the four-channel case below pads with zeros.
        EXPECT_EQ(bytes[i], i < 20 ? 3 : 255) << i;
    }

    const ImageRef rgba = filled(1, 1, 4, {5, 6, 7, 8})->PadYClear(2);
    EXPECT_EQ(bytesOf(rgba), (std::vector<std::uint8_t>{5, 6, 7, 8, 0, 0, 0, 0}));
}

TEST(BrushImage, ResampleBilinear)
{
    // A 4 × 2 luminance ramp: columns 0, 85, 170, 255 over rows of 0 and 255 added.
    const ImageRef source = filled(4, 2, 1, {0, 40, 80, 120, 200, 220, 240, 255});

    // Same width: only vertical. stepY = (2 × 16384 − 16384) / 4 = 4096, so rows sample y = 0, .25, .5, .75;
    // wy = (4096r >> 6) & 255 = 0, 64, 128, 192.
    const ImageRef tall = source->ResampleBilinear(4, 4);
    ASSERT_EQ(tall->width, 4u);
    ASSERT_EQ(tall->height, 4u);
    std::vector<std::uint8_t> expected;
    for (unsigned wy : {0u, 64u, 128u, 192u}) {
        for (int c = 0; c < 4; ++c) {
            const unsigned p0 = source->pixels[c], p1 = source->pixels[4 + c];
            // Weights run to 255 and the division truncates. Column 0 at wy = 64 gives (191 × 0 +
            // 64 × 200) / 255 = 50.
            expected.push_back(std::uint8_t(((255 - wy) * p0 + wy * p1) / 255));
        }
    }
    EXPECT_EQ(bytesOf(tall), expected);
    EXPECT_EQ(bytesOf(source->ResampleBilinearYOnly(4)), expected);

    // Both axes: stepX = (4 × 16384 − 16384) / 2 = 24576 → columns 0 and 1.5 (wx = 128); stepY = 16384 / 1.
    const ImageRef small = source->ResampleBilinear(2, 1);
    ASSERT_EQ(small->width, 2u);
    ASSERT_EQ(small->height, 1u);
    EXPECT_EQ(small->pixels[0], 0);
    // The row weight is all on the first row, hence the factor 255, and 65025 is 255 × 255. The
    // result is 15320 / 255, truncated to 60.
    EXPECT_EQ(small->pixels[1], std::uint8_t((255 * (40 * 127 + 80 * 128)) / 65025));

    // One row and one column repeat themselves as the next row and column.
    const ImageRef dot = filled(1, 1, 4, {10, 20, 30, 40})->ResampleBilinear(3, 2);
    std::vector<std::uint8_t> repeated;
    for (int i = 0; i < 6; ++i) {
        repeated.insert(repeated.end(), {10, 20, 30, 40});
    }
    EXPECT_EQ(bytesOf(dot), repeated);

    EXPECT_TRUE(isEmpty(source->ResampleBilinear(0, 4)));
    EXPECT_TRUE(isEmpty(source->ResampleBilinear(4, 0)));
    EXPECT_TRUE(isEmpty(ImageRef()->ResampleBilinear(2, 2)));
}

std::string hexOf(const ImageRef& image)
{
    std::string hex;
    // Two hexadecimal digits and the terminating null.
    char digits[3];
    for (std::uint8_t b : bytesOf(image)) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// size is the side of a square image; rgba chooses four channels over one.
struct NoiseCase {
    int size;
    bool rgba;
    std::uint32_t seed;
};

// One run of the script for every case: one line of hexadecimal each.
std::vector<std::string> pythonNoise(const std::vector<NoiseCase>& cases)
{
    // Adjacent literals are joined at compile time, so the macro has to expand to a string
    // literal.
    std::string command = "python3 " PELLOC_TEST_DATA_DIR "/make_noise.py";
    for (const NoiseCase& c : cases) {
        command += " " + std::to_string(c.size) + (c.rgba ? " 1 " : " 0 ") + std::to_string(c.seed);
    }
    std::vector<std::string> lines;
    const std::string out = ns::testing::run(command);
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        // Without a final newline end is npos, and substr then stops at the end of the text. A
        // final newline adds no empty line.
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

TEST(BrushImage, NoiseMatchesAnIndependentGenerator)
{
    EXPECT_TRUE(isEmpty(Image::MakeNoise(0, true, 0)));
    EXPECT_TRUE(isEmpty(Image::MakeNoise(-3, false, 0)));
    const ImageRef tiny = Image::MakeNoise(2, true, 0);
    EXPECT_EQ(tiny->ByteCount(), 16u);
    // The same size, format and seed must give the same bytes on every call.
    EXPECT_EQ(bytesOf(tiny), bytesOf(Image::MakeNoise(2, true, 0)));

    const std::vector<NoiseCase> cases{{2, true, 0}, {256, false, 0}, {17, true, 12345}, {5, false, 0xFFFFFFFFu}};
    const std::vector<std::string> expected = pythonNoise(cases);
    // An assertion rather than an expectation, because the loop indexes expected by case and a
    // failed script may return fewer lines.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].size);
        const ImageRef noise = Image::MakeNoise(cases[i].size, cases[i].rgba, cases[i].seed);
        EXPECT_EQ(noise->channels, cases[i].rgba ? 4u : 1u);
        EXPECT_EQ(hexOf(noise), expected[i]);
    }
}

TEST(BrushCubic, SubdivideCounts)
{
    // Eight levels of halving give at most 2^8 + 1 = 257 points.
    Vec2f points[257];
    float params[257];
    Cubic2f line;
    line.InitRaw({0, 0}, {1, 1}, {2, 2}, {3, 3});
    for (int levels : {0, 1, 4, 8}) {
        // A straight line is flat enough at once, so more levels add no points.
        EXPECT_EQ(line.Subdivide(0.5f, points, params, levels), 2);
    }
    EXPECT_EQ(points[1], (Vec2f{3, 3}));
    EXPECT_EQ(params[1], 1.0f);

    Cubic2f curve;
    curve.InitRaw({0, 0}, {0, 10}, {10, 10}, {10, 0});
    // Zero levels allow no split, so even this curve yields just its two ends.
    EXPECT_EQ(curve.Subdivide(1, points, params, 0), 2);
    for (int levels : {1, 3, 8}) {
        // Zero tolerance splits this curve down to the last level: 3 levels give 9 points at steps
        // of 1/8. Such steps are exact in binary, so the parameters can be compared with
        // EXPECT_EQ.
        const int count = curve.Subdivide(0, points, params, levels);
        ASSERT_EQ(count, (1 << levels) + 1);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(params[i], float(i) / float(1 << levels));
        }
        EXPECT_EQ(points[count - 1], curve.p3);
    }
    // A positive tolerance flattens where it must: the points stay in curve order.
    const int count = curve.Subdivide(0.5f, points, params, 8);
    EXPECT_GT(count, 2);
    for (int i = 1; i < count; ++i) {
        EXPECT_LT(params[i - 1], params[i]);
    }
}

TEST(BrushCubic, TangentsAndSegmentCrossing)
{
    Cubic2f c;
    c.InitTangents({1, 0}, {0, 0}, {6, 0}, {0, 2}, 0.5f);
    // k = 6 / (2 + 1) × 0.5 = 1.
    EXPECT_EQ(c.p1, (Vec2f{1, 0}));
    // The end tangent is subtracted from the end point: (6, 0) - 1 × (0, 2).
    EXPECT_EQ(c.p2, (Vec2f{6, -2}));

    // Only a crossing inside both segments counts; these two meet at (1, 1).
    EXPECT_TRUE(IntersectLineSegments({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(IntersectLineSegments({0, 0}, {2, 2}, {1, 1}, {2, 0}));  // touching
    EXPECT_FALSE(IntersectLineSegments({0, 0}, {2, 0}, {1, 0}, {3, 0}));  // collinear
    EXPECT_FALSE(IntersectLineSegments({0, 0}, {2, 0}, {0, 1}, {2, 1}));  // parallel
    EXPECT_FALSE(IntersectLineSegments({0, 0}, {1, 0}, {2, -1}, {2, 1})); // beyond the end
}

} // namespace
