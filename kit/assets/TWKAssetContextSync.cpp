// Timed pushes and pulls of the store's projects, the watcher's reports and the 401 path.
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCompositeTransfer.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/assets/TWKTransferBytes.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Application.h"

#include <chrono>

namespace {

// Pulls and pushes share one operation queue, and these values go with each transfer as its
// priority.
constexpr long kPullPriority = 0;
constexpr long kPushPriority = 4;
// Also bounds the retry delay: a guid put back into a pending set after a failure waits for the
// next tick, at most 60 seconds while the timer runs.
constexpr auto kSchedulingInterval = std::chrono::seconds(60);

bool isIn(const std::set<std::string>& set, const std::string& guid)
{
    return set.count(guid) != 0;
}

std::string contextSyncDescribe(const ns::ErrorPtr& error)
{
    return error ? error->localizedDescription() : std::string();
}

} // namespace

// Returns before any formatting while logging is off. Arguments that do not fit the format give an
// error line in the log instead of the message.
void TWKAssetContext::logSync(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    if (!syncLoggingEnabled())
        return;
    std::string problem;
    if (auto text = ns::formatChecked(format, args, &problem))
        ns::logInfo(*text);
    else
        ns::logError("Unformattable sync message: " + problem);
}

// Fetches the cache rows of type 1 that carry the given attribute. The flag starts as failed and
// is cleared only after a successful fetch, so an empty result with the flag cleared means that no
// row matched.
std::vector<std::shared_ptr<ns::ManagedObject>> TWKAssetContext::fetchProjectRows(const char* flagAttribute,
                                                                                  bool* failed)
{
    *failed = true;
    if (!cacheContext_)
        return {};
    // The etag is text, so its rows are chosen by having one; other attributes are flags and have
    // to be true. For requiresMerge the predicate is type equal to 1 and requiresMerge true.
    auto predicate = ns::Predicate::andPredicate(
        {ns::Predicate::equal(TYPE_ATTRIBUTE(), 1), std::string(flagAttribute) == ETAG_ATTRIBUTE()
                                                        ? ns::Predicate::present(flagAttribute)
                                                        : ns::Predicate::isTrue(flagAttribute)});
    auto rows = cacheContext_->executeFetchRequest({ENTITY_NAME(), predicate});
    if (!rows)
        return {};
    *failed = false;
    return *rows;
}

// The new token is stored and passed to the service before the sync state is updated, so transfers
// resume only with it in place. A null token clears the service's token and suspends the work.
void TWKAssetContext::setAccountToken(std::shared_ptr<TWKAccountToken> token)
{
    // The service's thread reads it during a 401.
    std::atomic_store(&accountToken_, std::move(token));
    if (dcxService_)
        dcxService_->setAuthToken(accountToken_ ? accountToken_->getToken() : std::nullopt);
    updateSyncState();
}

// Values other than 1 and 2 are dropped, and the old setting stays.
void TWKAssetContext::setMinimumNetworkStateForSynchronizing(std::int32_t state)
{
    if (state != 1 && state != 2)
        return;
    minimumNetworkStateForSynchronizing_ = state;
    updateSyncState();
}

// Network state 0 is never enough, and a missing account model counts as 0. State 1 is enough for
// either setting. State 2, for example, passes only when the minimum is 2.
bool TWKAssetContext::isMinimumNetworkStateAchieved() const
{
    auto account = TWKAccountModel::instance();
    long network = account ? account->networkState() : 0;
    return network != 0 && (network == 1 || minimumNetworkStateForSynchronizing_ == 2);
}

// Brings the queue, the service, the monitor and the timer into line with the token and network
// state. It can be called repeatedly, since each part is changed only if it is not yet in the
// wanted state. The operation queue is used without a check and must exist.
void TWKAssetContext::updateSyncState()
{
    if (accountToken_ && isMinimumNetworkStateAchieved()) {
        if (dcxOperationQueue_->isSuspended())
            dcxOperationQueue_->setSuspended(false);
        if (dcxService_ && dcxService_->isSuspended())
            dcxService_->setSuspended(false);
        if (dcxSyncGroupMonitor_)
            dcxSyncGroupMonitor_->update();
        else
            startSyncGroupMonitor();
        // Runs a first round now; otherwise waiting work would sit until the timer's first tick 60
        // seconds later.
        handleTimer(nullptr);
        if (!dcxSchedulingTimer_) {
            // The run loop keeps the timer and the timer keeps this block, so a strong pointer
            // here would keep the context alive for as long as the timer runs.
            std::weak_ptr<TWKAssetContext> weak = self();
            dcxSchedulingTimer_ = ns::Timer::create(kSchedulingInterval, true, [weak](ns::Timer& timer) {
                if (auto context = weak.lock())
                    context->handleTimer(&timer);
            });
            ns::RunLoop::main().addTimer(dcxSchedulingTimer_);
        }
        return;
    }
    // Suspending holds back operations that have not started. The pending sets are left as they
    // are, so the work goes on when the state allows it again.
    if (!dcxOperationQueue_->isSuspended())
        dcxOperationQueue_->setSuspended(true);
    if (dcxService_ && !dcxService_->isSuspended())
        dcxService_->setSuspended(true);
    if (dcxSchedulingTimer_)
        dcxSchedulingTimer_->invalidate();
    // An invalidated timer cannot be used again; null makes the next allowed call create a new
    // one.
    dcxSchedulingTimer_ = nullptr;
}

// The order matters. Downloads come first, so that scheduleUploads passes over projects being
// pulled, and deletions come last, so that they wait for the transfers just started.
void TWKAssetContext::handleTimer(ns::Timer*)
{
    if (!accountToken_ || !isMinimumNetworkStateAchieved())
        return;
    scheduleDownloads();
    scheduleUploads();
    scheduleDeletions();
}

// Does the same round as the timer but first asks the monitor to look for remote changes. The
// count goes up before the checks, so refused requests are counted too.
void TWKAssetContext::updateAssets()
{
    ++updateAssetsCount_;
    if (!accountToken_ || !isMinimumNetworkStateAchieved())
        return;
    if (dcxSyncGroupMonitor_)
        dcxSyncGroupMonitor_->update();
    scheduleDownloads();
    scheduleUploads();
    scheduleDeletions();
}

// Makes the monitor once, then starts it with the projects that already have an etag. Does nothing
// without a storage session.
void TWKAssetContext::startSyncGroupMonitor()
{
    if (!dcxSession_)
        return;
    if (!dcxSyncGroupMonitor_)
        dcxSyncGroupMonitor_ = VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup(
            syncGroupName_, dcxSession_, std::static_pointer_cast<VoruzaDCXSyncGroupMonitorDelegate>(self()), nullptr);
    std::vector<std::shared_ptr<VoruzaStorageResourceItem>> known;
    bool failed = false;
    for (auto& row : fetchProjectRows(ETAG_ATTRIBUTE(), &failed)) {
        auto* guid = row->valueForKey(GUID_ATTRIBUTE()).string();
        auto* etag = row->valueForKey(ETAG_ATTRIBUTE()).string();
        if (!guid || !etag)
            continue;
        // The name is set to the guid, which is where downloadProject and deleteProject read it
        // from.
        auto resource = VoruzaStorageResourceItem::resourceFromHref(hrefForGuid(*guid));
        resource->setName(*guid);
        resource->setEtag(*etag);
        known.push_back(resource);
    }
    dcxSyncGroupMonitor_->startWithLocalAssets(known);
}

// The watcher reports on a background queue; the work waits for the main loop's default mode.
void TWKAssetContext::monitorAssetWasAdded(const MonitorPtr&, const ResourcePtr& resource)
{
    auto context = self();
    // The block holds the context strongly, so it is still there when the main loop gets to the
    // report.
    ns::RunLoop::performOnMainThread([context, resource] { context->downloadProject(resource); }, false);
}

// New and changed projects take the same path; scheduleDownloadWithProjectID finds out whether the
// guid already has a record.
void TWKAssetContext::monitorAssetWasUpdated(const MonitorPtr& monitor, const ResourcePtr& resource)
{
    monitorAssetWasAdded(monitor, resource);
}

void TWKAssetContext::monitorAssetWasDeleted(const MonitorPtr&, const ResourcePtr& resource)
{
    auto context = self();
    ns::RunLoop::performOnMainThread([context, resource] { context->deleteProject(resource); }, false);
}

// Queues a pull for a reported resource. Reports without an href or a name are dropped, and so are
// those whose etag equals the one in the cache.
void TWKAssetContext::downloadProject(const ResourcePtr& resource)
{
    if (!resource || !resource->href() || !resource->name())
        return;
    const std::string& guid = *resource->name();
    // The name becomes a folder of the store: anything but one plain component would point elsewhere.
    if (!guidFromEntry(guid)) {
        logSync("Ignoring a download notification for %@ with an unusable name", {*resource->href()});
        return;
    }
    // The version is already here. A missing etag on either side does not count as equal, and the
    // pull goes ahead.
    if (auto row = fetchAssetManagedObject(guid)) {
        auto* etag = row->valueForKey(ETAG_ATTRIBUTE()).string();
        if (etag && resource->etag() && *etag == *resource->etag())
            return;
    }
    logSync("Received download notification for %@ (id: %@)", {*resource->href(), guid});
    dcxPendingDownloads_.insert(guid);
    scheduleDownloads();
}

void TWKAssetContext::scheduleDownloads()
{
    if (!accountToken_ || !isMinimumNetworkStateAchieved())
        return;
    // A copy, because the loop erases each guid and the call below may put it back. Walking the
    // set itself could then go on without end.
    auto snapshot = dcxPendingDownloads_;
    for (auto& guid : snapshot) {
        dcxPendingDownloads_.erase(guid);
        scheduleDownloadWithProjectID(guid);
    }
}

// Starts a pull, puts the guid back to wait, or drops it. The caller has already taken the guid
// out of the pending set, so a plain return here drops it.
void TWKAssetContext::scheduleDownloadWithProjectID(const std::string& guid)
{
    // The running pull may have begun before the latest change was reported, so one more pull is
    // kept waiting for it.
    if (isIn(dcxScheduledDownloads_, guid)) {
        dcxPendingDownloads_.insert(guid);
        return;
    }
    auto project = std::dynamic_pointer_cast<TWKProjectAsset>(fetchAsset(guid));
    if (project) {
        // A pull must not run beside a push of the same project, nor replace a pulled branch that
        // is still to be merged.
        if (isIn(dcxScheduledUploads_, guid) || project->requiresMergeFromCloud()) {
            dcxPendingDownloads_.insert(guid);
            return;
        }
        // The project is about to be deleted, so the pull is dropped and not kept.
        if (isIn(dcxPendingDeletions_, guid) || isIn(dcxScheduledDeletions_, guid))
            return;
        project->aboutToDownload();
        auto composite = project->dcxComposite();
        // A project that has not been transferred yet may have no href; it gets the one its guid
        // stands for in the sync group.
        if (composite && !composite->href())
            composite->setHref(hrefForGuid(guid));
        // The guid is marked before the transfer starts, because a folder failure calls
        // downloadCompleted at once, and that takes the mark away.
        dcxScheduledDownloads_.insert(guid);
        logSync("Scheduling download of pellocbook named %@, with id: %@", {project->name(), guid});
        scheduleDownloadForProjectID(guid, project, composite);
        return;
    }
    dcxScheduledDownloads_.insert(guid);
    logSync("Scheduling download of new pellocbook with id: %@", {guid});
    scheduleDownloadForProjectID(guid, nullptr, nullptr);
}

// Makes sure the project's folder exists, creates a composite if none was passed, and starts the
// pull. The completion only tidies the folder and posts the result to the main thread.
void TWKAssetContext::scheduleDownloadForProjectID(const std::string& guid,
                                                   const std::shared_ptr<TWKProjectAsset>& project,
                                                   std::shared_ptr<VoruzaDCXComposite> composite)
{
    auto fm = ns::FileManager::defaultManager();
    std::string folder = ns::path::appendingComponent(projectsPath(), guid);
    bool madeFolder = false;
    if (!fm->fileExistsAtPath(folder)) {
        ns::ErrorPtr error;
        if (!fm->createDirectoryAtPath(folder, true, &error)) {
            // No transfer was started, so the completion is called directly. It frees the guid and
            // goes through the same error handling as a failed pull.
            downloadCompleted({guid, nullptr, nullptr, project,
                               error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError)});
            return;
        }
        madeFolder = true;
    }
    if (!composite)
        composite = VoruzaDCXComposite::compositeFromHref(hrefForGuid(guid), guid, folder, nullptr);
    // The strong pointer keeps the context alive until the transfer has reported.
    auto context = self();
    compositeTransfer_->pullComposite(
        composite, dcxSession_, dcxOperationQueue_, kPullPriority,
        [context, guid, project, composite, folder, madeFolder](const TWKCompositeTransfer::BranchPtr& branch,
                                                                const ns::ErrorPtr& error) {
            // Only a folder made for this pull is removed when no branch arrived. One that was
            // there before may hold the project's local files.
            if (!branch && madeFolder)
                ns::FileManager::defaultManager()->removeItemOrLog(folder);
            PullResult result{guid, composite, branch, project, error};
            ns::RunLoop::performOnMainThread([context, result] { context->downloadCompleted(result); }, false);
        });
}

// Ends a pull in one of four ways: a known project gets changes or none, and a guid without a
// record becomes a new project or is given up. Changes to a known project are left for a merge,
// while a new project is resolved here. Errors then go to applyPullError, and transferEnded
// decides about further work.
void TWKAssetContext::downloadCompleted(const PullResult& result)
{
    const auto& guid = result.projectID;
    auto error = result.error;
    // Has to come before the scheduling calls below, which pass over or put back a guid that still
    // counts as being pulled.
    dcxScheduledDownloads_.erase(guid);
    auto delegate = this->delegate();
    auto handle = TWKAssetContextHandle(self());
    if (auto project = result.project) {
        project->downloadCompletedWithError(error);
        // A failed pull or one without a branch has nothing to merge. After a pull without an
        // error, a push that was held back by it can start now.
        if (error || !result.dcxBranch) {
            if (!error && project->requiresUploadToCloud())
                scheduleUploads();
            if (result.dcxComposite)
                // a pulled branch left behind is replaced by the next pull
                (void)result.dcxComposite->discardPulledBranchWithError(nullptr);
            project->commitToCache();
            twk::logFailure(saveCache(), "Saving the asset cache after a download");
        } else {
            if (delegate)
                delegate->TWKAssetContextDownloadedBytes(*handle, twk::recordPulledData(result.dcxComposite, false));
            // A project deleted locally is merged at once, since the pulled change decides whether
            // it comes back. For other projects the delegate is told and the merge waits.
            if (isProjectDeleted(project))
                updateAsset(project);
            else if (delegate)
                delegate->TWKAssetContextDownloadedChanges(*handle, TWKProjectAssetHandle(project));
        }
    } else if (error || !result.dcxBranch) {
        if (result.dcxComposite)
            // a pulled branch left behind is replaced by the next pull
            (void)result.dcxComposite->discardPulledBranchWithError(nullptr);
    } else {
        // Stays null without a delegate, or if the delegate gives none, and the pull is then
        // resolved with no branch of our own.
        std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch;
        if (delegate) {
            delegate->TWKAssetContextDownloadedBytes(*handle, twk::recordPulledData(result.dcxComposite, true));
            branch = delegate->TWKAssetContextWillMergeComposite(result.dcxComposite);
        }
        ns::ErrorPtr resolveError;
        // The record is made only after the pull has been resolved. A failed resolve is handled
        // below like a failed pull.
        if (result.dcxComposite->resolvePullWithBranch(branch, &resolveError)) {
            if (dcxSyncGroupMonitor_)
                if (auto resource = dcxSyncGroupMonitor_->resourceForComposite(*result.dcxComposite))
                    dcxSyncGroupMonitor_->updateLocalAsset(resource, false);
            createAssetWithComposite(result.dcxComposite);
        } else {
            error = resolveError ? resolveError : ns::Error::create(VoruzaDCXErrorDomain, 2);
        }
    }

    // Tested here and not earlier, because a failed resolve above can also set the error.
    if (error) {
        logSync("Failed to download the pellocbook with id %@ with error %s", {guid, contextSyncDescribe(error)});
        applyPullError(guid, *error, result.project);
    } else if (result.project) {
        logSync("Succeeded in downloading pellocbook named %@ with id %@", {result.project->name(), guid});
    } else {
        logSync("Succeeded in downloading new pellocbook named %@ with id %@", {std::string(), guid});
    }
    transferEnded(error != nullptr);
}

// While a background task is held, no new work is started; the task ends once no transfer is left.
// Otherwise a successful transfer starts the next round of downloads and deletions.
void TWKAssetContext::transferEnded(bool failed)
{
    if (backgroundTaskID_ != ui::BackgroundTaskInvalid) {
        if (dcxScheduledUploads_.empty() && dcxScheduledDownloads_.empty()) {
            if (auto app = ui::Application::sharedApplicationIfMade())
                app->endBackgroundTask(backgroundTaskID_);
            backgroundTaskID_ = ui::BackgroundTaskInvalid;
        }
        return;
    }
    // A failure may just have put its guid back into a pending set. Starting a round now would
    // repeat the failing transfer at once, so it waits for the timer or another event.
    if (!failed) {
        scheduleDownloads();
        scheduleDeletions();
    }
}

// Sorts a failed pull by error domain and code: try again later, treat the project as deleted
// remotely, or do nothing more. For example, code 6 of the network domain reconnects the service
// and queues the pull again, while code 6 of the DCX domain queues a deletion.
void TWKAssetContext::applyPullError(const std::string& guid, const ns::Error& error,
                                     const std::shared_ptr<TWKProjectAsset>& project)
{
    long code = error.code();
    if (error.domain() == VoruzaNetworkErrorDomain) {
        if (code == 6 && dcxService_)
            dcxService_->reconnect();
        if (code == 1 || code == 3 || code == 4 || code == 5 || code == 6)
            dcxPendingDownloads_.insert(guid);
    } else if (error.domain() == VoruzaAssetErrorDomain) {
        if (code == 2 || code == 9 || code == 11)
            dcxPendingDownloads_.insert(guid);
    } else if (error.domain() == VoruzaDCXErrorDomain) {
        if (code == 1 || code == 2 || code == 8 || code == 9 || code == 15)
            dcxPendingDownloads_.insert(guid);
        else if (code == 3 || code == 5 || code == 10) {
            // For these codes the deletion is queued only if the project has local changes to
            // push; otherwise nothing is queued.
            if (project && project->requiresUploadToCloud())
                dcxPendingDeletions_.insert(guid);
        } else if (code == 6)
            dcxPendingDeletions_.insert(guid);
    }
}

// Pushes the projects whose row asks for an upload, unless another step on the same project comes
// first. A project passed over keeps its flag in the cache and is looked at again in the next
// round.
void TWKAssetContext::scheduleUploads()
{
    ++scheduleUploadsCount_;
    if (!accountToken_ || !isMinimumNetworkStateAchieved())
        return;
    bool failed = false;
    auto rows = fetchProjectRows(REQUIRES_UPLOAD_ATTRIBUTE(), &failed);
    if (failed)
        return;
    for (auto& row : rows) {
        auto* text = row->valueForKey(GUID_ATTRIBUTE()).string();
        if (!text)
            continue;
        std::string guid = *text;
        // A push already under way is not doubled. A waiting or running pull goes first, so that
        // the push does not leave out the remote change.
        if (isIn(dcxScheduledUploads_, guid) || isIn(dcxPendingDownloads_, guid) || isIn(dcxScheduledDownloads_, guid))
            continue;
        if (row->valueForKey(REQUIRES_MERGE_ATTRIBUTE()).boolValue())
            continue;
        // A reported deletion has to be settled first; the merge decides whether the project is
        // pushed under a new guid.
        if (isIn(dcxPendingDeletions_, guid) || isIn(dcxScheduledDeletions_, guid))
            continue;
        bool inCollection = row->objectForKey(PARENT_ASSET_ATTRIBUTE()) != nullptr;
        auto project = std::dynamic_pointer_cast<TWKProjectAsset>(fetchAsset(guid));
        // A row whose files are gone has no composite to push; the lookup has dropped it.
        if (!project || !project->dcxComposite())
            continue;
        // A project outside any collection is pushed only to carry its deletion to the service.
        if (!inCollection && !isProjectDeleted(project))
            continue;
        project->aboutToUpload();
        auto composite = project->dcxComposite();
        if (!composite->href())
            composite->setHref(hrefForGuid(guid));
        logSync("Scheduling upload of pellocbook named %@, id: %@", {project->name(), guid});
        // Marked before the push starts, so that a nested or later call does not push the project
        // a second time.
        dcxScheduledUploads_.insert(guid);
        auto context = self();
        compositeTransfer_->pushComposite(composite, false, dcxSession_, dcxOperationQueue_, kPushPriority,
                                          [context, project, composite](bool, const ns::ErrorPtr& error) {
                                              PushResult result{project, composite, error};
                                              ns::RunLoop::performOnMainThread(
                                                  [context, result] { context->uploadCompleted(result); }, false);
                                          });
    }
}

// Lets the project record the outcome, frees the guid, then handles the error or tells the monitor
// which version is now held locally. The scheduled mark has to be gone before transferEnded, which
// looks at the set to end a background task.
void TWKAssetContext::uploadCompleted(const PushResult& result)
{
    auto delegate = this->delegate();
    if (!result.error && delegate)
        delegate->TWKAssetContextUploadedBytes(*TWKAssetContextHandle(self()), twk::recordPushedData(result.composite));
    const auto& project = result.project;
    std::string guid = project->guid();
    project->uploadCompletedWithError(result.error);
    dcxScheduledUploads_.erase(guid);
    if (auto& error = result.error) {
        bool conflict = error->domain() == VoruzaAssetErrorDomain && error->code() == 7;
        logSync("%@ the pellocbook named %@ with id:%@ error:%s",
                {conflict ? "Conflicting changes with" : "Failed to upload", project->name(), guid,
                 contextSyncDescribe(error)});
        applyPushError(guid, *error);
    } else {
        logSync("Succeeded in uploading pellocbook named: %@ with id:%@", {project->name(), guid});
        // The monitor is also told whether the push was a deletion.
        if (dcxSyncGroupMonitor_ && result.composite)
            if (auto resource = dcxSyncGroupMonitor_->resourceForComposite(*result.composite))
                dcxSyncGroupMonitor_->updateLocalAsset(resource, project->isDeleted());
    }
    transferEnded(result.error != nullptr);
}

// Sorts a failed push by error domain and code. Codes that queue nothing need no retry entry: a
// project whose upload flag is still set is found again by scheduleUploads.
void TWKAssetContext::applyPushError(const std::string& guid, const ns::Error& error)
{
    long code = error.code();
    if (error.domain() == VoruzaNetworkErrorDomain) {
        if (code == 6 && dcxService_)
            dcxService_->reconnect();
    } else if (error.domain() == VoruzaAssetErrorDomain) {
        // Code 7 is the one logged as a conflict. The waiting pull blocks another push of this
        // project until the remote change has been fetched.
        if (code == 2 || code == 7)
            dcxPendingDownloads_.insert(guid);
        else if (code == 10)
            if (auto delegate = this->delegate())
                delegate->TWKAssetContextQuotaExceeded(*TWKAssetContextHandle(self()));
    } else if (error.domain() == VoruzaDCXErrorDomain) {
        // The project is handled as deleted remotely, and local changes are weighed in the merge
        // that follows.
        if (code == 11 || code == 12)
            dcxPendingDeletions_.insert(guid);
        else if (code == 18)
            dcxPendingDownloads_.insert(guid);
    }
}

// Asks the system for time to finish transfers that are already running. Nothing is asked for when
// none is running, when synchronisation is not allowed or when there is no application object.
void TWKAssetContext::enterBackground()
{
    if (dcxScheduledUploads_.empty() && dcxScheduledDownloads_.empty())
        return;
    if (!accountToken_ || !isMinimumNetworkStateAchieved())
        return;
    auto app = ui::Application::sharedApplicationIfMade();
    if (!app)
        return;
    std::weak_ptr<TWKAssetContext> weak = self();
    backgroundTaskID_ = app->beginBackgroundTaskWithExpirationHandler([weak] {
        auto context = weak.lock();
        // The task may already have been ended by transferEnded or enterForeground, and it must be
        // ended only once.
        if (!context || context->backgroundTaskID_ == ui::BackgroundTaskInvalid)
            return;
        if (auto application = ui::Application::sharedApplicationIfMade())
            application->endBackgroundTask(context->backgroundTaskID_);
        context->backgroundTaskID_ = ui::BackgroundTaskInvalid;
    });
}

// Gives the background task back. It starts no transfers itself, but transferEnded can start new
// rounds again from here on.
void TWKAssetContext::enterForeground()
{
    if (backgroundTaskID_ == ui::BackgroundTaskInvalid)
        return;
    if (auto app = ui::Application::sharedApplicationIfMade())
        app->endBackgroundTask(backgroundTaskID_);
    backgroundTaskID_ = ui::BackgroundTaskInvalid;
}

// Runs on the service's thread. A renewed token is given to the service, which is resumed if
// suspended, before true is returned. Without a token, or when the refresh fails, false is
// returned and the token is cleared on the main thread.
bool TWKAssetContext::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    // The token object is read on this thread; the main thread only swaps it whole.
    auto token = std::atomic_load(&accountToken_);
    if (token && token->refresh(false)) {
        service.setAuthToken(token->getToken());
        if (service.isSuspended())
            service.setSuspended(false);
        return true;
    }
    std::weak_ptr<TWKAssetContext> weak = self();
    // Clearing the token touches the timer, the queue and the delegate, which belong to the main
    // thread. The weak pointer allows the context to be gone by then.
    ns::RunLoop::performOnMainThread(
        [weak] {
            if (auto context = weak.lock())
                context->clearAccountToken();
        },
        false);
    return false;
}

// Synchronisation is already suspended when the delegate hears of it. A new token that the
// delegate sets during the call is therefore kept and not cleared afterwards.
void TWKAssetContext::clearAccountToken()
{
    setAccountToken(nullptr);
    if (auto delegate = this->delegate())
        delegate->TWKAssetContextTokenInvalid(*TWKAssetContextHandle(self()));
}
