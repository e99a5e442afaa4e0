// Remote deletions and the merges of pulled projects.
#include "kit/Paths.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKBranchMerge.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"

namespace {

// Either delete state counts. A missing state equals neither and gives false.
bool isDeletedState(const std::optional<std::string>& state)
{
    return state == std::optional<std::string>(VoruzaDCXAssetStatePendingDelete) ||
           state == std::optional<std::string>(VoruzaDCXAssetStateCommittedDelete);
}

std::string describe(const ns::ErrorPtr& error)
{
    return error ? error->localizedDescription() : std::string();
}

} // namespace

// The resource's name serves as the project guid and is checked before use. The deletion is only
// queued here; scheduleDeletions decides whether it can go ahead now.
void TWKAssetContext::deleteProject(const ResourcePtr& resource)
{
    if (!resource || !resource->href() || !resource->name())
        return;
    const std::string& guid = *resource->name();
    if (!guidFromEntry(guid)) {
        logSync("Ignoring a delete notification for %@ with an unusable name", {*resource->href()});
        return;
    }
    logSync("Received delete notification for %@ (id: %@)", {*resource->href(), guid});
    dcxPendingDeletions_.insert(guid);
    scheduleDeletions();
}

// Moves pending deletions on to the run loop. A guid leaves the pending set when it has no cache
// row, when its deletion is already scheduled, or when it gets scheduled here; otherwise it stays
// for a later round.
void TWKAssetContext::scheduleDeletions()
{
    // The loop erases from the set, which would invalidate an iterator over the set itself, so it
    // walks a copy.
    auto snapshot = dcxPendingDeletions_;
    for (auto& guid : snapshot) {
        auto row = fetchAssetManagedObject(guid);
        if (!row || dcxScheduledDeletions_.count(guid)) {
            dcxPendingDeletions_.erase(guid);
            continue;
        }
        // The deletion takes the place of a waiting pull, even when the deletion itself has to
        // wait below.
        dcxPendingDownloads_.erase(guid);
        // A running transfer or an unfinished merge still works on the composite. The guid stays
        // pending, and the timer, updateAssets or the end of a successful transfer tries again.
        if (dcxScheduledDownloads_.count(guid) || dcxScheduledUploads_.count(guid) ||
            row->valueForKey(REQUIRES_MERGE_ATTRIBUTE()).boolValue())
            continue;
        logSync("Scheduling deletion of project with id: %@", {guid});
        dcxPendingDeletions_.erase(guid);
        dcxScheduledDeletions_.insert(guid);
        // The deletion runs in a later pass of the run loop. The weak pointer lets the context go
        // away before then.
        std::weak_ptr<TWKAssetContext> weak = self();
        ns::RunLoop::main().performSelector(ns::Selector(this, "processDeletion:", [weak, guid] {
            if (auto context = weak.lock())
                context->processDeletion(guid);
        }));
    }
}

// Turns a remote deletion into something that can be merged. If the local project is deleted too,
// it is removed at once. Otherwise a pulled branch is made from a copy of the current manifest and
// marked as deleted, so that the usual merge step can weigh the deletion against local changes.
void TWKAssetContext::processDeletion(const std::string& guid)
{
    dcxScheduledDeletions_.erase(guid);
    auto project = std::dynamic_pointer_cast<TWKProjectAsset>(fetchAsset(guid));
    if (!project || !project->dcxComposite())
        return;
    logSync("Processing local deletion of project %@, id: %@", {project->name(), guid});
    if (isProjectDeleted(project)) {
        project->deleteAsset();
        return;
    }
    auto composite = project->dcxComposite();
    // This call and downloadCompletedWithError below enclose the work in the same way as for a
    // real pull.
    project->aboutToDownload();
    ns::ErrorPtr error;
    auto fm = ns::FileManager::defaultManager();
    auto current = composite->currentManifestPath();
    auto pulled = composite->pulledManifestPath();
    if (!current || !pulled) {
        error = ns::Error::create(VoruzaDCXErrorDomain, 0);
    } else {
        // An old pulled manifest has to go first, since copying onto an existing item fails.
        fm->removeItemOrLog(*pulled);
        if (fm->copyItemAtPath(*current, *pulled, &error)) {
            auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(*pulled, &error);
            if (manifest) {
                composite->updatePulledBranchWithManifest(manifest);
                // The mark is set on a mutable copy. The manifest is then written to disk and
                // given back to the composite, so that the file and the pulled branch in memory
                // agree.
                auto branch = composite->pulled() ? composite->pulled()->mutableCopy() : nullptr;
                if (!branch) {
                    error = ns::Error::create(VoruzaDCXErrorDomain, 0);
                } else {
                    // updateAsset looks for this key and takes any value but null as a deletion.
                    branch->setValue(ns::Value(1), "deletedProject");
                    if (branch->writeManifestTo(*pulled, &error))
                        composite->updatePulledBranchWithManifest(branch->manifest());
                }
            }
        }
        if (!error && !composite->pulled())
            error = ns::Error::create(VoruzaDCXErrorDomain, 0);
    }
    project->downloadCompletedWithError(error);
    if (error) {
        logSync("Error occurred while processing deletion of project %@ - %s", {project->name(), describe(error)});
        // a pulled branch left behind is replaced by the next pull
        (void)composite->discardPulledBranchWithError(nullptr);
        project->commitToCache();
        twk::logFailure(saveCache(), "Saving the asset cache after a failed deletion");
        return;
    }
    // Nothing has been merged yet. The delegate is told as after a pull, and the deletion takes
    // effect when the project is merged.
    if (auto delegate = this->delegate())
        delegate->TWKAssetContextDownloadedChanges(*TWKAssetContextHandle(self()), TWKProjectAssetHandle(project));
}

// Looks at the committed state of the composite. A null project or one without a composite counts
// as not deleted.
bool TWKAssetContext::isProjectDeleted(const std::shared_ptr<TWKProjectAsset>& project) const
{
    auto composite = project ? project->dcxComposite() : nullptr;
    return composite && isDeletedState(composite->committedCompositeState());
}

void TWKAssetContext::mergeDownloadedAsset(const std::shared_ptr<TWKProjectAsset>& project)
{
    if (project && project->requiresMergeFromCloud())
        updateAsset(project);
}

// Collects the projects first, because updateAsset can change the rows and the flag they were
// fetched by. Rows without a guid or without a project record are left out, so the callback may
// get an empty list.
void TWKAssetContext::mergeAllDownloadedAssets(
    const std::function<void(const std::vector<std::shared_ptr<TWKProjectAsset>>&)>& callback)
{
    bool failed = false;
    auto rows = fetchProjectRows(REQUIRES_MERGE_ATTRIBUTE(), &failed);
    if (failed)
        return;
    std::vector<std::shared_ptr<TWKProjectAsset>> projects;
    for (auto& row : rows)
        if (auto* guid = row->valueForKey(GUID_ATTRIBUTE()).string())
            if (auto project = std::dynamic_pointer_cast<TWKProjectAsset>(fetchAsset(*guid)))
                projects.push_back(project);
    if (callback)
        callback(projects);
    for (auto& project : projects)
        updateAsset(project);
}

// Reverts the project, then picks the deletion or the modification path from the pulled branch. A
// failed revert is logged and does not stop the update.
void TWKAssetContext::updateAsset(const std::shared_ptr<TWKProjectAsset>& project)
{
    if (!project || !project->dcxComposite())
        return;
    twk::logFailure(project->revert(), "Reverting " + project->guid() + " before its update");
    auto composite = project->dcxComposite();
    auto pulled = composite->pulled();
    // There are two signs of a deletion: the pulled branch is in the committed-delete state, or it
    // carries the mark from processDeletion. Without a pulled branch the modification path is
    // taken.
    bool deleted =
        pulled && (pulled->compositeState() == std::optional<std::string>(VoruzaDCXAssetStateCommittedDelete) ||
                   !pulled->valueForKey("deletedProject").isNull());
    if (deleted)
        updateDeletedAssset(project, composite);
    else
        updateModifiedAsset(project, composite);
}

// Local edits win over a remote deletion. A project "A" with a modified current branch lives on
// under a new guid "B" and is pushed as "B"; an unmodified one is removed from its collection and
// the store.
void TWKAssetContext::updateDeletedAssset(const std::shared_ptr<TWKProjectAsset>& project,
                                          const std::shared_ptr<VoruzaDCXComposite>& dcxComposite)
{
    auto parent = project->parentCollection();
    auto current = dcxComposite->current();
    auto state = current ? current->compositeState() : std::nullopt;
    project->resetBinding();
    if (state == std::optional<std::string>(VoruzaDCXAssetStateModified)) {
        std::string oldGuid = project->guid();
        std::string newGuid = twk::GuidString();
        logSync("Migrating project from id %@ to id %@", {oldGuid, newGuid});
        bool failed = false;
        if (project->updateGuid(newGuid)) {
            // The project and its parent must name the same guid. If the parent cannot be changed,
            // the project goes back to its old one.
            failed = true;
        } else if (parent && parent->updateGuid(oldGuid, newGuid)) {
            failed = true;
            twk::logFailure(project->updateGuid(oldGuid), "Restoring the id " + oldGuid);
        }
        if (failed) {
            logSync("Error migrating project from id %@ to id %@", {oldGuid, newGuid});
        } else {
            // The index is keyed by guid, so the record moves from the old key to the new one.
            assetIndex_.erase(oldGuid);
            assetAcquired(project);
        }
        project->projectMerged();
        if (!failed)
            scheduleUploads();
        return;
    }
    logSync("Deleting local asset files for project %@, id: %@", {project->name(), project->guid()});
    // A project in a collection is removed through it, so that the collection does not keep an
    // entry for it.
    if (parent)
        twk::logFailure(parent->removeAsset(project), "Removing the deleted project " + project->guid());
    else
        project->deleteAsset();
}

// Resolves a pull into the current branch. With local modifications the two branches are merged
// first; without them the delegate's branch, or null, goes straight to the resolve. A failure
// discards the pulled branch and leaves the merge undone.
void TWKAssetContext::updateModifiedAsset(const std::shared_ptr<TWKProjectAsset>& project,
                                          const std::shared_ptr<VoruzaDCXComposite>& dcxComposite)
{
    auto current = dcxComposite->current();
    auto state = current ? current->compositeState() : std::nullopt;
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> result;
    if (auto delegate = this->delegate())
        result = delegate->TWKAssetContextWillMergeComposite(dcxComposite);
    ns::ErrorPtr error;
    if (state == std::optional<std::string>(VoruzaDCXAssetStateModified)) {
        // The delegate's branch comes first. Without one, the merge result starts as a copy of the
        // pulled branch, and the local changes are merged into that.
        if (!result && dcxComposite->pulled())
            result = dcxComposite->pulled()->mutableCopy();
        if (!result) {
            error = ns::Error::create(VoruzaDCXErrorDomain, 0);
        } else {
            auto base = project->reconcileNamingSchemeVersionInBranch(result);
            error = twk::mergeBranches(current, result, base, project->fullMetadataKey());
            if (!error)
                result->setValue(ns::Value(dateToString(ns::Date::now()).value_or("")), "modified");
        }
    }
    if (!error) {
        if (dcxComposite->resolvePullWithBranch(result, &error)) {
            // The monitor learns of the version now held locally, as after a finished push.
            if (dcxSyncGroupMonitor_)
                if (auto resource = dcxSyncGroupMonitor_->resourceForComposite(*dcxComposite))
                    dcxSyncGroupMonitor_->updateLocalAsset(resource, false);
        } else if (!error) {
            error = ns::Error::create(VoruzaDCXErrorDomain, 2);
        }
    }
    if (!error) {
        // a pushed branch left behind is replaced by the next push
        (void)dcxComposite->discardPushedBranchWithError(nullptr);
        twk::logFailure(project->revert(), "Reverting the merged project " + project->guid());
        // The project was deleted locally while a remote change arrived, and the change wins. It
        // goes back at the end of the root collection: with 3 assets there, it is added at index
        // 3.
        if (isDeletedState(state) && rootCollection_)
            twk::logFailure(rootCollection_->addAsset(project, rootCollection_->assetCount()),
                            "Restoring the project " + project->guid());
    } else {
        // a pulled branch left behind is replaced by the next pull
        (void)dcxComposite->discardPulledBranchWithError(nullptr);
        logSync("Error occurred during merge of project %@ - %s", {project->name(), describe(error)});
    }
    // Runs after success and failure alike, and before the upload check, which sees the project's
    // state after it.
    project->projectMerged();
    if (project->requiresUploadToCloud())
        scheduleUploads();
}

// Gives a newly pulled project its record, its cache row and a place at the end of the root
// collection. The composite's id is checked as a guid first, and nothing is added without a usable
// one.
void TWKAssetContext::createAssetWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    auto guid = composite ? composite->compositeId() : std::nullopt;
    if (!guid || !guidFromEntry(*guid))
        return;
    auto project = createProject(*guid);
    if (!project)
        return;
    project->commitToCache();
    twk::logFailure(saveCache(), "Saving the asset cache after acquiring " + project->guid());
    assetAcquired(project);
    if (rootCollection_)
        twk::logFailure(rootCollection_->addAsset(project, rootCollection_->assetCount()),
                        "Adding the acquired project " + project->guid());
}
