// A full-surface blit through the engine's GPU target, the way a tile or layer is composited.
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/files/Bundle.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

namespace {

// Times repeated draws of a blit that is built once before the loop; the argument, 1 or 0, becomes
// the blit's boolean option.
void BM_FullSurfaceBlit(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    // The main target is touched only after initialize succeeds, and its context must be current
    // before the blit is built.
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    FullSurfaceBlit blit(target, context, state.range(0) != 0);
    for (auto _ : state) {
        blit.draw();
    }
    // Four bytes per pixel, so the library reports bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * FullSurfaceBlit::kWidth * FullSurfaceBlit::kHeight * 4);
}
BENCHMARK(BM_FullSurfaceBlit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
