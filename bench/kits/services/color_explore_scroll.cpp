// One scroll frame of the explore list holding 100 community themes (the offset moves, rows leaving the view are
// reused and configured for the rows entering it, and the 320 × 600 screen is composited at scale 2), beside a
// compositor frame of the same tree unchanged. Compare the medians.
#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/themes/VoruzaColorExploreViewController.h"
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
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Builds the explore list inside a window and times how long its layer tree takes to render, with
// and without scrolling. The ExploreList fixture points the resource path, the fonts, the file
// roots, the device idiom and the main screen at test values, puts its themes in the shared app
// model, and only then creates the controller that shows them. Each benchmark builds its own
// fixture before the timed loop, so setup is not measured. The scrolling one changes the offset,
// lays out the table and renders, in that order; the other one only renders.
struct ExploreList {
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::string dir;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaColorExploreViewController> screen;

    ExploreList()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        char pattern[] = "/tmp/pelloc-bench-explore-XXXXXX";
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array rather than a string literal.
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 600});
        ui::Screen::mainScreen()->setScale(2);
        auto themes = VoruzaColorThemeOrderedSet::create();
        for (int t = 0; t < 100; ++t) {
            auto theme = VoruzaColorThemeModel::create();
            theme->setLabel("Theme " + std::to_string(t));
            theme->setAuthorName("Author " + std::to_string(t % 7));
            for (int c = 0; c < 5; ++c) {
                auto colour = VoruzaColor::create();
                // Each modulus is one more than its divisor, which keeps every channel within 0 to
                // 1. Theme 3, colour 2 gives 17 % 17 / 16 = 0, 9 % 11 / 10 = 0.9 and 23 % 13 / 12,
                // about 0.83.
                colour->setRawR((t * 5 + c) % 17 / 16.0, (t + c * 3) % 11 / 10.0, (t * 7 + c) % 13 / 12.0);
                theme->addColor(colour);
            }
            themes->addObject(theme);
        }
        VoruzaColorAppModel::sharedModel().exploreThemeCollection()->setCollection(themes);
        window = ui::Window::create({0, 0, 320, 600});
        window->makeKeyAndVisible();
        screen = VoruzaColorExploreViewController::create();
        screen->setColorPickerOptions(7);
        window->setRootViewController(screen);
        app.advance(0.5);
        window->layoutIfNeeded();
    }
    ~ExploreList()
    {
        // The window and the controller go before the state they were built on. The app and auth
        // scopes are members, so they are destroyed after this body has run.
        window.reset();
        screen.reset();
        VoruzaColorAppModel::sharedModel().exploreThemeCollection()->setCollection(
            VoruzaColorThemeOrderedSet::create());
        ns::Device::reset();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*screen->view()->layer(), 2)); }
};

void BM_ExploreScrollFrame(benchmark::State& state)
{
    ExploreList list;
    auto& table = *list.screen->themeTable;
    const double end = table.contentSize().height - table.bounds().height();
    double y = 0;
    for (auto _ : state) {
        // About a third of a row a frame, down the whole list and back to the top.
        y += 31;
        // The offset that would pass the end is replaced by 0 before it is used. With an end of
        // 400, y climbs to 372, and the next step, 403, becomes 0.
        if (y > end) {
            y = 0;
        }
        table.setContentOffset({0, y});
        table.layoutIfNeeded();
        list.frame();
    }
}
BENCHMARK(BM_ExploreScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExploreFrameUnchanged(benchmark::State& state)
{
    ExploreList list;
    for (auto _ : state) {
        list.frame();
    }
}
BENCHMARK(BM_ExploreFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
