// A keystroke's narrowing in the extraction's main grid: a 2,000-layer level (names with accents and non-Latin
// text) narrowed by the search field into the list the grid shows, against the case- and diacritic-insensitive
// substring test alone over the same names. The ratio is the grid's median over the test's median; the goal is
// 1.5 or less.
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Built on the first call and then shared, so both benchmarks search the same strings.
const std::vector<std::string>& searchNames()
{
    static const std::vector<std::string> names = [] {
        // Each stem comes up 250 times, told apart by the number: name 8 is "Résumé 8" and name 9
        // "Ébauche 9". Only the first stem matches "resu", and only once case and accents are
        // folded.
        const char* stems[] = {"Résumé", "Ébauche", "草稿", "Слой", "Ölfarbe", "Straße", "Fond", "Cañón"};
        std::vector<std::string> out;
        for (int i = 0; i < 2000; ++i)
            out.push_back(std::string(stems[i % 8]) + " " + std::to_string(i));
        return out;
    }();
    return names;
}

VoruzaPSDPreview::Ptr searchPreview()
{
    // The names go into the JSON unescaped, which holds as long as no stem has a quote or a
    // backslash. The ids run from 3 to 2002.
    std::string children;
    const auto& names = searchNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        children +=
            (i ? "," : "") + std::string(R"({"layerName": ")") + names[i] + R"(", "layerId": )" +
            std::to_string(i + 3) +
            R"(, "type": "layer", "visible": true, "bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}})";
    return VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 400, "bottom": 300}}, "children": [)" + children +
            "]}",
        "Search.psd", nullptr);
}

void BM_GridNarrowsOnAKeystroke(benchmark::State& state)
{
    ui::testing::ApplicationScope app;
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::Screen::mainScreen()->setScale(1);
    auto grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setPsdPreview(searchPreview());
    grid->view()->setFrame({0, 0, 600, 680});
    grid->view()->layoutIfNeeded();
    grid->viewAndSearchButtonTouchUpInside();
    grid->view()->layoutIfNeeded();
    // The filter cell is asked for after the button's action and a second layout. Without one, a
    // loose field carries the text, as the handler takes the field as its argument.
    auto field = grid->filterCell() ? grid->filterCell()->filterTextField : ui::TextField::create();
    field->setText("resu");
    std::size_t shown = 0;
    for (auto _ : state) {
        // The handler is called directly with unchanged text, so each iteration narrows the whole
        // level again.
        grid->searchLayersTextFieldValueChanged(*field);
        shown = grid->displayLayers().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
    // The idiom is process-wide, so it is put back for the benchmarks that follow.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
}
BENCHMARK(BM_GridNarrowsOnAKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_SubstringTestAlone(benchmark::State& state)
{
    const auto& names = searchNames();
    std::size_t found = 0;
    for (auto _ : state) {
        // Starting from zero each time leaves the count of one iteration in the counter, not a sum
        // over all of them.
        found = 0;
        // The needle and all 2,000 names are folded anew in each iteration, so the baseline
        // includes the folding as well as the comparison.
        const std::string needle = ns::foldingForSearch("resu");
        for (const auto& name : names)
            found += ns::foldedContains(ns::foldingForSearch(name), needle);
        benchmark::DoNotOptimize(found);
    }
    // To be read beside the grid's "shown" counter: the ratio of the times means little if the two
    // differ.
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SubstringTestAlone)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

} // namespace
