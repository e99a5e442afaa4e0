/*
 * Builds a complete drawing setup for tests: a model on a temporary directory, test doubles in the
 * process-wide singletons, a canvas and an engine loop on the manual clock. A test opens a page,
 * draws through the stroke commands with drawLine, and calls render to drive the main loop until
 * the result has been rendered. To look at the commands rather than the pixels, it passes a
 * RecordingInterpreter to useInterpreter, which replaces the stroke state's factory. The
 * singletons and that factory outlive a single test, so TearDown puts them back before the next
 * one starts.
 */
#pragma once

#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/state/ActiveStrokingState.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/drawing/tests/PageFixtures.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/brushengine/Parameters.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/TWKErrorPresenter.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"
#include "kit/testing/RecordingPresenter.h"

namespace drawing_testing {

// Keeps every error the commands present.
using kittest::RecordingPresenter;

// Stands in for the stylus manager: the canvas registers with it and nothing connects.
struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// Any brush draws as a plain ribbon of its width.
struct PlainRibbonResolver : renderer::BrushesStroker::BrushResolver {
    void parametersForBrush(BrushEngine::Parameters& p, const shapes::BrushesShading&) override
    {
        // Both values are fixed and the shading is ignored, so expected shapes do not depend on
        // which brush is chosen. Only these two parameters are written; the others stay as the
        // caller passed them.
        p["width"].SetNumber(12);
        p["noise"].SetNumber(0);
    }
};

// The media register for the factories made afterwards, so this runs before any test makes the
// process-wide factory (see the environment in the stroke tests), and makes it. Watercolour joins later,
// outside that factory: the open-page tests draw it as flat ink, whatever order the suites run in.
inline void requireMedia()
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // A local static, so the initializer is constructed on the first call only, although each
    // suite built on the fixture comes through here again.
    static artwork::ZintelPellocLibraryInitializer media(true);
    artwork::ZintelPellocLibraryInitializer::initializePellocLibrary();
    renderer::TexturedContextGroup::instance();
}

// A model with an open, empty page shown in a canvas; the GPU, the media and the engine loop as the
// application has them, on the manual clock.
class DrawingCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        requireMedia();
        artwork::ZintelPellocLibraryInitializer::requireAquarell();
        // requireMedia has already made this call but drops the result; here a false answer
        // becomes a fatal failure of the suite's set-up.
        ASSERT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
        // The tips the media configuration sets at start-up, in the slots the commands' shadings name.
        renderer::PenStroker::configure(1, renderer::PenParameters::default_pen());
        renderer::PenStroker::configure(1, renderer::EraserParameters::default_eraser());
        renderer::PencilStroker::configure(1, renderer::PencilParameters::default_pencil());
        renderer::CopicStroker::configure(3, renderer::MarkerParameters::default_flat_marker());
        renderer::CopicStroker::configure(2, renderer::MarkerParameters::default_round_marker());
    }

    void SetUp() override
    {
        view::ViewCoordinator::instance().updateViews();
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        char pattern[] = "/tmp/pelloc-drawing-commands-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable array
        // and not a literal. The storage, brushes and file roots below all hang from this new
        // directory, so tests do not see each other's files.
        root = mkdtemp(pattern);
        ns::testing::FileRoots::use(root);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::ErrorPtr error;
        model = Model::createWithStoragePath(root + "/storage", 1, "test", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model && model->appData());
        Model::setInstance(model);
        // Must be in place before the canvas is created further down, because the canvas registers
        // itself with the current stylus manager.
        STYStylusManager::setInstance(std::make_shared<QuietStylusManager>());
        TWKErrorPresenter::setInstance(presenter);
        brushes = std::make_shared<brushdata::testing::BrushesManagerDouble>(root + "/brushes");
        BrushesManager::setInstance(brushes);
        VoruzaLibraryManager::setSharedInstance(libraries);
        renderer::BrushesStroker::setBrushResolver(std::make_shared<PlainRibbonResolver>());
        artworkView = PageArtworkView::create();
        model->setPageArtworkView(artworkView);
        canvas = PellocCanvasView::create({0, 0, 1024, 768});
        canvas->layer()->layoutIfNeeded();
        // Each test therefore starts with the pen; one that needs another tool calls select again
        // or passes the tool to drawLine.
        select(kMarkingTypePen);
    }

    void TearDown() override
    {
        // The factory may still hold a raw pointer to a recorder that was local to the test body
        // and is already destroyed. Clearing it first keeps later strokes from being given that
        // pointer.
        ActiveStrokingState::instance().interpreterFactory = {};
        // A failed case may leave its stroke running.
        StrokeCommands::cancel();
        // The view lets go of the page while the model still holds its contents and edit state;
        // those are released just below.
        artworkView->detachPage();
        canvas.reset();
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        model->setPageArtworkView(nullptr);
        artworkView.reset();
        renderer::BrushesStroker::setBrushResolver(nullptr);
        VoruzaLibraryManager::setSharedInstance(nullptr);
        BrushesManager::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        Model::setInstance(nullptr);
        STYStylusManager::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }

    AppState& appState() { return *model->appData()->appState(); }
    std::shared_ptr<MarkingTool> tool(std::int32_t type)
    {
        return appState().availableMarkingTools().at(std::uint32_t(type));
    }
    void select(std::int32_t type) { appState().setCurrentMarkingTool(tool(type)); }

    void enableWatercolor(bool on)
    {
        // The preference goes into the standard defaults, which SetUp and TearDown both reset, so
        // the choice lasts for one test and has to be made again in the next.
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(on), "prefEnableWatercolor");
    }

    void open(Page& page)
    {
        // The model is given the page before the view attaches to it, so a lookup through the
        // model during attachment already finds this page.
        model->setPageContents(page.contents);
        model->setPageEditState(page.editState);
        artworkView->attachPage(page.contents, page.editState, nullptr);
    }

    // A stylus stroke along a straight line: `samples` at `rate` Hz, pressure rising from `p0` to `p1`.
    void drawLine(cg::Point from, cg::Point to, int samples = 60, double rate = 120, double p0 = 0.2, double p1 = 0.8,
                  const std::shared_ptr<MarkingTool>& with = nullptr)
    {
        for (int i = 0; i < samples; ++i) {
            // Runs from 0 at the first sample to exactly 1 at the last, so samples must be at
            // least 2. With the defaults, sample 59 gets t = 59 / 59 and the pressure 0.2 + 0.6 *
            // 1 = 0.8.
            const double t = double(i) / (samples - 1);
            const cg::Point p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            const StrokeData data = StrokeDataMake(false, p0 + (p1 - p0) * t, 0.5, false, 0);
            if (i == 0 && with)
                StrokeCommands::begin(p, 0, 1, data, with);
            else if (i == 0)
                StrokeCommands::begin(p, 0, 1, data);
            else
                StrokeCommands::addPoint(p, i / rate, data);
        }
        // The end carries the same time and pressure as the last sample: with 60 samples at 120 Hz
        // both fall at 59 / 120, about 0.49 s. These times are only passed as arguments; the
        // manual clock is not advanced here.
        StrokeCommands::end((samples - 1) / rate, StrokeDataMake(false, p1, 0.5, false, 0));
    }

    // Runs the main loop on the manual clock until the sequence reports a fresh mark as rendered.
    void render()
    {
        IOSLayeredGraphicView& view = *artworkView->view();
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        // Compared with at least rather than equality, so the wait also ends if the view has
        // already moved on to a later mark.
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // loop, which is created by its own initializer before SetUp runs, already finds the manual
    // clock in place.
    ns::testing::ManualClockScope clock;
    std::string root;
    std::shared_ptr<Model> model;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<brushdata::testing::BrushesManagerDouble> brushes;
    std::shared_ptr<voruza::testing::LibraryManagerDouble> libraries =
        std::make_shared<voruza::testing::LibraryManagerDouble>();
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
};

// Records every call the stroke commands make of an interpreter.
struct RecordingInterpreter : operators::MediaStrokeInterpreter {
    // The recording methods fill this by position and leave out trailing fields, which then keep
    // their defaults. Reordering the fields would silently put values in the wrong place.
    struct Call {
        std::string name;
        double time = 0;
        geom::Vector<2, float> point{0, 0};
        geom::Vector<3, float> attrs{0, 0, 0};
        int count = 0;
        float tail = 0, fraction = 0;
    };
    void setClipRect(const geom::Box<float>&) override {}
    void beginStroke(double time, const geom::Vector<2, float>& p, const geom::Vector<3, float>& a) override
    {
        calls.push_back({"beginStroke", time, p, a});
    }
    void addSample(double time, const geom::Vector<2, float>& p, const geom::Vector<3, float>& a) override
    {
        calls.push_back({"addSample", time, p, a});
    }
    void addCurve(double time, int count, const geom::Vector<2, float>* points,
                  const geom::Vector<3, float>& a) override
    {
        Call call{"addCurve", time, {0, 0}, a, count};
        // Each segment brings three points, so a count of 2 copies six. They are copied because
        // the pointer belongs to the caller, and they go into curves, one entry per addCurve,
        // while the call itself keeps only the count. Clearing calls does not clear curves.
        curves.emplace_back(points, points + 3 * count);
        calls.push_back(call);
    }
    float beginTail(double time, float speed) override
    {
        // The speed is stored in the first component of point, since Call has no field of its own
        // for it.
        calls.push_back({"beginTail", time, {speed, 0}});
        // An arbitrary fixed answer that a test can recognise if it turns up as the tail of the
        // recorded endStroke.
        return 7;
    }
    void endStroke(double time, int count, const geom::Vector<2, float>* points, float tail, float fraction) override
    {
        calls.push_back({"endStroke", time, {0, 0}, {0, 0, 0}, count, tail, fraction});
        // Replaces the tail of any earlier stroke. A null pointer gives an empty tail whatever the
        // count says; a count of 1 with points gives three.
        tailPoints.assign(points, points + (points ? 3 * count : 0));
    }
    // Recorded under a different name so that a test can tell which overload was called;
    // tailPoints keeps what it held before.
    void endStroke(double time) override { calls.push_back({"endStroke(time)", time}); }
    void cancelStroke() override { calls.push_back({"cancelStroke"}); }
    bool applyStroke(float) override
    {
        calls.push_back({"applyStroke"});
        return keep;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.name);
        return out;
    }
    // The answer applyStroke gives; a test sets it to false before the stroke ends to see how the
    // commands handle a refusal.
    bool keep = true;
    std::vector<Call> calls;
    std::vector<std::vector<geom::Vector<2, float>>> curves;
    std::vector<geom::Vector<2, float>> tailPoints;
};

// Gives the stroke state a factory that hands out this one interpreter in place of every medium's; null gives the
// media back.
inline void useInterpreter(operators::MediaStrokeInterpreter* interpreter)
{
    // A reference, so the assignments below change the shared state itself and stay in force until
    // the next call or TearDown.
    auto& factory = ActiveStrokingState::instance().interpreterFactory;
    if (!interpreter) {
        factory = {};
        return;
    }
    // Only the raw pointer is captured, so the interpreter must outlive its use and the caller
    // keeps ownership. The arguments are ignored: strokes on different layers or with different
    // tools all add to the same record until the test clears it.
    factory = [interpreter](artwork::Layer*, const std::shared_ptr<MarkingTool>&, double, bool, bool) {
        return interpreter;
    };
}

} // namespace drawing_testing
