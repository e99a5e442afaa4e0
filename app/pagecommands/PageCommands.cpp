/*
 * Runs the commands on the open page and on the pages of the focused project, with the shared
 * Model holding what is open. Opening installs fresh contents, switches to drawing mode and then
 * fetches; closing saves, unloads and returns to the organizer. Commands that change the page list
 * first drain the main task queue, then edit the project and save it with an upload. Recovery of a
 * backup works on contents of its own, with the autosave manager stopped until the recovery task
 * answers.
 */
#include "app/pagecommands/PageCommands.h"

#include "app/autosave/AutoSaveManager.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectBrushesManager.h"
#include "app/page/ProjectOperations.h"
#include "app/pagecommands/AutoSaveBackup.h"
#include "app/pagecommands/FetchPageTask.h"
#include "app/pagecommands/PageRecoveryTask.h"
#include "app/pagecommands/SavePageTask.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/Fault.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"

#include <filesystem>

namespace {

// The page metadata key of its portfolio work in progress.
constexpr const char kFolivoWIPKey[] = "folivoWIPKey";

// An empty handler means the real recovery runs. The static is made on first use, so it does not
// depend on the initialisation order of other files.
PageCommands::RecoverBackupsHandler& recoverHandler()
{
    static PageCommands::RecoverBackupsHandler h;
    return h;
}

std::shared_ptr<TWKProjectAsset> focusedProject()
{
    auto model = Model::instance();
    return model ? TWKProjectAssetBehind(model->project()) : nullptr;
}

// Blocks the caller until queued fetches and saves have ended, so that none of them works on a
// page while the page list changes under it.
void drainTasks()
{
    TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
}

// A failure is only presented: nothing here rolls back the change already made to the project.
void saveWithUpload(const std::shared_ptr<TWKProjectAsset>& project, const std::string& message)
{
    if (ns::ErrorPtr error = ProjectOperations::saveProject(project, true))
        AnyCommand::presentError(twk::NSCommandFailed(message, error));
}

void setMode(AppMode mode)
{
    auto model = Model::instance();
    if (model && model->appMode() != mode)
        model->setAppMode(mode);
}

} // namespace

// Everything that can throw while building the contents and edit state runs before the model is
// touched, so a failure there leaves the page that was open in place.
ns::ErrorPtr PageCommands::load(const std::shared_ptr<TWKDocumentAsset>& page)
{
    auto model = Model::instance();
    if (!page || !model)
        return nullptr;
    try {
        auto placeholder = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        placeholder->setChanged(false);
        auto contents = PageContents::initWithPage(page, model->pageRenditions());
        auto editState = PageEditState::createWithContents(contents);
        contents->setArtwork(std::move(placeholder));
        if (auto open = model->pageContents())
            open->setStatus(PageContents::Status::Closed);
        model->setPageContents(contents);
        model->setPageEditState(editState);
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

void PageCommands::unload()
{
    auto model = Model::instance();
    if (!model || !model->pageContents())
        return;
    // The status is set while the model still has the contents: a fetch in progress observes it
    // and cancels. A save task holds its own pointer to the contents, so clearing the model does
    // not take them away from it.
    model->pageContents()->setStatus(PageContents::Status::Closed);
    model->setPageContents(nullptr);
    model->setPageEditState(nullptr);
}

// Failures of the fetch itself go to the error responder, not to the return value; when async is
// true the call returns before the task has finished.
ns::ErrorPtr PageCommands::fetchAsync(bool async)
{
    auto model = Model::instance();
    if (!model || !model->pageContents() || !model->pageEditState())
        return nullptr;
    auto task = FetchPageTask::initForPage(model->pageContents(), model->pageEditState(), model->pageArtworkView(),
                                           errorResponder(nullptr));
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
    return nullptr;
}

void PageCommands::saveAsync(bool async, bool closing)
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    // A page whose fetch has not ended has nothing to save yet.
    if (!contents || contents->status() == PageContents::Status::Loading)
        return;
    auto task = SavePageTask::initForPage(contents, model->pageArtworkView(), errorResponder(nullptr));
    task->setRecovering(false);
    // A closing save also collects the unused brushes, unregisters the page from autosave and
    // detaches the view.
    task->setClosing(closing);
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

void saveCurrentPage(bool async)
{
    auto model = Model::instance();
    if (!model)
        return;
    if (auto editState = model->pageEditState(); editState && editState->editInProgress())
        return;
    PageCommands::saveAsync(async, false);
}

void PageCommands::openPageWithGuid(const std::string& guid, bool async)
{
    auto model = Model::instance();
    // An open page is not replaced: the caller has to close it first, otherwise the call does
    // nothing.
    if (!model || model->pageContents())
        return;
    auto project = focusedProject();
    auto page = project ? project->documentWithGuid(guid) : nullptr;
    if (!page)
        return;
    if (model->appData())
        model->appData()->save();
    if (ns::ErrorPtr error = load(page)) {
        // Contents that cannot be made open no page: the user hears why and stays where they were,
        // rather than in a drawing mode with nothing to draw on.
        presentError(error);
        return;
    }
    setMode(AppMode::Drawing);
    // The fetch takes the contents and edit state from the model, so it can only follow a load
    // that succeeded.
    if (ns::ErrorPtr error = fetchAsync(async))
        presentError(error);
}

void PageCommands::closePage(bool async)
{
    auto model = Model::instance();
    if (!model || !model->pageContents())
        return;
    if (auto editState = model->pageEditState(); editState && editState->editInProgress())
        return;
    // The save must be created before the unload, because it reads the contents and the view from
    // the model. A page that is still loading gets no save, and the unload then cancels its fetch.
    saveAsync(async, true);
    unload();
    if (model->appMode() != AppMode::Organizer) {
        model->setAppMode(AppMode::Organizer);
        if (auto context = TWKAssetContextBehind(model->assetContext()))
            context->updateAssets();
    }
}

void PageCommands::createPage(const std::string& name)
{
    auto project = focusedProject();
    if (!project)
        return;
    drainTasks();
    // An exception ends the command before the save, so a failed insertion is reported once and
    // uploads nothing.
    try {
        if (auto page = project->insertDocumentAtIndex(0))
            page->setName(name);
    } catch (const std::exception& e) {
        presentError(twk::NSCommandFailed("$$$/PageCommands/Create/Failed=Failed to create new page",
                                          base::NSErrorWithException(e)));
        return;
    }
    saveWithUpload(project, "$$$/PageCommands/Create/Failed=Failed to create new page");
}

void PageCommands::removePagesWithGuids(const std::vector<std::string>& guids)
{
    auto project = focusedProject();
    if (guids.empty() || !project)
        return;
    drainTasks();
    auto model = Model::instance();
    // Removing both pages of a two-page project leaves one page after the first pass and none
    // after the second, which then adds a blank page at once. The project ends with one page, and
    // the new one is not in the list of guids to remove.
    for (const std::string& guid : guids) {
        auto page = project->documentWithGuid(guid);
        if (!page)
            continue;
        project->removeDocument(page);
        if (auto renditions = model->pageRenditions())
            if (auto rendition = renditions->getRendition(page))
                rendition->documentWasRemoved();
        // A project never has zero pages.
        if (project->documentCount() == 0)
            if (auto fresh = project->addDocument())
                fresh->setName(AppDataConstants::documentPrefix());
    }
    // Runs after the removals, so that brushes used only by the removed pages can go too, and
    // hasBrushes below tells what is left.
    auto brushes = ProjectBrushesManager::initForProject(project);
    if (brushes)
        brushes->collectUnused();
    // The version is worked out again from the remaining pages, so it can drop when the page that
    // needed the highest one is gone.
    updateProjectVersionMetadata(project, brushes && brushes->hasBrushes());
    setMode(AppMode::Project);
    saveWithUpload(project, "$$$/PageCommands/Delete/Failed=Failed to delete page");
}

void PageCommands::duplicatePagesWithGuids(const std::vector<std::string>& guids)
{
    auto project = focusedProject();
    if (guids.empty() || !project)
        return;
    drainTasks();
    // A guid that is listed twice yields two copies, and an unknown one is skipped without an
    // error.
    for (const std::string& guid : guids) {
        auto page = project->documentWithGuid(guid);
        if (!page)
            continue;
        // The copy is not linked to the source page's published work in progress.
        if (auto copy = project->duplicateDocument(page))
            copy->metadata()->removeObjectForKey(kFolivoWIPKey);
    }
    setMode(AppMode::Project);
    saveWithUpload(project, "$$$/PageCommands/Duplicate/Failed=Failed to duplicate pages");
}

void PageCommands::movePageAtIndex(std::int64_t from, std::int64_t toIndex)
{
    auto project = focusedProject();
    // Moving a page onto its own position, such as 2 to 2, returns here without draining the queue
    // or uploading.
    if (!project || from == toIndex)
        return;
    drainTasks();
    project->moveDocumentAtIndex(from, toIndex);
    saveWithUpload(project, "$$$/PageCommands/Move/Failed=Failed to move page");
}

void PageCommands::beginSharing()
{
    if (auto model = Model::instance())
        model->setSharingInProgress(true);
}

void PageCommands::endSharing()
{
    if (auto model = Model::instance())
        model->setSharingInProgress(false);
}

// Passing an empty function brings the real recovery back.
void PageCommands::setRecoverBackupsHandler(RecoverBackupsHandler h)
{
    recoverHandler() = std::move(h);
}

// Every path answers the responder if there is one: with an empty result when there is nothing to
// recover, otherwise from the callbacks of the recovery task.
void PageCommands::recoverBackups(const TWKCommandResponderPtr& responder)
{
    if (recoverHandler()) {
        recoverHandler()(responder);
        return;
    }
    auto none = [&] {
        if (responder)
            responder->result(std::any());
    };
    auto manager = AutoSaveManager::instance();
    auto model = Model::instance();
    auto backups = manager ? manager->getBackups() : nullptr;
    // Only a single backup is recovered; with none, or with two, the call answers at once and
    // leaves the files alone.
    if (!model || !backups || backups->count() != 1) {
        none();
        return;
    }
    // A backup whose names are not what the writer writes counts as none.
    auto backup = AutoSaveBackup::fromEntry(backups->objectAtIndex(0));
    if (!backup) {
        none();
        return;
    }
    const std::string svgPath = (std::filesystem::path(manager->backUpPath()) / backup->svgName).string();

    // The project is looked up by the guid in the backup, since it need not be the focused one.
    auto context = TWKAssetContextBehind(model->assetContext());
    auto collection = context ? context->rootCollection() : nullptr;
    auto project = collection
                       ? std::dynamic_pointer_cast<TWKProjectAsset>(collection->assetWithGuid(backup->projectGuid))
                       : nullptr;
    auto page = project ? project->documentWithGuid(backup->pageGuid) : nullptr;
    if (!page) {
        // The files stay: the page may come back with a download.
        none();
        return;
    }

    // Remembered so that a manager that was not running before is not started by the recovery.
    const bool wasStarted = manager->isStarted();
    manager->stop();
    auto presenter = errorResponder(responder);
    // The fault callback needs the recovery task, which is created only after the callback, so it
    // reads it through this shared slot. The pointer inside is weak because the task owns the
    // callback, and a strong one would form a cycle.
    auto task = std::make_shared<std::weak_ptr<PageRecoveryTask>>();
    auto finished = [manager, wasStarted, backups](bool removeBackup) {
        if (wasStarted)
            manager->start();
        if (removeBackup)
            manager->removeBackups(backups);
    };
    auto recovery = PageRecoveryTask::initForPage(page, model->pageRenditions(),
                                                  TWKCommandResponder::withResult(
                                                      [finished, presenter](const std::any&) {
                                                          finished(true);
                                                          if (presenter)
                                                              presenter->result(std::any());
                                                      },
                                                      [finished, presenter, task](const ns::ErrorPtr& error) {
                                                          // A backup that was read but not saved into its project stays
                                                          // for the next launch.
                                                          auto failed = task->lock();
                                                          // After a failed fetch saveFailed is false, so the
                                                          // backup is removed; after a failed save it is true
                                                          // and the backup stays. The lock succeeds because
                                                          // the task keeps itself alive while it answers.
                                                          finished(!(failed && failed->saveFailed()));
                                                          if (presenter)
                                                              presenter->fault(error);
                                                      }));
    *task = recovery;
    // Both must be set before execute, which passes them on to the fetch.
    recovery->setComponents(backup->components);
    recovery->setSvgPath(svgPath);
    recovery->execute();
}
