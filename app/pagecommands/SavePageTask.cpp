#include "app/pagecommands/SavePageTask.h"

#include "app/analytics/AnalyticService.h"
#include "app/autosave/AutoSaveManager.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/views/PageRenditionDataProvider.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRendition.h"
#include "app/page/ProjectBrushesManager.h"
#include "app/page/ProjectOperations.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/Renditions.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Job.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "kit/Paths.h"
#include "kit/TWKCommandError.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/TWKModelTaskQueue.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/graphics/ImageIO.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

// The rendition's PNG bytes, written by the encoding operation and read on the main thread once it finished.
struct SavePageTask::EncodedRendition {
    std::shared_ptr<const cg::Image> image;
    std::vector<std::uint8_t> png; // empty when the encoder failed: the plain save reports it
};

// A closed page's rendition drawn from the view's painted layers on the render queue's worker. The worker sets the
// image or the error before it leaves `drawn`; nobody else reads them before `drawn` is empty.
struct ClosedPageRendition {
    std::unique_ptr<artwork::Renditions::ViewLayers> layers;
    ns::dispatch::GroupPtr drawn = ns::dispatch::Group::create();
    std::shared_ptr<const cg::Image> image;
    std::vector<std::uint8_t> png;
    ns::ErrorPtr error;
};

struct SavePageTask::Counts {
    artwork::ZintelConfiguration::Statistics statistics;
};

namespace {

const char* const kStatePrefix = "state_";

std::int64_t versionForCompatibility(int level)
{
    switch (level) {
    case 1:
        return Model::projectVersionWithBrush();
    case 2:
        return Model::projectVersionVariableWidths();
    case 3:
    case 4:
        return Model::projectVersionBlendModes();
    case 5:
        return Model::projectVersionWatercolor();
    default:
        return Model::projectVersionNoBrush();
    }
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The blank page the thumbnail holds until the new rendition is stored, as the thumbnail's PNG bytes. They
// are decoded and encoded again once per bundle resource, not at every save: the same bytes each time.
std::shared_ptr<const std::vector<std::uint8_t>> blankRenditionPNG()
{
    auto path = ns::Bundle::mainBundle()->pathForResource("blank_rendition", "png");
    if (!path)
        return nullptr;
    // Guards the one resource encoded last and its bytes; saves run on the main thread, tests on several.
    static std::mutex mutex;
    static std::string encodedPath;
    static std::shared_ptr<const std::vector<std::uint8_t>> encoded;
    std::lock_guard lock(mutex);
    if (encoded && encodedPath == *path)
        return encoded;
    try {
        encoded = std::make_shared<const std::vector<std::uint8_t>>(
            cg::encodeImage(cg::decodeImageFile(*path), cg::ImageType::PNG));
        encodedPath = *path;
        return encoded;
    } catch (const std::exception& e) {
        // the page keeps its old thumbnail until the rendition replaces it
        ns::logWarning(std::string("The blank rendition could not be read: ") + e.what());
        encoded.reset();
        return nullptr;
    }
}

ns::ErrorPtr failure(long code, const std::string& description)
{
    return ns::Error::create(ns::kCocoaErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, description}}));
}

ns::ErrorPtr componentFailed(const std::string& name)
{
    return failure(512, "The page file \"" + name + "\" could not be stored.");
}

ns::ErrorPtr pageMissing()
{
    return failure(4, "The page no longer exists.");
}

ns::ErrorPtr saveFailed(const ns::ErrorPtr& error)
{
    if (error->domain() == twk::kCommandErrorDomain)
        return error;
    return twk::NSCommandFailed("$$$/EditPageHandler/SaveFailed=Could not save the page.", error);
}

// Draws on the worker, whose thread is the only one drawing with the background target.
class DrawClosedPageRendition final : public base::Job {
public:
    explicit DrawClosedPageRendition(std::shared_ptr<ClosedPageRendition> rendition) : rendition_(std::move(rendition))
    {
    }
    void run() override
    {
        try {
            rendition_->image = rendition_->layers->draw(1024, 768, 1.0f);
            if (!rendition_->image)
                rendition_->error = failure(512, "The page's picture could not be read back.");
        } catch (const std::exception& e) {
            rendition_->error = base::NSErrorWithException(e);
        } catch (...) {
            // a job may not throw: the worker would end and every later job with it
            rendition_->error = failure(512, "The page's picture could not be drawn.");
        }
        rendition_->drawn->leave();
    }

private:
    std::shared_ptr<ClosedPageRendition> rendition_;
};

// Stores a closed page's rendition once the worker has drawn it: encoded on the operation queue, stored as the
// page's thumbnail, then the project saved and uploaded; the close's responder hears of the whole save here. On the
// main task queue, so the next task (the next page's fetch) and the quit, which drains that queue before it holds
// the render queue, wait for it. Without `store` (the close failed and said so) it only waits for the worker and
// lets the layers go.
class StoreClosedPageRendition final : public TWKModelTask {
public:
    StoreClosedPageRendition(std::shared_ptr<ClosedPageRendition> rendition, std::shared_ptr<PageContents> contents,
                             TWKCommandResponderPtr responder, bool store)
        : rendition_(std::move(rendition)), contents_(std::move(contents)), responder_(std::move(responder)),
          store_(store)
    {
        setCancelOnSuspend(false);
    }

    void start() override
    {
        performStep(selector(&StoreClosedPageRendition::storeRendition, "storeRendition"),
                    invocationOperation(&StoreClosedPageRendition::encodeRendition, "encodeRendition"));
    }

    void encodeRendition()
    {
        rendition_->drawn->wait();
        if (!store_ || !rendition_->image)
            return;
        try {
            rendition_->png = PageRendition::encodeImage(*rendition_->image);
        } catch (const cg::ImageError& e) {
            rendition_->error = base::NSErrorWithException(e);
        }
    }

    void storeRendition()
    {
        // A cancelled encoding never waited: the worker may still be drawing with the layers.
        rendition_->drawn->wait();
        // The painted buffers' groups belong to the main thread.
        rendition_->layers.reset();
        ns::ErrorPtr error;
        if (store_) {
            auto rendition = contents_->rendition();
            auto project = contents_->project();
            if (!isCancelled() && rendition) {
                error = rendition_->error;
                if (!error && rendition_->png.empty())
                    error = failure(512, "The page's picture could not be encoded.");
                if (!error) {
                    rendition->setImage(rendition_->image);
                    error = rendition->saveImagePNG(rendition_->png);
                }
                // The stored thumbnail stays the blank one the close stored, which the page's next save replaces.
                if (error && rendition->needsSaving())
                    rendition->revertImage(false);
                else if (error)
                    rendition->setMatchesContents(false);
                if (project)
                    project->setNeedsSave(true);
            }
            // Also after a failed rendition: the page itself was saved and goes up with the project.
            if (project && project->needsSave())
                if (ns::ErrorPtr saveError = ProjectOperations::saveProject(project, true); saveError && !error)
                    error = saveError;
        }
        if (responder_) {
            if (error)
                responder_->fault(saveFailed(error));
            else
                responder_->result(std::any());
        }
        contents_ = nullptr;
        rendition_ = nullptr;
        performStep(finishSelector());
    }

private:
    std::shared_ptr<ClosedPageRendition> rendition_;
    std::shared_ptr<PageContents> contents_;
    TWKCommandResponderPtr responder_;
    bool store_;
};

} // namespace

void updateProjectVersionMetadata(const std::shared_ptr<TWKProjectAsset>& project, bool hasBrushes)
{
    if (!project)
        return;
    std::int64_t version = hasBrushes ? Model::projectVersionWithBrush() : Model::projectVersionNoBrush();
    for (std::int64_t i = 0; i < project->documentCount(); ++i) {
        auto page = project->documentAtIndex(i);
        auto metadata = page ? page->metadata() : nullptr;
        if (metadata && metadata->containsKey("compatible"))
            version = std::max(version, metadata->objectForKey("compatible").integerValue());
    }
    auto metadata = project->metadata();
    const ns::Value& stored = metadata->objectForKey(Model::currentProjectVersionKey());
    const std::int64_t recorded = stored.isNumber() ? stored.integerValue() : Model::firstProjectVersion();
    if (recorded >= Model::projectVersionNamingSchemeOne())
        version = std::max(version, Model::projectVersionNamingSchemeOne());
    if (version != recorded) {
        metadata->setObject(version, Model::currentProjectVersionKey());
        project->setNeedsSave(true);
    }
}

std::shared_ptr<SavePageTask> SavePageTask::initForPage(std::shared_ptr<PageContents> contents,
                                                        std::shared_ptr<PageArtworkView> artworkView,
                                                        TWKCommandResponderPtr responder)
{
    return std::make_shared<SavePageTask>(std::move(contents), std::move(artworkView), std::move(responder));
}

SavePageTask::SavePageTask(std::shared_ptr<PageContents> contents, std::shared_ptr<PageArtworkView> artworkView,
                           TWKCommandResponderPtr responder)
    : contents_(std::move(contents)), artworkView_(std::move(artworkView)), responder_(std::move(responder)),
      statistics_(std::make_unique<Counts>())
{
    setCancelOnSuspend(false);
    if (contents_)
        contents_->setTaskCount(contents_->taskCount() + 1);
}

SavePageTask::~SavePageTask()
{
    restoreAnimation();
}

void SavePageTask::restoreAnimation()
{
    if (animationWasEnabled_) {
        artwork::AnimationCoordinator::instance().enable(*animationWasEnabled_);
        animationWasEnabled_.reset();
    }
}

void SavePageTask::start()
{
    if (auto autosave = AutoSaveManager::instance())
        autosave->savingPage(contents_);
    firstSave_ = !contents_->everSaved();
    artworkChanged_ = contents_->artwork() && contents_->artwork()->changed();
    auto project = contents_->project();
    projectNeedsSave_ = project && project->needsSave();
    if (artworkChanged_) {
        updateRendition_ = true;
    } else if (!contents_->artwork() || firstSave_) {
        updateRendition_ = false;
    } else {
        auto rendition = contents_->rendition();
        auto image = rendition ? rendition->getImage() : nullptr;
        updateRendition_ = !image || image->width() <= 64;
    }
    performStep(selector(&SavePageTask::preparePageData, "preparePageData"));
}

void SavePageTask::preparePageData()
{
    if (skipping() || !artworkChanged_) {
        performStep(selector(&SavePageTask::preparePageViewData, "preparePageViewData"));
        return;
    }
    artwork_ = contents_->artwork();
    auto page = contents_->page();
    if (!page) {
        error_ = pageMissing();
        performStep(selector(&SavePageTask::preparePageViewData, "preparePageViewData"));
        return;
    }
    basePath_ = page->componentDirectory() + "/";
    artworkPath_ = twk::NSTemporaryFilePath(std::string("svg"));
    historyPath_ = twk::NSTemporaryFilePath(std::string("txt"));
    // The frame loop's drying animation changes the newest watercolour figure; it waits while the writer reads.
    auto& coordinator = artwork::AnimationCoordinator::instance();
    animationWasEnabled_ = coordinator.enabled();
    coordinator.enable(false);
    if (updateRendition_ && !takeViewRendition()) {
        earlyRendition_ = drawRendition();
        if (earlyRendition_) {
            encodedRendition_ = std::make_shared<EncodedRendition>();
            encodedRendition_->image = earlyRendition_;
            encodeRendition_ = ns::BlockOperation::create([encoded = encodedRendition_] {
                try {
                    encoded->png = PageRendition::encodeImage(*encoded->image);
                } catch (const cg::ImageError&) {
                    // left empty: the rendition's own save encodes again and reports the failure
                    encoded->png.clear();
                }
            });
            TWKModelTask::operations()->addOperation(encodeRendition_);
        }
    }
    performStep(selector(&SavePageTask::preparePageViewData, "preparePageViewData"),
                invocationOperation(&SavePageTask::writePageContents, "writePageContents"));
}

bool SavePageTask::takeViewRendition()
{
    if (!closing_ || !artworkView_)
        return false;
    auto provider = artworkView_->createRenditionDataProvider();
    std::unique_ptr<artwork::Renditions::ViewLayers> layers;
    if (auto* groups = provider ? provider->getViewData() : nullptr) {
        try {
            layers = artwork::Renditions::ViewLayers::take(*contents_->artwork(), *groups,
                                                           geom::Affinity<float>::identity(), graphics::AllGraphics());
        } catch (const std::exception& e) {
            // drawn here instead, which reports what fails
            ns::logDebug(std::string("The view's layers were not taken for the rendition: ") + e.what());
        }
    }
    if (provider)
        provider->invalidate();
    if (!layers)
        return false;
    viewRendition_ = std::make_shared<ClosedPageRendition>();
    viewRendition_->layers = std::move(layers);
    return true;
}

void SavePageTask::drawViewRendition()
{
    if (!viewRendition_ || skipping())
        return;
    viewRendition_->drawn->enter();
    auto job = std::make_shared<DrawClosedPageRendition>(viewRendition_);
    // A held queue (the application going to the background) would not draw it before the quit waits for it.
    base::AsynchronousJobQueue& queue = renderer::job_queue();
    queue.acquire();
    const bool held = queue.isSuspended();
    if (!held)
        queue.push(job);
    queue.release();
    if (held)
        job->run();
}

void SavePageTask::writePageContents()
{
    const artwork::Partition* partition = nullptr;
    try {
        partition = dynamic_cast<const artwork::Partition*>(artwork_->layers().childAt(1).collective());
        if (!partition)
            throw std::logic_error("drawing layer without partition");
    } catch (const std::exception& e) {
        error_ = base::NSErrorWithException(e);
        return;
    }
    // The history is written beside the drawing, on a thread of its own, so that the two wait for the disk
    // together. Both only read the artwork, which stays still until both are done.
    struct HistoryWrite {
        std::string path;
        const artwork::Partition* partition;
        ns::ErrorPtr error; // set by the operation, read once it finished
    };
    auto history = std::make_shared<HistoryWrite>(HistoryWrite{*historyPath_, partition, nullptr});
    auto writeHistory = ns::BlockOperation::create([history] {
        try {
            auto files = ns::FileManager::defaultManager();
            if (files->fileExistsAtPath(history->path))
                files->removeItemOrLog(history->path);
            std::ofstream(history->path, std::ios::binary | std::ios::trunc);
            history->partition->saveHistoryToFile(history->path);
        } catch (const std::exception& e) {
            history->error = base::NSErrorWithException(e);
        }
    });
    TWKModelTask::operations()->addOperation(writeHistory);
    try {
        statistics_->statistics.collect(*artwork_);
        artwork::SVGSerialization(*artwork_).save(*artworkPath_, &basePath_);
    } catch (const std::exception& e) {
        error_ = base::NSErrorWithException(e);
    }
    writeHistory->waitUntilFinished();
    if (!error_ && history->error)
        error_ = history->error;
}

void SavePageTask::preparePageViewData()
{
    // Before the drying animation moves again: the tiles still show what the writer wrote.
    drawViewRendition();
    restoreAnimation();
    if (!skipping() && artworkChanged_) {
        auto page = contents_->page();
        std::set<std::string> states;
        for (const std::string& name : page->allComponentNamesWithPrefix(kStatePrefix))
            states.insert(name);
        if (artworkView_) {
            newUndoStates_ = ns::Dictionary::create();
            oldUndoStates_ = states;
            const bool written =
                artworkView_->enumerateStates([this](const std::string& name, const std::optional<std::string>& path) {
                    if (path) {
                        newUndoStates_->setObject(*path, name);
                        return;
                    }
                    for (auto it = oldUndoStates_->begin(); it != oldUndoStates_->end();)
                        it = startsWith(*it, name) ? oldUndoStates_->erase(it) : std::next(it);
                });
            if (!written) {
                // A state the engine could not write would leave the history without it: keep the stored ones.
                newUndoStates_ = nullptr;
                oldUndoStates_.reset();
                error_ = failure(512, "The layer states could not be written.");
            }
        } else {
            oldUndoStates_ = states;
        }
    }
    performStep(selector(&SavePageTask::commitPageData, "commitPageData"));
}

void SavePageTask::setCompatibilityMetadataForPage()
{
    auto page = contents_->page();
    auto metadata = page ? page->metadata() : nullptr;
    if (!metadata)
        return;
    int level = statistics_->statistics.compatibility();
    if (level > 5)
        level = 0;
    const std::int64_t version = versionForCompatibility(level);
    if (version > Model::projectVersionWithBrush())
        metadata->setObject(version, "compatible");
    else
        metadata->removeObjectForKey("compatible");
}

void SavePageTask::commitPageData()
{
    if (skipping()) {
        performStep(selector(&SavePageTask::prepareRendition, "prepareRendition"));
        return;
    }
    auto page = contents_->page();
    auto project = contents_->project();
    if (!page || !project) {
        error_ = pageMissing();
        performStep(selector(&SavePageTask::prepareRendition, "prepareRendition"));
        return;
    }
    auto brushes = contents_->brushesManager();
    if (artworkChanged_) {
        auto used = ns::Array::create();
        for (const std::string& guid : statistics_->statistics.brushGUIDs())
            used->addObject(guid);
        page->metadata()->setObject(ns::Dictionary::create({{"used", used}}), "brushes");
        setCompatibilityMetadataForPage();
        updateProjectVersionMetadata(project, brushes && brushes->hasBrushes());
        project->setNeedsSave(true);
    }
    auto add = [&](const std::string& file, const std::string& type, const std::string& name) {
        auto component = page->addComponentWithFile(file, type, name);
        if (!component && !error_)
            error_ = componentFailed(name);
        project->setNeedsSave(true);
        return component;
    };
    if (artworkPath_)
        add(*artworkPath_, PageContents::artworkSVGMimetype(), PageContents::artworkSVGFilename());
    if (!error_ && historyPath_)
        add(*historyPath_, PageContents::historyMimetype(), PageContents::historyFilename());
    if (!error_ && oldUndoStates_ && !oldUndoStates_->empty()) {
        for (const std::string& name : *oldUndoStates_)
            page->removeComponentWithName(name);
        project->setNeedsSave(true);
    }
    if (!error_ && newUndoStates_ && !newUndoStates_->empty()) {
        for (const std::string& name : newUndoStates_->allKeys()) {
            auto component =
                add(*newUndoStates_->objectForKey(name).string(), PageContents::artworkStateMimetype(), name);
            if (!component)
                break;
            newUndoStates_->setObject(component->filePath().value_or(""), name);
        }
        if (!error_ && artworkView_)
            artworkView_->updateStates(newUndoStates_);
    }
    if (!error_ && artworkChanged_) {
        if (auto blank = blankRenditionPNG())
            if (ns::ErrorPtr thumbnailError = page->setThumbnailPNG(*blank))
                error_ = thumbnailError;
        if (auto rendition = contents_->rendition())
            rendition->clearCache();
        project->setNeedsSave(true);
    }
    if (!error_ && project->needsSave()) {
        contents_->setEverSaved(true);
        contents_->setRevisionCount(contents_->revisionCount() + 1);
        error_ = ProjectOperations::saveProject(project, !updateRendition_);
        // The backup is the only other copy of the drawing until the project is saved.
        if (!error_)
            if (auto autosave = AutoSaveManager::instance())
                autosave->savedPage(contents_);
    }
    performStep(selector(&SavePageTask::prepareRendition, "prepareRendition"));
}

void SavePageTask::prepareRendition()
{
    if (!skipping() && updateRendition_ && !viewRendition_) {
        auto image = earlyRendition_ ? std::move(earlyRendition_) : drawRendition();
        if (image)
            if (auto rendition = contents_->rendition())
                rendition->setImage(image);
    }
    performStep(selector(&SavePageTask::commitRendition, "commitRendition"));
}

std::shared_ptr<const cg::Image> SavePageTask::drawRendition()
{
    std::shared_ptr<const cg::Image> image;
    std::shared_ptr<RenditionDataProvider> provider;
    try {
        if (artworkView_)
            provider = artworkView_->createRenditionDataProvider();
        artwork::Renditions renditions(*contents_->artwork(), provider ? provider->getViewData() : nullptr);
        graphics::AllGraphics all;
        image = renditions.getImage(geom::Affinity<float>::identity(), 1024, 768, 1.0f, "", all);
    } catch (const std::exception& e) {
        error_ = base::NSErrorWithException(e);
    }
    if (provider)
        provider->invalidate();
    return image;
}

void SavePageTask::commitRendition()
{
    if (!skipping() && updateRendition_ && !viewRendition_) {
        if (auto rendition = contents_->rendition()) {
            if (encodeRendition_)
                encodeRendition_->waitUntilFinished();
            const bool encoded = encodedRendition_ && !encodedRendition_->png.empty() &&
                                 encodedRendition_->image == rendition->getImage();
            error_ = encoded ? rendition->saveImagePNG(encodedRendition_->png) : rendition->saveImage();
        }
        if (auto project = contents_->project())
            project->setNeedsSave(true);
    }
    performStep(selector(&SavePageTask::collectBrushDefinitions, "collectBrushDefinitions"));
}

void SavePageTask::collectBrushDefinitions()
{
    if (!skipping()) {
        auto brushes = contents_->brushesManager();
        if (closing_ && brushes)
            brushes->collectUnused();
        updateProjectVersionMetadata(contents_->project(), brushes && brushes->hasBrushes());
    }
    performStep(selector(&SavePageTask::completeSave, "completeSave"));
}

void SavePageTask::completeSave()
{
    auto project = contents_->project();
    // With the rendition still being drawn, its task saves and uploads the project once it is stored.
    if (!error_ && !isCancelled() && project && project->needsSave() && !viewRendition_)
        error_ = ProjectOperations::saveProject(project, true);
    if (error_ || isCancelled()) {
        if (auto rendition = contents_->rendition())
            rendition->revertImage(true);
    } else if (!recovering_) {
        AnalyticService::trackWorkflow("Page-Workflow", "closed", std::nullopt, std::nullopt, pageAnalytics());
        if (firstSave_ && (artworkChanged_ || projectNeedsSave_ || updateRendition_)) {
            AnalyticService::trackWorkflow("Page-Workflow", "firstSave", std::nullopt, std::nullopt);
            auto model = Model::instance();
            auto state = model && model->appData() ? model->appData()->appState() : nullptr;
            if (state && !state->doNotShowAppRatingAlert())
                state->setNumberOfPageSavesSinceLastAppRatingAlert(state->numberOfPageSavesSinceLastAppRatingAlert() +
                                                                   1);
        }
    }
    performStep(selector(&SavePageTask::saveDone, "saveDone"));
}

void SavePageTask::saveDone()
{
    // The writer cleared the changed flag; without it the next save would not write the drawing again.
    if (error_ && artwork_)
        artwork_->setChanged(true);
    if (closing_) {
        // After a failed save the backup is the only copy of the drawing: it stays for the next launch.
        if (auto autosave = AutoSaveManager::instance())
            autosave->unregisterPage(contents_, /*keepBackup=*/bool(error_));
        if (artworkView_)
            artworkView_->detachPage();
    }
    // What the project did not take in is left in the temporary folder.
    auto files = ns::FileManager::defaultManager();
    for (const auto& temporary : {artworkPath_, historyPath_})
        if (temporary && files->fileExistsAtPath(*temporary))
            files->removeItemOrLog(*temporary);
    contents_->setTaskCount(contents_->taskCount() - 1);
    if (viewRendition_) {
        const bool store = !error_ && !isCancelled();
        TWKModelTaskQueue::mainQueue()->scheduleTask(std::make_shared<StoreClosedPageRendition>(
            std::move(viewRendition_), contents_, store ? std::move(responder_) : nullptr, store));
    }
    if (error_) {
        error_ = saveFailed(error_);
        if (responder_)
            responder_->fault(error_);
    } else if (responder_) {
        responder_->result(std::any());
    }
    contents_ = nullptr;
    artworkView_ = nullptr;
    performStep(finishSelector());
}

ns::DictionaryPtr SavePageTask::pageAnalytics() const
{
    const auto& s = statistics_->statistics;
    return ns::Dictionary::create({
        {"rvq.mobile.event.att.revisionCount", contents_ ? contents_->revisionCount() : 0},
        {"rvq.mobile.event.att.pencilStrokes", s.pencilStrokes()},
        {"rvq.mobile.event.att.penStrokes", s.penStrokes()},
        {"rvq.mobile.event.att.markerStrokes", s.markerChiselStrokes()},
        {"rvq.mobile.event.att.brushStrokes", s.markerBrushStrokes()},
        {"rvq.mobile.event.att.voruzaBrushStrokes", s.brushesStrokes()},
        {"rvq.mobile.event.att.eraserStrokes", s.eraserStrokes()},
        {"rvq.mobile.event.att.totalStrokes", s.totalStrokes()},
        {"rvq.mobile.event.att.images", s.images()},
    });
}
