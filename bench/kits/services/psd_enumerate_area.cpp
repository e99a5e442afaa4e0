// The layer enumerator with a lasso over a nested 1,000-layer preview on an 8192 × 8192 canvas, beside the same
// layers' bitmaps filled by plain cairo A8 calls (no antialiasing, non-zero winding, a scan to the first set byte).
// The ratio is the enumerator's median over the plain fills' median.
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/graphics/Path.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The side of the square canvas. The rectangles, the document's bounds and the lasso's centre all
// derive from it, but the lasso's radius is a fixed number that has to fit inside.
constexpr int kCanvas = 8192;

struct Setting {
    VoruzaPSDPreview::Ptr preview;
    std::vector<cg::Rect> layers; // every entry of the tree, groups included
    // The same polygon as path below: the cairo loop draws from these points, while the enumerator
    // takes the path.
    std::vector<cg::Point> lasso;
    cg::Path path;
};

// The text in more goes in just before the closing brace, so it must start with its own comma.
// Coordinates are cut to whole numbers, which loses nothing because setting() makes only whole
// ones. An origin of 100 and a width of 50 are written as left 100 and right 150.
std::string layerJSON(const std::string& type, int id, const cg::Rect& r, const std::string& more = {})
{
    auto n = [](double v) { return std::to_string(long(v)); };
    return R"({"layerName": "L)" + std::to_string(id) + R"(", "layerId": )" + std::to_string(id) + R"(, "type": ")" +
           type + R"(", "visible": true, "bounds": {"left": )" + n(r.origin.x) + R"(, "top": )" + n(r.origin.y) +
           R"(, "right": )" + n(r.origin.x + r.size.width) + R"(, "bottom": )" + n(r.origin.y + r.size.height) + "}" +
           more + "}";
}

// 100 groups of nine layers each, every rectangle somewhere on the canvas, 16 to 1024 pixels a side; a wavy lasso
// of 96 points round the middle of the canvas.
const Setting& setting()
{
    // Built once and shared, so both benchmarks work on the same rectangles and lasso, and neither
    // times the building.
    static const Setting s = [] {
        Setting s;
        // The fixed seed gives the same rectangles on every run of the program, so results can be
        // compared between runs.
        std::minstd_rand random(8192);
        auto uniform = [&](double lo, double hi) {
            return std::floor(std::uniform_real_distribution<double>(lo, hi)(random));
        };
        auto rect = [&] {
            // The size is drawn first because it limits the origin: a width of 1000 leaves x
            // between 0 and 7191, so the right edge stays on the canvas.
            double w = uniform(16, 1024), h = uniform(16, 1024);
            return cg::Rect(uniform(0, kCanvas - w), uniform(0, kCanvas - h), w, h);
        };
        std::string children;
        // Ids never repeat: the first group's layers take 3 to 11 and the group itself 12, then
        // the step of 2 starts the next group's layers at 14.
        int id = 3;
        for (int g = 0; g < 100; ++g) {
            std::string members;
            std::vector<cg::Rect> inside;
            for (int k = 0; k < 9; ++k) {
                cg::Rect r = rect();
                inside.push_back(r);
                members += (k ? "," : "") + layerJSON("layer", id++, r);
            }
            // The group's bounds are the union of its members. Starting from the first member, not
            // from an empty rectangle at the origin, keeps the box from stretching to the canvas
            // corner.
            cg::Rect box = inside[0];
            for (const auto& r : inside) {
                double x0 = std::min(box.origin.x, r.origin.x), y0 = std::min(box.origin.y, r.origin.y);
                double x1 = std::max(box.origin.x + box.size.width, r.origin.x + r.size.width);
                double y1 = std::max(box.origin.y + box.size.height, r.origin.y + r.size.height);
                box = cg::Rect(x0, y0, x1 - x0, y1 - y0);
            }
            // Each group adds its own box and nine members, so 100 groups give the 1,000 entries
            // that the plain fills go through.
            s.layers.push_back(box);
            s.layers.insert(s.layers.end(), inside.begin(), inside.end());
            children += (g ? "," : "") + layerJSON("layerSection", id, box, R"(, "children": [)" + members + "]");
            id += 2;
        }
        const std::string document = R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": )" +
                                     std::to_string(kCanvas) + R"(, "bottom": )" + std::to_string(kCanvas) +
                                     R"(}}, "layerComps": [], "children": [)" + children + "]}";
        s.preview = VoruzaPSDPreview::psdPreviewFromData(document, "Bench.psd", nullptr);
        for (int i = 0; i < 96; ++i) {
            // The radius swings between 2100 and 3100 in seven waves, so the lasso stays between
            // 996 and 7196 on a canvas of 8192. The first point, at angle 0, is (6696, 4096).
            double a = 2 * M_PI * i / 96, radius = 2600 + 500 * std::sin(7 * a);
            s.lasso.push_back({kCanvas / 2 + radius * std::cos(a), kCanvas / 2 + radius * std::sin(a)});
        }
        s.path.addLines(s.lasso);
        s.path.closeSubpath();
        return s;
    }();
    return s;
}

void BM_EnumeratorWithALasso(benchmark::State& state)
{
    const Setting& s = setting();
    if (!s.preview) {
        state.SkipWithError("the preview did not read");
        return;
    }
    std::size_t yielded = 0;
    for (auto _ : state) {
        // A new enumerator is made in each iteration, so its creation is timed together with the
        // walk.
        auto enumerator = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
            s.preview, ns::Value(), ns::Value(), s.path, VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Recursive);
        yielded = enumerator->allObjects().size();
        benchmark::DoNotOptimize(yielded);
    }
    state.counters["yielded"] = double(yielded);
}
BENCHMARK(BM_EnumeratorWithALasso)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Every layer's rectangle as its own A8 surface with the lasso filled into it, then scanned.
void BM_PlainCairoA8Fills(benchmark::State& state)
{
    const Setting& s = setting();
    std::size_t touched = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports the hits of one pass and not a sum over all
        // iterations.
        touched = 0;
        for (const auto& r : s.layers) {
            const int w = int(r.size.width), h = int(r.size.height);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            cairo_t* cr = cairo_create(surface);
            // Without antialiasing a pixel is either fully covered or left at zero, so any
            // non-zero byte in the scan means the lasso covers that pixel.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // Moves the layer's corner to the surface's corner: for a layer at (4000, 3000) the
            // lasso point (6696, 4096) lands at (2696, 1096). It must come before the path calls,
            // since cairo transforms points as they are added.
            cairo_translate(cr, -r.origin.x, -r.origin.y);
            cairo_move_to(cr, s.lasso[0].x, s.lasso[0].y);
            for (std::size_t i = 1; i < s.lasso.size(); ++i)
                cairo_line_to(cr, s.lasso[i].x, s.lasso[i].y);
            cairo_close_path(cr);
            cairo_fill(cr);
            // Cairo requires a flush before the pixels are read directly, so that pending drawing
            // has reached the memory.
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // Rows are padded, so the scan steps by the stride and not by the width: a row 18
            // pixels wide takes 20 bytes.
            const int stride = cairo_image_surface_get_stride(surface);
            bool hit = false;
            // The break leaves only the current row; the !hit test is what ends the rows. A layer
            // the lasso misses is scanned in full.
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
BENCHMARK(BM_PlainCairoA8Fills)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace
