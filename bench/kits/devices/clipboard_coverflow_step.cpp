// One scroll step of a 40-card clipboard cover flow: the attributes of every card, as the layout computes them on
// each step, and the compositor frame of a 1024 x 768 window at scale 2 with the neighbours in perspective. Per
// step against one full-window blit on the GPU target; the goal is a 60 Hz frame (16.7 ms) on llvmpipe.
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionView.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "bench/platform/full_surface_blit.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <time.h>

namespace {

cg::Image cardPicture(int shade)
{
    auto ctx = cg::BitmapContext::create(512, 468, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    ctx->setFillColor({shade / 255.0, 0.7, 0.9 - shade / 600.0, 1});
    ctx->fillRect({0, 0, 512, 468});
    ctx->setFillColor({1, 1, 1, 1});
    ctx->fillRect({100, 140, 312, 188});
    return ctx->makeImage();
}

struct Cards : ui::CollectionViewDataSource {
    std::vector<cg::Image> pictures;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 40; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        auto cell = std::static_pointer_cast<VoruzaDeviceClipboardCollectionViewCell>(
            view.dequeueReusableCellWithReuseIdentifier("card", path));
        cell->setImage(pictures[std::size_t(path.item) % pictures.size()]);
        cell->setCellSize({512, 468});
        cell->updateImageContent();
        cell->enableScrim();
        cell->enableShadow();
        return cell;
    }
};

// The process's processor time, its helper threads' included: on a loaded machine a step's wall time also holds
// the time others had, and where helpers share the work it is less than the processor time spent.
double processCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_ClipboardCoverFlowStep(benchmark::State& state)
{
    GLSurface surface;
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    const double blitMs = surface.blit().medianMilliseconds();

    ui::testing::ApplicationScope app;
    ui::Screen::mainScreen()->setScale(2);
    auto cards = std::make_shared<Cards>();
    for (int i = 0; i < 6; ++i)
        cards->pictures.push_back(cardPicture(40 * i));
    auto layout = VoruzaDeviceClipboardCollectionViewCoverFlowLayout::init();
    layout->setPadding(256);
    auto window = ui::View::create({0, 0, 1024, 768});
    window->setBackgroundColor(cg::Color{0.3, 0.3, 0.32, 1});
    auto view = VoruzaDeviceClipboardCollectionView::create({0, 150, 1024, 468}, layout);
    view->registerClass<VoruzaDeviceClipboardCollectionViewCell>("card");
    view->setDataSource(cards);
    window->addSubview(view);
    view->reloadData();
    window->layoutIfNeeded();

    // To and fro over the middle of the list, 12 points a step, as a slow drag moves.
    double x = 20 * 512, step = 12;
    std::vector<double> steps, stepsOnCpu;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuMilliseconds();
        x += step;
        if (x > 22 * 512 || x < 18 * 512)
            step = -step;
        view->setContentOffset({x, 0});
        benchmark::DoNotOptimize(layout->layoutAttributesForElementsInRect(view->bounds()));
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        stepsOnCpu.push_back(processCpuMilliseconds() - cpuStart);
    }
    const double stepMs = medianOf(steps);
    state.counters["step_ms"] = stepMs;
    state.counters["step_cpu_ms"] = medianOf(stepsOnCpu);
    state.counters["blit_ms"] = blitMs;
    state.counters["ratio_to_blit"] = blitMs > 0 ? stepMs / blitMs : 0;
    state.counters["under_60hz"] = stepMs < 1000.0 / 60 ? 1 : 0;
}
BENCHMARK(BM_ClipboardCoverFlowStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60)->Repetitions(5);

} // namespace
