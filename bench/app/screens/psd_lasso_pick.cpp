// From a lasso's release to the hit list: the extraction's main grid receives the closed lasso as the canvas hands
// it (points of the 460-point picture), scales it into document pixels, enumerates a 300-layer preview on a
// 4096 x 4096 canvas with it and lists the layers it touches. Beside it, the same layers' bitmaps filled by plain
// cairo A8 calls (no antialiasing, non-zero winding, a scan to the first set byte). The ratio is the grid's median
// over the plain fills' median; the goal is 1.5 or less.
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLassoCanvas = 4096;
constexpr double kLassoSide = 460;

struct LassoSetting {
    VoruzaPSDPreview::Ptr preview;
    std::vector<cg::Rect> layers;
    std::vector<cg::Point> lasso; // in document pixels
};

std::string lassoLayerJSON(int id, const cg::Rect& r)
{
    auto n = [](double v) { return std::to_string(long(v)); };
    return R"({"layerName": "L)" + std::to_string(id) + R"(", "layerId": )" + std::to_string(id) +
           R"(, "type": "layer", "visible": true, "bounds": {"left": )" + n(r.origin.x) + R"(, "top": )" +
           n(r.origin.y) + R"(, "right": )" + n(r.origin.x + r.size.width) + R"(, "bottom": )" +
           n(r.origin.y + r.size.height) + "}}";
}

// 300 top-level layers, 16 to 1024 pixels a side, anywhere on the canvas; a wavy lasso of 96 points round the middle.
const LassoSetting& lassoSetting()
{
    static const LassoSetting s = [] {
        LassoSetting s;
        std::minstd_rand random(4096);
        auto uniform = [&](double lo, double hi) {
            return std::floor(std::uniform_real_distribution<double>(lo, hi)(random));
        };
        std::string children;
        for (int i = 0; i < 300; ++i) {
            const double w = uniform(16, 1024), h = uniform(16, 1024);
            const cg::Rect r(uniform(0, kLassoCanvas - w), uniform(0, kLassoCanvas - h), w, h);
            s.layers.push_back(r);
            children += (i ? "," : "") + lassoLayerJSON(i + 3, r);
        }
        const std::string document = R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": )" +
                                     std::to_string(kLassoCanvas) + R"(, "bottom": )" + std::to_string(kLassoCanvas) +
                                     R"(}}, "layerComps": [], "children": [)" + children + "]}";
        s.preview = VoruzaPSDPreview::psdPreviewFromData(document, "Bench.psd", nullptr);
        for (int i = 0; i < 96; ++i) {
            const double a = 2 * M_PI * i / 96, radius = 1300 + 250 * std::sin(7 * a);
            s.lasso.push_back({kLassoCanvas / 2 + radius * std::cos(a), kLassoCanvas / 2 + radius * std::sin(a)});
        }
        return s;
    }();
    return s;
}

void BM_GridFromReleaseToHitList(benchmark::State& state)
{
    const LassoSetting& s = lassoSetting();
    if (!s.preview) {
        state.SkipWithError("the preview did not read");
        return;
    }
    ui::testing::ApplicationScope app;
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::Screen::mainScreen()->setScale(1);
    auto grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setPsdPreview(s.preview);
    grid->view()->setFrame({0, 0, 600, 680});
    grid->view()->layoutIfNeeded();
    // The lasso as the canvas hands it: in the points of the picture fitted to the square, at zoom 1.
    ui::BezierPath path;
    const double toPicture = kLassoSide / kLassoCanvas;
    path.moveToPoint({s.lasso[0].x * toPicture, s.lasso[0].y * toPicture});
    for (std::size_t i = 1; i < s.lasso.size(); ++i)
        path.addLineToPoint({s.lasso[i].x * toPicture, s.lasso[i].y * toPicture});
    path.closePath();
    std::size_t listed = 0;
    for (auto _ : state) {
        grid->scrollViewDidDrawSelectionWithPath(path, {kLassoSide, kLassoSide}, 1);
        listed = grid->lassoedLayers().size();
        benchmark::DoNotOptimize(listed);
        state.PauseTiming();
        grid->editSelectionButtonTouchUpInside();
        state.ResumeTiming();
    }
    state.counters["listed"] = double(listed);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
}
BENCHMARK(BM_GridFromReleaseToHitList)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_PlainCairoA8FillsOfTheLayers(benchmark::State& state)
{
    const LassoSetting& s = lassoSetting();
    std::size_t touched = 0;
    for (auto _ : state) {
        touched = 0;
        for (const auto& r : s.layers) {
            const int w = int(r.size.width), h = int(r.size.height);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            cairo_t* cr = cairo_create(surface);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_translate(cr, -r.origin.x, -r.origin.y);
            cairo_move_to(cr, s.lasso[0].x, s.lasso[0].y);
            for (std::size_t i = 1; i < s.lasso.size(); ++i)
                cairo_line_to(cr, s.lasso[i].x, s.lasso[i].y);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            bool hit = false;
            for (int y = 0; y < h && !hit; ++y)
                for (int x = 0; x < w; ++x)
                    if (data[std::size_t(y) * stride + x]) {
                        hit = true;
                        break;
                    }
            touched += hit;
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        benchmark::DoNotOptimize(touched);
    }
    state.counters["touched"] = double(touched);
}
BENCHMARK(BM_PlainCairoA8FillsOfTheLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace
