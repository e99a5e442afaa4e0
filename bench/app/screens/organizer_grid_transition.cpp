// The home screen while a pinch moves between the project list and the grid: six projects of five cached pages,
// both lists visible around the half-way point; each frame changes the progress a little (only the two views'
// transforms and alphas and the background's alpha move), lets one 60 Hz frame pass on the run loop's clock,
// lays the window out and composites it at scale 2; the median frame as a ratio to one full-window blit.
#include "app/model/ViewConstants.h"
#include "app/organizer/OrganizerView.h"

#include "bench/app/screens/organizer_bench_support.h"

#include <cmath>

namespace {

constexpr int kProjects = 6;
constexpr int kPagesEach = 5;
constexpr int kFrames = 120;

void BM_GridTransitionFrame(benchmark::State& state)
{
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    organizer_bench::ScratchFolder folder("pelloc-bench-grid");
    ui::testing::ApplicationScope scope;
    organizer_bench::QuietFileRoots roots(folder);
    organizer_bench::ProjectStore store(folder);
    store.addFocusedProjectsWithCachedPages(kProjects, kPagesEach);

    auto window = ui::Window::create({0, 0, 1024, 768});
    auto organizer = OrganizerView::initWithFrame({0, 0, 1024, 768});
    window->addSubview(organizer);
    window->makeKeyAndVisible();
    organizer->projectsLoaded();
    window->layoutIfNeeded();
    scope.advance(1);
    organizer->setGridTransitionMode(OrganizerView::Transitioning);
    window->layoutIfNeeded();
    scope.advance(1);
    const ui::Point centre{427 + 110.5, 41 + 123.5};
    organizer->setCollectionViewStatesForGridTransitionProgress(0.5, centre);
    benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

    organizer_bench::FrameTimes frames;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            frames.time([&] {
                // Both lists show between 0.25 and 0.75.
                const double p = 0.5 + 0.2 * std::sin(f * 0.1);
                organizer->setCollectionViewStatesForGridTransitionProgress(p, centre);
                organizer_bench::compositeFrame(scope, *window);
            });
        }
    }
    frames.report(state, surface.blit());
    organizer->removeFromSuperview();
    organizer = nullptr;
}
BENCHMARK(BM_GridTransitionFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace
