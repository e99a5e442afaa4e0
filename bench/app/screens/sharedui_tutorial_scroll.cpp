// One scroll step of a three-page tutorial viewer on a pad (the pages' positions, their labels and players,
// the player calls of pause and play, a compositor frame of the window at scale 2), beside a compositor
// frame of the same tree unchanged. Compare the medians.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "sharedui/tutorials/OGQTutorialViewController.h"
#include "sharedui/testing/TutorialPages.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The offset both sides start from, between the first two pages.
constexpr double kRest = 240;

struct Viewer {
    ui::testing::ApplicationScope app;
    ui::testing::MovieDriver driver;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<OGQTutorialViewController> viewer;

    Viewer()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        viewer = OGQTutorialViewController::initWithPages(sharedui::testing::tutorialPages(3));
        viewer->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        root->presentViewController(viewer, false);
        app.advance(1);
        window->layoutIfNeeded();
    }
    ~Viewer()
    {
        window.reset();
        viewer.reset();
        root.reset();
        ns::Device::reset();
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2)); }
};

void BM_TutorialScrollStep(benchmark::State& state)
{
    Viewer screen;
    double x = kRest, step = 8;
    screen.viewer->scrollView()->setContentOffset({x, 0});
    screen.app.advance(1);
    for (auto _ : state) {
        // To and fro about the resting place between the first two pages.
        x += step;
        if (x > kRest + 40 || x < kRest - 40)
            step = -step;
        screen.viewer->scrollView()->setContentOffset({x, 0});
        screen.app.advance(1.0 / 60);
        screen.frame();
    }
}
BENCHMARK(BM_TutorialScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TutorialFrameUnchanged(benchmark::State& state)
{
    Viewer screen;
    screen.viewer->scrollView()->setContentOffset({kRest, 0});
    screen.app.advance(1);
    for (auto _ : state) {
        screen.frame();
    }
}
BENCHMARK(BM_TutorialFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
