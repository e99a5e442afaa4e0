// The home screen while a page zooms open: six projects of five cached pages, the focused project's first page
// tapped open (the opener leaves it shut, so the zoom runs again and again); each 60 Hz frame of the 0.35 s zoom
// lets the run loop's clock pass it, lays the window out and composites it at scale 2; the median frame as a ratio
// to one full-window blit.
#include "app/model/AppMode.h"
#include "app/organizer/OrganizerView.h"
#include "app/organizer/pages/PageCollectionView.h"

#include "bench/app/screens/organizer_bench_support.h"

namespace {

constexpr int kZoomProjects = 6;
constexpr int kZoomPagesEach = 5;
constexpr int kZooms = 8;
// 0.35 s at 60 Hz, and a frame past the end.
constexpr int kZoomFrames = 22;

void BM_PageZoomFrame(benchmark::State& state)
{
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    organizer_bench::ScratchFolder folder("pelloc-bench-page-zoom");
    ui::testing::ApplicationScope scope;
    organizer_bench::QuietFileRoots roots(folder);
    organizer_bench::ProjectStore store(folder);
    store.addFocusedProjectsWithCachedPages(kZoomProjects, kZoomPagesEach);
    store.model().setAppMode(AppMode::Organizer);

    auto window = ui::Window::create({0, 0, 1024, 768});
    auto organizer = OrganizerView::initWithFrame({0, 0, 1024, 768});
    window->addSubview(organizer);
    window->makeKeyAndVisible();
    organizer->projectsLoaded();
    organizer->setPageOpener([](const std::string&) {});
    window->layoutIfNeeded();
    scope.advance(1);
    benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

    organizer_bench::FrameTimes frames;
    int zooms = 0;
    for (auto _ : state) {
        for (int z = 0; z < kZooms; ++z) {
            auto pages = organizer->pageCollectionView();
            auto cell = pages ? pages->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)) : nullptr;
            if (!cell) {
                state.SkipWithError("no page cell to open");
                return;
            }
            const std::size_t shown = organizer->subviews().size();
            organizer->openPageAtCell(cell, pages);
            zooms += organizer->subviews().size() > shown ? 1 : 0;
            for (int f = 0; f < kZoomFrames; ++f)
                frames.time([&] { organizer_bench::compositeFrame(scope, *window); });
            scope.advance(0.5);
        }
    }
    frames.report(state, surface.blit());
    state.counters["zooms"] = zooms;
    organizer->removeFromSuperview();
    organizer = nullptr;
}
BENCHMARK(BM_PageZoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
