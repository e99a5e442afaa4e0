// One drag step of a wheel marker in the colour panel (the touch, the harmony adapter, the four other markers,
// the strip, the slider's gradient and a compositor frame of the 320 × 600 panel at scale 2), beside a
// compositor frame of the same tree unchanged. Compare the medians.
#include "color/ui/VoruzaColorDesignerMainViewController.h"
#include "color/ui/VoruzaColorViewController.h"
#include "color/ui/VoruzaColorWheelViewController.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Times a finger carrying a wheel marker round in a circle. The Panel fixture sets the
// process-wide paths, idiom and screen, shows the colour controller in a window, lets a second of
// application time pass and lays out before the touch driver is made. The drag benchmark works out
// the marker and the wheel centre as points for that driver, presses once, and then moves, runs
// pending work, lays out and renders on each step. The other benchmark renders an identical panel
// that is never touched.
struct Panel {
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::string dir;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaColorViewController> panel;
    std::unique_ptr<ui::testing::TouchDriver> touches;

    Panel()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        char pattern[] = "/tmp/pelloc-bench-wheel-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 600});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 320, 600});
        window->makeKeyAndVisible();
        panel = VoruzaColorViewController::create();
        panel->setColorPickerViewOptions(7);
        window->setRootViewController(panel);
        app.advance(1.0);
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    ~Panel()
    {
        // The driver goes before the window it sends touches to, and the window before the panel.
        // Only then are the idiom and the file roots put back.
        touches.reset();
        window.reset();
        panel.reset();
        ns::Device::reset();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    std::shared_ptr<VoruzaColorWheelViewController> wheel() const { return panel->colorPickerVC()->colorWheelVC(); }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*panel->view()->layer(), 2)); }
};

void BM_WheelMarkerDragStep(benchmark::State& state)
{
    Panel screen;
    auto wheel = screen.wheel();
    const auto& marker = wheel->markerView()->mMarkers()[0];
    const ui::Point start = wheel->markerView()->convertPointToView(marker->center(), nullptr);
    // The wheel's centre, converted in the same way as the marker's, so both points can be handed
    // to the touch driver.
    const ui::Point middle = wheel->colorWheelImageView()->convertPointToView(
        {wheel->colorWheelImageView()->bounds().width() / 2, wheel->colorWheelImageView()->bounds().height() / 2},
        nullptr);
    const int finger = screen.touches->down(start);
    // One sideways move before timing starts, so the timed steps continue a drag already under
    // way.
    screen.touches->move(finger, {start.x + 12, start.y});
    double angle = 0;
    // At 0.7 of the radius the finger stays well inside the rim all the way round.
    const double radius = wheel->actualRadius() * 0.7;
    for (auto _ : state) {
        // Round the wheel, a degree a step.
        angle += std::numbers::pi / 180;
        // Screen y grows downwards, so the sine is subtracted to go anticlockwise. With a radius
        // of 70, an angle of 90 degrees puts the finger 70 points above the centre. The angle may
        // grow without limit, since sine and cosine repeat every 360 steps.
        screen.touches->move(finger, {middle.x + radius * std::cos(angle), middle.y - radius * std::sin(angle)});
        // Advances by no time at all, which lets work queued by the move run before the layout and
        // the render.
        screen.app.advance(0);
        screen.panel->view()->layoutIfNeeded();
        screen.frame();
    }
    screen.touches->up(finger);
}
BENCHMARK(BM_WheelMarkerDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WheelPanelFrameUnchanged(benchmark::State& state)
{
    Panel screen;
    for (auto _ : state) {
        screen.frame();
    }
}
BENCHMARK(BM_WheelPanelFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
