// Desktop-host frames of the 1024 x 768 window (bring the kept picture up to date, bring what changed to the
// window): one where a small mark changes and one where the whole window does, against a memcpy of the frame's
// bytes and the engine's full-surface blit of a surface that size, as ratios of one run, and against the 60 Hz
// frame budget; the label names the host's present path. Needs a display (run it under Xvfb). A present with
// nothing changed is measured beside it: by GL swaps it is Mesa's EGL software swap, which sends every frame to
// the server and dominates the frame there; through memory shared with the server it sends nothing.
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/Image.h"
#include "platform/host/DesktopHost.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void HostFrame(benchmark::State& state)
{
    std::string failure;
    auto host = desktop::DesktopHost::start(&failure);
    if (!host) {
        state.SkipWithError(("no display: " + failure).c_str());
        return;
    }
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context for the engine");
        return;
    }
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();

    // A window like the drawing screen's: a page over a background, with a bar of controls.
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0.2, 0.2, 0.2, 1});
    auto page = ui::View::create({112, 84, 800, 600});
    page->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->addSubview(page);
    auto bar = ui::View::create({0, 0, 1024, 44});
    bar->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 0.95});
    window->addSubview(bar);
    for (int i = 0; i < 12; ++i) {
        auto button = ui::View::create({8.0 + 48 * i, 6, 32, 32});
        button->setBackgroundColor(ui::Color{0.1 * (i % 10), 0.3, 0.6, 1});
        bar->addSubview(button);
    }
    window->makeKeyAndVisible();

    const int width = desktop::DesktopHost::kWindowWidth, height = desktop::DesktopHost::kWindowHeight;
    const std::size_t bytes = std::size_t(width) * height * 4;
    std::vector<unsigned char> from(bytes, 0x80), to(bytes);
    std::shared_ptr<gpu::Texture> source = context.createTexture(width, height, from.data());
    std::shared_ptr<gpu::Texture> destination = context.createTexture(width, height, nullptr);

    // Each round: a frame in which a small mark changes (the damage of a stroke's step), one in which the
    // window's background changes (the whole window redrawn), a memcpy, a blit and a swap with nothing uploaded.
    auto mark = ui::View::create({300, 300, 24, 24});
    page->addSubview(mark);
    Clock::duration partial{}, frame{}, compositing{}, copy{}, blit{}, bareSwap{};
    int round = 0;
    for (auto _ : state) {
        ++round;
        mark->setBackgroundColor(ui::Color{0.01 * (round % 100), 0.2, 0.4, 1});
        auto t0 = Clock::now();
        host->present(host->composite());
        auto tp = Clock::now();
        window->setBackgroundColor(ui::Color{0.2, 0.2, 0.2 + 0.001 * (round % 100), 1});
        auto tf = Clock::now();
        const auto damage = host->composite();
        auto tc = Clock::now();
        host->present(damage);
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0);
        renderer::GPUBlitProgram& program = target.blitProgram();
        target.useProgram(program);
        program.setBlitMatrix(geom::Affinity<float>::identity(), true, false);
        program.draw(geom::Box<float>{-1, 1, -1, 1}, context.ndcOrientation(), *source);
        context.finish();
        auto t3 = Clock::now();
        host->present({});
        auto t4 = Clock::now();
        partial += tp - t0;
        frame += t1 - tf;
        compositing += tc - tf;
        copy += t2 - t1;
        blit += t3 - t2;
        bareSwap += t4 - t3;
    }
    state.SetLabel(host->presentPath() == desktop::PresentPath::SharedMemory ? "shared memory" : "GL swaps");
    const double n = static_cast<double>(state.iterations());
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["partial_frame_ms"] = ms(partial);
    state.counters["frame_ms"] = ms(frame);
    state.counters["composite_ms"] = ms(compositing);
    state.counters["memcpy_ms"] = ms(copy);
    state.counters["blit_ms"] = ms(blit);
    state.counters["bare_swap_ms"] = ms(bareSwap);
    state.counters["partial_per_bare_swap"] = ms(partial) / ms(bareSwap);
    state.counters["frame_per_bare_swap"] = ms(frame) / ms(bareSwap);
    state.counters["frame_per_memcpy"] = ms(frame) / ms(copy);
    state.counters["frame_per_blit"] = ms(frame) / ms(blit);
    state.counters["frame_per_60Hz"] = ms(frame) / (1000.0 / 60);
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
    window = nullptr;
    ns::testing::SharedInstance<ui::Application>::drop();
}
BENCHMARK(HostFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
