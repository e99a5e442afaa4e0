/*
 * Declares the colour extractor together with the pixel view, mood settings and maths it uses.
 * ImageHarmony keeps the image view, the mood and both histograms between calls, so a new mood can
 * be applied without counting pixels again. VoruzaColorImageColorExtraction wraps a complete run
 * for callers that only want plain arrays. A mood reaches the result through two amounts that
 * weight the histogram, while the spacing constants are the same for all moods.
 */
#pragma once

#include "color/model/VoruzaColor.h"

#include <cstdint>
#include <memory>
#include <vector>

// A pixel buffer the extractor reads: 4 bytes a pixel, red first, rows packed; not owned.
class BitmapData {
public:
    // An empty view, which extraction reads as an image without pixels.
    BitmapData() = default;
    BitmapData(const std::uint8_t* data, unsigned long width, unsigned long height)
        : data_(data), width_(width), height_(height)
    {
    }
    const std::uint8_t* data() const { return data_; }
    unsigned long width() const { return width_; }
    unsigned long height() const { return height_; }
    // 0xRRGGBB; the fourth byte is ignored.
    unsigned long getPixelWithX(int x, int y) const;

private:
    const std::uint8_t* data_ = nullptr;
    unsigned long width_ = 0;
    unsigned long height_ = 0;
};

// Also the answer when no pixel was found, so (0, 0) alone doesn't prove a match.
struct IPoint {
    int x = 0;
    int y = 0;
};

// A candidate colour and the weight of its histogram bin.
class HarmonyPoint {
public:
    // Has no colour yet; lab() and compare() dereference it, so set one before calling them.
    HarmonyPoint() = default;
    HarmonyPoint(std::shared_ptr<VoruzaColor> color, double density) : color(std::move(color)), density(density) {}
    const std::shared_ptr<VoruzaColorLAB>& lab() const { return color->lab(); }
    // -1 when this ranks first: larger hue, then saturation, then value.
    int compare(const HarmonyPoint& other) const;
    static int harmonyPointsSortWithPoint1(const HarmonyPoint& p1, const HarmonyPoint& p2) { return p1.compare(p2); }
    // True only when p1 strictly ranks first. Equal points must give false both ways, or the
    // standard sort's ordering rule is broken.
    static bool harmonyPointsSortPredicateWithPoint1(const HarmonyPoint& p1, const HarmonyPoint& p2)
    {
        return p1.compare(p2) < 0;
    }

    // Shared, not copied: the colours in getColors() are the same objects as in harmonyPoints(),
    // so changing one changes both.
    std::shared_ptr<VoruzaColor> color;
    // The log-scaled weight, above 0 and at most 1 for the candidates findBestColors makes.
    double density = 0;
};

// The mood: which colours the weighting favours.
class VoruzaHarmonyColorStyle {
public:
    // Derives both amounts at once, so a style is ready for use after construction.
    explicit VoruzaHarmonyColorStyle(int style = 0) : style_(style) { updateValues(); }
    void updateValues();
    int style() const { return style_; }
    double colorfulnessEnhancement() const { return colorfulnessEnhancement_; }
    double shadowHighlightSuppression() const { return shadowHighlightSuppression_; }
    // Weights of the squared lightness and chroma differences. Under the square root, 0.04 makes a
    // lightness difference count at 0.2 of its size.
    double gBB() const { return 0.04; }
    double gSS() const { return 0.23; }
    double colorRepulsion() const { return 2.5; }
    // In the units of weightedDistanceLabWithL1; picks closer than this count as overlapping.
    double hardCoreInteractionRadius() const { return 4.0; }

private:
    int style_ = 0;
    double colorfulnessEnhancement_ = 0.5;
    double shadowHighlightSuppression_ = 0;
};

struct VoruzaImageHarmonyMath {
    // Hue, saturation and value are on a scale of 0 to 255 here, not degrees and percent;
    // fractions are cut off before the colour is built.
    static double weightWithHue(double h, double s, double v, double colorfulnessEnhancement,
                                double shadowHighlightSuppression);
    static double colorfulnessWithHue(int h, int s, int v);
    // x runs from 0 to 255, and the sign of amount chooses which end is favoured.
    static double suppressionValue(double x, double amount);
    static double cubicSigmoid(double x);
    static double tripleCubicSigmoidWithX(double x, double x1, double x2);
    static double weightedDistanceLabWithL1(double l1, double a1, double b1, double l2, double a2, double b2,
                                            double gBB, double gSS);
};

// Draws up to five colours from an image buffer by mood, and a pixel showing each. One thread at a time.
class ImageHarmony {
public:
    // The .cpp writes the index factors 640 and 10 and the bin widths as plain numbers, so a
    // change here must be made there too.
    static constexpr int kHueBins = 64, kSaturationBins = 64, kValueBins = 10;
    // 64 * 64 * 10 = 40960 bins, held twice as doubles.
    static constexpr int kBins = kHueBins * kSaturationBins * kValueBins;

    ImageHarmony();

    void extractColorsWithBitMapData(const BitmapData& bitmap, const VoruzaHarmonyColorStyle& style,
                                     unsigned numColors);
    // Adds the grid's pixels to the counts already gathered.
    void extractColorsProgressiveWithBitMapData(const BitmapData& bitmap, const VoruzaHarmonyColorStyle& style,
                                                unsigned numColors, unsigned xMultiplier, unsigned yMultiplier,
                                                unsigned xOffset, unsigned yOffset);
    // Reweights the counts already gathered; nothing on an extractor that has read no image.
    void changeColorMoodWithColorStyle(const VoruzaHarmonyColorStyle& style, unsigned numColors);

    // A reference to a member that the next extraction or mood change refills; copy it to keep the
    // result.
    const std::vector<std::shared_ptr<VoruzaColor>>& getColors() const { return voruzaColors_; }
    const std::vector<IPoint>& getPoints() const { return points_; }
    const std::vector<HarmonyPoint>& harmonyPoints() const { return harmonyPoints_; }
    // May be lower than the number asked for, when the image fills too few bins.
    unsigned numColors() const { return numColors_; }

    // Clears the counts and runs all stages in order with the stored image, mood and grid. The
    // stages are public too, but each relies on the results of the one before.
    void synchronousExtract();
    void clearHistogram();
    void generateHistogram();
    void weightAndNormalizeHistogram();
    double weightAndNormalizeWithColorfulnessEnhancement(double enhancement, double suppression);
    void findBestColors();
    void findBestPoints();
    IPoint findPixel(VoruzaColor& color) const;
    static double intersectionEnergyWithHarmonyPointP1(const HarmonyPoint& p1, const HarmonyPoint& p2, double radius,
                                                       double repulsion, double gBB, double gSS);
    static void copyHistogramSrc(const double* src, double* dst);
    // Points to kBins doubles owned by the extractor.
    const double* histogram() const { return histogram_.get(); }
    const double* weightedHistogram() const { return weightedHistogram_.get(); }

private:
    void resetGrid();

    // A view only; the pixels belong to the caller.
    BitmapData bitmapData_;
    VoruzaHarmonyColorStyle colorStyle_;
    unsigned numColors_ = 0;
    unsigned xMultiplier_ = 1, yMultiplier_ = 1, xOffset_ = 0, yOffset_ = 0;
    // Raw pixel counts, kept apart from the weighted ones so that another mood can start from
    // them.
    std::unique_ptr<double[]> histogram_;
    std::unique_ptr<double[]> weightedHistogram_;
    std::vector<std::shared_ptr<VoruzaColor>> voruzaColors_;
    std::vector<IPoint> points_;
    std::vector<HarmonyPoint> harmonyPoints_;
};

struct VoruzaColorImageColorExtraction {
    // hex needs room for 5 values and coords for 10.
    static void extractColorFromImageWithData(const std::uint8_t* data, unsigned long width, unsigned long height,
                                              unsigned long* count, unsigned long* hex, unsigned long* coords,
                                              int mood);
};
