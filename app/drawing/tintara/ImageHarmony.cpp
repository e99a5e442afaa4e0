/*
 * Picks a few representative colours from an image and finds a pixel close to each. Pixels are
 * counted in an HSV histogram, the cells are weighted by style and put on a logarithmic scale, and
 * colours are then chosen one at a time, balancing a cell's density against its distance from
 * those already chosen. Each stage reads what the one before left in the object, so the order in
 * synchronousExtract is fixed. The free function at the end runs this for five colours and writes
 * the result to plain arrays.
 */
#include "app/drawing/tintara/ImageHarmony.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace tintara {

namespace {

// About a thousandth of DBL_MAX, so the penalties from a handful of chosen colours can be added up
// and still stay finite and below the starting value of the search.
constexpr double kExclusion = 1.7976931348623156e305;

// Smooth step from 0 to 1 with level ends. For t 0.25, u is -0.5 and the result 0.15625.
double ramp(double t)
{
    if (t < 0)
        return 0;
    if (t > 1)
        return 1;
    double u = 2 * t - 1;
    return (u * (1.5 - 0.5 * u * u) + 1) / 2;
}

// Value varies fastest, then saturation, then hue.
int cellIndex(int h, int s, int v)
{
    return (h * ImageHarmony::kSaturationBins + s) * ImageHarmony::kValueBins + v;
}

} // namespace

// A larger component sorts first, so the order is descending by hue, then saturation, then value.
// The points are taken by value because hsv() may convert and change the colour.
int HarmonyPoint::harmonyPointsSort(HarmonyPoint a, HarmonyPoint b)
{
    const HSVColor& x = a.color.hsv();
    const HSVColor& y = b.color.hsv();
    const double xs[3] = {x.h * 360, x.s * 100, x.v * 100}, ys[3] = {y.h * 360, y.s * 100, y.v * 100};
    for (int i = 0; i < 3; ++i) {
        if (xs[i] > ys[i])
            return -1;
        if (xs[i] < ys[i])
            return 1;
    }
    return 0;
}

// Equal points give false, as std::sort requires.
bool HarmonyPoint::harmonyPointsSortPredicate(HarmonyPoint a, HarmonyPoint b)
{
    return harmonyPointsSort(std::move(a), std::move(b)) < 0;
}

// Factor from 0 to 1 for x between 0 and 255. A positive a holds down low x, a negative one
// mirrors x and holds down high x, and 0 gives 1 everywhere. Below 0.5 a floor remains: a 0.25 at
// x 0 gives 0.5. From 0.5 on the floor is 0 and the curve steepens: a -0.8 has power 2.8.
double ImageHarmonyMath::suppression(double x, double a)
{
    if (a < 0) {
        a = -a;
        x = 255 - x;
    }
    double t = x / 255;
    double q, power;
    if (a < 0.5) {
        q = 2 * a;
        power = 1;
    } else {
        q = 1;
        power = 3 * (2 * a - 1) + 1;
    }
    return std::pow(1 - q + q * ramp(t), power);
}

double ImageHarmonyMath::colorfulness(int H, int S, int V)
{
    Color color(0);
    color.setHSVRawValue(H / 256.0, S / 256.0, V / 256.0);
    const LABColor& lab = color.lab();
    // Moves a and b from [0, 1] to [-1, 1]. The neutral 128/255 becomes 1/255, so a grey comes out
    // near 1 and not 0.
    double a = 2 * lab.a - 1, b = 2 * lab.b - 1;
    return 255 * std::sqrt((a * a + b * b) / 2);
}

double ImageHarmonyMath::weight(double H, double S, double V, double e, double s)
{
    double A = suppression(colorfulness(int(H), int(S), int(V)), e);
    double B = suppression(V, s);
    double w = A * B * ramp(S / 30) * ramp(V / 30);
    // Cells with saturation or value under 30 fade out by the ramps; the floor keeps an occupied
    // cell above zero, so it can still count if it holds enough pixels.
    return std::max(w, 0.001);
}

// Only the first histogram is zeroed; weightAndNormalize overwrites the whole of the second before
// it is read.
ImageHarmony::ImageHarmony()
    : colorStyle(ColorStyle::forStyle(0)), histogram(new double[kCells]()), weightedHistogram(new double[kCells])
{
}

void ImageHarmony::extractColors(const BitmapData& bitmap, ColorStyle style, unsigned count)
{
    bitmapData = bitmap;
    colorStyle = style;
    numColors = count;
    // These make generateHistogram visit each pixel. A multiplier of 0 would keep its loops from
    // ending.
    xOffset = yOffset = 0;
    xMultiplier = yMultiplier = 1;
    colors.clear();
    points.clear();
    synchronousExtract();
}

void ImageHarmony::synchronousExtract()
{
    std::fill(histogram.get(), histogram.get() + kCells, 0.0);
    generateHistogram();
    weightAndNormalizeHistogram();
    findBestColors();
    findBestPoints();
}

void ImageHarmony::generateHistogram()
{
    Color work(0);
    for (std::uint64_t y = std::uint64_t(yOffset); y < bitmapData.height; y += std::uint64_t(yMultiplier)) {
        for (std::uint64_t x = std::uint64_t(xOffset); x < bitmapData.width; x += std::uint64_t(xMultiplier)) {
            // Four bytes to a pixel and no padding between rows; the fourth byte is not read.
            const std::uint8_t* p = bitmapData.data + (bitmapData.width * y + x) * 4;
            work.set_hex((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
            // The work colour is reused, so a black pixel keeps the hue and saturation of the
            // pixel before it and is counted there.
            const HSVColor& hsv = work.hsv();
            // The factor 255/256 keeps the index below the number of bins when a component is 1.
            int h = int(hsv.h * 255 / 256 * kHueBins);
            int s = int(hsv.s * 255 / 256 * kSaturationBins);
            int v = int(hsv.v * 255 / 256 * kValueBins);
            histogram[cellIndex(h, s, v)] += 1;
        }
    }
}

void ImageHarmony::weightAndNormalizeHistogram()
{
    double n = weightAndNormalize(colorStyle.colorfulnessEnhancement, colorStyle.shadowHighlightSuppression);
    // With 5 colours wanted, 3 cells left by the style and 4 by the neutral pass, numColors
    // becomes 4. The second pass also replaces the weighted histogram.
    if (n < numColors) {
        // A style that leaves fewer cells than colours wanted gives way to the neutral weighting.
        double k = weightAndNormalize(0, 0);
        numColors = std::min(numColors, unsigned(k));
    }
}

double ImageHarmony::weightAndNormalize(double e, double s)
{
    // Works on a copy, because a second pass has to start from the raw counts.
    std::vector<double> work(histogram.get(), histogram.get() + kCells);
    double m = 0;
    for (int h = 0; h < kHueBins; ++h)
        for (int sb = 0; sb < kSaturationBins; ++sb)
            for (int v = 0; v < kValueBins; ++v) {
                double& cell = work[std::size_t(cellIndex(h, sb, v))];
                if (cell == 0)
                    continue;
                // Value is taken at the middle of its bin: bin 0 gives 12 and bin 9 gives 243.
                double H = 4 * h, S = 4 * sb, V = std::trunc((v + 0.5) * 256 / 10);
                cell = ImageHarmonyMath::weight(H, S, V, e, s) * cell;
                m = std::max(m, cell);
            }
    double count = 0;
    // If no cell passes 0.01, as with an empty image, the count is 0; when the neutral pass ends
    // so too, no colours are chosen.
    if (m > 0.01) {
        double D = std::log(m / 0.01);
        for (double& f : work) {
            if (f == 0)
                continue;
            // The heaviest cell becomes 1 and those at or below 0.01 drop out. With m 100, a cell
            // of 1 becomes 0.5.
            f = f > 0.01 ? std::log(f / 0.01) / D : 0;
            if (f != 0)
                ++count;
        }
    }
    std::copy(work.begin(), work.end(), weightedHistogram.get());
    return count;
}

// Cost of having both colours in the result. Closer than R it rises steeply to kExclusion at
// distance 0; beyond R it is negative and so favours distance. With R 4 and K 2.5, a distance of 8
// gives -0.3125, and the limit is -0.625.
double ImageHarmony::intersectionEnergy(HarmonyPoint& p, HarmonyPoint& q, double R, double K, double wL, double wC)
{
    if (p.density < 1e-10 || q.density < 1e-10)
        return kExclusion;
    const LABColor& lp = p.color.lab();
    const LABColor& lq = q.color.lab();
    double dL = (lp.L - lq.L) * 100 * 2.55;
    double ap = 255 * lp.a, bp = 255 * lp.b, aq = 255 * lq.a, bq = 255 * lq.b;
    double cp = std::sqrt(ap * ap + bp * bp), cq = std::sqrt(aq * aq + bq * bq);
    double dC = cp - cq;
    double dH2 = (ap - aq) * (ap - aq) + (bp - bq) * (bp - bq) - dC * dC;
    double d = std::sqrt(wL * dL * dL + wC * dC * dC + dH2);
    if (d < R)
        return (1 - d / R) * kExclusion;
    return (1 / d - 1 / R) * K;
}

void ImageHarmony::findBestColors()
{
    std::vector<double> work(weightedHistogram.get(), weightedHistogram.get() + kCells);
    std::vector<HarmonyPoint> candidates;
    for (int h = 0; h < kHueBins; ++h)
        for (int s = 0; s < kSaturationBins; ++s)
            for (int v = 0; v < kValueBins; ++v) {
                double density = work[std::size_t(cellIndex(h, s, v))];
                if (density == 0)
                    continue;
                HarmonyPoint point{Color(0), density};
                // Turns bin numbers into degrees and percent: bins 10, 20 and 5 give 56, 31 and
                // 55.
                point.color.setHSVValue(std::trunc(4 * h * 1.411), std::min(100.0, std::trunc((4 * s + 0.5) * 0.392)),
                                        std::trunc((v + 0.5) * 25.6 * 0.392));
                candidates.push_back(std::move(point));
            }
    std::vector<HarmonyPoint> chosen;
    for (unsigned n = 0; n < numColors && !candidates.empty(); ++n) {
        double best = DBL_MAX;
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // With nothing chosen yet the densest cell wins, and on a tie the earlier one.
            double energy = 1 - candidates[i].density;
            for (auto& c : chosen)
                energy += intersectionEnergy(candidates[i], c, colorStyle.hardCoreInteractionRadius,
                                             colorStyle.colorRepulsion, colorStyle.gBB, colorStyle.gSS);
            if (energy < best) {
                best = energy;
                bestIndex = i;
            }
        }
        // The candidate stays in the list. Its distance 0 to itself costs the full kExclusion, so
        // it is taken again only if nothing else has less energy.
        chosen.push_back(candidates[bestIndex]);
    }
    harmonyPoints = std::move(chosen);
}

void ImageHarmony::findBestPoints()
{
    // Sorts a copy, so harmonyPoints keeps the order of choice while colors and points share the
    // sorted order, index by index.
    std::vector<HarmonyPoint> sorted = harmonyPoints;
    std::sort(sorted.begin(), sorted.end(), HarmonyPoint::harmonyPointsSortPredicate);
    colors.clear();
    points.clear();
    for (auto& point : sorted) {
        colors.push_back(point.color);
        points.push_back(findPixel(point.color));
    }
}

// Scans row by row for the smallest squared RGB distance; an image without pixels leaves the
// default point.
IPoint ImageHarmony::findPixel(Color& color) const
{
    const RGBColor& c = color.rgb();
    int r = int(255 * c.r), g = int(255 * c.g), b = int(255 * c.b);
    IPoint answer;
    long best = -1;
    for (std::uint64_t y = 0; y < bitmapData.height; ++y)
        for (std::uint64_t x = 0; x < bitmapData.width; ++x) {
            const std::uint8_t* p = bitmapData.data + (bitmapData.width * y + x) * 4;
            long d = long(p[0] - r) * (p[0] - r) + long(p[1] - g) * (p[1] - g) + long(p[2] - b) * (p[2] - b);
            if (best < 0 || d < best) {
                best = d;
                answer = {int(x), int(y)};
                // Close enough to stop: differences of 2 in all three channels add up to 12.
                if (best < 13)
                    return answer;
            }
        }
    return answer;
}

// hex needs room for five entries and coords for ten, as x and y pairs; count tells how many
// colours were written.
void extractColorFromImage(const std::uint8_t* data, std::uint64_t width, std::uint64_t height, std::uint32_t* count,
                           std::uint32_t* hex, std::int32_t* coords, int style)
{
    ImageHarmony harmony;
    harmony.extractColors(BitmapData{data, width, height}, ColorStyle::forStyle(style), 5);
    *count = std::uint32_t(harmony.colors.size());
    for (std::size_t i = 0; i < harmony.colors.size(); ++i) {
        const RGBColor& c = harmony.colors[i].rgb();
        // Rounds to nearest with exact halves going down: 0.5 gives 127.999999 and so 127.
        auto channel = [](double v) { return std::uint32_t(std::floor(255 * v + 0.499999)); };
        hex[i] = channel(c.r) * 65536 + channel(c.g) * 256 + channel(c.b);
        coords[2 * i] = harmony.points[i].x;
        coords[2 * i + 1] = harmony.points[i].y;
    }
}

} // namespace tintara
