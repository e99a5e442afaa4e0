// The layered page at 1024 x 768 points, scale 2: one frame with full damage, with one stroke's damage box and
// with none; and an undo that restores the drawing layer from a state reassembled across 20 sparse states,
// against a memcpy and a texture upload of the same bytes. Each is read against the full-surface blit
// (renderer_blit.cpp, built into the same program) or its own peer, as a ratio of one run.
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/AdoptPtr.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PenShading.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "platform/foundation/files/Bundle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

shapes::Figure stroke(float y, float width, const shapes::Shading& shading, const geom::Vector<4, float>& color)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, shading, shapes::BlendModeNormal::get()));
    for (int i = 0; i <= 32; ++i) {
        const geom::Vector<2, float> p{-400 + 25.0f * i, y + 30 * std::sin(i * 0.4f)};
        const geom::Vector<3, float> attrs{width, 1, 25.0f * i};
        if (i == 0) {
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(attrs, 3, 1);
        } else {
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(attrs);
        }
    }
    return figure;
}

// One page on a sequence layer, its drawing layer full of strokes.
struct LayeredPage {
    LayeredPage()
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        if (!renderer::GPUTargetFactory::instance().initialize())
            return;
        renderer::PenStroker::configure(0, renderer::PenParameters::default_pen());
        auto& group = renderer::TexturedContextGroup::instance();
        try {
            group.getStroker(&typeid(shapes::AquarellShading));
        } catch (const std::range_error&) {
            base::adopt_ptr<renderer::TexturedContextStroker> flat(new renderer::SimpleStroker);
            group.defineStroker(&typeid(shapes::AquarellShading), flat);
        }
        layer = renderer::RenderGroupFactory::GPU::sequenceClass();
        layer->setBounds({0, 0, 1024, 768});
        layer->setContentsScale(2);
        layer->layoutIfNeeded();
        view = IOSLayeredGraphicView::createWithLayer(layer, {1024, 768});
        view->configureFor(artwork::ZintelConfiguration(), {-512, 512, -384, 384}, 2);
        view->setFrameRect(cg::Rect(-512, -384, 1024, 768));
        artwork = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        ready = true;
    }
    ~LayeredPage()
    {
        if (view)
            view->detachTarget();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    artwork::Layer& drawing() { return static_cast<artwork::Layer&>(artwork->layers().childAt(1)); }
    void add(const shapes::Figure& figure)
    {
        auto graphic = graphics::FigureGraphic::create(drawing().collective());
        graphic->setFigure(figure);
        drawing().addChild(*graphic);
        figures.push_back(graphic);
    }
    // Until the sequence reports the frame's mark: views, groups, the tiles on the render worker, the composite.
    void frame()
    {
        view::ViewCoordinator::instance().updateViews();
        const std::int32_t mark = view->createRenderMark();
        auto& groups = renderer::RenderGroup::Coordinator::instance();
        for (int i = 0; i < 10000 && view->currentRenderMark() < mark; ++i) {
            groups.updateGroups();
            static_cast<volatile base::AsynchronousJobQueue&>(renderer::job_queue()).wait_empty();
        }
        renderer::GPUTargetFactory::instance().mainTarget().renderContext()->finish();
    }

    bool ready = false;
    std::shared_ptr<ca::Layer> layer;
    std::shared_ptr<IOSLayeredGraphicView> view;
    std::unique_ptr<artwork::Artwork> artwork;
    std::vector<std::shared_ptr<graphics::FigureGraphic>> figures;
    std::string folder;
};

// range(0): 0 full damage, 1 one stroke's damage box, 2 no damage.
void LayeredPageFrame(benchmark::State& state)
{
    LayeredPage page;
    if (!page.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (int i = 0; i < 12; ++i)
        page.add(stroke(-330 + 60.0f * i, 10, shapes::Shading(shapes::PenShading(0)), {0.1f, 0.2f, 0.5f, 1}));
    page.view->setTarget(&page.artwork->layers());
    page.frame();
    const renderer::RenderGroup::Sequence sequence = page.view->sequence();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            sequence.impl()->setNeedsUpdate();
        } else if (state.range(0) == 1) {
            // The box a stroke across the middle of the drawing layer dirties, in its pixels.
            sequence.groupAt(1).setNeedsUpdate(geom::Box<float>{200, 1848, 700, 836}, 0);
        }
        page.frame();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 2048 * 1536 * 4);
}
BENCHMARK(LayeredPageFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo of the newest stroke: the drawing layer is restored from the state before it, a sparse state whose
// image is put together from the 20 states since the last full one.
void LayeredPageUndoRestore(benchmark::State& state)
{
    LayeredPage page;
    if (!page.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_page_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no folder");
        return;
    }
    page.folder = pattern;
    page.view->clearJournal(1, page.folder);
    page.view->setTarget(&page.artwork->layers());
    page.frame();
    // States at 0 (full) and 1 to 20 (sparse), each written when the layer is drawn past it.
    for (int i = 0; i <= 20; ++i) {
        page.view->markJournal(1, true, false);
        page.add(stroke(-330 + 31.0f * i, 24, shapes::Shading(shapes::AquarellShading()),
                        {0.2f + 0.03f * i, 0.4f, 0.7f - 0.02f * i, 0.8f}));
        page.frame();
    }
    static_cast<volatile base::AsynchronousJobQueue&>(view::impl::write_queue()).wait_empty();
    auto last = page.figures.back();

    gpu::RenderContext& context = *renderer::GPUTargetFactory::instance().mainTarget().renderContext();
    const std::size_t bytes = std::size_t(2048) * 1536 * 4;
    std::vector<unsigned char> source(bytes, 0x5a), copy(bytes);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        page.drawing().removeChild(page.drawing().find(*last));
        auto start = Clock::now();
        page.frame();
        auto middle = Clock::now();
        std::memcpy(copy.data(), source.data(), bytes);
        context.makeCurrent();
        std::shared_ptr<gpu::Texture> texture = context.createTexture(2048, 1536, copy.data());
        context.finish();
        auto end = Clock::now();
        gpu::Texture::destroy(texture);
        ours += std::chrono::duration<double>(middle - start).count();
        peer += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        page.drawing().addChild(*last);
        page.frame();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["memcpy_upload_ms"] = peer * 1e3 / n;
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(LayeredPageUndoRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
