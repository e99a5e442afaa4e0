/*
 * Keeps the publishing id stored with a page in step with the work in progress it was published
 * as. A completed publish and a clear both end in saveWipId, which changes either the open
 * PageContents or the page's metadata and then has the project saved. After a publish, a project
 * that still carries the name given at creation also fetches the work's title and takes it over.
 */
#include "app/organizer/FolivoCommands.h"

#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectOperations.h"
#include "app/page/ProjectPage.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "publish/base/VoruzaPublishContent.h"

std::string FolivoConstants::voruzaPublishFacebookAppID()
{
    return ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoFacebookAppID);
}

void FolivoCommands::publishWipCompleted(bool completed, const std::shared_ptr<ProjectPage>& projectPage,
                                         const ns::Value& wipId, const ns::ErrorPtr& error)
{
    // A null id must stop here, because saveWipId would take it as a request to remove the stored
    // one.
    if (!projectPage || error || !completed || wipId.isNull())
        return;
    saveWipId(wipId, projectPage->page());
    auto project = projectPage->project();
    if (project && project->name() == AppDataConstants::pellocBookPrefix())
        FolivoOperations::renameProjectFromPublishedWip(project, wipId);
}

void FolivoCommands::clearWipId(const std::shared_ptr<PageContents>& contents)
{
    if (contents)
        saveWipId(ns::Value(), contents->page());
}

void FolivoCommands::saveWipId(const ns::Value& wipId, const std::shared_ptr<TWKDocumentAsset>& page)
{
    auto metadata = page ? page->metadata() : nullptr;
    if (!metadata)
        return;
    // Ids are compared as integers, and whatever is not a number counts as 0. Clearing a page
    // without an id compares 0 with 0 and ends without a save; clearing one with id 57 goes on.
    const ns::Value& stored = metadata->objectForKey(FolivoConstants::folivoWIPKey());
    const std::int64_t before = stored.isNumber() ? stored.integerValue() : 0;
    const std::int64_t after = wipId.isNumber() ? wipId.integerValue() : 0;
    if (before == after)
        return;
    auto project = page->parentProject();
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    auto openDocument = contents ? contents->page() : nullptr;
    const bool openProject = openDocument && openDocument->parentProject() == project;
    // Tasks already queued finish before the metadata of a project that is not open is changed and
    // saved.
    if (!openProject)
        if (auto queue = TWKModelTaskQueue::mainQueue())
            queue->waitUntilAllTasksAreFinished();
    if (openDocument && openDocument->guid() == page->guid()) {
        // The open page writes the id with its next save.
        contents->setWipId(wipId);
    } else if (wipId.isNull()) {
        metadata->removeObjectForKey(FolivoConstants::folivoWIPKey());
    } else {
        metadata->setObject(wipId, FolivoConstants::folivoWIPKey());
    }
    if (!project)
        return;
    // The open project is only marked for its next save; another one is written at once, and a
    // failure is logged, not returned.
    if (openProject) {
        project->setNeedsSave(true);
    } else if (ns::ErrorPtr failed = ProjectOperations::saveProject(project, true)) {
        ns::logError("the work in progress's id was not saved: " + failed->description());
    }
}

void FolivoOperations::renameProjectFromPublishedWip(const std::shared_ptr<TWKProjectAsset>& project,
                                                     const ns::Value& wipId)
{
    // The answer comes later, so a project released in the meantime is neither kept alive nor
    // renamed.
    std::weak_ptr<TWKProjectAsset> weak = project;
    VoruzaPublishWorkInProgress::wipWithId(wipId, [weak](const VoruzaPublishWorkInProgress::Response& response) {
        auto project = weak.lock();
        if (!project || response.error || !response.result || !response.result->title)
            return;
        const std::string& title = *response.result->title;
        const auto first = title.find_first_not_of(" \t");
        if (first == std::string::npos)
            return;
        // For "  My Book " first is 2 and last is 8, so the 7 characters "My Book" become the
        // name.
        const auto last = title.find_last_not_of(" \t");
        ns::ErrorPtr ignored; // the rename's own failure is not the share's
        (void)ProjectOperations::renameProject(project, title.substr(first, last - first + 1), &ignored);
    });
}
