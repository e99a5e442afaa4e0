// Saving and reading a project, the outcomes of its transfers, its GUID change and its naming-scheme upgrade.
#include "kit/assets/TWKProjectAsset.h"

#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

namespace {

// An empty file whose presence is the whole message: downloadCompletedWithError writes it,
// projectMerged removes it, and requiresMergeFromCloud only tests that it exists, so a waiting
// merge survives a restart.
const char* const kProjectAssetSavingDownloadCompleteMarker = "_downloadComplete";

// A text shorter than the prefix does not match: compare clips the range to the text's end, and
// the shorter piece then differs. An empty prefix matches every text.
bool projectAssetSavingStartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A component without a state counts as not deleted.
bool projectAssetSavingIsDeletedState(const std::optional<std::string>& state)
{
    return state && (*state == VoruzaDCXAssetStatePendingDelete || *state == VoruzaDCXAssetStateCommittedDelete);
}

// Selects the components that the wrapper refresh and the renaming work on. One without a
// relationship is still listed; only "metadata" and the two deletion states keep a component out.
bool projectAssetSavingIsListed(const VoruzaDCXComponent& component)
{
    return component.relationship() != std::optional<std::string>("metadata") &&
           !projectAssetSavingIsDeletedState(component.state());
}

// The fallback for failures that bring no error object of their own, so that callers, who take
// null for success, never mistake such a failure for one.
ns::ErrorPtr projectAssetSavingFileWriteError()
{
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
}

} // namespace

std::optional<std::string> TWKProjectAsset::persistentFilePath() const
{
    auto context = this->context();
    if (!context)
        return std::nullopt;
    return context->projectsPath();
}

// Brings the current branch up to date with what is held in memory (name, dates, page nodes),
// drops deleted components and then commits the branch.
ns::ErrorPtr TWKProjectAsset::writeManifestToDisk()
{
    auto context = this->context();
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!context || !current)
        return projectAssetSavingFileWriteError();
    current->setName(name_);
    // A date that cannot be turned into text leaves the branch's earlier value in place.
    if (auto created = context->dateToString(creationDate()))
        current->setValue(*created, VoruzaDCXCreatedManifestKey);
    if (auto modified = context->dateToString(modificationDate()))
        current->setValue(*modified, VoruzaDCXModifiedManifestKey);
    // Each page object holds its own node, so its changes reach the branch only here. Pages
    // without an object in documents_ have nothing to write back, and their nodes stay as the
    // branch has them.
    for (auto& [guid, page] : documents_)
        current->updateChild(page->dcxNode(), nullptr);
    // Removal only marks a component until this point; here the marked ones leave the branch, so
    // the manifest about to be committed no longer names them.
    for (auto& component : current->getAllComponents())
        if (projectAssetSavingIsDeletedState(component->state()))
            current->removeComponent(component);
    // An href is given once and then kept; a local-only project gets none. Sync group "g" and GUID
    // "A" give "assets/g/A".
    if (!localOnly() && !dcxComposite_->href())
        dcxComposite_->setHref("assets/" + context->syncGroupName() + "/" + guid());
    ns::ErrorPtr error;
    if (!dcxComposite_->commitChangesWithError(&error))
        return error ? error : projectAssetSavingFileWriteError();
    return nullptr;
}

// Uploads are scheduled only after the local save has succeeded, and not while one of this project
// is running. On a failed save needsSave stays as it was, so the changes still count as unsaved.
ns::ErrorPtr TWKProjectAsset::saveAndSyncNow(bool syncNow)
{
    if (auto error = TWKAsset::save())
        return error;
    if (syncNow && !uploadingComposite_)
        if (auto context = this->context())
            context->scheduleUploads();
    setNeedsSave(false);
    return nullptr;
}

// Loads into a local composite first and replaces the member only once the current branch is known
// to exist, so a failed read leaves the project as it was. A missing type or an unreadable date
// keeps the present value, while a missing name becomes empty.
ns::ErrorPtr TWKProjectAsset::readManifestFromDisk()
{
    auto context = this->context();
    auto folder = folderPath();
    if (!context || !folder)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError);
    ns::ErrorPtr error;
    auto composite = VoruzaDCXComposite::compositeFromPath(*folder, nullptr, &error);
    if (!composite)
        return error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError);
    auto current = composite->current();
    if (!current)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadCorruptFileError);
    dcxComposite_ = composite;
    setName(current->name().value_or(""));
    if (auto type = current->type())
        setMimetype(*type);
    auto created = current->valueForKey(VoruzaDCXCreatedManifestKey);
    if (auto* text = created.string())
        if (auto date = context->parseDate(*text))
            setCreationDate(*date);
    auto modified = current->valueForKey(VoruzaDCXModifiedManifestKey);
    if (auto* text = modified.string())
        if (auto date = context->parseDate(*text))
            setModificationDate(*date);
    // Must be set before the component map is rebuilt, because the map's keys depend on the
    // scheme: under 0 they are the names without the owner prefix.
    namingSchemeVersion_ = current->valueForKey(namingSchemeKey()).integerValue();
    refreshChildNodes();
    // The page objects hold nodes of the composite just replaced. Kept here, they would be written
    // over the newly read nodes by the next writeManifestToDisk.
    documents_.clear();
    rebuildComponentMap();
    return nullptr;
}

// Unused files are removed only after the manifest has been read again, since that manifest
// decides which files are in use. A failed cleanup is ignored and does not fail the revert.
ns::ErrorPtr TWKProjectAsset::revert()
{
    if (auto error = readManifestFromDisk())
        return error;
    dcxComposite_->removeUnusedLocalFilesWithError(nullptr);
    setNeedsSave(false);
    return nullptr;
}

// Commits the branch as it stands, without copying name, dates or page nodes into it as
// writeManifestToDisk does, and schedules no upload. If the cache step fails, the manifest is
// already committed and stays so.
ns::ErrorPtr TWKProjectAsset::commitImport()
{
    ns::ErrorPtr error;
    if (!dcxComposite_ || !dcxComposite_->commitChangesWithError(&error))
        return error ? error : projectAssetSavingFileWriteError();
    auto context = this->context();
    if (!commitToCache() || !context)
        return projectAssetSavingFileWriteError();
    return context->saveCache();
}

bool TWKProjectAsset::requiresUploadToCloud() const
{
    if (!dcxComposite_ || localOnly())
        return false;
    auto state = dcxComposite_->committedCompositeState();
    return state && *state != VoruzaDCXAssetStateUnmodified;
}

bool TWKProjectAsset::requiresMergeFromCloud() const
{
    auto clientData = dcxComposite_ ? dcxComposite_->clientDataPath() : std::nullopt;
    return clientData && ns::FileManager::defaultManager()->fileExistsAtPath(
                             ns::path::appendingComponent(*clientData, kProjectAssetSavingDownloadCompleteMarker));
}

// Adds the project's own columns to the base row. Both flags are worked out anew from the
// composite and the marker file, so callers change those first and call this afterwards. The row
// is only filled in here; writing it out takes a saveCache on the context.
std::shared_ptr<ns::ManagedObject> TWKProjectAsset::commitToCache()
{
    auto row = TWKAsset::commitToCache();
    if (!row)
        return nullptr;
    std::optional<std::string> etag;
    if (dcxComposite_)
        if (auto current = dcxComposite_->current())
            etag = current->etag();
    // Without an etag a null value is stored, which clears one left in the row from before.
    row->setValue(etag ? ns::Value(*etag) : ns::Value(), TWKAssetContext::ETAG_ATTRIBUTE());
    row->setValue(requiresUploadToCloud(), TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    row->setValue(requiresMergeFromCloud(), TWKAssetContext::REQUIRES_MERGE_ATTRIBUTE());
    return row;
}

// Transfer outcomes

void TWKProjectAsset::uploadCompletedWithError(const ns::ErrorPtr& error)
{
    // An outcome that no aboutToUpload announced, or that was already handled, is ignored.
    if (!uploadingComposite_)
        return;
    auto current = dcxComposite_->current();
    bool pendingDelete =
        current && current->compositeState() == std::optional<std::string>(VoruzaDCXAssetStatePendingDelete);
    // After a failed upload, a project marked for deletion is deleted at once if its composite is
    // not bound. A bound one stays, with its mark, for a later upload.
    if (error) {
        if (pendingDelete && !dcxComposite_->isBound())
            deleteAsset();
        uploadingComposite_ = false;
        return;
    }
    // The local copy goes only when both sides agree: the current branch still waits for deletion
    // and the pushed branch reports it as committed.
    auto pushed = dcxComposite_->pushed();
    if (pendingDelete && pushed &&
        pushed->compositeState() == std::optional<std::string>(VoruzaDCXAssetStateCommittedDelete)) {
        deleteAsset();
        uploadingComposite_ = false;
        return;
    }
    // The push has to be accepted first: the wrappers then take their components from the updated
    // current branch, and commitToCache reads the etag and upload state that result from it.
    if (dcxComposite_->acceptPushWithError(nullptr)) {
        updateAllComponentsFromDCX();
        commitToCache();
        if (auto context = this->context())
            twk::logFailure(context->saveCache(), "Saving the asset cache after a push of " + guid());
    } else {
        // a pushed branch left behind is replaced by the next push
        (void)dcxComposite_->discardPushedBranchWithError(nullptr);
    }
    // Cleared last, so a saveAndSyncNow made while the result is being taken in does not schedule
    // another upload.
    uploadingComposite_ = false;
}

// Puts the current branch's components behind the existing wrappers, so whoever holds a wrapper
// sees the new state without fetching it again. Wrappers are neither added nor removed.
void TWKProjectAsset::updateAllComponentsFromDCX()
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!current)
        return;
    auto refresh = [&](const NodePtr& node, const std::string& owner) {
        // Uses find because operator[] would add an empty map for an owner that has no components.
        auto owned = components_.find(owner);
        if (owned == components_.end())
            return;
        auto prefix = owner + "+";
        for (auto& component : current->getComponentsOf(node)) {
            if (!projectAssetSavingIsListed(*component))
                continue;
            // The lookup needs the map's key, not the stored name. Under scheme 0, owner "A" and
            // component "A+thumbnail" give "thumbnail"; under scheme 1 the name is the key.
            auto key = component->name().value_or("");
            if (namingSchemeVersion_ == 0 && projectAssetSavingStartsWith(key, prefix))
                key = key.substr(prefix.size());
            if (auto entry = owned->second.find(key); entry != owned->second.end())
                entry->second->setDcxComponent(component);
        }
    };
    // The null node stands for the project itself, whose components are filed under its own GUID.
    refresh(nullptr, guid());
    for (auto& node : dcxChildNodes_)
        refresh(node, node->nodeId().value_or(""));
}

void TWKProjectAsset::downloadCompletedWithError(const ns::ErrorPtr& error)
{
    if (!downloadingComposite_)
        return;
    // Without a pulled branch there is nothing to merge, so neither marker nor cache is touched.
    // The marker is written before commitToCache because the row's merge flag is read from that
    // file. A marker that cannot be written is only logged.
    if (!error && dcxComposite_->pulled()) {
        if (auto folder = privateDataFolderPath())
            if (!ns::FileManager::defaultManager()->writeData(
                    ns::Data(), ns::path::appendingComponent(*folder, kProjectAssetSavingDownloadCompleteMarker)))
                ns::logWarning("Download-complete marker not written in " + *folder);
        commitToCache();
        if (auto context = this->context())
            twk::logFailure(context->saveCache(), "Saving the asset cache after a download of " + guid());
    }
    downloadingComposite_ = false;
}

// The marker goes first so that the row is stored with its merge flag cleared. The count rises
// last, so anyone watching it finds the cache step already done.
void TWKProjectAsset::projectMerged()
{
    if (auto folder = dcxComposite_ ? dcxComposite_->clientDataPath() : std::nullopt)
        ns::FileManager::defaultManager()->removeItemOrLog(
            ns::path::appendingComponent(*folder, kProjectAssetSavingDownloadCompleteMarker));
    commitToCache();
    if (auto context = this->context())
        twk::logFailure(context->saveCache(), "Saving the asset cache after a merge of " + guid());
    setProjectMergedCount(projectMergedCount_ + 1);
}

void TWKProjectAsset::resetBinding()
{
    if (!dcxComposite_)
        return;
    // The child nodes and component wrappers come from the branch, so both are built again after
    // the composite has changed.
    dcxComposite_->resetBinding();
    refreshChildNodes();
    rebuildComponentMap();
}

// A project that still has a parent is left alone. One that is bound, or is being uploaded and may
// therefore already be on the other side, is only marked; uploadCompletedWithError deletes it once
// the deletion has gone through. Any other project is deleted right away.
void TWKProjectAsset::removedFromParentAsset()
{
    if (parentAsset())
        return;
    if (dcxComposite_ && (dcxComposite_->isBound() || uploadingComposite_)) {
        dcxComposite_->current()->markCompositeForDeletion();
        // Unsaved, the mark is lost and the project stays on both sides: the next removal tries again.
        twk::logFailure(save(), "Saving the deletion mark of " + guid());
        return;
    }
    deleteAsset();
}

// Identity

ns::ErrorPtr TWKProjectAsset::updateGuid(const std::string& newGuid)
{
    // Works in three stages: the cache row, the folder, then the composite with its components and
    // the context's index. Each later failure falls through to the rollback at the end, which
    // undoes them and returns the first error.
    auto context = this->context();
    if (!context || !dcxComposite_)
        return projectAssetSavingFileWriteError();
    auto oldGuid = guid();
    auto row = commitToCache();
    if (!row)
        return projectAssetSavingFileWriteError();
    // The cache is saved before any file moves, so a failure here is undone by resetting one
    // value.
    row->setValue(newGuid, TWKAssetContext::GUID_ATTRIBUTE());
    if (auto error = context->saveCache()) {
        row->setValue(oldGuid, TWKAssetContext::GUID_ATTRIBUTE());
        return error;
    }

    auto fm = ns::FileManager::defaultManager();
    auto oldPath = ns::path::appendingComponent(context->projectsPath(), oldGuid);
    auto newPath = ns::path::appendingComponent(context->projectsPath(), newGuid);
    if (fm->fileExistsAtPath(newPath))
        fm->removeItemOrLog(newPath);
    ns::ErrorPtr error;
    bool moved = fm->moveItemAtPath(oldPath, newPath, &error);
    if (moved) {
        auto current = dcxComposite_->current();
        // Under scheme 0 the project's component names contain its GUID: "old+thumbnail" has to
        // become "new+thumbnail". The map keys, such as "thumbnail", carry no GUID and stay. Page
        // components are prefixed with the page's GUID and are not affected.
        if (namingSchemeVersion_ == 0)
            for (auto& [name, wrapper] : components_[oldGuid]) {
                auto renamed = wrapper->dcxComponent()->mutableCopy();
                renamed->setName(componentName(name, newGuid));
                if (auto updated = current->updateComponent(renamed, std::nullopt, false, nullptr))
                    wrapper->setDcxComponent(updated);
            }
        components_[newGuid] = std::move(components_[oldGuid]);
        components_.erase(oldGuid);
        dcxComposite_->setCompositeId(newGuid);
        // The context indexes records by GUID: a lookup of the new one must find this record, not load a
        // second one over the same folder.
        reindex(*context, newGuid);
        // The composite has to point at the moved folder before the save writes the manifest. The
        // save schedules no upload.
        dcxComposite_->setPath(newPath);
        error = saveAndSyncNow(false);
        if (!error)
            return nullptr;
    }
    if (!error)
        error = projectAssetSavingFileWriteError();

    // If the first move failed, the old folder is still in place and nothing has to be moved back.
    if (!fm->fileExistsAtPath(oldPath) && !fm->moveItemAtPath(newPath, oldPath))
        ns::logWarning("Project folder not moved back to " + oldPath);
    dcxComposite_->setPath(oldPath);
    reindex(*context, oldGuid);
    dcxComposite_->setCompositeId(oldGuid);
    // An entry under the new GUID exists only if the change got as far as moving the wrappers.
    if (auto entry = components_.find(newGuid); entry != components_.end() && newGuid != oldGuid) {
        components_[oldGuid] = std::move(entry->second);
        components_.erase(newGuid);
    }
    // Reads the manifest again from the old folder to drop the renamed components held in memory.
    // A failure here is only logged, so the caller still gets the error that stopped the change.
    twk::logFailure(revert(), "Reverting " + oldGuid + " after a failed id change");
    row->setValue(oldGuid, TWKAssetContext::GUID_ATTRIBUTE());
    twk::logFailure(context->saveCache(), "Saving the asset cache after a failed id change");
    return error;
}

// The record is released under its old GUID and acquired under the new one, so setGuid must stand
// between the two calls. An unchanged GUID does nothing, which lets the rollback call this even
// when the change never got here.
void TWKProjectAsset::reindex(TWKAssetContext& context, const std::string& newGuid)
{
    if (guid() == newGuid)
        return;
    // This reference keeps the project alive while the context has let go of it.
    auto self = std::static_pointer_cast<TWKAsset>(shared_from_this());
    context.assetReleased(self);
    setGuid(newGuid);
    context.assetAcquired(self);
}

// Naming scheme

std::shared_ptr<VoruzaDCXCompositeBranch>
TWKProjectAsset::reconcileNamingSchemeVersionInBranch(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch)
{
    // The side still on scheme 0 is upgraded: with 1 incoming and 0 here the current branch is
    // changed, with 0 incoming and 1 here the incoming one. Equal versions, or no branch, return
    // the base untouched.
    auto incoming = branch ? branch->valueForKey(namingSchemeKey()).integerValue() : 0;
    auto base = dcxComposite_ ? dcxComposite_->base() : nullptr;
    if (incoming == namingSchemeVersion_ || !branch)
        return base;
    if (incoming != 0)
        updateNamingSchemeInBranch(dcxComposite_->current());
    else
        updateNamingSchemeInBranch(branch);
    if (!base)
        return base;
    // The base is upgraded in a copy, leaving the composite's own base as it is. Compared with an
    // old-scheme base, an unchanged "A+thumbnail" would look renamed to "thumbnail".
    auto copy = base->mutableCopy();
    updateNamingSchemeInBranch(copy);
    return copy;
}

void TWKProjectAsset::renameComponentsWithPrefix(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch,
                                                 const NodePtr& node, const std::string& prefix, ComponentMap* wrappers)
{
    // Strips the owner prefix from each listed component. Names without it are left alone, so
    // components already renamed are skipped when this runs again.
    for (auto& component : branch->getComponentsOf(node)) {
        auto name = component->name().value_or("");
        if (!projectAssetSavingIsListed(*component) || !projectAssetSavingStartsWith(name, prefix))
            continue;
        auto renamed = component->mutableCopy();
        auto newName = name.substr(prefix.size());
        renamed->setName(newName);
        auto updated = branch->updateComponent(renamed, std::nullopt, false, nullptr);
        if (!updated || !wrappers)
            continue;
        // The wrapper is found by the new name because scheme 0 already used the stripped name as
        // its key. The map therefore needs no new keys when the scheme changes.
        if (auto entry = wrappers->find(newName); entry != wrappers->end())
            entry->second->setDcxComponent(updated);
    }
}

void TWKProjectAsset::updateNamingSchemeInBranch(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch)
{
    auto context = this->context();
    if (!branch || !context)
        return;
    // Wrappers and page objects mirror the current branch only; for an incoming branch or a copy
    // of the base they must stay untouched.
    bool isCurrent = dcxComposite_ && branch == dcxComposite_->current();
    auto wrappersOf = [&](const std::string& owner) -> ComponentMap* {
        if (!isCurrent)
            return nullptr;
        auto found = components_.find(owner);
        return found == components_.end() ? nullptr : &found->second;
    };

    renameComponentsWithPrefix(branch, nullptr, guid() + "+", wrappersOf(guid()));

    auto key = context->metadataKey();
    auto prefixedKey = context->appName() + "#" + key;
    // A key that already starts with the app name and "#" needs no move. Otherwise, for app "App",
    // the value under "meta" moves to "App#meta", on the branch and on each page.
    bool keyIsPlain = !projectAssetSavingStartsWith(key, context->appName() + "#");
    if (keyIsPlain) {
        auto value = branch->valueForKey(key);
        if (!value.isNull()) {
            branch->removeValueForKey(key);
            branch->setValue(value, prefixedKey);
        }
    }

    for (auto& child : branch->getChildrenOf(nullptr)) {
        auto id = child->nodeId().value_or("");
        renameComponentsWithPrefix(branch, child, id + "+", wrappersOf(id));
        if (!keyIsPlain || child->valueForKey(key).isNull())
            continue;
        // On the current branch the change goes through the page object's own node. A separate
        // copy would be lost at the next save, when writeManifestToDisk writes the page's node
        // over the branch's.
        std::shared_ptr<VoruzaDCXMutableManifestNode> writeBack;
        if (isCurrent)
            if (auto page = documentWithGuid(id))
                writeBack = page->dcxNode();
        if (!writeBack)
            writeBack = child->mutableCopy();
        // The page's node may hold newer, unsaved metadata, so its value comes first and the
        // branch's child only fills in when it has none.
        auto value = writeBack->valueForKey(key);
        if (value.isNull())
            value = child->valueForKey(key);
        writeBack->removeValueForKey(key);
        writeBack->setValue(value, prefixedKey);
        branch->updateChild(writeBack, nullptr);
    }

    // The version is recorded on whichever branch was upgraded, after its names are done. The
    // member describes the current branch alone, so it changes only with that one.
    branch->setValue(std::int64_t(1), namingSchemeKey());
    if (isCurrent)
        namingSchemeVersion_ = 1;
}
