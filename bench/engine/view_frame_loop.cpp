// One frame-loop update that reaches 1, 10 and 100 pending host views, against a bare zero-delay perform on
// the same run loop (the least any immediate update costs), reported as a ratio of one run.
#include "engine/artwork/Animation.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Listens to the coordinator from construction to destruction under its own address, so it must
// not be moved or copied while registered, and the coordinator must outlive it.
struct HostView {
    explicit HostView(view::ViewCoordinator& views) : views(views)
    {
        views.addEventListener(*this, &HostView::updateViews);
    }
    ~HostView() { views.removeEventListener(*this, &HostView::updateViews); }
    void ask()
    {
        // Several asks before one update make a single notice.
        if (pending)
            return;
        pending = true;
        views.notifyPending();
    }
    void updateViews(const view::UpdateViews&)
    {
        // Without this reset the next ask would return early and the host would get no further
        // notice of its own.
        pending = false;
        ++updates;
    }
    view::ViewCoordinator& views;
    bool pending = false;
    long updates = 0;
};

void FrameLoopUpdate(benchmark::State& state)
{
    artwork::AnimationCoordinator animations;
    view::ViewCoordinator views;
    auto loop = IOSComponentCoordinator::create(animations, views);
    // Holding pointers keeps each host at one address as the vector grows. Declared after views,
    // the hosts are destroyed first, while their destructors can still unregister.
    std::vector<std::unique_ptr<HostView>> hosts;
    for (int i = 0; i < state.range(0); ++i)
        hosts.push_back(std::make_unique<HostView>(views));
    ns::RunLoop& runLoop = ns::RunLoop::main();
    int performed = 0;
    Clock::duration ours{}, ceiling{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (auto& host : hosts)
            host->ask();
        // Drains the loop inside the timed span, so the update asked for above is delivered in
        // this iteration.
        runLoop.runUntilIdle();
        auto middle = Clock::now();
        runLoop.performSelector(ns::Selector(&performed, "perform", [&performed] { ++performed; }),
                                ns::Clock::Duration::zero(), ns::RunLoopMode::Common);
        runLoop.runUntilIdle();
        auto end = Clock::now();
        ours += middle - start;
        ceiling += end - middle;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_us"] = std::chrono::duration<double, std::micro>(ours).count() / n;
    state.counters["perform_us"] = std::chrono::duration<double, std::micro>(ceiling).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(ceiling).count();
    // Guards against timing work that did not happen: after 1000 iterations the first host must
    // have had exactly 1000 updates, and the bare perform must have run 1000 times. Extra updates
    // fail the check as well as lost ones.
    if (hosts.front()->updates != state.iterations() || performed != state.iterations())
        state.SkipWithError("an update went missing");
}
BENCHMARK(FrameLoopUpdate)->Arg(1)->Arg(10)->Arg(100);

} // namespace
