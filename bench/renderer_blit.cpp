// A full-surface blit through the engine's GPU target, the way a tile or layer is composited.
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/GPUTargetFactory.h"
#include "platform/foundation/Bundle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times one textured draw over the whole destination, with the argument choosing the opaque (1) or
// non-opaque (0) blit matrix. Setup stays outside the loop; binding, program choice, draw and
// finish are all inside it.
void BM_FullSurfaceBlit(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    // The context has to be current before the textures are created, and a failure of either step
    // ends the benchmark as skipped.
    if (!factory.initialize() || !factory.mainTarget().renderContext()->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    const unsigned width = 2048, height = 1536;
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4, 0x80);
    std::shared_ptr<gpu::Texture> source = context.createTexture(width, height, pixels.data());
    std::shared_ptr<gpu::Texture> destination = context.createTexture(width, height, nullptr);
    const bool opaque = state.range(0) != 0;
    for (auto _ : state) {
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0);
        renderer::GPUBlitProgram& blit = target.blitProgram();
        target.useProgram(blit);
        blit.setBlitMatrix(geom::Affinity<float>::identity(), opaque, false);
        // The box from -1 to 1 on both axes is all of clip space, so the draw covers the full
        // destination.
        blit.draw(geom::Box<float>{-1, 1, -1, 1}, context.ndcOrientation(), *source);
        context.finish();
    }
    // One pass counts 2048 * 1536 * 4 = 12,582,912 bytes. The iteration count is widened first, so
    // the product is formed in 64 bits.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height * 4);
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
}
BENCHMARK(BM_FullSurfaceBlit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
