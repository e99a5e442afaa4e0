// Tiles of a textured group on the render thread: re-rendering after one appended stroke against redrawing
// the whole tile, beside a full-surface blit (the ceiling of compositing); and the backing store's save of
// a 2048 × 1536 tile beside memcpy of the same bytes.
#include "engine/base/jobs/JobQueue.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/Content.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"
#include "platform/foundation/files/Bundle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Box = geom::Box<float>;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using BufferName = gpu::RenderContext::BufferName;

// Size of the tile in the re-render and blit benchmarks; the figures from stroke() are placed to
// fit its width.
constexpr int kTileWidth = 1024, kTileHeight = 768;

// Builds a wavy 41-point figure that depends only on k, so every run draws the same strokes. Path
// and data are filled in step, one data entry for each point.
shapes::Figure stroke(int k)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(geom::Vector<4, float>{0.2f, 0.3f, 0.8f, 0.9f}, 4,
                                                     shapes::Shading(shapes::PenShading(0)),
                                                     shapes::BlendModeNormal::get()));
    // The remainders scatter the strokes over the tile: k = 200 gives y0 = 10 + 488 = 498 and x0 =
    // 200. A stroke is 600 long in x, so even the largest start, 399, ends at 999, inside 1024.
    const float y0 = 10 + float(k * 37 % kTileHeight), x0 = float(k * 53 % 400);
    float distance = 0;
    V2 last{};
    for (int i = 0; i <= 40; ++i) {
        const V2 p{x0 + 15.0f * float(i), y0 + 20 * std::sin(float(i) / 4 + float(k))};
        if (i == 0) {
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(V3{4, 0.8f, 0}, 3, 1);
        } else {
            // The third data value is the length of the polyline so far, starting from 0 at the
            // first point.
            distance += geom::length(p - last);
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(V3{4, 0.8f, distance});
        }
        last = p;
    }
    return figure;
}

// Content whose positions are stroke indices: from, to and end() count in the same units as the
// start value given to setNeedsUpdate.
class Strokes : public renderer::Content {
public:
    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const Box&, unsigned long from,
              const ResumeState&, unsigned long to) const override
    {
        // The range is half open and cut to the number of strokes. With 201 strokes, from = 200
        // draws just the last one, and from = 201 draws nothing.
        for (unsigned long p = from; p < std::min<unsigned long>(to, strokes.size()); ++p) {
            context.draw(strokes[p]);
        }
    }
    unsigned long end() const override { return strokes.size(); }
    // The benchmark appends here directly, which may move the whole array. That must happen
    // between frames, when no tile job is reading it; frame() waits for the queue before it
    // returns.
    std::vector<shapes::Figure> strokes;
};

// One-time start-up for this program's tile benchmarks: strokers first, then the factory, then the
// pen, which is configured only once the factory has initialized.
struct Setup {
    Setup()
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        renderer::GPUTargetFactory& factory = renderer::GPUTargetFactory::instance();
        ok = factory.initialize();
        if (ok) {
            renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
            // ok ends up true only if the factory started and its context could be made current.
            ok = context().makeCurrent();
        }
    }
    // Valid only after the factory has initialized, so callers check ok first.
    static gpu::RenderContext& context()
    {
        return *renderer::GPUTargetFactory::instance().mainTarget().renderContext();
    }
    bool ok = false;
};

Setup& setup()
{
    // Constructed on the first call. A failure is remembered too, so later benchmarks skip without
    // trying again.
    static Setup s;
    return s;
}

std::shared_ptr<renderer::TiledGPURenderGroup> makeGroup(float width, float height)
{
    return std::make_shared<renderer::TiledGPURenderGroup>(
        renderer::GPURenderGroupUniverse::instance(), renderer::kTexturedContent,
        std::make_shared<renderer::TexturedGPURenderGroupTile::Factory>(), width, height, 1);
}

// Update, wait for the tile job, composite, and wait for the GPU.
void frame(renderer::AnyGPURenderGroup& group, gpu::Texture& output)
{
    base::JobQueue& queue = renderer::GPURenderGroupUniverse::instance().queue;
    gpu::RenderContext& context = Setup::context();
    // The acquire here is paired with the release below; every step that uses the queue lies
    // between them.
    queue.acquire();
    group.layout(queue);
    group.update(queue);
    // Tile jobs must be finished before the group is laid out again and composited; otherwise the
    // frame could miss their result.
    queue.wait_empty();
    group.layout(queue);
    context.makeCurrent();
    context.bindBuffer(BufferName::Color, output, 0);
    // The unbounded box leaves nothing of the group out of the composite.
    group.renderContents(queue, Box::unbounded());
    context.unbindBuffer(BufferName::Color);
    queue.release();
    // Waits for the GPU, so a timed frame includes the drawing and not just its submission.
    context.finish();
}

void BM_TileRerender(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const bool incremental = state.range(0) != 0;
    auto group = makeGroup(kTileWidth, kTileHeight);
    auto content = std::make_shared<Strokes>();
    for (int k = 0; k < 200; ++k) {
        content->strokes.push_back(stroke(k));
    }
    group->setContent(content);
    std::shared_ptr<gpu::Texture> output = Setup::context().createTexture(kTileWidth, kTileHeight, nullptr);
    // The first frame draws all 200 strokes outside the timing, so the loop sees only
    // re-rendering.
    frame(*group, *output);
    int k = 200;
    for (auto _ : state) {
        if (incremental) {
            content->strokes.push_back(stroke(k++));
            // The start value is the index of the stroke just added: with 201 strokes it is 200.
            // The box is the full tile in both modes, so only the start value separates appending
            // from redrawing.
            group->setNeedsUpdate(Box{0, float(kTileWidth), 0, float(kTileHeight)}, content->strokes.size() - 1);
        } else {
            // Starting at 0 asks for every stroke again.
            group->setNeedsUpdate(Box{0, float(kTileWidth), 0, float(kTileHeight)}, 0);
        }
        frame(*group, *output);
    }
    state.SetLabel(incremental ? "append one stroke to 200+" : "redraw 200 strokes");
    // Made current again because the texture belongs to this context and is about to be destroyed.
    Setup::context().makeCurrent();
    gpu::Texture::destroy(output);
}
// The fixed 40 iterations bound the growth when appending: the content goes from 200 strokes to
// 240.
BENCHMARK(BM_TileRerender)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// Draws one texture over the whole of another in each pass, with bind, program and matrix set-up
// included in the time. The box from -1 to 1 covers all of clip space.
void BM_FullSurfaceBlit(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    renderer::GPUTarget& target = renderer::GPUTargetFactory::instance().mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    std::vector<unsigned char> pixels(std::size_t(kTileWidth) * kTileHeight * 4, 0x80);
    std::shared_ptr<gpu::Texture> source = context.createTexture(kTileWidth, kTileHeight, pixels.data());
    std::shared_ptr<gpu::Texture> destination = context.createTexture(kTileWidth, kTileHeight, nullptr);
    for (auto _ : state) {
        context.bindBuffer(BufferName::Color, *destination, 0);
        renderer::GPUBlitProgram& blit = target.blitProgram();
        target.useProgram(blit);
        blit.setBlitMatrix(geom::Affinity<float>::identity(), false, false);
        blit.draw(Box{-1, 1, -1, 1}, context.ndcOrientation(), *source);
        // Each pass ends only when the GPU is done, as frame() does, which keeps the two timings
        // comparable.
        context.finish();
    }
    context.unbindBuffer(BufferName::Color);
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
}
BENCHMARK(BM_FullSurfaceBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four times the pixels of the tile above: 2048 × 1536 × 4 bytes is 12,582,912 bytes per save or
// copy.
constexpr int kSaveWidth = 2048, kSaveHeight = 1536;

void BM_BackingStoreSave(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    auto group = makeGroup(kSaveWidth, kSaveHeight);
    auto content = std::make_shared<Strokes>();
    for (int k = 0; k < 20; ++k) {
        content->strokes.push_back(stroke(k));
    }
    group->setContent(content);
    std::shared_ptr<gpu::Texture> output = Setup::context().createTexture(kSaveWidth, kSaveHeight, nullptr);
    frame(*group, *output); // a sequence has laid the group out
    // Taken once, after the frame has rendered the strokes; every pass saves this same store.
    const renderer::RenderGroup::BackingStore store = group->backingStore();
    for (auto _ : state) {
        // A new store for each pass keeps saved images from accumulating, and makes the check
        // below look at this pass's result alone.
        base::MemoryKeyValueStore saved;
        Setup::context().makeCurrent();
        store.save(saved);
        // A save that wrote nothing would look very fast, so it is reported as an error. The loop
        // must be left by hand after SkipWithError.
        if (!saved.get("color.tiff")) {
            state.SkipWithError("nothing saved");
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSaveWidth * kSaveHeight * 4);
    Setup::context().makeCurrent();
    gpu::Texture::destroy(output);
}
BENCHMARK(BM_BackingStoreSave)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOfATile(benchmark::State& state)
{
    // Both buffers are filled before the loop, so the first touch of their memory is not timed.
    std::vector<unsigned char> from(std::size_t(kSaveWidth) * kSaveHeight * 4, 0x55), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Together with the line above, this makes the compiler treat the copied bytes as read, so
        // no copy can be removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(from.size()));
}
BENCHMARK(BM_MemcpyOfATile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
