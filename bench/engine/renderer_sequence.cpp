// A GPU sequence of 1, 4 and 16 vector groups at 1024×768 points, scale 2, composited with full damage, a
// small damage rectangle and none; beside as many full-surface blits (the ceiling). Every composited frame
// also presents, which reads the frame back into the layer's contents.
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/files/Bundle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Test content of twenty half-transparent rectangles, each 40 right of and 30 below the one
// before. The last starts at (760, 570) and ends at (960, 690), inside the 1024 × 768 page. The
// using declaration keeps the base's other draw overloads visible, which this override would
// otherwise hide.
struct Rects : renderer::Content {
    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
              const ResumeState&, unsigned long) const override
    {
        for (int i = 0; i < 20; ++i) {
            context.fillRect(float(40 * i), float(30 * i), 200, 120, {0.1f * float(i % 10), 0.4f, 0.6f, 0.5f});
        }
    }
};

// Gives the marker group valid content that paints nothing, so the group adds no drawing of its
// own.
struct Nothing : renderer::Content {
    using renderer::Content::draw;
    void draw(renderer::Context&, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
              const ResumeState&, unsigned long) const override
    {
    }
};

struct DirectGL : renderer::ContentDescriptor {
    renderer::RenderAPI preferredAPI() const override { return renderer::RenderAPI::DirectGL; }
};
// Groups are created with a pointer to this descriptor, so it lives for the whole program and not
// on a benchmark's stack.
const DirectGL kDirectGL;

// Both benchmarks call this first and skip when it returns false. It runs again on every call,
// against the one shared factory.
bool ready()
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    return renderer::GPUTargetFactory::instance().initialize();
}

// range(0): groups; range(1): 0 full damage, 1 a 16-point square, 2 none.
void BM_SequenceFrame(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The concrete layer type is needed at the end to read the number of presents.
    auto layer = std::static_pointer_cast<renderer::AppleGLRenderGroupSequenceLayer>(
        renderer::RenderGroupFactory::GPU::sequenceClass());
    layer->setBounds({0, 0, 1024, 768});
    layer->setContentsScale(2);
    {
        // The inner scope destroys the sequence and its groups before this function lets go of the
        // layer.
        renderer::RenderGroup::Sequence sequence = renderer::RenderGroupFactory::GPU::createSequence(layer);
        layer->layoutIfNeeded();
        sequence.impl()->setAsyncHint(false);
        std::vector<renderer::RenderGroup> groups;
        for (int i = 0; i < state.range(0); ++i) {
            groups.push_back(sequence.createGroup(renderer::kVectorContent, 0, 0, 0));
            groups.back().setContent(std::make_shared<Rects>());
            sequence.append(groups.back());
        }
        // The marker is appended last, after the vector groups, and the small-damage mode marks
        // its square on this group.
        renderer::RenderGroup marker = sequence.createGroup(&kDirectGL, 0, 0, 0);
        marker.setContent(std::make_shared<Nothing>());
        sequence.append(marker);
        // Three untimed updates let first-time work happen before the measurement starts.
        for (int i = 0; i < 3; ++i) {
            renderer::RenderGroup::Coordinator::instance().updateGroups();
        }
        const int mode = int(state.range(1));
        float alpha = 1;
        for (auto _ : state) {
            if (mode == 0) {
                // Switching between 1 and 0.99 makes every pass a real change. The exact
                // comparison holds because alpha only ever takes these two assigned values.
                alpha = alpha == 1 ? 0.99f : 1;
                groups.front().setAlpha(alpha);
            } else if (mode == 1) {
                // The square spans 500 to 516 by 300 to 316. The cast reaches the redraw call that
                // takes a box.
                static_cast<renderer::AnyGPURenderGroup&>(*marker.impl())
                    .setNeedsRedraw(geom::Box<float>{500, 516, 300, 316}, 0);
            }
            // In mode 2 nothing was marked beforehand, so this measures an update with no new
            // damage.
            renderer::RenderGroup::Coordinator::instance().updateGroups();
        }
        // A total for the layer, including presents from the warm-up updates, and not divided by
        // the number of passes.
        state.counters["presents"] = double(layer->presentCount());
    }
}
// Three group counts times three damage modes give nine runs.
BENCHMARK(BM_SequenceFrame)->ArgsProduct({{1, 4, 16}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The ceiling: as many full-surface blits as groups, finished.
void BM_SequenceCeiling(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    renderer::GPUTarget& target = renderer::GPUTargetFactory::instance().mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    // 1024 × 768 points at scale 2, the pixel size of the sequence's layer.
    const unsigned width = 2048, height = 1536;
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4, 0x80);
    std::shared_ptr<gpu::Texture> source = context.createTexture(width, height, pixels.data());
    // Created without pixels, since the blits fill it.
    std::shared_ptr<gpu::Texture> destination = context.createTexture(width, height, nullptr);
    for (auto _ : state) {
        context.bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0);
        renderer::GPUBlitProgram& blit = target.blitProgram();
        target.useProgram(blit);
        blit.setBlitMatrix(geom::Affinity<float>::identity(), false, false);
        // Program and matrix are set once for all blits of a pass. Sixteen blits fill 16 × 2048 ×
        // 1536, about 50 million pixels.
        for (int i = 0; i < state.range(0); ++i) {
            blit.draw(geom::Box<float>{-1, 1, -1, 1}, context.ndcOrientation(), *source);
        }
        // Without waiting for the GPU, the loop would time little more than the issuing of
        // commands.
        context.finish();
        context.unbindBuffer(gpu::RenderContext::BufferName::Color);
    }
    target.resetProgram();
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
}
BENCHMARK(BM_SequenceCeiling)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
