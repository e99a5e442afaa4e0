// The eyedropper loupe's first move over a new picture (the padded copy and the reduced pixels it samples, then a
// crop and a sample) and a steady move (a crop of the padded copy and a sample), on pictures of 2048 x 1536 and
// 4096 x 3072 points, beside plain cairo doing the same work in the same run: a copy of the picture into a padded
// surface plus a scaled copy into the reduced size, and a crop of the same rectangle scaled two times. Compare the
// medians; peak memory is reported as a counter.
#include "imagepanel/MYREyedropperView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>

namespace {

cg::Image picture(int width, int height)
{
    cg::Image image = cg::Image::create(width, height, cg::PixelFormat::BGRA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = std::uint8_t(x * 7);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    return image;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The picture as a cairo surface over its own pixels (BGRA premultiplied is cairo's ARGB32 here).
cairo_surface_t* surfaceOf(const cg::Image& image)
{
    return cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32,
                                               image.width(), image.height(), int(image.bytesPerRow()));
}

constexpr double kRadius = 50;

void BM_LoupeFirstMove(benchmark::State& state)
{
    ui::testing::ApplicationScope app;
    const int w = int(state.range(0)), h = int(state.range(1));
    const cg::Image source = picture(w, h);
    const ui::Rect parent{0, 0, double(w), double(h)};
    auto loupe = MYREyedropperView::initWithFrame({0, 0, 120, 120}, parent);
    for (auto _ : state) {
        // A new picture: its padded copy and pixels are made afresh, then cropped and sampled.
        loupe->transformDidFinishWithImage(source, parent);
        benchmark::DoNotOptimize(loupe->sampleColor());
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_CairoPaddedAndReducedCopy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const cg::Image source = picture(w, h);
    cairo_surface_t* from = surfaceOf(source);
    const double factor = std::max(1.0, double(w) * h / 1048576.0);
    const int rw = int(std::ceil(w / factor)), rh = int(std::ceil(h / factor));
    for (auto _ : state) {
        cairo_surface_t* padded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w + kRadius), int(h + kRadius));
        cairo_t* cr = cairo_create(padded);
        cairo_set_source_surface(cr, from, kRadius / 2, kRadius / 2);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_t* reduced = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rw, rh);
        cr = cairo_create(reduced);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, double(rw) / w, double(rh) / h);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(reduced);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(reduced));
        cairo_surface_destroy(reduced);
        cairo_surface_destroy(padded);
    }
    cairo_surface_destroy(from);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_LoupeSteadyMove(benchmark::State& state)
{
    ui::testing::ApplicationScope app;
    const int w = int(state.range(0)), h = int(state.range(1));
    const cg::Image source = picture(w, h);
    const ui::Rect parent{0, 0, double(w), double(h)};
    auto loupe = MYREyedropperView::initWithFrame({0, 0, 120, 120}, parent);
    loupe->prepareEyedropperWithImage(source, ui::Color{1, 1, 1, 1});
    double x = 200;
    for (auto _ : state) {
        loupe->moveEyedropperToPosition({x, h / 2.0});
        x = x > w - 200 ? 200 : x + 7;
        benchmark::DoNotOptimize(loupe->sampleColor());
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_CairoCropAndScale(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const cg::Image source = picture(w, h);
    cairo_surface_t* from = surfaceOf(source);
    double x = 200;
    for (auto _ : state) {
        cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(2 * kRadius), int(2 * kRadius));
        cairo_t* cr = cairo_create(window);
        cairo_scale(cr, 2, 2);
        cairo_set_source_surface(cr, from, -(x - kRadius / 2), -(h / 2.0 - kRadius / 2));
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
        cairo_surface_destroy(window);
        x = x > w - 200 ? 200 : x + 7;
    }
    cairo_surface_destroy(from);
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(BM_LoupeFirstMove)
    ->Args({2048, 1536})
    ->Args({4096, 3072})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPaddedAndReducedCopy)
    ->Args({2048, 1536})
    ->Args({4096, 3072})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoupeSteadyMove)
    ->Args({2048, 1536})
    ->Args({4096, 3072})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoCropAndScale)
    ->Args({2048, 1536})
    ->Args({4096, 3072})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
