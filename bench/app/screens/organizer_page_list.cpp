// A two-second fling through the page list of a 200-page project whose renditions are cached: each frame
// moves the offset a decaying step, lets the run loop's clock pass one 60 Hz frame (the deferred loads and
// fades of the cells that come in), lays the window out and composites it at scale 2; the median frame as a
// ratio to one full-window blit on the GPU target.
#include "app/model/ViewConstants.h"
#include "app/organizer/pages/PageCollectionView.h"
#include "app/organizer/pages/PageCollectionViewLayout.h"

#include "bench/app/screens/organizer_bench_support.h"

namespace {

constexpr int kPages = 200;
constexpr int kFrames = 120;

void BM_PageListFling(benchmark::State& state)
{
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    organizer_bench::ScratchFolder folder("pelloc-bench-pages");
    ui::testing::ApplicationScope scope;
    organizer_bench::QuietFileRoots roots(folder);
    organizer_bench::ProjectStore store(folder);
    auto project = store.addProject(kPages);
    store.model().setProject(TWKProjectAssetHandle(project));
    // Cached renditions: every page's picture is in memory, at the sizes the cells ask for.
    for (std::int64_t i = 0; i < project->documentCount(); ++i)
        store.cacheRendition(project, i, organizer_bench::pagePicture(std::uint8_t(i), 200), {666, 333});

    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
    auto layout = PageCollectionViewLayout::create();
    layout->setScrollingSpeed(600);
    layout->setScrollingTriggerEdgeInsets({100, 100, 100, 100});
    auto list = PageCollectionView::initWithFrame({179, 0, 666, 768}, layout);
    list->setProject(project);
    window->addSubview(list);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    scope.advance(1);
    benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

    organizer_bench::FrameTimes frames;
    for (auto _ : state) {
        double y = 0, step = 160;
        list->setContentOffset({0, 0});
        for (int f = 0; f < kFrames; ++f) {
            frames.time([&] {
                y += step;
                step *= 0.975;
                list->setContentOffset({0, y});
                organizer_bench::compositeFrame(scope, *window);
            });
        }
    }
    frames.report(state, surface.blit());
    list->removeFromSuperview();
}
BENCHMARK(BM_PageListFling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
