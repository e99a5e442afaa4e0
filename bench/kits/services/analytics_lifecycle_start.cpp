// The lifecycle's start task of a new session (stored keys read and written, the launch metrics, the
// "Lifecycle" hit built and inserted into the on-disk queue), beside one bare hit built and inserted, in the
// same run with the network down. "ratio" is a start's time over a bare hit's, per repetition; read its
// median.
#include "analytics/RVQAnalytics.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/net/Reachability.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
// Runs 500 session starts and then 500 bare hits, timing each batch until the worker's count shows
// its hits stored. Both batches run on the core's processing queue through a synchronous dispatch,
// so the locals they capture outlive the blocks. The wait after each batch is added to its time,
// which brings in inserts still pending when the block returns.
constexpr int kStarts = 500;

void BM_LifecycleStartAgainstABareHit(benchmark::State& state)
{
    AnalyticsTestServer server;
    AnalyticsTestScope scope(collectionConfiguration(server.host()), AnalyticsBundleInfo{},
                             AnalyticsLifecycle::Measured);
    RVQMobileCore& core = scope.core();
    // Being offline also keeps the waits below finite: hits that were sent would leave the queue,
    // and its count might never reach 500.
    scope.reachability().setFlags(0);
    scope.reachability().fireChange();
    RVQLifecycle& lifecycle = core.lifecycle();
    RVQAnalyticsWorker& worker = core.worker();
    auto context = ns::Dictionary::create({{"a.LaunchEvent", "LaunchEvent"}, {"a.Launches", "1"}});
    for (auto _ : state) {
        std::chrono::steady_clock::duration starts{}, bare{};
        ns::dispatch::sync(core.processingQueue(), [&] {
            for (int i = 0; i < kStarts; ++i) {
                // Ending the session and moving the test clock on 1000 s makes the next start a
                // new session. Both happen before begin is read, so they are not timed.
                lifecycle.stopTask();
                scope.clock().advance(1000s);
                auto begin = std::chrono::steady_clock::now();
                lifecycle.startTask();
                starts += std::chrono::steady_clock::now() - begin;
            }
        });
        auto begin = std::chrono::steady_clock::now();
        while (worker.queueSize() < (unsigned long)kStarts)
            std::this_thread::yield();
        starts += std::chrono::steady_clock::now() - begin;
        // The second wait looks for the same count of 500, so hits left over from the starts would
        // end it early.
        worker.clearAllHits();

        ns::dispatch::sync(core.processingQueue(), [&] {
            auto first = std::chrono::steady_clock::now();
            // Already on the processing queue, so the hit is tracked by a direct call. The context
            // was built once beforehand and is not part of the cost.
            for (int i = 0; i < kStarts; ++i)
                core.analytics().trackInternalNoThread("Bench", context, RVQGetTimeSince1970());
            bare += std::chrono::steady_clock::now() - first;
        });
        begin = std::chrono::steady_clock::now();
        while (worker.queueSize() < (unsigned long)kStarts)
            std::this_thread::yield();
        bare += std::chrono::steady_clock::now() - begin;
        worker.clearAllHits();

        // Totals of 0.1 s and 0.05 s give 200 and 100 microseconds apiece, and a ratio of 2.
        double start = std::chrono::duration<double>(starts).count() / kStarts;
        double hit = std::chrono::duration<double>(bare).count() / kStarts;
        state.SetIterationTime(start * kStarts);
        state.counters["start_us"] = start * 1e6;
        state.counters["hit_us"] = hit * 1e6;
        state.counters["ratio"] = start / hit;
    }
}

// One iteration per repetition, because the counters are overwritten on each pass and only the
// last would survive.
BENCHMARK(BM_LifecycleStartAgainstABareHit)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
