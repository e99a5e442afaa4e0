// Settings row heights: 1,000 rows measured by the label row (`heightForText:withWidth:`), beside a direct Pango
// layout of the same texts in the same face at the same width, in the same run. Compare the medians.
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "sharedui/base/OGQViewConstants.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Shared by both sides; in Pango units it is 317 * 1024 = 324608.
constexpr double kWidth = 317;

// Built once, on the first call, and kept for the whole run. Building also sets the bundle path,
// so both benchmarks call this before they ask for a height or a font.
const std::vector<std::string>& texts()
{
    static const std::vector<std::string> made = [] {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        const char* words[] = {"Sync",   "Location", "Backup",  "Only",    "on",      "WiFi",     "Terms",
                               "of",     "Use",      "Privacy", "Policy",  "Notices", "Sign",     "Out",
                               "Switch", "Accounts", "Usage",   "Profile", "Storage", "Tutorials"};
        std::vector<std::string> list;
        // A fixed seed gives the same texts in every run.
        unsigned seed = 7;
        for (int i = 0; i < 1000; ++i) {
            std::string text;
            // Lengths cycle from 1 to 24 words: i = 0 gives one word, i = 23 gives 24, i = 24
            // gives one again.
            const int count = 1 + i % 24;
            for (int w = 0; w < count; ++w) {
                // Unsigned overflow wraps by definition. The word comes from the upper bits, as
                // the low bits of such a generator repeat quickly: the first seed is 3429651764,
                // shifted 52332, modulo 20 is 12, "Sign".
                seed = seed * 1103515245u + 12345u;
                text += (w ? " " : "") + std::string(words[(seed >> 16) % 20]);
            }
            list.push_back(std::move(text));
        }
        return list;
    }();
    return made;
}

void BM_SettingsRowHeights(benchmark::State& state)
{
    const auto& list = texts();
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& text : list)
            sum += OGQSettingsMenuLabelCellBase::heightForText(text, kWidth);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_DirectPangoHeights(benchmark::State& state)
{
    const auto& list = texts();
    // Font, context and description are made once, outside the timing; only the layouts are timed.
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(17);
    PangoContext* context = pango_font_map_create_context(cg::sharedFontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting, the metrics stay fractional instead of snapping to whole pixels.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // Pango keeps its own copy of the options, so they can be freed at once.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family.c_str());
    // An absolute size is in device units, not points: 17 becomes 17408.
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    if (font.weight > 0)
        pango_font_description_set_weight(desc, PangoWeight(font.weight));
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& text : list) {
            // A new layout for each text, so nothing measured for one carries over to the next.
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, desc);
            pango_layout_set_width(layout, int(kWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
            pango_layout_set_text(layout, text.data(), int(text.size()));
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            // The logical height counts full lines whatever the glyphs' ink. The 30 is added
            // before rounding up: 20992 units are 20.5, plus 30 is 50.5, giving 51.
            sum += std::ceil(double(logical.height) / PANGO_SCALE + 30);
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(sum);
    }
    pango_font_description_free(desc);
    g_object_unref(context);
}

} // namespace

BENCHMARK(BM_SettingsRowHeights)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectPangoHeights)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
