// One drag frame of the earlier browser's palette holding 100 themes (the finger moves a row's height, the
// lifted row's picture follows it, the placeholder moves past one neighbour, and the 330 × 600 screen is
// composited at scale 2), beside a compositor frame of the same tree unchanged. Compare the medians.
#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraNavigationController.h"
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Times a reorder drag in the palette by switching a held row between two positions. PaletteOf100
// signs in, hands its themes to the browser and waits for the palette to hold them; lift() then
// presses on a row and keeps the finger down. The drag benchmark moves that finger, advances the
// clock, lays out and renders, then checks where the placeholder landed, so a frame that did not
// reorder ends the run with an error. The other benchmark makes the same press and then only
// renders. This height sets both the press point in the middle of the row and the length of the
// move.
constexpr double kRow = 91;

struct PaletteOf100 {
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::string dir;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaTintaraNavigationController> browser;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    // The touch that lift() started, or -1 when there is none. The destructor raises the finger
    // only when this is 0 or more.
    int finger = -1;

    PaletteOf100()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        char pattern[] = "/tmp/pelloc-bench-tintara-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("user-1", "token-1");
        ui::Screen::mainScreen()->setBounds({0, 0, 330, 600});
        ui::Screen::mainScreen()->setScale(2);
        auto themes = VoruzaTintaraThemes::create();
        for (int t = 0; t < 100; ++t) {
            auto theme = VoruzaTintaraTheme::create();
            theme->name = "Theme " + std::to_string(t);
            theme->themeId = 1000 + t;
            int c = 0;
            // The theme comes with its swatches already in place, so this recolours what is there,
            // and c only varies the colour from one swatch to the next.
            for (auto& swatch : theme->swatches->swatchArray) {
                swatch->swatchColor =
                    cg::Color{(t * 5 + c) % 17 / 16.0, (t + c * 3) % 11 / 10.0, (t * 7 + c) % 13 / 12.0, 1};
                ++c;
            }
            themes->addTintaraThemeToEnd(theme);
        }
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        browser = VoruzaTintara::factoryInitialTintaraNavigationController();
        auto info = VoruzaTintaraClientInfo::create();
        info->accessToken = "token-1";
        browser->setTintaraClientInfo(info);
        browser->defaultThemesForTintara(themes);
        window->setRootViewController(browser);
        // Polls for at most 20 × 0.25 = 5 seconds of application time and stops as soon as the
        // palette holds all 100 themes. Running out of turns is not reported here; the drag
        // benchmark checks the count itself before it starts.
        for (int i = 0; i < 20 && palette()->tintaraThemes()->totalCount() != 100; ++i)
            app.advance(0.25);
        app.advance(1);
        window->layoutIfNeeded();
    }
    ~PaletteOf100()
    {
        if (finger >= 0)
            touches->up(finger);
        // The touch driver was made for the window, so it is released first, after any finger
        // still down has been raised through it.
        touches.reset();
        window.reset();
        browser.reset();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }
    // Looked up afresh on each call from the first controller on the browser's stack. The stack
    // must not be empty, and the result is null if that controller has another type.
    std::shared_ptr<VoruzaTintaraPaletteViewController> palette() const
    {
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteViewController>(browser->viewControllers().front());
    }
    // Row 2 lifted under a finger held in its middle.
    ui::Point lift()
    {
        auto table = palette()->tableView();
        // The row's rectangle is in table coordinates, while the touches are given in the
        // window's, hence the conversion.
        const ui::Rect r =
            table->convertRectToView(table->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(2, 0)), window.get());
        const ui::Point start{200, r.origin.y + kRow / 2};
        finger = touches->down(start);
        // The finger stays still for 0.6 seconds before any move, and the row is picked up during
        // this hold. The drag benchmark confirms it through liftedRowView().
        app.advance(0.6);
        return start;
    }
    void frame() { benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2)); }
};

void BM_PaletteDragFrame(benchmark::State& state)
{
    PaletteOf100 palette;
    if (palette.palette()->tintaraThemes()->totalCount() != 100) {
        state.SkipWithError("the palette did not show 100 themes");
        return;
    }
    const ui::Point start = palette.lift();
    if (!palette.palette()->tableView()->liftedRowView()) {
        state.SkipWithError("no row was lifted");
        return;
    }
    bool down = true;
    for (auto _ : state) {
        // A row down, then back up: every frame moves the placeholder past one neighbour.
        palette.touches->move(palette.finger, {start.x, start.y + (down ? kRow : 0)});
        // Read before the flag flips, so it matches the move just made. The first frame goes 91
        // points down and expects row 3, the second returns to the start and expects row 2, and so
        // on in turn.
        const long expected = down ? 3 : 2;
        down = !down;
        palette.app.advance(1.0 / 60);
        palette.window->layoutIfNeeded();
        palette.frame();
        const auto& placeholder = palette.palette()->tableView()->placeholderIndexPath();
        if (!placeholder || placeholder->row() != expected) {
            state.SkipWithError("the placeholder did not move past its neighbour");
            break;
        }
    }
}
BENCHMARK(BM_PaletteDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteFrameUnchanged(benchmark::State& state)
{
    PaletteOf100 palette;
    // The same press as in the drag benchmark, so the difference between the two timings is the
    // move, the clock step, the layout and the placeholder check.
    palette.lift();
    for (auto _ : state)
        palette.frame();
}
BENCHMARK(BM_PaletteFrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
