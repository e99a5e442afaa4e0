/*
 * Runs one project publication from the open pages to the recorded result. publish collects the
 * page images and either opens the editor at once for a project already published or first gathers
 * tags from the pages' works in progress, waiting at most 60 seconds. The kit then reports back
 * through the delegate methods, and completion and both failures end in donePublishProject. The
 * object is kept alive by a process-wide slot that donePublishProject empties, so methods that end
 * the publication hold their own reference first.
 */
#include "app/organizer/sharing/PublishProject.h"

#include "app/core/base/SuspendManager.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/organizer/sharing/FolivoCommands.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "kit/Localization.h"
#include "kit/TWKCommandError.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <algorithm>
#include <chrono>

namespace {

const char* const kPublishMessage = "$$$/FolivoCommands/PublishProject/Title=Could not publish a project";

// The publication that runs; dropped when it ends, so each starts afresh.
std::shared_ptr<PublishProject>& slot()
{
    static std::shared_ptr<PublishProject> p;
    return p;
}

} // namespace

// A null error shows nothing. An error already in the kit's command domain is shown as it is; any
// other is wrapped, so that the user reads the given message with the original error as its cause.
void PublishOperations::presentError(const ns::ErrorPtr& error, const std::string& message)
{
    if (!error)
        return;
    ns::ErrorPtr shown = error;
    if (error->domain() != twk::kCommandErrorDomain)
        shown = twk::NSCommandFailed(twk::LocalizeZString(message), error);
    TWKAnyCommand::presentError(shown);
}

ns::ErrorPtr PublishOperations::timeoutError()
{
    return ns::Error::create(
        kErrorDomain, kTimeoutCode,
        ns::Dictionary::create(
            {{ns::kLocalizedDescriptionKey,
              twk::LocalizeZString("$$$/FolivoCommands/PublishProject/Timeout=Operation timed out.")}}));
}

std::shared_ptr<PublishProject> PublishProject::instance()
{
    if (!slot())
        slot() = std::make_shared<PublishProject>();
    return slot();
}

// Unlike instance, creates nothing, so the result is null between publications.
std::shared_ptr<PublishProject> PublishProject::current()
{
    return slot();
}

// Pages without metadata, without the key or with a null id are skipped. Duplicates stay in, so
// two pages with the same id lead to two queries.
std::vector<ns::Value> PublishProject::getWips(const std::shared_ptr<TWKProjectAsset>& project)
{
    std::vector<ns::Value> ids;
    if (!project)
        return ids;
    for (std::int64_t i = 0; i < project->documentCount(); ++i) {
        auto page = project->documentAtIndex(i);
        auto metadata = page ? page->metadata() : nullptr;
        if (!metadata || !metadata->containsKey(FolivoConstants::folivoWIPKey()))
            continue;
        const ns::Value& id = metadata->objectForKey(FolivoConstants::folivoWIPKey());
        if (!id.isNull())
            ids.push_back(id);
    }
    return ids;
}

void PublishProject::publish(const std::shared_ptr<TWKProjectAsset>& project,
                             const std::shared_ptr<PageRenditionManager>& renditions,
                             const std::shared_ptr<ui::ViewController>& viewController)
{
    auto model = Model::instance();
    // The in-progress mark checked here is set by projectPublishDidStart and cleared by
    // donePublishProject.
    if (!project || !model || model->publishProjectInProgress())
        return;
    project_ = project;
    viewController_ = viewController;
    auto specs = VoruzaPublishProjectSpecs::create();
    VoruzaPublishProjectSpecs::Images images;
    for (std::int64_t i = 0; i < project->documentCount(); ++i) {
        auto page = project->documentAtIndex(i);
        auto rendition = renditions && page ? renditions->getRendition(page) : nullptr;
        auto path = rendition ? rendition->getClonedImagePath() : std::nullopt;
        if (!path)
            continue;
        // Recorded before decoding, so that the cloned file is deleted at the end even when its
        // image can't be read and is left out.
        allPageFilePaths_.push_back(*path);
        try {
            images.push_back(cg::decodeImageFile(*path));
        } catch (const std::exception& e) {
            ns::logWarning(std::string("a page rendition left out of the publication: ") + e.what());
        }
    }
    specs->setImages(std::move(images));
    specs->setProjectId(model->publishedAssetId());
    // Clears the embed bit alone and leaves the other default options as they were.
    specs->setResourceOptions(specs->resourceOptions() & ~std::int64_t(VoruzaPublishResourceOptionEmbed));
    if (auto metadata = project->createMetadataForRenditionWithType("image/jpeg"))
        specs->setMetadata(metadata);
    // A project still carrying the default name is sent without a title. On completion,
    // projectPublishDidComplete sees that same name and takes the title from the published project
    // instead.
    std::optional<std::string> title = project->name();
    if (*title == AppDataConstants::pellocBookPrefix())
        title.reset();

    auto self = shared_from_this();
    // A stored id means the project was published before: no tags are queried and the editor opens
    // straight away.
    if (!specs->projectId().isNull()) {
        // The editor takes them from the published project.
        specs->setTitle(std::nullopt);
        specs->setCreativeFields(std::nullopt);
        specs->setLicense(std::nullopt);
        specs->setTags(std::nullopt);
        specs->setMatureContent(ns::Value());
        VoruzaPublish::sharedInstance().showProjectEditorWithSpecs(specs, viewController, self);
        return;
    }
    specs->setTitle(title);
    specs->setCreativeFields(std::vector<std::string>{"drawing"});
    specs->setLicense(std::string("by-nc"));
    specs->setMatureContent(ns::Value());
    std::weak_ptr<PublishProject> weak = self;
    // Runs once, when the answers are all in or the wait ends. The weak reference means that a
    // publication already ended opens no editor.
    unionAllTagsFromWipIds(getWips(project), [weak, specs](const std::vector<std::string>& gathered) {
        auto me = weak.lock();
        if (!me)
            return;
        // The count is still above 0 only when the timer ended the wait: with three ids and two
        // answers it is 1, and the publication fails with the time-out instead of going on with
        // partial tags.
        if (me->queryCount_ != 0) {
            me->projectPublishDidFail(timeoutError());
            return;
        }
        // The base tag first, then each work in progress's once, in the order first seen.
        std::vector<std::string> tags = {"VoruzaPelloc"};
        // Gathered tags A, B, A after the base tag give base, A, B. The linear search keeps the
        // order, which a set would lose.
        for (const std::string& tag : gathered)
            if (std::find(tags.begin(), tags.end(), tag) == tags.end())
                tags.push_back(tag);
        specs->setTags(tags);
        // The view controller is held weakly during the wait, so it may be null by now.
        VoruzaPublish::sharedInstance().showProjectEditorWithSpecs(specs, me->viewController_.lock(), me);
    });
}

// Asks the network for each work in progress and passes done the tags of all their revisions,
// duplicates included. queryCount_ holds the answers still due, and tagWait_ tells whether the
// wait is still open.
void PublishProject::unionAllTagsFromWipIds(const std::vector<ns::Value>& ids, QueryDone done)
{
    tags_.clear();
    queryCount_ = 0;
    std::weak_ptr<PublishProject> weak = shared_from_this();
    for (const ns::Value& id : ids) {
        ++queryCount_;
        VoruzaPublishWorkInProgress::wipWithId(
            id, [weak, done](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                auto me = weak.lock();
                // After the wait ended the count was already reported.
                if (!me || !me->tagWait_)
                    return;
                // An unsuccessful answer adds no tags but still counts down below, so one failed
                // query doesn't hold up the rest or fail the publication.
                if (auto wip = response->successful ? response->result.modelAs<VoruzaPublishWorkInProgress>() : nullptr)
                    for (const auto& revision : wip->revisions)
                        me->tags_.insert(me->tags_.end(), revision->tags.begin(), revision->tags.end());
                if (--me->queryCount_ == 0)
                    me->sendQueryResult(done);
            });
    }
    // Waited for on the main run loop: the answers' count reaching 0, or 60 seconds.
    tagWait_ = ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kTagWaitSeconds)), false,
        [weak, done](ns::Timer&) {
            if (auto me = weak.lock())
                me->sendQueryResult(done);
        });
    // With no ids there is nothing to wait for. This has to follow the timer's creation, since
    // sendQueryResult does nothing without a timer.
    if (queryCount_ == 0)
        sendQueryResult(done);
}

// Ends the wait from the last answer, the timer or an empty id list. The first caller clears
// tagWait_, so a later one returns at once and done isn't called twice.
void PublishProject::sendQueryResult(QueryDone done)
{
    if (!tagWait_)
        return;
    tagWait_->invalidate();
    tagWait_.reset();
    // The tags move to a local before done runs, as done may end the whole publication.
    auto gathered = std::move(tags_);
    tags_.clear();
    done(gathered);
}

// Marks the project as being published and registers a suspend client; donePublishProject undoes
// both.
void PublishProject::projectPublishDidStart()
{
    if (auto model = Model::instance())
        model->setPublishProjectInProgress(TWKProjectAssetHandle(project_));
    if (auto suspend = SuspendManager::instance())
        suspendProjectKey_ = suspend->addSuspendClient();
}

std::shared_ptr<ui::ViewController> PublishProject::projectPublishDidComplete(const ns::Value& projectId)
{
    // Emptying the slot in donePublishProject may drop the last other reference; this one keeps
    // the object valid until the method returns.
    auto keep = shared_from_this();
    // Saved before the clean-up, while the publication still stands, and before the rename, which
    // asks the network for the title.
    FolivoOperations::saveProjectId(projectId, project_);
    if (project_ && project_->name() == AppDataConstants::pellocBookPrefix())
        FolivoOperations::renameProjectFromPublishedProject(project_, projectId);
    auto controller = viewController_.lock();
    donePublishProject();
    return controller;
}

void PublishProject::projectPublishDidFail(const ns::ErrorPtr& error)
{
    auto keep = shared_from_this();
    ns::logWarning("projectPublishDidFail: error: " + (error ? error->description() : std::string("nil")));
    // Closing the enterprise warning is the user's own choice, so no error is shown for it, but
    // the publication still ends like any other failure.
    if (error && error->code() != VoruzaPublishErrorCodeEnterpriseWarningClosed)
        presentError(error, kPublishMessage);
    donePublishProject();
}

// Differs from projectPublishDidFail in presenting any non-null error, with no code left out.
void PublishProject::projectEditDidFail(const ns::ErrorPtr& error)
{
    auto keep = shared_from_this();
    ns::logWarning("projectEditDidFail: error: " + (error ? error->description() : std::string("nil")));
    presentError(error, kPublishMessage);
    donePublishProject();
}

void PublishProject::openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    openLink(appURL, webURL);
}

void PublishProject::openLink(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    auto application = ui::Application::sharedApplication();
    if (appURL && application->canOpenURL(appURL->absoluteString()))
        (void)application->openURL(appURL->absoluteString());
    else if (webURL)
        (void)application->openURL(webURL->absoluteString());
}

// Common end of completion and failure. It deletes the cloned page images, stops a tag wait still
// running, frees the slot for the next publication and releases the model's mark and the suspend
// client. Callers must hold a strong reference, since members are still used after the slot is
// emptied.
void PublishProject::donePublishProject()
{
    auto files = ns::FileManager::defaultManager();
    for (const std::string& path : allPageFilePaths_)
        if (files->fileExistsAtPath(path))
            (void)files->removeItemAtPath(path); // a copy in the temporary folder; nobody else uses it
    allPageFilePaths_.clear();
    if (tagWait_) {
        tagWait_->invalidate();
        tagWait_.reset();
    }
    // Compares first, so that an object which isn't the current publication can't drop the one
    // that is.
    if (slot().get() == this)
        slot().reset();
    if (auto model = Model::instance())
        model->setPublishProjectInProgress(nullptr);
    if (auto suspend = SuspendManager::instance())
        suspend->removeSuspendClient(suspendProjectKey_);
    suspendProjectKey_.reset();
}
