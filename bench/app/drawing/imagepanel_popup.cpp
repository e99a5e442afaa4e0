// A three-entry popup menu of attributed titles made and shown (sizes, cells and one compositor frame at scale
// 2, then dismissed), beside one compositor frame of the same tree already shown, in the same run. Compare the
// medians.
#include "imagepanel/MYRPopupMenu.h"
#include "imagepanel/MYRViewConstants.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const ui::Color kAccent{0.1, 0.45, 0.85, 1};

// Built anew on each call, so making the titles counts in BM_MakeAndShowPopupMenu. The line feed
// in each text gives a title of two lines, and the handlers do nothing, as no entry is chosen
// here.
std::vector<MYRPopupMenu::Descriptor> entries()
{
    std::vector<MYRPopupMenu::Descriptor> out;
    for (const char* text :
         {"Flip Horizontal\nturns the picture over left to right",
          "Flip Vertical\nturns the picture over top to bottom", "Merge Down\njoins the layer with the one below"}) {
        cg::AttributedString title(
            text, {.font = MYRViewConstants::uiLightFontWithSize(15), .foregroundColor = cg::Color{1, 1, 1, 1}});
        out.push_back({title, [](MYRPopupMenu&) {}, 220});
    }
    return out;
}

struct Scene {
    Scene()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // The layout pass is forced here so that the cells are made before the caller renders, and the
    // count check stops a run whose menu came up incomplete. The caller has to dismiss the
    // returned menu.
    std::shared_ptr<MYRPopupMenu> show()
    {
        auto menu = MYRPopupMenu::createWithDescriptors(entries(), kAccent, {20, 5});
        menu->presentMenu({480, 600, 60, 40}, root->view(), ui::PopoverArrowDirectionDown, false, nullptr);
        window->layoutIfNeeded();
        if (menu->menuViewController()->collectionView()->numberOfItemsInSection(0) != 3)
            std::abort();
        return menu;
    }
    // Declared first, so the application scope exists before the window and is destroyed after the
    // window and the root controller.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

void BM_MakeAndShowPopupMenu(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        auto menu = scene.show();
        cg::Image frame = ca::Compositor::renderImage(*scene.window->layer(), 2);
        benchmark::DoNotOptimize(frame.data());
        // The dismissal and the work it queues belong to the timed round; draining the loop keeps
        // leftovers of this menu out of the next show().
        menu->dismissMenuAnimated(false);
        ns::RunLoop::main().runUntilIdle();
    }
}

void BM_FrameOfShownPopupMenu(benchmark::State& state)
{
    Scene scene;
    auto menu = scene.show();
    // One frame before the loop takes any one-time work of the first drawing, so the timed rounds
    // start from a tree already drawn.
    cg::Image first = ca::Compositor::renderImage(*scene.window->layer(), 2);
    benchmark::DoNotOptimize(first.data());
    for (auto _ : state) {
        cg::Image frame = ca::Compositor::renderImage(*scene.window->layer(), 2);
        benchmark::DoNotOptimize(frame.data());
    }
    menu->dismissMenuAnimated(false);
}

} // namespace

// With nine repetitions the median is the fifth value in order, which one slow repetition hardly
// moves.
BENCHMARK(BM_MakeAndShowPopupMenu)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameOfShownPopupMenu)->Repetitions(9)->ReportAggregatesOnly(true);
