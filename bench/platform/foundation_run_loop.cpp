#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace {

// Zero-delay performs posted and drained in batches: the cost of one step boundary.
void BM_RunLoopZeroDelayPerform(benchmark::State& state)
{
    ns::testing::ManualClockScope scope;
    ns::RunLoop& loop = ns::RunLoop::main();
    const auto batch = state.range(0);
    int target = 0;
    long runs = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            loop.performSelector(ns::Selector(&target, "step", [&runs] { ++runs; }));
        }
        loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_RunLoopZeroDelayPerform)->Arg(1)->Arg(100)->Arg(10000);

// The floor for the above: the same callables through a bare queue of std::function, no modes, clock,
// targets or locking. Read the run loop's figure as a ratio to this one.
void BM_BareQueueZeroDelayPerform(benchmark::State& state)
{
    std::deque<std::function<void()>> queue;
    const auto batch = state.range(0);
    long runs = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            queue.emplace_back([&runs] { ++runs; });
        }
        while (!queue.empty()) {
            auto call = std::move(queue.front());
            queue.pop_front();
            call();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_BareQueueZeroDelayPerform)->Arg(1)->Arg(100)->Arg(10000);

// The peer a perform is judged against: a mutex-locked queue of std::function, filled and drained by
// the same thread, one lock per push and per pop.
void BM_MutexQueueZeroDelayPerform(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    const auto batch = state.range(0);
    long runs = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            std::lock_guard lock(mutex);
            queue.emplace_back([&runs] { ++runs; });
        }
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    break;
                call = std::move(queue.front());
                queue.pop_front();
            }
            call();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MutexQueueZeroDelayPerform)->Arg(1)->Arg(100)->Arg(10000);

// Cancelling by target among many pending performs of other targets.
void BM_RunLoopCancelByTarget(benchmark::State& state)
{
    ns::testing::ManualClockScope scope;
    ns::RunLoop& loop = ns::RunLoop::main();
    int others = 0, mine = 0;
    for (long i = 0; i < state.range(0); ++i) {
        loop.performSelector(ns::Selector(&others, "other", [] {}), std::chrono::seconds(1));
    }
    for (auto _ : state) {
        loop.performSelector(ns::Selector(&mine, "step", [] {}));
        loop.cancelPreviousPerformRequests(&mine);
    }
}
BENCHMARK(BM_RunLoopCancelByTarget)->Arg(10)->Arg(1000);

} // namespace
