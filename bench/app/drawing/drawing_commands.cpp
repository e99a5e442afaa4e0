// Pen strokes through the stroke commands on the open page, as the canvas handlers feed them: 500 samples at
// 240 Hz with a frame after every fourth sample (60 frames a second), up to the render mark, on pages of 0, 100
// and 1000 figures; and undo and redo of one stroke on a 1000-figure page. Read each against the full-surface
// blit (renderer_blit.cpp) and the bare pen stroke (strokes_pen.cpp), built into the same program, as a ratio of
// one run. Neither the time per sample nor the pixels redrawn per frame should grow with the figure count.
#include "app/drawing/commands/HistoryCommands.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/Damage.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PenShading.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "bench/app/drawing/drawing_bench_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 500;
constexpr double kRate = 240;
constexpr int kSamplesPerFrame = 4;
constexpr double kScale = 2;

// The canvas registers with the stylus manager; nothing connects here.
struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

shapes::Figure wave(float y, float phase)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer({0.1f, 0.2f, 0.5f, 1}, 1, shapes::Shading(shapes::PenShading(1)),
                                                     shapes::BlendModeNormal::get()));
    for (int i = 0; i <= 24; ++i) {
        const geom::Vector<2, float> p{-480 + 40.0f * i, y + 20 * std::sin(phase + i * 0.5f)};
        const geom::Vector<3, float> attrs{6, 0.5f, 0.5f};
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

// The application's model with an open page of `figures` strokes, shown in a canvas at scale 2.
struct OpenPage {
    explicit OpenPage(int figures)
    {
        model = bench_drawing::openModel("bench_drawing", std::make_shared<QuietStylusManager>(), root);
        if (!model)
            return;
        artworkView = PageArtworkView::create();
        model->setPageArtworkView(artworkView);
        canvas = PellocCanvasView::create({0, 0, 1024, 768});
        canvas->layer()->setContentsScale(kScale);
        canvas->layer()->layoutIfNeeded();

        contents = PageContents::create();
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        editState = PageEditState::createWithContents(contents);
        artwork::Layer& drawing = *editState->drawingLayer();
        for (int i = 0; i < figures; ++i) {
            if (editState->beginEditing(&drawing, true))
                std::abort();
            auto graphic = graphics::FigureGraphic::create(drawing.collective());
            graphic->setFigure(wave(-360 + 720.0f * float(i % 37) / 36, float(i)));
            drawing.addChild(*graphic);
            if (editState->endEditing())
                std::abort();
        }
        model->setPageContents(contents);
        model->setPageEditState(editState);
        artworkView->attachPage(contents, editState, nullptr);
        render();
        damage.listener().setRoot(&drawing);
        ready = true;
    }

    ~OpenPage()
    {
        damage.listener().setRoot(nullptr);
        if (artworkView)
            artworkView->detachPage();
        canvas.reset();
        bench_drawing::closeModel(model, root);
    }

    void render()
    {
        IOSLayeredGraphicView& view = *artworkView->view();
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }

    // Device pixels of the drawing layer changed since the last call.
    double takeDamagedPixels()
    {
        damage.listener().update();
        // Clipped to the page: an unbounded notice means the whole page.
        const geom::Box<float> box =
            geom::Box<float>(damage.damage().box).intersect(geom::Box<float>{-512, 512, -384, 384});
        const double area = box.xmax > box.xmin && box.ymax > box.ymin
                                ? double(box.xmax - box.xmin) * double(box.ymax - box.ymin) * kScale * kScale
                                : 0;
        damage.listener().reset();
        return area;
    }

    // One stroke, a frame after every fourth sample; answers the frames drawn and adds their pixels.
    int stroke(double& pixels)
    {
        int frames = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double t = double(i) / (kSamples - 1);
            const cg::Point p{-400 + 800 * t, 150 * std::sin(6.28 * t)};
            const StrokeData data = StrokeDataMake(false, 0.2 + 0.6 * t, 0.5, false, 0);
            if (i == 0)
                StrokeCommands::begin(p, 0, 1, data);
            else
                StrokeCommands::addPoint(p, i / kRate, data);
            if (i % kSamplesPerFrame == kSamplesPerFrame - 1) {
                render();
                pixels += takeDamagedPixels();
                ++frames;
            }
        }
        StrokeCommands::end((kSamples - 1) / kRate, StrokeDataMake(false, 0.8, 0.5, false, 0));
        render();
        pixels += takeDamagedPixels();
        return frames + 1;
    }

    bool ready = false;
    std::string root;
    std::shared_ptr<Model> model;
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
    graphics::Damage::SingularCollector damage;
};

// range(0): figures already on the page.
void BM_StrokeCommandsPenStroke(benchmark::State& state)
{
    OpenPage page(int(state.range(0)));
    if (!page.ready) {
        state.SkipWithError("no GL context or model");
        return;
    }
    double pixels = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        frames += page.stroke(pixels);
        state.PauseTiming();
        // Back to the same page for the next round.
        HistoryCommands::undo(1);
        page.render();
        page.takeDamagedPixels();
        state.ResumeTiming();
    }
    state.counters["time_per_sample"] = benchmark::Counter(double(state.iterations()) * kSamples,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels_per_frame"] = frames ? pixels / double(frames) : 0;
}
BENCHMARK(BM_StrokeCommandsPenStroke)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo and redo of the newest stroke on a 1000-figure page, each up to the render mark.
void BM_StrokeCommandsUndoRedo(benchmark::State& state)
{
    OpenPage page(1000);
    if (!page.ready) {
        state.SkipWithError("no GL context or model");
        return;
    }
    double pixels = 0;
    page.stroke(pixels);
    double undo = 0, redo = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        HistoryCommands::undo(1);
        page.render();
        const auto middle = Clock::now();
        HistoryCommands::redo(1);
        page.render();
        const auto end = Clock::now();
        undo += std::chrono::duration<double>(middle - start).count();
        redo += std::chrono::duration<double>(end - middle).count();
    }
    const double n = double(state.iterations());
    state.counters["undo_ms"] = n ? 1000 * undo / n : 0;
    state.counters["redo_ms"] = n ? 1000 * redo / n : 0;
}
BENCHMARK(BM_StrokeCommandsUndoRedo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
