// Opening the brush menu on a library of 500 brushes: the library list rebuilt from the brush library (500
// descriptions, newest first) and its first screen of cells laid out, each reading its thumbnail file; beside it
// in the same run, libpng alone reading the same thumbnail files. The median ratio (menu / libpng) is to stay
// at most 1.5.
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/tools/BrushMenuController.h"
#include "brushdata/BrushesManager.h"
#include "device/STYStylusManager.h"
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "bench/app/drawing/drawing_bench_model.h"

#include "brushdata/tests/PngTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBrushes = 500;

// Both overrides are empty, so a view handed over for stylus input, or taken back, changes nothing
// in this manager.
struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// The brush library as the menu reads it: GUIDs and descriptions from tables, thumbnails on files.
class BenchBrushes : public BrushesManager {
public:
    explicit BenchBrushes(const std::string& folder) : BrushesManager(folder) {}
    ns::ArrayPtr getBrushList(bool) override { return list; }
    // An absent or unknown GUID gives a new empty dictionary, not null. The lookup uses find, so
    // asking never adds an entry to the table.
    ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid) override
    {
        auto it = guid ? infos.find(*guid) : infos.end();
        return it == infos.end() ? ns::Dictionary::create() : it->second;
    }
    ns::ArrayPtr list = ns::Array::create();
    std::map<std::string, ns::DictionaryPtr> infos;
};

double since(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Reads in binary so the PNG bytes arrive unchanged. A file that can't be opened gives empty
// bytes, with no error raised here.
pngtest::Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Menu : BrushMenuDelegate {
    void openBrushMenuFromView(const std::shared_ptr<ui::View>&) override {}
    void closeBrushMenu() override {}
};

void OpeningTheBrushMenuAgainstLibpngReadingItsThumbnails(benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the model is closed. The measurements use the
    // steady clock through since().
    ns::testing::ManualClockScope clock;
    std::string root;
    auto stylus = std::make_shared<QuietStylusManager>();
    auto model = bench_drawing::openModel("bench_brush_menu", stylus, root);
    // Returning here needs no cleanup of the shared brush library, because it is replaced only
    // further down.
    if (!model) {
        state.SkipWithError("no model");
        return;
    }
    auto brushes = std::make_shared<BenchBrushes>(root + "/brushes");
    // Kept so that the teardown can put it back.
    auto previous = BrushesManager::instance();
    BrushesManager::setInstance(brushes);
    // Brush thumbnails as the library keeps them: 300 x 100 strokes, a few different ones.
    std::vector<std::string> thumbnails;
    for (int t = 0; t < kBrushes; ++t) {
        auto context = cg::BitmapContext::create(600, 200, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
        context->setFillColor(cg::Color{1, 1, 1, 1});
        context->fillRect({0, 0, 600, 200});
        // Green runs from 0.1 to 0.599 at t = 499, so it stays within the colour range and each
        // brush gets its own shade.
        context->setFillColor(cg::Color{0.1, 0.1 + 0.001 * t, 0.2, 1});
        // The shift keeps the stroke inside the image: at t = 39 it spans x from 59 to 599 of 600.
        context->fillEllipse({20.0 + t % 40, 50, 540, 100});
        thumbnails.push_back(root + "/thumb" + std::to_string(t) + ".png");
        cg::writeImageFile(context->makeImage(), thumbnails.back(), cg::ImageType::PNG);
        const std::string guid = "brush-" + std::to_string(t);
        brushes->list->addObject(guid);
        char date[32];
        // Days stop at 28, so each date is valid in its month. Insertion order isn't date order: t
        // = 11 gives 12 December and t = 12 gives 13 January. Dates repeat after 420 brushes, so t
        // = 0 and t = 420 tie.
        std::snprintf(date, sizeof date, "2024-%02d-%02dT10:%02d:00Z", 1 + t % 12, 1 + t % 28, t % 60);
        brushes->infos[guid] = ns::Dictionary::create({{"title", "Brush " + std::to_string(t)},
                                                       {"creationDate", std::string(date)},
                                                       {"color", std::string("0")},
                                                       {"thumbnailURL", "file://" + thumbnails.back()}});
    }
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    auto host = std::make_shared<Menu>();
    auto controller = BrushMenuController::initWithDelegate(host);
    auto panel = MYRLibraryPanelViewController::createForElementType(
        "brush", {}, MYRLibraryPanelViewController::Elements::All, MYRLibraryPanelViewController::AddButton::Shown,
        controller);
    // This height limits how many cells are visible, and so how many files libpng reads in each
    // pass.
    panel->view()->setFrame({300, 80, 320, 480});
    window->addSubview(panel->view());
    panel->showLibraryElements();
    auto list = controller->libraryBrushesView();

    std::vector<double> ratios;
    double menu = 0, peer = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        controller->reloadLibraryBrushes();
        // Layout is forced inside the timed span, so its cost counts towards the menu.
        list->layoutIfNeeded();
        const double ours = since(start);
        // The same files the first screen showed, read and decoded by libpng alone.
        std::vector<std::string> shown;
        for (const auto& path : list->indexPathsForVisibleItems())
            if (path.section == 0)
                shown.push_back(controller->libraryBrushes()
                                    ->objectAtIndex(std::size_t(path.item))
                                    .dictionary()
                                    ->objectForKey("thumbnailURL")
                                    .stringOr()
                                    .substr(7));
        start = Clock::now();
        // The file read is timed along with the decoding, and DoNotOptimize keeps the unused
        // result from being discarded.
        for (const auto& file : shown)
            benchmark::DoNotOptimize(pngtest::readBGRA(readFile(file)).data());
        const double theirs = since(start);
        menu += ours;
        peer += theirs;
        // One ratio per pass pairs times taken close together. With menu times 3, 3, 9 and libpng
        // times of 2, the median ratio is 1.5, while the ratio of the means is 2.5.
        ratios.push_back(ours / theirs);
        state.counters["cells"] = double(shown.size());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["menu_ms"] = menu * 1e3 / double(ratios.size());
    state.counters["libpng_ms"] = peer * 1e3 / double(ratios.size());
    // With an even number of passes this takes the upper of the two middle ratios, such as index 2
    // of 4.
    state.counters["median_menu_over_libpng"] = ratios[ratios.size() / 2];
    state.SetLabel(
        "500-brush library list rebuilt and its first screen laid out, against libpng reading its thumbnails");

    panel->view()->removeFromSuperview();
    list.reset();
    panel.reset();
    controller.reset();
    window.reset();
    // The benchmark library may call this function several times while it settles the iteration
    // count, so each call must leave the shared instance as it found it.
    BrushesManager::setInstance(previous);
    ns::testing::SharedInstance<ui::Application>::drop();
    bench_drawing::closeModel(model, root);
}
// The time the library prints covers the whole loop body, libpng's part included; the menu's own
// time is in the menu_ms counter.
BENCHMARK(OpeningTheBrushMenuAgainstLibpngReadingItsThumbnails)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
