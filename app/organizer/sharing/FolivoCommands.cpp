/*
 * Connects local pages and projects with their published counterparts. Ids of works in progress
 * are kept in page metadata through saveWipId, and ids of published projects go through the model
 * in saveProjectId. Each then either marks the project as needing a save or saves it at once,
 * depending on whether it is open. Renaming and the unread-comment update work through network
 * replies, which hold projects only weakly and so tolerate one that has gone away meanwhile.
 */
#include "app/organizer/sharing/FolivoCommands.h"

#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectOperations.h"
#include "app/organizer/sharing/PublishProject.h"
#include "app/page/ProjectPage.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "publish/VoruzaPublish.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/people/VoruzaPublishNotification.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/Scanner.h"
#include "publish/base/content/VoruzaPublishContent.h"

std::string FolivoConstants::voruzaPublishFacebookAppID()
{
    return ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoFacebookAppID);
}

std::int64_t FolivoConstants::galleryProjectCollectionId()
{
    auto account = TWKAccountModel::instance();
    // The condition covers the account as well, so a missing account gives 277.
    return account && account->environment() == TWKEnvironment(1) ? 173 : 277;
}

// A failed or incomplete publication changes nothing. The rename is asked for only while the
// project's name still equals the constant, so a name chosen by the user is kept.
void FolivoCommands::publishWipCompleted(bool completed, const std::shared_ptr<ProjectPage>& projectPage,
                                         const ns::Value& wipId, const ns::ErrorPtr& error)
{
    if (!projectPage || error || !completed || wipId.isNull())
        return;
    saveWipId(wipId, projectPage->page());
    auto project = projectPage->project();
    if (project && project->name() == AppDataConstants::pellocBookPrefix())
        FolivoOperations::renameProjectFromPublishedWip(project, wipId);
}

void FolivoCommands::clearWipId(const std::shared_ptr<PageContents>& contents)
{
    // A null id is saveWipId's request to remove the stored one.
    if (contents)
        saveWipId(ns::Value(), contents->page());
}

// The id takes one of two ways: through the open page's contents, or directly into the metadata of
// any other page. Whether the project is then marked or saved depends on the project being open,
// not the page.
void FolivoCommands::saveWipId(const ns::Value& wipId, const std::shared_ptr<TWKDocumentAsset>& page)
{
    auto metadata = page ? page->metadata() : nullptr;
    if (!metadata)
        return;
    // Ids are the same when their integer values are; a missing one counts as 0.
    auto integer = [](const ns::Value& v) -> long long {
        // The text "42" and the number 42 both give 42, so an id that merely changed its form is
        // not saved again.
        const std::string* text = v.string();
        return text ? ns::stringLongLongValue(*text) : v.isNumber() ? v.integerValue() : 0;
    };
    // Clearing a page that has no id also ends here, as 0 equals 0, and causes no save.
    if (integer(metadata->objectForKey(FolivoConstants::folivoWIPKey())) == integer(wipId))
        return;
    auto project = page->parentProject();
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    auto openDocument = contents ? contents->page() : nullptr;
    const bool openProject = openDocument && openDocument->parentProject() == project;
    // A project that is not open is saved directly further down, so queued tasks finish before its
    // metadata changes.
    if (!openProject)
        if (auto queue = TWKModelTaskQueue::mainQueue())
            queue->waitUntilAllTasksAreFinished();
    // Compared by guid, so the open page is recognised even when a different object stands for it.
    if (openDocument && openDocument->guid() == page->guid()) {
        // The open page writes the id with its next save.
        contents->setWipId(wipId);
    } else if (wipId.isNull()) {
        // Taking the key out lets updateWipsUnreadState pass over this page.
        metadata->removeObjectForKey(FolivoConstants::folivoWIPKey());
    } else {
        metadata->setObject(wipId, FolivoConstants::folivoWIPKey());
    }
    // A page without a parent project keeps the changed metadata, but there is nothing to save.
    if (!project)
        return;
    if (openProject) {
        project->setNeedsSave(true);
    } else if (ns::ErrorPtr failed = ProjectOperations::saveProject(project, true)) {
        ns::logError("the work in progress's id was not saved: " + failed->description());
    }
}

namespace {

// A missing title, or one of only spaces and tabs, leaves the project's name alone. Otherwise the
// blanks at both ends go: in "  Sea birds " the first index is 2 and the last 10, so 9 characters
// are kept.
void renameFromTitle(const std::shared_ptr<TWKProjectAsset>& project, const std::optional<std::string>& title)
{
    if (!project || !title)
        return;
    const auto first = title->find_first_not_of(" \t");
    if (first == std::string::npos)
        return;
    const auto last = title->find_last_not_of(" \t");
    ns::ErrorPtr ignored; // the rename's own failure is not the publication's
    (void)ProjectOperations::renameProject(project, title->substr(first, last - first + 1), &ignored);
}

// One comment-state update at a time, process-wide; main thread.
bool unreadUpdateRunning = false;

} // namespace

void FolivoCommands::publishProjectWithViewController(const std::shared_ptr<ui::ViewController>& viewController)
{
    auto account = TWKAccountModel::instance();
    // Without a signed-in, online account the call ends silently, before anything is configured.
    if (!account || !account->isAuthenticatedAndOnline())
        return;
    VoruzaPublish::sharedInstance().setFacebookAppId(FolivoConstants::voruzaPublishFacebookAppID());
    auto model = Model::instance();
    PublishProject::instance()->publish(model ? TWKProjectAssetBehind(model->project()) : nullptr,
                                        model ? model->pageRenditions() : nullptr, viewController);
}

void FolivoCommands::clearPublishedAssetId()
{
    auto model = Model::instance();
    FolivoOperations::saveProjectId(ns::Value(), model ? TWKProjectAssetBehind(model->project()) : nullptr);
}

// Asks for the unread count of each page with a stored id and hands the model two sets of page
// guids once all replies are in. A call made while an update is running is dropped, not queued.
void FolivoCommands::updateWipsUnreadState()
{
    if (unreadUpdateRunning)
        return;
    auto model = Model::instance();
    auto handle = model ? model->project() : nullptr;
    auto project = TWKProjectAssetBehind(handle);
    struct Update {
        std::set<std::string> unread, none;
        int pending = 0;
    };
    // Shared by all reply handlers, which run on after this method has returned.
    auto update = std::make_shared<Update>();
    std::vector<std::pair<std::string, ns::Value>> asked;
    for (std::int64_t i = 0; project && i < project->documentCount(); ++i) {
        auto page = project->documentAtIndex(i);
        auto metadata = page ? page->metadata() : nullptr;
        if (!metadata || !metadata->containsKey(FolivoConstants::folivoWIPKey()))
            continue;
        const ns::Value id = metadata->objectForKey(FolivoConstants::folivoWIPKey());
        if (!id.isNull())
            asked.emplace_back(page->guid(), id);
    }
    // With nothing to ask, both sets are emptied at once, so marks from an earlier project do not
    // linger.
    if (asked.empty()) {
        if (model) {
            model->setWipsWithUnreadComments(std::make_shared<std::set<std::string>>());
            model->setWipsWithNoUnreadComments(std::make_shared<std::set<std::string>>());
        }
        return;
    }
    unreadUpdateRunning = true;
    // The full count is set before the first request goes out, so even an immediate reply cannot
    // finish the update early.
    update->pending = int(asked.size());
    // Remembers which project was asked about without keeping it alive.
    std::weak_ptr<TWKAnyProjectAsset> began = handle;
    for (const auto& [guid, id] : asked) {
        VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(
            id, [update, began, guid = guid](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                // A reply without a count says nothing about the page: it joins neither set.
                if (response->isSuccessful()) {
                    const std::int64_t count = VoruzaPublishIntegerValue(response->result.value());
                    if (count > 0)
                        update->unread.insert(guid);
                    else if (count == 0)
                        update->none.insert(guid);
                }
                // Failed replies count down too, otherwise the running flag would never be
                // cleared. With three pages the first two replies leave 2 and 1 and return; the
                // third goes on to publish the sets.
                if (--update->pending > 0)
                    return;
                unreadUpdateRunning = false;
                auto model = Model::instance();
                auto start = began.lock();
                // The answers of a project that is no longer focused are dropped.
                if (model && start && model->project() == start) {
                    model->setWipsWithUnreadComments(std::make_shared<std::set<std::string>>(update->unread));
                    model->setWipsWithNoUnreadComments(std::make_shared<std::set<std::string>>(update->none));
                }
            });
    }
}

void FolivoOperations::saveProjectId(const ns::Value& projectId, const std::shared_ptr<TWKProjectAsset>& project)
{
    auto model = Model::instance();
    if (!project || !model)
        return;
    if (auto queue = TWKModelTaskQueue::mainQueue())
        queue->waitUntilAllTasksAreFinished();
    auto handle = TWKProjectAssetHandle(project);
    // When the model returns false, nothing is saved.
    if (!model->setPublishedAssetId(projectId, handle))
        return;
    const AppMode mode = model->appMode();
    // Only the focused project in one of these two modes is left for a later save. In any other
    // mode even the focused project is saved at once.
    if ((mode == AppMode::Drawing || mode == AppMode::Image) && model->project() == handle) {
        project->setNeedsSave(true);
    } else if (ns::ErrorPtr failed = ProjectOperations::saveProject(project, true)) {
        ns::logError("the published project's id was not saved: " + failed->description());
    }
}

void FolivoOperations::renameProjectFromPublishedProject(const std::shared_ptr<TWKProjectAsset>& project,
                                                         const ns::Value& projectId)
{
    // The request does not keep the project alive; if it is gone when the reply comes,
    // renameFromTitle gets null and does nothing.
    std::weak_ptr<TWKProjectAsset> weak = project;
    VoruzaPublishProject::projectWithId(
        projectId, [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // This inner project is the published one and supplies the title; the local project to
            // rename comes from the weak pointer.
            if (auto project = response->successful ? response->result.modelAs<VoruzaPublishProject>() : nullptr)
                renameFromTitle(weak.lock(), project->title);
        });
}

void FolivoOperations::renameProjectFromPublishedWip(const std::shared_ptr<TWKProjectAsset>& project,
                                                     const ns::Value& wipId)
{
    std::weak_ptr<TWKProjectAsset> weak = project;
    VoruzaPublishWorkInProgress::wipWithId(
        wipId, [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // An unsuccessful reply yields null here and leaves the name unchanged.
            if (auto wip = response->successful ? response->result.modelAs<VoruzaPublishWorkInProgress>() : nullptr)
                renameFromTitle(weak.lock(), wip->title);
        });
}
