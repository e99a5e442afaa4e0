// Plays the application over the page libraries for the crash test: "draw" makes a project, opens its page,
// draws three strokes in one undo group and runs the main loop until it is killed; "recover" starts again
// on the same folders and recovers the autosave backup. Folders come from the environment (XDG_DATA_HOME).

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/autosave/AutoSaveManager.h"
#include "app/autosave/PageAutoSaveMonitor.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/AppData.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectOperations.h"
#include "app/pagecommands/PageCommands.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"
#include "kit/Paths.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Samples the straight line at nine points, t = i / 8, and gives the path and its per-point data
// one entry for each. From (-300, -150) to (300, -150) the points lie 75 apart in x, and i = 4
// falls on x = 0.
shapes::Figure penLine(float x0, float y0, float x1, float y1)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, 14, shapes::PenShading(0), shapes::BlendModeNormal::get()));
    for (int i = 0; i <= 8; ++i) {
        const float t = i / 8.0f;
        const geom::Vector<2, float> p{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        const geom::Vector<3, float> attrs{14, 1, std::hypot(x1 - x0, y1 - y0) * t};
        // The first sample has to open both sequences with moveTo. Each branch advances path and
        // data together, so entry k of the data belongs to point k.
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

// Returns the exit code 2, so callers can report and leave in one statement; std::endl flushes the
// line before the process ends.
int fail(const std::string& what)
{
    std::cout << "error " << what << std::endl;
    return 2;
}

// Model set-up as the launch does it, with the kit's store and a recording analytics client.
std::shared_ptr<Model> setUpModel()
{
    TWKInstallAssetKit();
    ns::ErrorPtr error;
    auto model = Model::createWithStoragePath(twk::NSPrivateDocumentsDirectory() + "/ModelStorage", 1, "client",
                                              std::nullopt, nullptr, &error);
    // A model that comes back together with an error is refused as well.
    if (!model || error)
        return nullptr;
    Model::setInstance(model);
    model->appData()->load();
    AutoSaveManager::setInstance(AutoSaveManager::create());
    model->setPageRenditions(PageRenditionManager::create());
    // The call returns an error, so a true condition is the failing case. No user id is given,
    // which lets the application run without an account.
    if (model->setupAssetContextForUserId(std::nullopt, nullptr))
        return nullptr;
    model->assignAssetContext();
    // Nothing is returned by assignAssetContext that is checked here, so its success is read from
    // the model: no context gives null, and main ends with 2.
    return model->assetContext() ? model : nullptr;
}

int draw(const std::shared_ptr<Model>& model, double interval)
{
    auto context = TWKAssetContextBehind(model->assetContext());
    ns::ErrorPtr error;
    auto project = TWKProjectAsset::createProjectWithName("Crash", context->rootCollection(), &error);
    if (!project)
        return fail("no project");
    auto page = project->addDocument();
    page->setName(std::string("Pelloc"));
    // The project is saved while its page is still empty; no explicit save follows the strokes, so
    // keeping them is left to the autosave.
    if (ProjectOperations::saveProject(project, false))
        return fail("project not saved");
    model->setProject(TWKProjectAssetHandle(project));
    auto manager = AutoSaveManager::instance();
    // The interval is set before start(), so that the manager starts with the value from the
    // command line.
    manager->monitor()->setTimeInterval(interval);
    manager->start();

    PageCommands::openPageWithGuid(page->guid(), false);
    auto editState = model->pageEditState();
    // Opening is judged by what the model holds right after the call: an edit state, page contents
    // and the status Loaded. Any other status ends the run.
    if (!editState || !model->pageContents() || model->pageContents()->status() != PageContents::Status::Loaded)
        return fail("page not open");
    artwork::Layer* layer = editState->drawingLayer();
    if (editState->beginEditing(layer, true))
        return fail("no edit");
    for (int i = 0; i < 3; ++i) {
        auto graphic = graphics::FigureGraphic::create(layer->collective());
        // The y values are -150, 0 and 150 for i = 0, 1 and 2, giving three parallel strokes of
        // length 600.
        graphic->setFigure(penLine(-300, -150 + 150 * i, 300, -150 + 150 * i));
        layer->addChild(*graphic);
    }
    if (editState->endEditing())
        return fail("edit not ended");
    // Printed only once the edit has ended, and flushed before the loop blocks, because output
    // still buffered would be lost when the process is killed.
    std::cout << "project " << project->guid() << "\npage " << page->guid() << "\nbackups " << manager->backUpPath()
              << std::endl;
    ns::RunLoop::main().run();
    return 0;
}

int recover(const std::shared_ptr<RVQMobileRecorder>& analytics)
{
    // The callbacks write to these locals by reference, so the function may not return before one
    // of them has run. runUntil waits for that without a time limit.
    bool done = false;
    std::string outcome;
    PageCommands::recoverBackups(TWKCommandResponder::withResult(
        [&](const std::any&) {
            outcome = "result";
            done = true;
        },
        [&](const ns::ErrorPtr& error) {
            outcome = "fault " + (error ? error->localizedDescription() : std::string());
            done = true;
        }));
    ns::RunLoop::main().runUntil([&] { return done; });
    std::size_t events = 0;
    // Each call adds 1 if it has data containing the key and 0 otherwise: of three calls, one
    // without data and one without the key, the sum is 1.
    for (const auto& call : analytics->calls())
        events += call.data && call.data->containsKey("rvq.mobile.event.action");
    std::cout << outcome << "\nstarted " << AutoSaveManager::instance()->isStarted() << "\nanalytics " << events
              << std::endl;
    // A fault also exits with 0; the printed outcome tells the two apart.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage: page_crash_app draw|recover <resources> [interval]");
    const std::string mode = argv[1];
    ns::Bundle::setMainBundlePath(argv[2]);
    auto analytics = std::make_shared<RVQMobileRecorder>();
    RVQMobile::setClient(analytics);
    // Static, so the initializer lives until the process exits instead of ending with a scope.
    static artwork::ZintelPellocLibraryInitializer media(true);
    if (!artwork::ZintelPellocLibraryInitializer::initializePellocLibrary())
        return fail("no GPU targets");
    renderer::PenStroker::configure(0, renderer::PenParameters::default_pen());
    auto model = setUpModel();
    if (!model)
        return fail("no model");
    // The interval is optional: "draw res 0.5" makes argc 4 and gives 0.5, while "draw res" makes
    // it 3 and gives 10.0.
    if (mode == "draw")
        return draw(model, argc > 3 ? std::stod(argv[3]) : 10.0);
    if (mode == "recover")
        return recover(analytics);
    return fail("unknown mode " + mode);
}
