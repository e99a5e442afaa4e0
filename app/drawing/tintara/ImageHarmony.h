#pragma once

#include "app/drawing/tintara/Color.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintara {

// Packed 4-byte pixels: red, green, blue, then a byte that is ignored.
struct BitmapData {
    const std::uint8_t* data = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

struct IPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IPoint&) const = default;
};

struct HarmonyPoint {
    Color color;
    double density = 0;

    // -1 when a goes first: descending hue, then saturation, then value.
    static int harmonyPointsSort(HarmonyPoint a, HarmonyPoint b);
    static bool harmonyPointsSortPredicate(HarmonyPoint a, HarmonyPoint b);
};

namespace ImageHarmonyMath {
double weight(double hue, double saturation, double value, double enhancement, double suppression);
double suppression(double x, double amount);
double colorfulness(int hue, int saturation, int value);
} // namespace ImageHarmonyMath

// Picks a small colour theme from a bitmap with a pixel that shows each colour: a coarse HSV histogram,
// weighed by a style, whose cells are candidates chosen one by one, frequent and far from those chosen.
class ImageHarmony {
public:
    static constexpr int kHueBins = 64, kSaturationBins = 64, kValueBins = 10;
    static constexpr int kCells = kHueBins * kSaturationBins * kValueBins;

    ImageHarmony();

    void extractColors(const BitmapData& bitmap, ColorStyle style, unsigned numColors);
    void synchronousExtract();
    void generateHistogram();
    void weightAndNormalizeHistogram();
    double weightAndNormalize(double enhancement, double suppression);
    void findBestColors();
    void findBestPoints();
    static double intersectionEnergy(HarmonyPoint& p, HarmonyPoint& q, double radius, double repulsion,
                                     double lightnessWeight, double chromaWeight);
    IPoint findPixel(Color& color) const;

    std::vector<Color> colors;
    std::vector<IPoint> points;
    BitmapData bitmapData;
    ColorStyle colorStyle;
    unsigned numColors = 0;
    int xMultiplier = 1, yMultiplier = 1;
    int xOffset = 0, yOffset = 0;
    std::unique_ptr<double[]> histogram;
    std::unique_ptr<double[]> weightedHistogram;
    std::vector<HarmonyPoint> harmonyPoints;
};

// Up to five colours (0xRRGGBB) and their pixels (x, y pairs) of a picture; `hex` and `coords` have room
// for five.
void extractColorFromImage(const std::uint8_t* data, std::uint64_t width, std::uint64_t height, std::uint32_t* count,
                           std::uint32_t* hex, std::int32_t* coords, int style);

} // namespace tintara
