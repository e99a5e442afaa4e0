// The spinner's tint: its 24 frames at scale 2 (60 x 60 pixels) tinted by the spinner, beside a plain cairo
// mask fill of the same frames into fresh surfaces of the same size, in the same run. Compare the medians.
#include "imagepanel/MYRActivityIndicatorView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/Screen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <vector>

namespace {

const std::vector<cg::Image>& frames()
{
    static const std::vector<cg::Image> loaded = [] {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ui::Screen::mainScreen()->setScale(2);
        auto images = MYRActivityIndicatorView::createAnimationImages();
        if (images.size() != 24 || images[0].width() != 60)
            std::abort();
        return images;
    }();
    return loaded;
}

const ui::Color kAccent{0.15, 0.55, 0.95, 1};

void BM_SpinnerTint(benchmark::State& state)
{
    const auto& images = frames();
    for (auto _ : state) {
        for (const cg::Image& frame : images) {
            cg::Image tinted = MYRActivityIndicatorView::changeColorForImage(frame, kAccent);
            benchmark::DoNotOptimize(tinted.data());
        }
    }
}

void BM_CairoMaskFill(benchmark::State& state)
{
    // The frames as cairo surfaces once, outside the timing: cairo reads premultiplied native pixels.
    std::vector<cairo_surface_t*> masks;
    for (const cg::Image& frame : frames()) {
        const cg::Image bgra = frame.converted(cg::PixelFormat::BGRA8Premultiplied);
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bgra.width(), bgra.height());
        cairo_surface_flush(mask);
        for (int y = 0; y < bgra.height(); ++y)
            std::copy(bgra.row(y), bgra.row(y) + 4 * bgra.width(),
                      cairo_image_surface_get_data(mask) + y * cairo_image_surface_get_stride(mask));
        cairo_surface_mark_dirty(mask);
        masks.push_back(mask);
    }
    for (auto _ : state) {
        for (cairo_surface_t* mask : masks) {
            cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(mask),
                                                              cairo_image_surface_get_height(mask));
            cairo_t* cr = cairo_create(out);
            cairo_set_source_rgba(cr, kAccent.red, kAccent.green, kAccent.blue, kAccent.alpha);
            cairo_mask_surface(cr, mask, 0, 0);
            cairo_destroy(cr);
            cairo_surface_flush(out);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
            cairo_surface_destroy(out);
        }
    }
    for (cairo_surface_t* mask : masks)
        cairo_surface_destroy(mask);
}

} // namespace

BENCHMARK(BM_SpinnerTint)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CairoMaskFill)->Repetitions(9)->ReportAggregatesOnly(true);
