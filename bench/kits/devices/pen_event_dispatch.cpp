// 1,000 touch moves through the device kit's event hooks to three plug-ins (two that pair on touches and
// the current one), beside a loop making the same six virtual calls on the same plug-ins directly. The
// hooks read the installed hub, the pen manager and its dispatch list for every event; the ratio says what
// that costs over the calls themselves.
#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/ScriptedPenPlugin.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMoves = 1000;

// A plug-in that does the least any plug-in does with an event: it looks at its touches.
class CountingPlugin : public device_testing::ScriptedPenPlugin {
public:
    void preSendEvent(ui::Event& event) override { events += long(event.allTouches().size()); }
    void postSendEvent(ui::Event& event) override { events += long(event.allTouches().size()); }
    long events = 0;
};

struct Kit {
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    std::vector<std::shared_ptr<CountingPlugin>> plugins;
    std::vector<std::unique_ptr<device_testing::ScopedPenPluginEntry>> entries;
    ui::Event event;

    Kit()
    {
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        for (const char* tag : {"bench_a", "bench_b", "bench_c"}) {
            auto plugin = std::make_shared<CountingPlugin>();
            plugin->requiresEvents = true;
            plugins.push_back(plugin);
            entries.push_back(
                std::make_unique<device_testing::ScopedPenPluginEntry>(std::string("createPenPlugin_") + tag, plugin));
        }
        VoruzaDevice::sharedInstance();
        plugins.back()->reportConnected();
        event.setType(ui::EventType::Touches);
        auto touch = ui::Touch::create();
        event.setTouches({touch});
    }
    ~Kit() { ns::testing::SharedInstance<VoruzaDevice>::drop(); }
};

void BM_HooksToThreePlugins(benchmark::State& state)
{
    Kit kit;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            VoruzaDevice::preSendEvent(kit.event);
            VoruzaDevice::postSendEvent(kit.event);
        }
    }
    benchmark::DoNotOptimize(kit.plugins.front()->events);
    state.counters["ns_per_move"] =
        benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SameVirtualCalls(benchmark::State& state)
{
    Kit kit;
    std::vector<std::shared_ptr<VoruzaDevicePenVendorPlugin>> plugins(kit.plugins.begin(), kit.plugins.end());
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            for (auto& plugin : plugins)
                plugin->preSendEvent(kit.event);
            for (auto& plugin : plugins)
                plugin->postSendEvent(kit.event);
        }
    }
    benchmark::DoNotOptimize(kit.plugins.front()->events);
    state.counters["ns_per_move"] =
        benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_HooksToThreePlugins)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SameVirtualCalls)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
