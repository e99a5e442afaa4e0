// The hit queue's drain: 10,000 hits queued while the network is down, then sent one GET each to a loopback
// collection server once it is up, beside the same 10,000 GETs (same URLs, same User-Agent) made through
// platform/net in a plain loop. "ratio" is the drain's time over the loop's, per repetition; read its median.
#include "analytics/RVQAnalyticsWorker.h"
#include "bench/kits/services/analytics_bench_hits.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/SynchronousRequest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kHits = 10000;

void BM_HitDrainAgainstPlainGETs(benchmark::State& state)
{
    AnalyticsTestServer server;
    AnalyticsTestScope scope(collectionConfiguration(server.host()));
    RVQMobileCore& core = scope.core();
    RVQAnalyticsWorker& worker = core.worker();
    const std::string agent = core.device().defaultUserAgent();
    for (auto _ : state) {
        scope.reachability().setFlags(0);
        scope.reachability().fireChange();
        const std::int64_t now = RVQGetTimeSince1970();
        for (int n = 0; n < kHits; ++n)
            worker.queue(benchHitText(n), now);
        while (worker.queueSize() < kHits)
            std::this_thread::yield();
        const std::size_t before = server.hitCount();

        auto start = std::chrono::steady_clock::now();
        scope.reachability().setFlags(ns::kReachabilityFlagsReachable);
        scope.reachability().fireChange();
        if (!server.waitForHits(before + kHits, std::chrono::minutes(5)))
            state.SkipWithError("the drain did not finish");
        while (worker.queueSize() > 0)
            std::this_thread::yield();
        double drain = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // On a serial queue's worker, like the drain.
        double plain = 0;
        bool failed = false;
        ns::dispatch::sync(ns::dispatch::createSerialQueue("bench.plain"), [&] {
            auto begin = std::chrono::steady_clock::now();
            for (int n = 0; n < kHits; ++n) {
                ns::URLRequest request(*ns::URL::URLWithString(worker.baseURL() + benchHitText(n)));
                request.setValue(agent, "User-Agent");
                failed |= !ns::sendSynchronousRequest(request).response;
            }
            plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        });
        if (failed)
            state.SkipWithError("a plain GET failed");

        state.SetIterationTime(drain);
        state.counters["drain_s"] = drain;
        state.counters["plain_s"] = plain;
        state.counters["ratio"] = drain / plain;
    }
}

BENCHMARK(BM_HitDrainAgainstPlainGETs)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace
