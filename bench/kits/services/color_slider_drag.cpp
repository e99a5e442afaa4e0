// One drag step of a CMYK channel slider (the value, the four track gradients, the labels, the layout and a
// compositor frame of the 320 × 400 screen at scale 2), beside a compositor frame of the same tree unchanged.
// Compare the medians.
#include "color/model/VoruzaColor.h"
#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Screen {
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaColorCMYKSliderViewController> picker;
    std::unique_ptr<ui::testing::TouchDriver> touches;

    Screen()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 320, 568});
        window->makeKeyAndVisible();
        picker = std::dynamic_pointer_cast<VoruzaColorCMYKSliderViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorCMYKSliderViewController::kStoryboardID));
        picker->setCurrentColor(VoruzaColor::initWithHex(0x3366aa));
        window->addSubview(picker->view());
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*picker->view()->layer(), 2)); }
};

void BM_CMYKSliderDragStep(benchmark::State& state)
{
    Screen screen;
    const auto& cyan = screen.picker->sliders()[0];
    const auto thumb = cyan->convertRectToView(cyan->thumbLayer()->frame(), screen.window.get());
    const ui::Point start{thumb.minX() + thumb.width() / 2, thumb.minY() + 20};
    long moves = 0;
    cyan->addTarget(ns::Selector(&moves, "count", [&moves] { ++moves; }), ui::ControlEventValueChanged);
    const int finger = screen.touches->down(start);
    double offset = 0, step = -1;
    for (auto _ : state) {
        // Up and down the travel, a point a step.
        if (offset <= -100 || offset >= 0) {
            step = -step;
        }
        offset -= step;
        screen.touches->move(finger, {start.x, start.y + offset});
        // The refresh the move queued on the main queue, then the layout and the frame.
        screen.app.advance(0);
        screen.picker->view()->layoutIfNeeded();
        screen.frame();
    }
    screen.touches->up(finger);
    // Every step moved the slider.
    state.counters["moves per step"] =
        benchmark::Counter(static_cast<double>(moves) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CMYKSliderDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CMYKScreenFrameUnchanged(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        screen.frame();
    }
}
BENCHMARK(BM_CMYKScreenFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
