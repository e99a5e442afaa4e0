// Image colour extraction: a 1024 x 768 photograph-like picture (gradients plus noise), reduced by 2 into a
// pixel buffer once, then extracted with style 0 by the colour model's ImageHarmony and, on the same buffer
// in the same run, by the placed images' extraction (app/drawing/tintara), which does the same histogram and
// selection work. Compare the medians.
#include "app/drawing/tintara/ImageHarmony.h"
#include "color/model/VoruzaColorImageColorExtraction.h"
#include "color/model/VoruzaColorImagePixelData.h"

#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

const VoruzaColorImagePixelData& buffer()
{
    static const auto reduced = [] {
        const int w = 1024, h = 768;
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        std::minstd_rand random(3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 4];
                const double sky = double(y) / h,
                             sun = std::exp(-((x - 700.0) * (x - 700.0) + (y - 200.0) * (y - 200.0)) / 20000);
                const int noise = int(random() % 21) - 10;
                auto channel = [&](double v) { return std::uint8_t(std::clamp(int(v * 255) + noise, 0, 255)); };
                p[0] = channel(0.2 + 0.6 * sky + 0.3 * sun);
                p[1] = channel(0.4 + 0.3 * std::sin(x / 90.0) * sky + 0.2 * sun);
                p[2] = channel(0.8 - 0.6 * sky);
                p[3] = 255;
            }
        }
        auto image = cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
        return VoruzaColorImagePixelData::createFromImage(image, 2);
    }();
    return *reduced;
}

void BM_Extraction_ColorModel(benchmark::State& state)
{
    const auto& b = buffer();
    for (auto _ : state) {
        unsigned long count = 0, hex[5], coords[10];
        VoruzaColorImageColorExtraction::extractColorFromImageWithData(b.data(), b.xsize(), b.ysize(), &count, hex,
                                                                       coords, 0);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Extraction_ColorModel)->Unit(benchmark::kMillisecond);

void BM_Extraction_Tintara(benchmark::State& state)
{
    const auto& b = buffer();
    for (auto _ : state) {
        std::uint32_t count = 0, hex[5];
        std::int32_t coords[10];
        tintara::extractColorFromImage(b.data(), b.xsize(), b.ysize(), &count, hex, coords, 0);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Extraction_Tintara)->Unit(benchmark::kMillisecond);

} // namespace
