// One scroll step of the four-page first-run tour on a pad (the pages' positions and parallax, the feedback
// page's springs and display link on the clock, a compositor frame of the window at scale 2), beside a
// compositor frame of the same tree unchanged. Compare the medians.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/tour/OGQTourViewController.h"
#include "sharedui/testing/TourHost.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The offset both sides start from: the feedback page lies 0.7 of a page to the right.
constexpr double kRest = 2048 + 300;

struct Tour {
    ui::testing::ApplicationScope app;
    std::shared_ptr<sharedui::testing::TourHost> pages = std::make_shared<sharedui::testing::TourHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OGQTourViewController> tour;

    Tour()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 1024, 768});
        pages->pages = sharedui::testing::fourTourPages();
        tour = OGQTourViewController::createWithDelegate(pages);
        auto navigation = ui::NavigationController::create(tour);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Between the plain page and the feedback page, which comes in on its springs.
        scrollTo(kRest);
        app.advance(3);
        window->layoutIfNeeded();
    }
    ~Tour()
    {
        window.reset();
        tour.reset();
        ns::Device::reset();
    }
    void scrollTo(double x) { tour->scrollView()->setContentOffset({x, 0}); }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2)); }
};

void BM_TourScrollStep(benchmark::State& state)
{
    Tour screen;
    double x = kRest, step = 8;
    for (auto _ : state) {
        // To and fro about the resting place, so the feedback page's springs keep moving.
        x += step;
        if (x > kRest + 40 || x < kRest - 40)
            step = -step;
        screen.scrollTo(x);
        screen.app.advance(1.0 / 60);
        screen.frame();
    }
}
BENCHMARK(BM_TourScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TourFrameUnchanged(benchmark::State& state)
{
    Tour screen;
    for (auto _ : state) {
        screen.frame();
    }
}
BENCHMARK(BM_TourFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
