// The pen setup wheel's colour search: a miss of the search over the 320 x 320 snapshot, beside a plain loop that
// reads the same 1,600 grid pixels; and the main-thread snapshot it searches, against a 16.7 ms frame. Compare
// the medians.
#include "device/setup/VoruzaDevicePenColorChooserView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

struct Wheel {
    ui::testing::ApplicationScope app;
    std::shared_ptr<VoruzaDevicePenColorChooserView> wheel;
    VoruzaDevicePenColorChooserView::Snapshot snapshot;

    Wheel()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        wheel = VoruzaDevicePenColorChooserView::create({0, 0, 320, 320});
        wheel->layoutIfNeeded();
        snapshot = wheel->snapshotWithoutRing();
    }
    ~Wheel() { ns::Bundle::setMainBundlePath(""); }
};

Wheel& wheel()
{
    static Wheel w;
    return w;
}

// Black is nowhere on the wheel: every grid point is read.
void BM_SearchMiss(benchmark::State& state)
{
    auto& w = wheel();
    const cg::Color black{0, 0, 0, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(VoruzaDevicePenColorChooserView::pointOfColorInSnapshot(w.snapshot, black));
}
BENCHMARK(BM_SearchMiss);

// The same 1,600 pixels, each read and compared with one byte triple.
void BM_PlainGridRead(benchmark::State& state)
{
    auto& w = wheel();
    const auto& s = w.snapshot;
    for (auto _ : state) {
        int hits = 0;
        for (int x = 0; x < s.width; x += 8)
            for (int y = 0; y < s.height; y += 8) {
                const std::uint8_t* p = &s.rgba[(std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4];
                hits += p[3] == 255 && p[0] == 1 && p[1] == 2 && p[2] == 3;
            }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainGridRead);

// What the search costs the main thread: the wheel drawn once without its ring.
void BM_SnapshotOnMain(benchmark::State& state)
{
    auto& w = wheel();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.wheel->snapshotWithoutRing());
}
BENCHMARK(BM_SnapshotOnMain)->Unit(benchmark::kMillisecond);

} // namespace
