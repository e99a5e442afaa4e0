// A compositor frame at scale 2 of the account menu's storage row and its backup row with the spinner turning
// (the run-loop clock moves a frame's time, so the spinner shows its next picture), beside a frame of the same
// tree unchanged. Compare the medians.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"
#include "sharedui/rows/OGQSettingsMenuQJStorageCell.h"
#include "sharedui/testing/RecordingSettingsData.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The application scope is declared first, so it is destroyed last, after the window and the data.
// The constructor runs before the timed loop, which keeps fonts, cells and first layout out of the
// figures.
struct Rows {
    ui::testing::ApplicationScope app;
    std::shared_ptr<ogq::testing::RecordingSettingsData> data = std::make_shared<ogq::testing::RecordingSettingsData>();
    std::shared_ptr<ui::Window> window;

    Rows()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // Set before the window and cells exist, and equal to the scale that frame() renders at.
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 332, 160});
        window->setBackgroundColor(OGQSettingsConstants::backgroundColor());
        data->used = 8.5;
        data->quota = 20;
        data->cloud = ogq::testing::RecordingSettingsData::makeCloud("Voruza Cloud", false);
        data->cloudList = {data->cloud};
        auto storage = OGQSettingsMenuQJStorageCell::initWithFrame({0, 0, 332, OGQSettingsMenuQJStorageCell::height()});
        storage->setSettingsData(data);
        // Spans y 112 to 159, so the row ends just inside the window's 160.
        auto backup = OGQSettingsMenuBackupProgressCell::initWithFrame({0, 112, 332, 47});
        backup->setAccentColor(data->accent);
        backup->setBackupState(OGQBackupStateInProgress);
        window->addSubview(storage);
        window->addSubview(backup);
        window->makeKeyAndVisible();
        // Half a second on the clock and a layout pass settle the tree before the first measured
        // frame.
        app.advance(0.5);
        window->layoutIfNeeded();
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2)); }
};

void BM_SettingsRowsSpinning(benchmark::State& state)
{
    Rows rows;
    for (auto _ : state) {
        // The clock's move is timed together with the frame; 60 iterations make one second of
        // animation.
        rows.app.advance(1.0 / 60);
        rows.frame();
    }
}
BENCHMARK(BM_SettingsRowsSpinning)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The clock stands still here, so the gap between the two medians is the price of advancing it and
// drawing what changed.
void BM_SettingsRowsUnchanged(benchmark::State& state)
{
    Rows rows;
    for (auto _ : state)
        rows.frame();
}
BENCHMARK(BM_SettingsRowsUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
