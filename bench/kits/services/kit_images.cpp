// Pixel data and preview fitting, each beside the ceilings a user would compare them with: a memcpy of the
// bytes the call produces, and cairo painting the same image scaled into a surface of the same size.
#include "kit/utils/TWKImagePixelData.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <vector>

namespace {

// Measures pixel extraction and image fitting on generated pictures, with memcpy and cairo runs of
// matching output size to hold them against. The pictures are 16 vertical stripes that go from
// green towards red, painted once per size and then shared by the benchmarks. CairoScaledPaint
// does the cairo work for both comparisons, and its callers choose the image and the two sizes.
// The benchmark argument, where there is one, is the factor by which width and height are divided.
cg::Image photo(int w, int h)
{
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    for (int i = 0; i < 16; ++i) {
        context->setFillColor({i / 16.0, 1 - i / 16.0, 0.5, 1});
        context->fillRect(cg::Rect(i * w / 16.0, 0, w / 16.0, h));
    }
    return context->makeImage();
}

const cg::Image& source()
{
    static cg::Image image = photo(2048, 1536);
    return image;
}

const cg::Image& large()
{
    static cg::Image image = photo(4000, 3000);
    return image;
}

void PixelData(benchmark::State& state)
{
    double factor = double(state.range(0));
    for (auto _ : state) {
        auto data = TWKImagePixelData::createFromImage(source(), factor);
        benchmark::DoNotOptimize(data->data().data());
    }
    state.SetLabel("pixel data");
}
BENCHMARK(PixelData)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void MemcpyOfPixelDataBytes(benchmark::State& state)
{
    // Four bytes per pixel of the reduced image. An argument of 1 gives 2048 × 1536 × 4 =
    // 12,582,912 bytes, and 4 gives 512 × 384 × 4 = 786,432.
    std::size_t bytes = std::size_t(2048 / state.range(0)) * (1536 / state.range(0)) * 4;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetLabel("memcpy ceiling");
}
BENCHMARK(MemcpyOfPixelDataBytes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// cairo scaling the same pixels into a surface of the result's size: what the call cannot beat by much.
void CairoScaledPaint(benchmark::State& state, int sw, int sh, int dw, int dh, const cg::Image& image)
{
    // Cairo's ARGB32 is a native-endian 32-bit word, which is BGRA in memory on a little-endian
    // machine. The surface made from these bytes does not copy them, so bgra has to outlive src.
    cg::Image bgra = image.converted(cg::PixelFormat::BGRA8Premultiplied);
    cairo_surface_t* src = cairo_image_surface_create_for_data(const_cast<unsigned char*>(bgra.data()),
                                                               CAIRO_FORMAT_ARGB32, sw, sh, int(bgra.bytesPerRow()));
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(dst);
        // The scale has to come before the source is set, because cairo fixes the source to the
        // coordinates in force at that moment. Going from 2048 to 512 wide gives 0.25. A fresh
        // context on each pass keeps the scales from multiplying.
        cairo_scale(cr, double(dw) / sw, double(dh) / sh);
        cairo_set_source_surface(cr, src, 0, 0);
        // The filter belongs to the source pattern, so it can only be set once that pattern is in
        // place.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Finishes any pending drawing before the pixels are read directly.
        cairo_surface_flush(dst);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
    }
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}

void CairoPaintAtPixelDataSize(benchmark::State& state)
{
    int f = int(state.range(0));
    CairoScaledPaint(state, 2048, 1536, 2048 / f, 1536 / f, source());
    state.SetLabel("cairo ceiling");
}
BENCHMARK(CairoPaintAtPixelDataSize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void FitImage4000To2048(benchmark::State& state)
{
    for (auto _ : state) {
        // Both sizes are 4:3, 4000 / 2048 and 3000 / 1536 both being 1.953125, so the picture can
        // fill the box without cropping or distortion.
        cg::Image fitted = twk::UIImageFitImage(large(), {2048, 1536});
        benchmark::DoNotOptimize(fitted.data());
    }
}
BENCHMARK(FitImage4000To2048)->Unit(benchmark::kMillisecond);

void CairoPaint4000To2048(benchmark::State& state)
{
    CairoScaledPaint(state, 4000, 3000, 2048, 1536, large());
}
BENCHMARK(CairoPaint4000To2048)->Unit(benchmark::kMillisecond);

void MemcpyOfFittedBytes(benchmark::State& state)
{
    std::size_t bytes = std::size_t(2048) * 1536 * 4;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(MemcpyOfFittedBytes)->Unit(benchmark::kMillisecond);

} // namespace
