// Colour conversions through VoruzaColor (RGB to LAB, HSV to RGB; every read a real conversion, since each
// write leaves the other spaces invalid) beside the same formulas in plain inline functions, on the same
// 4,096 colours. Compare the pairs' medians: the colour's bookkeeping is the difference.
#include "color/model/VoruzaColor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Supplies one fixed set of colour triples to four benchmarks, which convert the whole set on each
// iteration and add up one channel of the results. The triples are read as RGB by one pair and as
// HSV by the other. Within a pair, one benchmark goes through a single reused VoruzaColor and the
// other through the plain functions here, so creating the colour object is not timed.
const std::vector<std::array<double, 3>>& inputs()
{
    static const auto values = [] {
        // The fixed seed repeats the same sequence on each run, and the braces below draw the
        // three channels in left-to-right order.
        std::minstd_rand random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<std::array<double, 3>> out(4096);
        for (auto& v : out) {
            v = {unit(random), unit(random), unit(random)};
        }
        return out;
    }();
    return values;
}

inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

inline double linearise(double c)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it: 0.5 becomes
    // about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double labF(double t)
{
    // The straight part avoids the cube root's steep slope near zero. At t = 0 it gives 0.1379,
    // which makes lightness 116 * 0.1379 - 16 = -0.0036, and the caller's clamp turns that into 0.
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 0.1379;
}

inline std::array<double, 3> inlineRgbToLab(double r, double g, double b)
{
    r = linearise(r), g = linearise(g), b = linearise(b);
    // The rounded coefficients overshoot slightly for white, 95.05 / 95.047, so the clamp brings
    // it back to 1.
    const double x = clamp01((0.4124 * r + 0.3576 * g + 0.1805 * b) * 100 / 95.047);
    const double y = clamp01(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = clamp01((0.0193 * r + 0.1192 * g + 0.9505 * b) * 100 / 108.883);
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    // Packs lightness from 0..100 and the other two from -128..127 into 0..1. White has fx = fy =
    // fz = 1 and gives 1, 0.502, 0.502.
    return {clamp01((116 * fy - 16) / 100), clamp01((500 * (fx - fy) + 128) / 255),
            clamp01((200 * (fy - fz) + 128) / 255)};
}

inline std::array<double, 3> inlineHsvToRgb(double h, double s, double v)
{
    // Adding 1000 keeps fmod's result positive for negative hues: -0.25 becomes 0.75, sector 4. A
    // hue of 1 wraps to 0.
    const double h6 = std::fmod(h + 1000, 1) * 6;
    const int i = int(h6);
    // For h = 0.25, s = 0.5, v = 0.8, h6 is 1.5, so i = 1 and f = 0.5; then p = 0.4, q = 0.6, and
    // case 1 returns 0.6, 0.8, 0.4.
    const double f = h6 - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    case 5:
        return {v, p, q};
    default:
        return {0, 0, 0};
    }
}

void BM_RgbToLab_VoruzaColor(benchmark::State& state)
{
    auto color = VoruzaColor::create();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& c : inputs()) {
            color->setRawR(c[0], c[1], c[2]);
            sum += color->lab()->rawL();
        }
        // Using the sum keeps the conversions from being optimised away.
        benchmark::DoNotOptimize(sum);
    }
    // Counts colours, not passes, so the reported rate is per conversion.
    state.SetItemsProcessed(state.iterations() * inputs().size());
}
BENCHMARK(BM_RgbToLab_VoruzaColor);

void BM_RgbToLab_Inline(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const auto& c : inputs()) {
            sum += inlineRgbToLab(c[0], c[1], c[2])[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * inputs().size());
}
BENCHMARK(BM_RgbToLab_Inline);

void BM_HsvToRgb_VoruzaColor(benchmark::State& state)
{
    auto color = VoruzaColor::create();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& c : inputs()) {
            color->setRawH(c[0], c[1], c[2]);
            sum += color->rgb()->rawG();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * inputs().size());
}
BENCHMARK(BM_HsvToRgb_VoruzaColor);

void BM_HsvToRgb_Inline(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const auto& c : inputs()) {
            auto rgb = inlineHsvToRgb(c[0], c[1], c[2]);
            // Inputs within 0 to 1 already give a green in that range, so the clamp changes no
            // value here.
            sum += clamp01(rgb[1]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * inputs().size());
}
BENCHMARK(BM_HsvToRgb_Inline);

} // namespace
