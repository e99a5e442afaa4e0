#include "app/pagecommands/SavePageTask.h"

#include "app/analytics/AnalyticService.h"
#include "app/autosave/AutoSaveManager.h"
#include "app/drawing/PageArtworkView.h"
#include "app/drawing/PageRenditionDataProvider.h"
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
#include "kit/Paths.h"
#include "kit/TWKCommandError.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/ImageIO.h"

#include <fstream>
#include <mutex>

// The rendition's PNG bytes, written by the encoding operation and read on the main thread once it finished.
struct SavePageTask::EncodedRendition {
    std::shared_ptr<const cg::Image> image;
    std::vector<std::uint8_t> png; // empty when the encoder failed: the plain save reports it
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
    if (updateRendition_) {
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

void SavePageTask::writePageContents()
{
    try {
        statistics_->statistics.collect(*artwork_);
        artwork::SVGSerialization(*artwork_).save(*artworkPath_, &basePath_);
        auto files = ns::FileManager::defaultManager();
        if (files->fileExistsAtPath(*historyPath_))
            files->removeItemOrLog(*historyPath_);
        std::ofstream(*historyPath_, std::ios::binary | std::ios::trunc);
        auto& layer = artwork_->layers().childAt(1);
        auto* partition = dynamic_cast<artwork::Partition*>(layer.collective());
        if (!partition)
            throw std::logic_error("drawing layer without partition");
        partition->saveHistoryToFile(*historyPath_);
    } catch (const std::exception& e) {
        error_ = base::NSErrorWithException(e);
    }
}

void SavePageTask::preparePageViewData()
{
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
    if (!skipping() && updateRendition_) {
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
    if (!skipping() && updateRendition_) {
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
    if (!error_ && !isCancelled() && project && project->needsSave())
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
    if (error_) {
        if (error_->domain() != twk::kCommandErrorDomain)
            error_ = twk::NSCommandFailed("$$$/EditPageHandler/SaveFailed=Could not save the page.", error_);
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
