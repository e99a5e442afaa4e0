/*
 * Picks a few representative colours from an image and finds a pixel for each. Pixels are counted
 * into a histogram over hue, saturation and value; the counts are then weighted by mood and put on
 * a log scale from 0 to 1. A greedy search takes the heaviest bins while pushing the picks apart
 * in Lab space. The picks are then sorted and matched to image pixels. Each stage reads what the
 * one before left in the members, so their order is fixed, but the raw counts survive and can be
 * weighted again.
 */
#include "color/model/VoruzaColorImageColorExtraction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Serves both as the starting value of the energy search and as the energy of a full overlap, so a
// candidate at this energy can't win.
constexpr double kLargest = std::numeric_limits<double>::max();
// Weighted counts at or below this are dropped; it is also the zero point of the log scale.
constexpr double kFloor = 0.01;

} // namespace

// Does no range check, so x and y must lie inside the image. In a 10 pixel wide image, x 3 and y 2
// start at byte (2 * 10 + 3) * 4 = 92. Bytes FF 80 00 give 0xFF8000.
unsigned long BitmapData::getPixelWithX(int x, int y) const
{
    const std::uint8_t* p = data_ + (std::size_t(y) * width_ + std::size_t(x)) * 4;
    return static_cast<unsigned long>(p[0]) << 16 | static_cast<unsigned long>(p[1]) << 8 | p[2];
}

// The signs are the reverse of a usual compare, which makes an ascending sort put larger values
// first. Saturation counts only when hues are equal, and value only when both are.
int HarmonyPoint::compare(const HarmonyPoint& other) const
{
    const auto& a = color->hsv();
    const auto& b = other.color->hsv();
    const double pairs[3][2] = {{a->h(), b->h()}, {a->s(), b->s()}, {a->v(), b->v()}};
    for (const auto& pair : pairs) {
        if (pair[0] > pair[1]) {
            return -1;
        }
        if (pair[0] < pair[1]) {
            return 1;
        }
    }
    return 0;
}

// A positive amount favours high input and a negative one low input. Mood 1 thus prefers colourful
// and bright bins, 2 dull and dark, 3 dull and bright, 4 colourful and dark. Mood 0 and unknown
// numbers favour colour moderately and ignore brightness.
void VoruzaHarmonyColorStyle::updateValues()
{
    switch (style_) {
    case 1:
        colorfulnessEnhancement_ = 0.88, shadowHighlightSuppression_ = 0.75;
        break;
    case 2:
        colorfulnessEnhancement_ = -0.8, shadowHighlightSuppression_ = -0.8;
        break;
    case 3:
        colorfulnessEnhancement_ = -0.8, shadowHighlightSuppression_ = 0.6;
        break;
    case 4:
        colorfulnessEnhancement_ = 0.6, shadowHighlightSuppression_ = -0.7;
        break;
    default:
        colorfulnessEnhancement_ = 0.5, shadowHighlightSuppression_ = 0;
        break;
    }
}

// Maths

double VoruzaImageHarmonyMath::weightWithHue(double h, double s, double v, double ce, double shs)
{
    const double c = colorfulnessWithHue(int(h), int(s), int(v));
    // The lower bound keeps an occupied bin from being weighted to exactly zero. A bin at this
    // bound still needs more than 10 pixels to get past kFloor.
    return std::max(suppressionValue(c, ce) * suppressionValue(v, shs), 0.001);
}

// Maps rawA and rawB so that 0.5 becomes 0, then takes the root mean square times 255. With rawA
// 0.75 and rawB 0.5 that is 255 * sqrt(0.25 / 2), about 90.
double VoruzaImageHarmonyMath::colorfulnessWithHue(int h, int s, int v)
{
    auto color = VoruzaColor::initWithHex(0);
    color->setRawH(h / 256.0, s / 256.0, v / 256.0);
    const auto& lab = color->lab();
    const double a = 2 * lab->rawA() - 1, b = 2 * lab->rawB() - 1;
    return 255 * std::sqrt((a * a + b * b) / 2);
}

// Amount 0 gives 1 for any x, so it switches the weighting off. Up to 0.5 the result blends from 1
// towards the sigmoid; above that the sigmoid is raised to a power that grows from 1 to 4 at
// amount 1. For x 127.5 and amount 0.88 the power is 3.28 and the result 0.5^3.28, about 0.10.
double VoruzaImageHarmonyMath::suppressionValue(double x, double amount)
{
    // Mirrors the input, so that a negative amount favours low values with the same curve.
    if (amount < 0) {
        x = 255 - x;
        amount = -amount;
    }
    const double t = cubicSigmoid(x / 255);
    double d, e;
    if (amount < 0.5) {
        d = 2 * amount, e = 1;
    } else {
        d = 1, e = 3 * (2 * amount - 1) + 1;
    }
    return std::pow(1 - d + d * t, e);
}

// A smooth step equal to 3x² - 2x³, clamped outside 0 to 1: 0.25 gives 0.15625 and 0.5 gives 0.5.
double VoruzaImageHarmonyMath::cubicSigmoid(double x)
{
    if (x < 0) {
        return 0;
    }
    if (x > 1) {
        return 1;
    }
    const double u = 2 * x - 1;
    return 0.5 * (u * (1.5 - 0.5 * u * u) + 1);
}

double VoruzaImageHarmonyMath::tripleCubicSigmoidWithX(double x, double x1, double x2)
{
    // An empty or reversed range gives 1, which also avoids dividing by zero.
    return x2 > x1 ? cubicSigmoid((x - x1) / (x2 - x1)) : 1;
}

// Splits the a/b difference into a length part, weighted by gSS, and the remainder, which counts
// in full; lightness is weighted by gBB. With only l differing by 10 and gBB 0.04, dL is 25.5 and
// the distance sqrt(0.04 * 25.5²) = 5.1.
double VoruzaImageHarmonyMath::weightedDistanceLabWithL1(double l1, double a1, double b1, double l2, double a2,
                                                         double b2, double gBB, double gSS)
{
    const double L1 = 2.55 * l1, L2 = 2.55 * l2;
    a1 += 128, b1 += 128, a2 += 128, b2 += 128;
    const double c1 = std::sqrt(a1 * a1 + b1 * b1), c2 = std::sqrt(a2 * a2 + b2 * b2);
    const double dC = c1 - c2, dL = L1 - L2;
    return std::sqrt((a1 - a2) * (a1 - a2) + (b1 - b2) * (b1 - b2) - dC * dC + gBB * dL * dL + gSS * dC * dC);
}

// Extractor

ImageHarmony::ImageHarmony()
    : histogram_(std::make_unique<double[]>(kBins)), weightedHistogram_(std::make_unique<double[]>(kBins))
{
    // Room set aside in advance, not a limit on the number of colours.
    voruzaColors_.reserve(20);
    points_.reserve(20);
    harmonyPoints_.reserve(20);
}

// Leaves the histogram alone, because changeColorMoodWithColorStyle calls this and then weights
// the old counts again.
void ImageHarmony::resetGrid()
{
    xMultiplier_ = yMultiplier_ = 1;
    xOffset_ = yOffset_ = 0;
    voruzaColors_.clear();
    points_.clear();
}

void ImageHarmony::extractColorsWithBitMapData(const BitmapData& bitmap, const VoruzaHarmonyColorStyle& style,
                                               unsigned numColors)
{
    // Stores the pointer, not the pixels. The buffer must stay alive for as long as the mood may
    // be changed, since findPixel reads it again.
    bitmapData_ = bitmap;
    colorStyle_ = style;
    numColors_ = numColors;
    resetGrid();
    synchronousExtract();
}

void ImageHarmony::extractColorsProgressiveWithBitMapData(const BitmapData& bitmap,
                                                          const VoruzaHarmonyColorStyle& style, unsigned numColors,
                                                          unsigned xMultiplier, unsigned yMultiplier, unsigned xOffset,
                                                          unsigned yOffset)
{
    bitmapData_ = bitmap;
    colorStyle_ = style;
    numColors_ = numColors;
    // A zero step would never leave its row.
    xMultiplier_ = std::max(xMultiplier, 1u);
    yMultiplier_ = std::max(yMultiplier, 1u);
    xOffset_ = xOffset;
    yOffset_ = yOffset;
    voruzaColors_.clear();
    points_.clear();
    // The histogram is not cleared first, so passes add up: with step 2 in x, offsets 0 and 1
    // together count each column once. Switching to another image needs clearHistogram, or the
    // counts of both mix.
    generateHistogram();
    weightAndNormalizeHistogram();
    findBestColors();
    findBestPoints();
}

void ImageHarmony::changeColorMoodWithColorStyle(const VoruzaHarmonyColorStyle& style, unsigned numColors)
{
    if (bitmapData_.width() == 0 || bitmapData_.height() == 0) {
        return;
    }
    colorStyle_ = style;
    numColors_ = numColors;
    resetGrid();
    weightAndNormalizeHistogram();
    findBestColors();
    findBestPoints();
}

void ImageHarmony::synchronousExtract()
{
    clearHistogram();
    generateHistogram();
    weightAndNormalizeHistogram();
    findBestColors();
    findBestPoints();
}

void ImageHarmony::clearHistogram()
{
    // The weighted histogram needs no clearing, as each weighting overwrites it with a fresh copy
    // of the counts.
    std::fill_n(histogram_.get(), kBins, 0.0);
}

void ImageHarmony::generateHistogram()
{
    if (!bitmapData_.data()) {
        return;
    }
    // One colour for every pixel: a black pixel keeps the hue and saturation of the one before it.
    auto color = VoruzaColor::initWithHex(0);
    for (unsigned long y = yOffset_; y < bitmapData_.height(); y += yMultiplier_) {
        for (unsigned long x = xOffset_; x < bitmapData_.width(); x += xMultiplier_) {
            color->set_hex(bitmapData_.getPixelWithX(int(x), int(y)));
            const auto& hsv = color->hsv();
            // The factor 255/256 keeps a raw value of 1.0 in the last bin: 255 / 256 * 64 = 63.75
            // gives 63. Without it the index would be 64 and run into the next bin group or past
            // the array.
            const int h = int(hsv->rawH() * 255 / 256 * kHueBins);
            const int s = int(hsv->rawS() * 255 / 256 * kSaturationBins);
            const int v = int(hsv->rawV() * 255 / 256 * kValueBins);
            // 640 is 64 saturation bins times 10 value bins. Bins 31, 63 and 9 give 19840 + 630 +
            // 9 = 20479; the weighting and findBestColors undo this with the same numbers.
            histogram_[h * 640 + s * 10 + v] += 1;
        }
    }
}

double ImageHarmony::weightAndNormalizeWithColorfulnessEnhancement(double ce, double shs)
{
    // Starts from the raw counts each time, so a second call with other amounts doesn't build on
    // the first.
    copyHistogramSrc(histogram_.get(), weightedHistogram_.get());
    double* w = weightedHistogram_.get();
    double largest = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        if (w[bin] == 0) {
            continue;
        }
        const int hueBin = bin / 640, saturationBin = (bin / 10) % 64, valueBin = bin % 10;
        const double h = std::min(4 * hueBin, 255), s = std::min(4 * saturationBin, 255);
        // Takes the middle of the value bin: bin 3 becomes int(3.5 * 25.6) = 89.
        const double v = int((valueBin + 0.5) * 256 / 10);
        w[bin] *= VoruzaImageHarmonyMath::weightWithHue(h, s, v, ce, shs);
        largest = std::max(largest, w[bin]);
    }
    // Here log(largest / kFloor) would be zero or negative and useless as a divisor. An empty
    // histogram also ends up here.
    if (largest <= kFloor) {
        return 0;
    }
    double count = 0;
    const double scale = std::log(largest / kFloor);
    for (int bin = 0; bin < kBins; ++bin) {
        if (w[bin] == 0) {
            continue;
        }
        // With a largest weight of 100, a bin of weight 1 becomes ln(100) / ln(10000) = 0.5 and
        // the largest becomes 1.
        w[bin] = w[bin] > kFloor ? std::log(w[bin] / kFloor) / scale : 0;
        if (w[bin] != 0) {
            ++count;
        }
    }
    return count;
}

void ImageHarmony::weightAndNormalizeHistogram()
{
    const double count = weightAndNormalizeWithColorfulnessEnhancement(colorStyle_.colorfulnessEnhancement(),
                                                                       colorStyle_.shadowHighlightSuppression());
    // The mood left fewer bins than colours wanted, so the counts are used unweighted. If even
    // those are too few, the request shrinks: an image that fills two bins yields at most two
    // colours when five are asked for.
    if (count < numColors_) {
        const double plain = weightAndNormalizeWithColorfulnessEnhancement(0, 0);
        numColors_ = std::min(static_cast<unsigned>(plain), numColors_);
    }
}

void ImageHarmony::findBestColors()
{
    std::vector<HarmonyPoint> candidates;
    const double* w = weightedHistogram_.get();
    for (int bin = 0; bin < kBins; ++bin) {
        if (w[bin] == 0) {
            continue;
        }
        const int hueBin = bin / 640, saturationBin = (bin / 10) % 64, valueBin = bin % 10;
        auto color = VoruzaColor::initWithHex(0);
        // Turns bin numbers into degrees and percent. Hue bin 10 gives int(40 * 1.411) = 56 and
        // value bin 9 gives 95. The result stands for its bin and need not occur in the image.
        color->setH(int(4 * hueBin * 1.411), std::min(int((4 * saturationBin + 0.5) * 0.392), 100),
                    int((valueBin + 0.5) * 256 / 10 * 0.392));
        candidates.emplace_back(std::move(color), w[bin]);
    }

    const double radius = colorStyle_.hardCoreInteractionRadius(), repulsion = colorStyle_.colorRepulsion();
    std::vector<HarmonyPoint> chosen;
    // Chosen candidates stay in the list. One meets itself at distance 0, which costs kLargest, so
    // it can't win again; a pass in which nobody wins adds nothing.
    for (unsigned pass = 0; pass < numColors_ && !candidates.empty(); ++pass) {
        double best = kLargest;
        const HarmonyPoint* winner = nullptr;
        for (const auto& candidate : candidates) {
            // The first pick has no neighbours, so the densest bin wins; on a tie the lower bin
            // number does.
            double energy = 1 - candidate.density;
            for (const auto& point : chosen) {
                energy += intersectionEnergyWithHarmonyPointP1(candidate, point, radius, repulsion, colorStyle_.gBB(),
                                                               colorStyle_.gSS());
            }
            if (energy < best) {
                best = energy;
                winner = &candidate;
            }
        }
        if (winner) {
            chosen.push_back(*winner);
        }
    }
    harmonyPoints_ = std::move(chosen);
}

double ImageHarmony::intersectionEnergyWithHarmonyPointP1(const HarmonyPoint& p1, const HarmonyPoint& p2, double radius,
                                                          double repulsion, double gBB, double gSS)
{
    if (p1.density < 1e-10 || p2.density < 1e-10) {
        return kLargest;
    }
    const auto& a = p1.lab();
    const auto& b = p2.lab();
    const double t =
        VoruzaImageHarmonyMath::weightedDistanceLabWithL1(a->l(), a->a(), a->b(), b->l(), b->a(), b->b(), gBB, gSS);
    if (t < radius) {
        // Overlap is ranked, not forbidden: at half the radius the cost is half of kLargest, so
        // such a candidate can win only when the others are as close or closer.
        return (1 - t / radius) * kLargest;
    }
    // Zero at the radius and falling with distance, so far-off colours gain: with radius 4 and
    // repulsion 2.5, distance 8 gives 2.5 * (1/8 - 1/4) = -0.3125.
    return repulsion * (1 / t - 1 / radius);
}

void ImageHarmony::findBestPoints()
{
    // Sorts a copy, so harmonyPoints_ keeps the order of picking while colours and points share
    // the sorted order, index by index.
    auto sorted = harmonyPoints_;
    std::stable_sort(sorted.begin(), sorted.end(), HarmonyPoint::harmonyPointsSortPredicateWithPoint1);
    voruzaColors_.clear();
    points_.clear();
    for (const auto& point : sorted) {
        voruzaColors_.push_back(point.color);
        points_.push_back(findPixel(*point.color));
    }
}

// Scans the whole image row by row, whatever grid was used for counting. Without pixels the result
// stays at (0, 0).
IPoint ImageHarmony::findPixel(VoruzaColor& color) const
{
    const auto& rgb = color.rgb();
    const int r = int(rgb->r()), g = int(rgb->g()), b = int(rgb->b());
    IPoint found;
    long best = std::numeric_limits<long>::max();
    const std::uint8_t* data = bitmapData_.data();
    if (!data) {
        return found;
    }
    for (unsigned long y = 0; y < bitmapData_.height(); ++y) {
        const std::uint8_t* p = data + y * bitmapData_.width() * 4;
        for (unsigned long x = 0; x < bitmapData_.width(); ++x, p += 4) {
            const long d = long(p[0] - r) * (p[0] - r) + long(p[1] - g) * (p[1] - g) + long(p[2] - b) * (p[2] - b);
            if (d < best) {
                best = d;
                found = IPoint{int(x), int(y)};
                // Close enough to stop: a difference of 2 in each channel sums to 12 and ends the
                // scan, so the pixel returned need not be the nearest.
                if (d < 13) {
                    return found;
                }
            }
        }
    }
    return found;
}

void ImageHarmony::copyHistogramSrc(const double* src, double* dst)
{
    std::memcpy(dst, src, sizeof(double) * kBins);
}

// Uses an extractor of its own for each call, so the buffer is needed only until it returns. Fewer
// than five colours may come back, and none for an empty image; output entries beyond the count
// are left untouched.
void VoruzaColorImageColorExtraction::extractColorFromImageWithData(const std::uint8_t* data, unsigned long width,
                                                                    unsigned long height, unsigned long* count,
                                                                    unsigned long* hex, unsigned long* coords, int mood)
{
    ImageHarmony harmony;
    harmony.extractColorsWithBitMapData(BitmapData(data, width, height), VoruzaHarmonyColorStyle(mood), 5);
    const auto& colors = harmony.getColors();
    const auto& points = harmony.getPoints();
    *count = colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        hex[i] = colors[i]->rgb()->hex();
        coords[2 * i] = static_cast<unsigned long>(points[i].x);
        coords[2 * i + 1] = static_cast<unsigned long>(points[i].y);
    }
}
