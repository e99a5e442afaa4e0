// A PNG encode of a page rendition (1,024 × 768 premultiplied RGBA, pen strokes over white) beside libpng's own
// encoder with its defaults on the same straight rows: the same bytes, so the pair shows what choosing the rows'
// filters ahead of libpng, on helper threads, takes off the encode's wall time ("x_libpng"). Beside them the fast
// compression the close stores the rendition with ("x_libpng_fast": its time over libpng's default encode;
// "fast_kb" and "small_kb" the two files' sizes). Rounds of the three are interleaved and their medians compared.
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Strokes laid out as the close bench's page lays them out: 50 a row, rows 7.6 apart, each a wave 60 wide.
cg::Image rendition(int strokes)
{
    auto context = cg::BitmapContext::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(cg::Rect(0, 0, 1024, 768));
    context->setStrokeColor({0.1, 0.2, 0.6, 1});
    context->setLineWidth(4);
    for (int i = 0; i < strokes; ++i) {
        const double x0 = 12 + (i % 50) * 20, y0 = 4 + (i / 50) * 7.6;
        for (int k = 0; k <= 16; ++k) {
            const double t = k / 16.0, x = x0 + 60 * t, y = y0 + 10 * t + 6 * std::sin(t * 6.28);
            if (k == 0)
                context->moveTo(x, y);
            else
                context->lineTo(x, y);
        }
        context->strokePath();
    }
    return cg::BitmapContext::takeImage(std::move(context));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_EncodeRenditionPair(benchmark::State& state)
{
    const cg::Image image = rendition(int(state.range(0)));
    // The picture is opaque, so its rows are already straight.
    std::vector<std::uint8_t> straight(image.data(), image.data() + std::size_t(image.width()) * image.height() * 4);
    std::vector<double> ours, theirs, fast;
    std::size_t smallBytes = 0, fastBytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<std::uint8_t> a = cg::encodeImage(image, cg::ImageType::PNG);
        const auto t1 = std::chrono::steady_clock::now();
        const std::vector<std::uint8_t> b =
            cg::testing::libpngEncode(image.width(), image.height(), PNG_COLOR_TYPE_RGB_ALPHA, 4, straight.data());
        const auto t2 = std::chrono::steady_clock::now();
        const std::vector<std::uint8_t> c =
            cg::encodeImage(image, cg::ImageType::PNG, {.pngCompression = cg::PNGCompression::Fast});
        const auto t3 = std::chrono::steady_clock::now();
        if (a != b) {
            state.SkipWithError("the encodings differ");
            return;
        }
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double>(t2 - t1).count());
        fast.push_back(std::chrono::duration<double>(t3 - t2).count());
        smallBytes = a.size(), fastBytes = c.size();
    }
    state.counters["ours_ms"] = 1e3 * median(ours);
    state.counters["libpng_ms"] = 1e3 * median(theirs);
    state.counters["fast_ms"] = 1e3 * median(fast);
    state.counters["x_libpng"] = median(ours) / median(theirs);
    state.counters["x_libpng_fast"] = median(fast) / median(theirs);
    state.counters["small_kb"] = double(smallBytes) / 1024;
    state.counters["fast_kb"] = double(fastBytes) / 1024;
}
BENCHMARK(BM_EncodeRenditionPair)
    ->ArgNames({"strokes"})
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

} // namespace
