/*
 * Runs the organizer's project actions against the shared model and turns failures into presented
 * errors. Creating and renaming go through ProjectOperations, while removal is done here: it moves
 * the focus to a neighbour, clears the project's renditions and then takes the project out of its
 * collection. Without a model, or in another mode, creating, removing and focusing return
 * silently.
 */
#include "app/page/ProjectCommands.h"

#include "app/model/Model.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectOperations.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"

namespace {

std::shared_ptr<Model> organizerModel()
{
    auto model = Model::instance();
    return model && model->appMode() == AppMode::Organizer ? model : nullptr;
}

void presentFailure(const char* message, const ns::ErrorPtr& error)
{
    AnyCommand::presentError(twk::NSCommandFailed(message, error));
}

} // namespace

void ProjectCommands::create(const std::string& name)
{
    if (!organizerModel())
        return;
    if (auto error = ProjectOperations::createProjectWithName(name, true))
        presentFailure("$$$/ProjectCommands/Create/Failed=Failed to create new project", error);
}

void ProjectCommands::remove()
{
    auto model = organizerModel();
    if (!model)
        return;
    auto handle = model->project();
    auto project = TWKProjectAssetBehind(handle);
    auto collection = project ? project->parentCollection() : nullptr;
    if (!collection)
        return;
    // Queued work finishes before the count and index are read, so both describe the list the
    // removal acts on.
    TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();

    std::shared_ptr<TWKProjectAsset> next;
    const std::int64_t count = collection->assetCount();
    const std::int64_t index = collection->indexOfAsset(project);
    if (count > 1 && index != TWKCollectionAsset::kNotFound) {
        // The next project takes the focus, or the one before when the last goes: of 4 projects,
        // index 1 gives 2 and index 3 gives 2. A lone project leaves `next` null.
        const std::int64_t nextIndex = index == count - 1 ? index - 1 : index + 1;
        next = std::dynamic_pointer_cast<TWKProjectAsset>(collection->assetAtIndex(nextIndex));
    }
    model->setProject(TWKProjectAssetHandle(next));
    if (auto renditions = model->pageRenditions())
        renditions->clearRenditionsForProject(project);
    if (auto error = collection->removeAsset(project)) {
        // The handle was taken before the focus moved, so a failed removal can put it back;
        // cleared renditions are made again on request.
        model->setProject(handle);
        presentFailure("$$$/ProjectCommands/Delete/Failed=Failed to remove project", error);
    }
}

void ProjectCommands::setProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    if (auto model = organizerModel())
        model->setProject(TWKProjectAssetHandle(project));
}

bool ProjectCommands::renameProject(const std::shared_ptr<TWKProjectAsset>& project, const std::string& newName)
{
    ns::ErrorPtr error;
    bool renamed = ProjectOperations::renameProject(project, newName, &error);
    // Tests the error, not the result: an invalid name gives false without an error and so shows
    // no message.
    if (error)
        presentFailure("$$$/ProjectCommands/Rename/Failed=Failed to rename project", error);
    return renamed;
}

void ProjectCommands::startScrolling()
{
    auto model = Model::instance();
    if (model && !model->projectsScrolling())
        model->setProjectsScrolling(true);
}

void ProjectCommands::stopScrolling()
{
    auto model = Model::instance();
    if (model && model->projectsScrolling())
        model->setProjectsScrolling(false);
}
