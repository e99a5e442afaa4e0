// Fifty flicks through the content browser's strip of 1,000 projects on the manual clock (a finger drag released
// while moving, then 60 Hz frames until the strip rests, each laid out and composited), against the same strip
// whose project cells are empty, in one run with the flicks interleaved; the median flicks and their ratio. Each
// project holds PNG pages its cells show, decoded once at the sizes the cells ask for. A third strip of the same
// cells whose pages show no picture tells the browser's own share from the pictures' drawing. The window is composited
// at the screen's scale, as the desktop host composites it: the cells ask for their pictures at that scale, and the
// strip's steps land on its pixels. The same flicks composited into a damage-tracking backing each, as the desktop
// host composites its window (only what changed since the last frame is drawn again), give the `backing_` figures.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/content/browsers/OGQContentHorizontalLayout.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

constexpr int kProjects = 1000;
constexpr int kFlicks = 50;

// The projects, their pages showing the pictures; without pictures, pages whose host gives no view.
std::shared_ptr<content_testing::RecordedProjectList> projectsOf(const std::vector<cg::Image>& heroes,
                                                                 const std::vector<cg::Image>& smalls)
{
    auto list = std::make_shared<content_testing::RecordedProjectList>();
    list->focused = 0;
    for (int i = 0; i < kProjects; ++i) {
        const int pages = 1 + (i * 3) % 7;
        auto project = std::make_shared<content_testing::RecordedProject>("Project " + std::to_string(i + 1), pages);
        for (int p = 0; p < pages; ++p)
            project->pageRecords.push_back(heroes.empty() ? std::make_shared<content_testing::RecordedPage>()
                                                          : std::make_shared<content_testing::RecordedPage>(
                                                                (p == 0 ? heroes : smalls)[std::size_t((i + p) % 4)]));
        list->projects.push_back(project);
    }
    return list;
}

// A window with the strip over the list; empty project cells when asked.
struct Strip {
    Strip(const std::shared_ptr<content_testing::RecordingCommunityDelegate>& host,
          const std::shared_ptr<content_testing::RecordedProjectList>& list, bool empty)
    {
        window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        window->makeKeyAndVisible();
        controller = OGQContentHorizontalViewController::initWithCollectionViewLayout(
            OGQContentHorizontalLayout::init(), host, host);
        if (empty)
            controller->collectionView()->registerClass(ui::CollectionView::CellMaker([] {
                                                            auto cell = ui::CollectionViewCell::create();
                                                            cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
                                                            return cell;
                                                        }),
                                                        OGQContentHorizontalViewController::kProjectCellIdentifier);
        window->addSubview(controller->view());
        controller->setProjectCollectionData(list);
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    ui::CollectionView& view() const { return *controller->collectionView(); }

    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<OGQContentHorizontalViewController> controller;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    ca::Backing backing;
};

// How a flick's frames are composited: a fresh picture of the window each, or into the strip's backing.
enum class Composite { Whole, Backing };

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ContentStripFlick(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::testing::ApplicationScope scope;
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    std::string pattern = (std::filesystem::temp_directory_path() / "strip-flick-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    // PNG pictures at the sizes the cells ask for, decoded once, as a host keeps its thumbnails.
    const cg::Color colours[] = {{0.95, 0.75, 0.3, 1}, {0.4, 0.7, 0.9, 1}, {0.6, 0.85, 0.5, 1}, {0.9, 0.5, 0.6, 1}};
    std::vector<cg::Image> heroes, smalls;
    for (int i = 0; i < 4; ++i) {
        const std::string hero = folder + "/hero" + std::to_string(i) + ".png";
        const std::string small = folder + "/page" + std::to_string(i) + ".png";
        content_testing::writePagePng(hero, colours[i], 666, 500);
        content_testing::writePagePng(small, colours[i], 333, 250);
        heroes.push_back(cg::decodeImageFile(hero));
        smalls.push_back(cg::decodeImageFile(small));
    }
    auto host = std::make_shared<content_testing::RecordingCommunityDelegate>();
    host->collectionId = std::nullopt;
    auto list = projectsOf(heroes, smalls);
    Strip full(host, list, false), empty(host, list, true), bare(host, projectsOf({}, {}), false);

    std::vector<double> fullFlicks, emptyFlicks, bareFlicks, fullBacked, emptyBacked;
    long fullSteps = 0, emptySteps = 0, bareSteps = 0, backedSteps = 0;
    const double scale = ui::Screen::mainScreen()->scale();
    const auto flick = [&](Strip& strip, std::vector<double>& times, long& steps, Composite composite) {
        const double before = strip.view().contentOffset().x;
        const auto start = std::chrono::steady_clock::now();
        ui::Point at{700, 700};
        const int finger = strip.touches->down(at);
        for (int move = 0; move < 5; ++move) {
            scope.advance(1.0 / 60);
            at.x -= 12;
            strip.touches->move(finger, at);
        }
        strip.touches->up(finger);
        for (int frame = 0; frame < 120 && (strip.view().isDecelerating() || strip.view().isDragging()); ++frame) {
            scope.advance(1.0 / 60);
            strip.window->layoutIfNeeded();
            if (composite == Composite::Backing) {
                auto drawn =
                    strip.backing.update({{strip.window->layer(), {0, 0}}}, int(1024 * scale), int(768 * scale), scale);
                benchmark::DoNotOptimize(drawn);
            } else {
                auto picture = ca::Compositor::renderImage(*strip.window->layer(), scale);
                benchmark::DoNotOptimize(picture);
            }
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        steps += strip.view().contentOffset().x - before == 738 ? 1 : 0;
    };
    for (auto _ : state) {
        for (int i = 0; i < kFlicks; ++i) {
            flick(full, fullFlicks, fullSteps, Composite::Whole);
            flick(empty, emptyFlicks, emptySteps, Composite::Whole);
            flick(bare, bareFlicks, bareSteps, Composite::Whole);
        }
        // Apart, so that the figures above stay what they were measured as; the two interleaved.
        for (int i = 0; i < kFlicks; ++i) {
            flick(full, fullBacked, backedSteps, Composite::Backing);
            flick(empty, emptyBacked, backedSteps, Composite::Backing);
        }
    }
    const double fullMs = median(fullFlicks), emptyMs = median(emptyFlicks), bareMs = median(bareFlicks);
    state.counters["projects"] = kProjects;
    state.counters["one_project_steps"] = double(fullSteps);
    state.counters["empty_one_project_steps"] = double(emptySteps);
    state.counters["flick_ms"] = fullMs;
    state.counters["empty_flick_ms"] = emptyMs;
    state.counters["ratio_to_empty"] = emptyMs > 0 ? fullMs / emptyMs : 0;
    // The browser's own cells, headers and page cells, less the host's pictures.
    state.counters["without_pictures_flick_ms"] = bareMs;
    state.counters["without_pictures_ratio_to_empty"] = emptyMs > 0 ? bareMs / emptyMs : 0;
    state.counters["without_pictures_one_project_steps"] = double(bareSteps);
    const double backedMs = median(fullBacked), emptyBackedMs = median(emptyBacked);
    state.counters["backing_flick_ms"] = backedMs;
    state.counters["backing_empty_flick_ms"] = emptyBackedMs;
    state.counters["backing_ratio_to_empty"] = emptyBackedMs > 0 ? backedMs / emptyBackedMs : 0;
    state.counters["backing_one_project_steps"] = double(backedSteps);
    std::error_code ignored; // a folder left behind in the temp dir harms nothing
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ContentStripFlick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);

} // namespace
