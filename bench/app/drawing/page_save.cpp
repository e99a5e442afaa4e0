// A page of 5,000 pen strokes closed and saved into its project (SVG and history written on the operation
// queue, components committed, the rendition drawn, the project saved twice), twice: as the page's close
// does it, with the page open in its view (the rendition comes from the view's tiles, drawn on the render queue's
// worker and stored by a task after the close: "stored_ms" waits for it too), and as the recovery
// of a backup does it, without a view (the rendition is drawn from the artwork). Beside them the SVG writer
// alone on the same page and a plain copy of the files the save stores; and the autosave monitor's Touched
// handler on an idle page (a backup already pending) beside a bare dispatch of the same event to an empty
// listener. Each pair is read as a ratio of one run.
#include "app/autosave/AutoSaveManager.h"
#include "app/autosave/PageAutoSaveMonitor.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRenditionManager.h"
#include "app/pagecommands/SavePageTask.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PenShading.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/TWKModelTaskQueue.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kStrokes = 5000;

shapes::Figure penLine(float x0, float y0, float x1, float y1)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, 4, shapes::PenShading(0), shapes::BlendModeNormal::get()));
    for (int i = 0; i <= 16; ++i) {
        const float t = i / 16.0f;
        const geom::Vector<2, float> p{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + 6 * std::sin(t * 6.28f)};
        const geom::Vector<3, float> attrs{4, 1, std::hypot(x1 - x0, y1 - y0) * t};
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

artwork::Layer& drawingLayer(artwork::Artwork& artwork)
{
    return static_cast<artwork::Layer&>(artwork.layers().childAt(1));
}

void draw(artwork::Artwork& artwork, const shapes::Figure& figure)
{
    auto& layer = drawingLayer(artwork);
    auto graphic = graphics::FigureGraphic::create(layer.collective());
    graphic->setFigure(figure);
    layer.addChild(*graphic);
}

struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// One store with one page of strokes (5,000 unless asked), open in its contents; the view shows it once `open` is
// called.
struct Page {
    ns::testing::ManualClockScope clock;
    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<Model> model;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
    std::shared_ptr<PageContents> contents;

    explicit Page(int strokes = kStrokes) : strokes(strokes)
    {
        dir = fs::temp_directory_path() / ("pelloc-bench-page-save-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        static artwork::ZintelPellocLibraryInitializer media(true);
        artwork::ZintelPellocLibraryInitializer::initializePellocLibrary();
        renderer::PenStroker::configure(0, renderer::PenParameters::default_pen());
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        model = Model::createWithStoragePath((dir / "model").string(), 1, "client", std::nullopt, nullptr, &error);
        model->setAssetContext(TWKAssetContextHandle(context));
        model->setPageRenditions(PageRenditionManager::create());
        Model::setInstance(model);
        project = TWKProjectAsset::createProjectWithName(std::string("Bench"), context->rootCollection(), &error);
        page = project->addDocument();
        if (project->save())
            std::abort();
        contents = PageContents::initWithPage(page, model->pageRenditions());
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        for (int i = 0; i < strokes; ++i)
            draw(*contents->artwork(),
                 penLine(-500 + (i % 50) * 20, -380 + (i / 50) * 7.6f, -440 + (i % 50) * 20, -370 + (i / 50) * 7.6f));
    }
    ~Page()
    {
        finishRendition();
        if (artworkView)
            artworkView->detachPage();
        canvas.reset();
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        model->setPageArtworkView(nullptr);
        artworkView.reset();
        editState.reset();
        STYStylusManager::setInstance(nullptr);
        AutoSaveManager::setInstance(nullptr);
        Model::setInstance(nullptr);
        contents = nullptr;
        page = nullptr;
        project = nullptr;
        model = nullptr;
        context = nullptr;
        ns::testing::FileRoots::use("");
        fs::remove_all(dir);
    }
    // The page in its view, drawn once, as the user sees it before closing it. False without GL.
    bool open()
    {
        if (!artworkView) {
            STYStylusManager::setInstance(stylus);
            artworkView = PageArtworkView::create();
            model->setPageArtworkView(artworkView);
            canvas = PellocCanvasView::create({0, 0, 1024, 768});
            canvas->layer()->setContentsScale(2);
            canvas->layer()->layoutIfNeeded();
            editState = PageEditState::createWithContents(contents);
            model->setPageContents(contents);
            model->setPageEditState(editState);
        }
        artworkView->attachPage(contents, editState, nullptr);
        const std::shared_ptr<IOSLayeredGraphicView> view = artworkView->view();
        if (!view)
            return false;
        const std::int32_t mark = view->createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view->currentRenderMark() >= mark; });
        return true;
    }

    // A close stores the rendition drawn from the view afterwards, on the main task queue.
    static void finishRendition() { TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished(); }

    int strokes;
    std::shared_ptr<QuietStylusManager> stylus = std::make_shared<QuietStylusManager>();
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<IOSComponentCoordinator> loop;

    std::string componentFile(const std::string& name) const
    {
        auto component = page->getComponent(name);
        return component ? component->filePath().value_or("") : "";
    }
};

// Made by the first bench that needs it and let go by main() before the process exits, while the engine's objects
// its views use are still there.
std::unique_ptr<Page>& heldPage()
{
    static std::unique_ptr<Page> held;
    return held;
}

// The page of that many strokes; the one held before goes first, as one store and one model are set up at a time.
Page& page(int strokes = kStrokes)
{
    if (heldPage() && heldPage()->strokes != strokes)
        heldPage().reset();
    if (!heldPage())
        heldPage() = std::make_unique<Page>(strokes);
    return *heldPage();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The close of the open page, as the page's close command runs it; each round opens the page again first.
void BM_CloseSave(benchmark::State& state)
{
    Page& p = page();
    if (!p.loop)
        p.loop = IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(),
                                                 view::ViewCoordinator::instance());
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.open()) {
            state.SkipWithError("no GL context");
            return;
        }
        p.contents->artwork()->setChanged(true);
        state.ResumeTiming();
        auto task = SavePageTask::initForPage(p.contents, p.artworkView, nullptr);
        task->setClosing(true);
        task->runToCompletion();
        if (task->error())
            state.SkipWithError(task->error()->description().c_str());
        state.PauseTiming();
        Page::finishRendition();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// Paired rounds at a page size: the close of the open page (as BM_CloseSave) beside the SVG writer alone writing the
// same page to a file ("x_writer": the median close over the median writer, wall time, as the close spreads
// over the operation queue's threads). "stored_ms": from the close's start until the rendition drawn after it
// is stored and the project saved again.
void BM_CloseSavePair(benchmark::State& state)
{
    Page& p = page(int(state.range(0)));
    if (!p.loop)
        p.loop = IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(),
                                                 view::ViewCoordinator::instance());
    const std::string path = (p.dir / "alone.svg").string();
    const std::string base = p.page->componentDirectory() + "/";
    std::vector<double> closes, stored, writers;
    for (auto _ : state) {
        if (!p.open()) {
            state.SkipWithError("no GL context");
            return;
        }
        p.contents->artwork()->setChanged(true);
        const auto t0 = std::chrono::steady_clock::now();
        auto task = SavePageTask::initForPage(p.contents, p.artworkView, nullptr);
        task->setClosing(true);
        task->runToCompletion();
        closes.push_back(secondsSince(t0));
        if (task->error()) {
            state.SkipWithError(task->error()->description().c_str());
            return;
        }
        Page::finishRendition();
        stored.push_back(secondsSince(t0));
        const auto t1 = std::chrono::steady_clock::now();
        artwork::SVGSerialization(*p.contents->artwork()).save(path, &base);
        writers.push_back(secondsSince(t1));
    }
    state.counters["close_ms"] = 1e3 * median(closes);
    state.counters["stored_ms"] = 1e3 * median(stored);
    state.counters["writer_ms"] = 1e3 * median(writers);
    state.counters["x_writer"] = median(closes) / median(writers);
}
BENCHMARK(BM_CloseSavePair)->ArgNames({"strokes"})->Arg(500)->Arg(5000)->Iterations(7)->Unit(benchmark::kMillisecond);

// The save a backup's recovery runs: no view, so the rendition is drawn from the artwork.
void BM_RecoverySave(benchmark::State& state)
{
    Page& p = page();
    for (auto _ : state) {
        p.contents->artwork()->setChanged(true);
        auto task = SavePageTask::initForPage(p.contents, nullptr, nullptr);
        task->setRecovering(true);
        task->setClosing(true);
        task->runToCompletion();
        if (task->error())
            state.SkipWithError(task->error()->description().c_str());
    }
}
BENCHMARK(BM_RecoverySave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SVGWriterAlone(benchmark::State& state)
{
    Page& p = page();
    const std::string path = (p.dir / "alone.svg").string();
    const std::string base = p.page->componentDirectory() + "/";
    for (auto _ : state)
        artwork::SVGSerialization(*p.contents->artwork()).save(path, &base);
}
BENCHMARK(BM_SVGWriterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopyOfTheStoredFiles(benchmark::State& state)
{
    Page& p = page();
    if (p.componentFile("artwork.svg").empty()) {
        auto task = SavePageTask::initForPage(p.contents, nullptr, nullptr);
        p.contents->artwork()->setChanged(true);
        task->runToCompletion();
    }
    const std::string files[] = {p.componentFile("artwork.svg"), p.componentFile("history.txt"),
                                 p.componentFile("thumbnail")};
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            fs::copy_file(files[i], p.dir / ("copy" + std::to_string(i)), fs::copy_options::overwrite_existing);
}
BENCHMARK(BM_PlainCopyOfTheStoredFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TouchedHandlerIdle(benchmark::State& state)
{
    Page& p = page();
    auto manager = AutoSaveManager::create();
    AutoSaveManager::setInstance(manager);
    manager->start();
    manager->registerPage(p.contents);
    manager->monitor()->saveAfterDelay(10); // the pending backup every change finds
    const artwork::Touched touched;
    for (auto _ : state)
        p.contents->artwork()->dispatchEvent(touched);
    manager->unregisterPage(p.contents);
}
BENCHMARK(BM_TouchedHandlerIdle);

struct EmptyListener {
    void handle(const artwork::Touched&) { benchmark::ClobberMemory(); }
};

void BM_BareEventDispatch(benchmark::State& state)
{
    struct Source : base::MultiEventDispatcher<artwork::Touched> {};
    Source source;
    EmptyListener listener;
    source.addEventListener(listener, &EmptyListener::handle);
    const artwork::Touched touched;
    for (auto _ : state)
        source.dispatchEvent(touched);
}
BENCHMARK(BM_BareEventDispatch);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    heldPage().reset();
    return 0;
}
