/*
 * Checks the colour extraction from its weighting functions up to whole pictures. Small synthetic
 * pictures go through extractColorFromImage, which hands back hex values and coordinates; one test
 * drives ImageHarmony directly to see its chosen points as well. The expected colours are those of
 * histogram cells, so they lie near the pixels' colours without having to equal them.
 */
#include "app/drawing/tintara/ImageHarmony.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace tintara;

// Rows follow each other without padding, four bytes a pixel, the layout that BitmapData
// describes.
std::vector<std::uint8_t> image(int w, int h, const std::function<unsigned(int, int)>& colourAt)
{
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned c = colourAt(x, y);
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c), p[3] = 255;
        }
    return bytes;
}

// The count starts at 99, so that an expected 0 shows that the call wrote it. The arrays have the
// room for five colours that extractColorFromImage needs.
struct Extracted {
    std::uint32_t count = 99;
    std::uint32_t hex[5] = {};
    std::int32_t coords[10] = {};
};

Extracted extract(const std::vector<std::uint8_t>& bytes, int w, int h, int style = 0)
{
    Extracted out;
    extractColorFromImage(bytes.data(), std::uint64_t(w), std::uint64_t(h), &out.count, out.hex, out.coords, style);
    return out;
}

TEST(ImageHarmonyMathTest, RampSuppressionAndWeight)
{
    EXPECT_EQ(ImageHarmonyMath::suppression(10, 0), 1) << "no preference";
    EXPECT_EQ(ImageHarmonyMath::suppression(255, 0.75), 1);
    EXPECT_LT(ImageHarmonyMath::suppression(20, 0.75), ImageHarmonyMath::suppression(200, 0.75));
    EXPECT_GT(ImageHarmonyMath::suppression(20, -0.75), ImageHarmonyMath::suppression(200, -0.75))
        << "a negative amount prefers low values";
    // 127.5 is halfway up to 255: the weight drops by 0.5 and gets half of that back, which makes
    // 0.75.
    EXPECT_NEAR(ImageHarmonyMath::suppression(127.5, 0.25), 1 - 0.5 + 0.5 * 0.5, 1e-12);
    EXPECT_EQ(ImageHarmonyMath::weight(0, 0, 128, 0, 0), 0.001) << "a grey weighs the least";
    EXPECT_GT(ImageHarmonyMath::weight(0, 252, 243, 0, 0), 0.99);
    EXPECT_LT(ImageHarmonyMath::colorfulness(0, 0, 128), 1) << "greys have no colour";
    EXPECT_GT(ImageHarmonyMath::colorfulness(0, 255, 255), 80);
}

TEST(ImageHarmonyTest, OneColourGivesItsCellsCandidateAtTheOrigin)
{
    auto bytes = image(20, 10, [](int, int) { return 0x2060C0u; });
    Extracted out = extract(bytes, 20, 10);
    ASSERT_EQ(out.count, 1u);
    // The cell's candidate, not the pixel's exact colour.
    Color pixel(0x2060C0);
    const auto& hsv = pixel.hsv();
    // The pixel's HSV is 216 degrees, 0.833 and 0.753, which falls in cell 38, 53, 7. The factor
    // 255 / 256 keeps a full 1.0 in the last bin: 63.75 gives 63, not 64.
    int h = int(hsv.h * 255 / 256 * 64), s = int(hsv.s * 255 / 256 * 64), v = int(hsv.v * 255 / 256 * 10);
    Color candidate(0);
    // The cell's colour in degrees and percents: 4 * 38 * 1.411 gives 214, 212.5 * 0.392 gives 83
    // and 7.5 * 25.6 * 0.392 gives 75.
    candidate.setHSVValue(std::trunc(4 * h * 1.411), std::min(100.0, std::trunc((4 * s + 0.5) * 0.392)),
                          std::trunc((v + 0.5) * 25.6 * 0.392));
    const auto& rgb = candidate.rgb();
    auto channel = [](double c) { return std::uint32_t(std::floor(255 * c + 0.499999)); };
    EXPECT_EQ(out.hex[0], channel(rgb.r) * 65536 + channel(rgb.g) * 256 + channel(rgb.b));
    EXPECT_NE(out.hex[0], 0x2060C0u);
    // All pixels fit equally well here, and the first one is expected.
    EXPECT_EQ(out.coords[0], 0);
    EXPECT_EQ(out.coords[1], 0);
}

TEST(ImageHarmonyTest, FewCellsGiveFewColoursAndGreysNone)
{
    // Three saturated colours in vertical bands.
    auto bands = image(30, 12, [](int x, int) { return x < 10 ? 0xE01010u : x < 20 ? 0x10C020u : 0x1030E0u; });
    Extracted three = extract(bands, 30, 12);
    ASSERT_EQ(three.count, 3u);
    // Descending hue: blue (about 230 degrees), green, red.
    EXPECT_GT(three.hex[0] & 0xFF, 0x80u);
    EXPECT_GT((three.hex[1] >> 8) & 0xFF, 0x80u);
    EXPECT_GT(three.hex[2] >> 16, 0x80u);
    // coords holds x, y pairs, so the even entries are x; 20 is the first column of the blue band.
    EXPECT_EQ(three.coords[0], 20) << "a pixel of the blue band";
    EXPECT_EQ(three.coords[2], 10) << "a pixel of the green band";
    EXPECT_EQ(three.coords[4], 0);

    auto grey = image(1, 1, [](int, int) { return 0x808080u; });
    EXPECT_EQ(extract(grey, 1, 1).count, 0u) << "one grey pixel weighs 0.001: no colour";
    EXPECT_EQ(extract({}, 0, 0).count, 0u) << "no pixels";
}

TEST(ImageHarmonyTest, FiveSpreadColoursFromARichPicture)
{
    // A hue sweep across, brightness down: many cells.
    auto sweep = image(64, 48, [](int x, int y) {
        Color c(0);
        // Hue stops at 63 / 64, short of a wrap back to red, and value falls from 1 to about 0.51.
        c.setHSVRawValue(x / 64.0, 0.9, 1 - y / 96.0);
        const auto& rgb = c.rgb();
        return (unsigned(rgb.r * 255) << 16) | (unsigned(rgb.g * 255) << 8) | unsigned(rgb.b * 255);
    });
    // The class is used directly because extractColorFromImage does not give out harmonyPoints.
    ImageHarmony harmony;
    harmony.extractColors(BitmapData{sweep.data(), 64, 48}, ColorStyle::forStyle(0), 5);
    ASSERT_EQ(harmony.colors.size(), 5u);
    ASSERT_EQ(harmony.points.size(), 5u);
    for (std::size_t i = 0; i + 1 < harmony.colors.size(); ++i)
        EXPECT_GE(harmony.colors[i].hsv().h, harmony.colors[i + 1].hsv().h) << "descending hue";
    // Chosen colours keep outside each other's radius.
    for (std::size_t i = 0; i < harmony.harmonyPoints.size(); ++i)
        for (std::size_t j = i + 1; j < harmony.harmonyPoints.size(); ++j)
            EXPECT_LT(ImageHarmony::intersectionEnergy(harmony.harmonyPoints[i], harmony.harmonyPoints[j], 4, 2.5, 0.04,
                                                       0.23),
                      1e300);
    // Each point shows a pixel close to its colour.
    for (std::size_t i = 0; i < harmony.colors.size(); ++i) {
        const auto& rgb = harmony.colors[i].rgb();
        const std::uint8_t* p = &sweep[(std::size_t(harmony.points[i].y) * 64 + harmony.points[i].x) * 4];
        // The limit is for the three channel differences together, 20 each on average, and leaves
        // room for the distance between a pixel and its cell's colour.
        EXPECT_LT(std::abs(p[0] - int(255 * rgb.r)) + std::abs(p[1] - int(255 * rgb.g)) +
                      std::abs(p[2] - int(255 * rgb.b)),
                  60);
    }
    // A style that leaves fewer cells than colours gives way to the neutral weighting.
    Extracted dull = extract(sweep, 64, 48, 2);
    EXPECT_EQ(dull.count, 5u);
}

TEST(ImageHarmonyTest, DistanceEnergyRules)
{
    HarmonyPoint a{Color(0xFF0000), 1}, b{Color(0xFF0000), 1}, c{Color(0x0000FF), 1}, none{Color(0x00FF00), 0};
    EXPECT_GT(ImageHarmony::intersectionEnergy(a, b, 4, 2.5, 0.04, 0.23), 1e300) << "the same colour excludes";
    double far = ImageHarmony::intersectionEnergy(a, c, 4, 2.5, 0.04, 0.23);
    EXPECT_LT(far, 0);
    // K is the repulsion 2.5 and R the radius 4, so this energy lies between -0.625 and 0.
    EXPECT_GT(far, -2.5 / 4) << "falls towards -K/R";
    // A point of density 0 gets a huge energy too, above the 1e300 that marks an exclusion.
    EXPECT_EQ(ImageHarmony::intersectionEnergy(a, none, 4, 2.5, 0.04, 0.23), 1.7976931348623156e305);
}

} // namespace
