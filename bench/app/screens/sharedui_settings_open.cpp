// Opening the settings on a pad: the controller, its panel with the main and account menus and the first
// compositor frame of the window at scale 2, beside a compositor frame of the same tree once it is built.
// Compare the medians.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/settings/OGQSettingsViewController.h"
#include "sharedui/testing/SettingsPanelHost.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct PadSettings {
    ui::testing::ApplicationScope app;
    std::unique_ptr<ogq::testing::SettingsPanelHost> host;

    PadSettings()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        host = std::make_unique<ogq::testing::SettingsPanelHost>(ogq::testing::SettingsDevice::Pad);
        auto& data = *host->data;
        data.aboutTitle = "About Pelloc";
        data.email = "ada@example.com";
        data.cloud = ogq::testing::RecordingSettingsData::makeCloud("Voruza Cloud", false);
        data.cloudList = {data.cloud};
        data.used = 1.5;
        data.quota = 20;
        data.folivo = "https://folivo.pelloc.invalid/pelloc";
        data.twitter = "https://social.pelloc.invalid/pelloc";
        data.facebook = "https://friends.pelloc.invalid/pelloc";
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*host->window->layer(), 2)); }
};

void BM_SettingsOpenOnAPad(benchmark::State& state)
{
    PadSettings pad;
    for (auto _ : state) {
        auto controller = OGQSettingsViewController::initWithSettingsDelegate(pad.host->delegate, pad.host->data);
        pad.host->window->addSubview(controller->view());
        controller->showOpenModeAnimated(false, nullptr);
        // The rows are made by the layout pass, as before the host's first frame.
        pad.host->window->layoutIfNeeded();
        pad.frame();
        state.PauseTiming();
        controller->view()->removeFromSuperview();
        controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsOpenOnAPad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_SettingsOpenFrame(benchmark::State& state)
{
    PadSettings pad;
    pad.host->open();
    pad.frame();
    for (auto _ : state)
        pad.frame();
}
BENCHMARK(BM_SettingsOpenFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
