/*
 * Settles the outcomes of editing, pushing and pulling a composite: a commit writes the current
 * branch to disk, accepting a push folds its journal into the current and committed manifests, and
 * resolving a pull adopts a merged or pulled manifest. Manifest files are written or replaced
 * first, and the held branches and committedCompositeState_ are refreshed afterwards to match
 * them. Accepting a push merges into a copy of the branch and swaps the manifest in at the end.
 * Resolving a pull merges metadata into the given branch before local storage accepts its
 * manifest.
 */
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "model/storage/dcx/sync/VoruzaDCXSyncGroupMonitorBase.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

namespace {

constexpr long kJournalHrefMismatch = 13;
constexpr long kJournalIncomplete = 14;

// A null `out` drops the error, so callers that need just the result may pass none.
void setError(ns::ErrorPtr* out, ns::ErrorPtr error)
{
    if (out)
        *out = std::move(error);
}

// A component the journal says was uploaded: modified where its file, its source or its UCID differ from the pushed
// base's, else unmodified, or still pending delete.
void markUploadedComponent(VoruzaDCXManifest& work, const VoruzaDCXCompositeBranch& copy, VoruzaDCXManifest& pushedBase,
                           const VoruzaDCXComposite::BranchPtr& pushedBranch, const std::string& id,
                           const VoruzaDCXComponent& component, VoruzaDCXMutableComponent& uploaded)
{
    auto ucid = work.UCIDOfComponent(component);
    // Still modified here means either edited again during the push or not yet marked as pushed;
    // the comparisons with the pushed base tell the two apart.
    if (component.state() == std::string(VoruzaDCXAssetStateModified)) {
        auto baseComponent = pushedBase.allComponents().count(id) ? pushedBase.allComponents().at(id) : nullptr;
        bool changed = true;
        auto localPath = copy.pathForComponent(component, nullptr);
        auto basePath =
            baseComponent && pushedBranch ? pushedBranch->pathForComponent(*baseComponent, nullptr) : std::nullopt;
        // Comparing paths instead of contents relies on immutable component files, where new data
        // gets a new path. With the same path on both sides the component is unchanged; if an edit
        // during the push moved it to another file, it stays modified. If either path is missing,
        // it counts as changed.
        if (localPath && basePath)
            changed = *localPath != *basePath;
        auto sourceHref = work.sourceHrefOfComponent(component);
        // The same source href as in the pushed base means the push has already used it, so it is
        // dropped from the uploaded component and the result of the path comparison is overridden.
        if (sourceHref && baseComponent && pushedBase.sourceHrefOfComponent(*baseComponent) == sourceHref) {
            work.setSourceHref(std::nullopt, uploaded);
            changed = false;
        }
        // A UCID can clear the flag but not set it: without local files, "u1" on both sides gives
        // unmodified, while "u2" against a base of "u1" leaves it modified.
        if (ucid)
            changed = changed && (!baseComponent || ucid != pushedBase.UCIDOfComponent(*baseComponent));
        if (changed) {
            // The uploaded component replaces the branch's own in the manifest, so the length of
            // the newer data has to be carried over.
            uploaded.setState(std::string(VoruzaDCXAssetStateModified));
            uploaded.setLength(component.length());
        } else {
            uploaded.setState(std::string(VoruzaDCXAssetStateUnmodified));
        }
    } else {
        // A deletion requested since the upload must survive, or the component would come back as
        // unmodified.
        uploaded.setState(std::string(component.state() == std::string(VoruzaDCXAssetStatePendingDelete)
                                          ? VoruzaDCXAssetStatePendingDelete
                                          : VoruzaDCXAssetStateUnmodified));
    }
}

} // namespace

// Metadata is saved into the branch before the manifest is written, so that the written manifest
// includes the updated metadata component. Fails when there is no current manifest.
bool VoruzaDCXComposite::commitChangesWithError(ns::ErrorPtr* withError)
{
    auto branch = current();
    auto m = branch ? branch->manifest() : nullptr;
    if (!m) {
        setError(withError, VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable,
                                                                   VoruzaDCXErrorDomain, std::nullopt));
        return false;
    }
    // Kept so that a commit that fails later can put the old modification date back.
    auto remembered = m->modified();
    bool dirty = m->isDirty();
    // A clean manifest keeps its date, although it is still written below.
    if (dirty)
        m->setModified(VoruzaDCXManifest::dateFormatter()->stringFromDate(ns::Date::now()));

    // With a clean manifest, metadata is asked for only if it is already loaded and dirty, so such
    // a commit does not load it needlessly.
    std::shared_ptr<VoruzaDCXMutableMetadata> chosen;
    if (dirty) {
        chosen = metadata();
    } else if (auto loaded = branch->loadedMetadata(); loaded && loaded->isDirty()) {
        chosen = metadata();
    }
    // A modified composite gets a saved event even if its metadata is clean. The document id is
    // fixed first so that it is part of the same save.
    if (chosen && (chosen->isDirty() || branch->compositeState() == std::string(VoruzaDCXAssetStateModified))) {
        if (auto id = compositeId())
            chosen->fixDerivedCompositeWithDocId(*id);
        chosen->_appendSavedEvent();
        if (!chosen->saveInCompositeBranch(*branch, withError)) {
            m->setModified(remembered);
            return false;
        }
    }

    auto file = currentManifestPath();
    ns::ErrorPtr error;
    // Without a manifest path no write is tried and `error` stays empty, hence the general write
    // error as fallback.
    if (!file || !branch->writeManifestTo(*file, &error)) {
        m->setModified(remembered);
        setError(withError, error ? error
                                  : VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestWriteFailed,
                                                                           VoruzaDCXErrorDomain, std::nullopt));
        return false;
    }
    // Runs after the write has succeeded, so the local branch and the committed state describe
    // what is on disk.
    updateLocalBranch();
    committedCompositeState_ = branch->compositeState();
    updateCurrentBranchCommittedDate();
    if (auto c = controller())
        c->reportChangeToCompositeWithID(compositeId().value_or(""));
    return true;
}

// Raises unless component files are immutable, since the merge detects edits by path. The merges
// read the journal and the pushed base, so those files are moved or removed only afterwards; a
// failed merge leaves them in place.
bool VoruzaDCXComposite::acceptPushWithError(ns::ErrorPtr* withError)
{
    if (!localComponentAssetsAreImmutable())
        ns::raise(ns::kInternalInconsistencyException,
                  "acceptPushWithError is not supported by the local storage scheme used by this composite.");
    ns::ErrorPtr error;
    // Each return below goes through this, so the controller gets one report per call, including
    // when there is nothing to accept.
    auto finish = [&](bool ok) {
        if (auto c = controller())
            c->reportAcceptFinishedForComposite(self(), ok ? nullptr : error);
        if (!ok)
            setError(withError, error);
        return ok;
    };
    auto journalFile = pushJournalPath();
    auto pushedFile = pushedManifestPath();
    bool hasJournal = journalFile && voruzadcx::existsAt(*journalFile);
    bool hasPushed = pushedFile && voruzadcx::existsAt(*pushedFile);
    if (!hasJournal && !hasPushed)
        return finish(true);

    auto currentBranch = current();
    auto target = currentManifestPath();
    // Unsaved edits need two merges: one into the committed state, written to disk, and one into
    // the held branch, kept in memory. If the disk says name "A" and memory says "B", the file
    // keeps "A" plus the push results, and "B" stays unsaved.
    if (currentBranch && currentBranch->isDirty()) {
        auto committed = localCommitted();
        if (!committed) {
            error = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable, VoruzaDCXErrorDomain,
                                                           std::nullopt);
            return finish(false);
        }
        if (!mergePushedStateIntoBranch(committed, target, &error))
            return finish(false);
        committedCompositeState_ = committed->compositeState();
        if (!mergePushedStateIntoBranch(currentBranch, std::nullopt, &error))
            return finish(false);
    } else {
        // Memory and disk agree here, so one merge serves both. A missing current branch fails
        // inside the merge, so the lines after it can rely on having one.
        if (!mergePushedStateIntoBranch(currentBranch, target, &error))
            return finish(false);
        committedCompositeState_ = currentBranch->compositeState();
        updateCurrentBranchCommittedDate();
        updateLocalBranch();
    }

    // What was pushed becomes the new base for later comparisons. It has to wait for the merges,
    // which read it at its old path.
    auto pushedBase = pushedManifestBasePath();
    auto baseFile = baseManifestPath();
    if (pushedBase && baseFile && !VoruzaStorageFileUtils::moveFileAtomicallyFrom(*pushedBase, *baseFile, &error))
        return finish(false);
    updateBaseBranch();
    // These two files are what marks a push as waiting to be accepted; once both are gone, the
    // next call returns early.
    if ((journalFile && !VoruzaDCXPushJournal::removeJournalFilesAt(*journalFile, &error)) ||
        !voruzadcx::removeIfPresent(pushedFile, &error))
        return finish(false);
    updatePushedBranchWithManifest(nullptr);
    // A failed clean-up is ignored: the push has been accepted by then.
    removeUnusedLocalFilesWithError(nullptr);
    return finish(true);
}

// Works on a mutable copy and hands its manifest to `branch` as the last step, so a failure on the
// way leaves the branch's held manifest as it was. Without a path nothing is written and unsaved
// edits stay marked dirty.
bool VoruzaDCXComposite::mergePushedStateIntoBranch(const BranchPtr& branch, const OptString& writeManifestToPath,
                                                    ns::ErrorPtr* withError)
{
    auto journalFile = pushJournalPath();
    if (!journalFile) {
        setError(withError, VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable,
                                                                   VoruzaDCXErrorDomain, std::nullopt));
        return false;
    }
    auto journal = VoruzaDCXPushJournal::journalForComposite(shared_from_this(), *journalFile, withError);
    if (!journal)
        return false;
    // A composite without an href skips this check; it takes the journal's href further down.
    auto ownHref = href();
    if (ownHref && journal->compositeHref() != ownHref) {
        setError(withError, VoruzaStorageErrorUtils::ErrorWithCode(
                                kJournalHrefMismatch, VoruzaDCXErrorDomain, nullptr, *journalFile,
                                "Composite href in journal (" + journal->compositeHref().value_or("(null)") +
                                    ") doesn't match the href from the composite (" + *ownHref + ")"));
        return false;
    }
    if (!journal->isComplete()) {
        setError(withError, VoruzaStorageErrorUtils::ErrorWithCode(kJournalIncomplete, VoruzaDCXErrorDomain, nullptr,
                                                                   *journalFile, "Journal is not complete."));
        return false;
    }
    auto pushedBaseFile = pushedManifestBasePath();
    auto pushedBase =
        pushedBaseFile ? VoruzaDCXManifest::manifestWithContentsOfFile(*pushedBaseFile, withError) : nullptr;
    if (!pushedBase)
        return false;

    auto copy = branch ? branch->mutableCopy() : nullptr;
    auto work = copy ? copy->manifest() : nullptr;
    if (!work) {
        setError(withError, VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable,
                                                                   VoruzaDCXErrorDomain, std::nullopt));
        return false;
    }

    // Keeps the first component error while the loop goes on; the merge then fails as a whole
    // before anything is written.
    ns::ErrorPtr passError;
    if (journal->compositeHasBeenDeleted()) {
        work->setCompositeState(VoruzaDCXAssetStateCommittedDelete);
    } else {
        auto pushedBranch = pushed();
        // The ids are copied because updating and removing components changes the map being
        // walked. Each one is looked up again, as it may be gone by its turn.
        std::vector<std::string> ids;
        for (const auto& [id, c] : work->allComponents())
            ids.push_back(id);
        for (const auto& id : ids) {
            auto found = work->allComponents().find(id);
            if (found == work->allComponents().end())
                continue;
            auto component = found->second;
            auto uploaded = journal->getUploadedComponent(*component);
            // An upload takes precedence over the deletion checks. A pending deletion stays in the
            // manifest as committed delete, a finished one is removed, and a component unknown to
            // the journal, such as one added since the push, is left alone.
            if (uploaded) {
                markUploadedComponent(*work, *copy, *pushedBase, pushedBranch, id, *component, *uploaded);
                ns::ErrorPtr e;
                if (!work->updateComponent(uploaded, &e) && !passError)
                    passError = e;
            } else if (journal->componentIsPendingDeletion(*component)) {
                auto deleted = component->mutableCopy();
                deleted->setState(std::string(VoruzaDCXAssetStateCommittedDelete));
                ns::ErrorPtr e;
                if (!work->updateComponent(deleted, &e) && !passError)
                    passError = e;
            } else if (journal->componentHasBeenDeleted(*component)) {
                removeComponent(component, work);
            }
        }
        journal->updateManifestWithJournalEtag(*work);
        if (!ownHref && journal->compositeHref()) {
            setHref(journal->compositeHref());
            work->setCompositeHref(journal->compositeHref());
        }
        // An equal save id means nothing was committed since the push began. With "s1" on both
        // sides the composite becomes unmodified unless the held manifest has unsaved edits; a
        // commit during the push gives "s2", and it stays modified.
        if (work->compositeState() == VoruzaDCXAssetStateModified && work->saveId() == pushedBase->saveId()) {
            auto held = branch->manifest();
            work->setCompositeState(held && held->isDirty() ? VoruzaDCXAssetStateModified
                                                            : VoruzaDCXAssetStateUnmodified);
        }
        if (passError) {
            setError(withError, passError);
            return false;
        }
    }
    auto held = branch->manifest();
    if (held && held->isDirty() && !writeManifestToPath)
        work->setIsDirty(true);
    // Written before the swap, so that a failed write does not leave memory ahead of the disk.
    if (writeManifestToPath && !work->writeToFile(*writeManifestToPath, true, withError))
        return false;
    branch->setManifest(work);
    return true;
}

// A null `branch` means taking the pulled manifest as it is; with no pulled manifest on disk
// either, there is nothing to resolve and the call succeeds.
bool VoruzaDCXComposite::resolvePullWithBranch(const MutableBranchPtr& branch, ns::ErrorPtr* withError)
{
    auto pulledFile = pulledManifestPath();
    if (!branch && !(pulledFile && voruzadcx::existsAt(*pulledFile))) {
        if (auto c = controller())
            c->reportResolveFinishedForComposite(self(), nullptr);
        return true;
    }
    ns::ErrorPtr error;
    bool ok = internalResolvePulledBranch(branch, &error, true, nullptr);
    if (auto c = controller())
        c->reportResolveFinishedForComposite(self(), ok ? nullptr : error);
    if (!ok)
        setError(withError, error);
    return ok;
}

// Metadata is merged first, as acceptPulledManifest takes the branch's manifest in its final form.
// With `updateInMemory` the current branch is then reloaded from disk.
bool VoruzaDCXComposite::internalResolvePulledBranch(
    const MutableBranchPtr& branch, ns::ErrorPtr* withError, bool updateInMemory,
    const std::shared_ptr<VoruzaDCXSyncGroupMonitorBase>& notifyMonitor)
{
    BranchPtr source = current();
    if (branch) {
        auto pulledBranch = pulled();
        // The etag shows which side the branch came from. With a pulled etag of "e2", a branch at
        // "e1" still lacks the pulled metadata and later takes over "e2"; a branch already at "e2"
        // is merged with the current branch's metadata instead.
        bool fromPulled = pulledBranch && branch->etag() != pulledBranch->etag();
        if (fromPulled)
            source = pulledBranch;
        if (source && !mergeMetadataToBranch(branch, source, withError))
            return false;
        if (fromPulled)
            branch->setEtag(pulledBranch->etag());
    }
    auto accepted = branch ? branch->manifest() : nullptr;
    if (!localStorage()->acceptPulledManifest(accepted, *this, withError))
        return false;
    // Accepting without a branch leaves the committed state unknown, so it is cleared.
    committedCompositeState_ = accepted ? std::optional<std::string>(accepted->compositeState()) : std::nullopt;
    if (updateInMemory) {
        auto file = currentManifestPath();
        auto reread = file ? VoruzaDCXManifest::manifestWithContentsOfFile(*file, withError) : nullptr;
        if (!reread)
            return false;
        reread->setIsDirty(false);
        updateCurrentBranchWithManifest(reread, false);
    }
    if (notifyMonitor)
        notifyMonitor->updateLocalAsset(notifyMonitor->resourceForComposite(*this), false);
    updateLocalBranch();
    updatePulledBranchWithManifest(nullptr);
    requestDeletionOfUnsusedLocalFiles();
    return true;
}

// Brings the metadata of `fromBranch` into `branch`, choosing between a plain copy and a three-way
// merge by etags and local changes. If either side has no metadata component, nothing is done and
// the call succeeds.
bool VoruzaDCXComposite::mergeMetadataToBranch(const MutableBranchPtr& branch, const BranchPtr& fromBranch,
                                               ns::ErrorPtr* withError)
{
    auto targetComponent = VoruzaDCXMetadata::getMetadataComponentInBranch(*branch);
    auto sourceComponent = VoruzaDCXMetadata::getMetadataComponentInBranch(*fromBranch);
    if (!targetComponent || !sourceComponent)
        return true;
    // Equal etags mean both sides started from the same metadata, so local changes in the source
    // can be copied whole without a merge.
    if (targetComponent->etag() == sourceComponent->etag()) {
        if (fromBranch->isMetadataModified() && !branch->copyMetadataFrom(*fromBranch, withError))
            return false;
        if (auto loaded = branch->loadedMetadata(); loaded && loaded->isDirty())
            return loaded->saveInCompositeBranch(*branch, withError);
        return true;
    }
    bool targetModified = branch->isMetadataModified();
    bool sourceModified = fromBranch->isMetadataModified();
    // The etags differ and at least one side has local changes, so both are merged against the
    // base. The result is saved only when the merge reports that it has something to save.
    if (targetModified || sourceModified) {
        auto sourceMetadata = fromBranch->metadata();
        auto editable = branch->mutableMetadata();
        if (sourceMetadata && editable) {
            auto baseBranch = base();
            auto baseMetadata = baseBranch ? baseBranch->metadata() : nullptr;
            if (editable->mergeMetadataFrom(sourceMetadata, baseMetadata) &&
                !editable->saveInCompositeBranch(*branch, withError))
                return false;
        }
    } else {
        // With no local changes, the side that moved away from the base wins. Base "m1", source
        // "m2" and branch "m1" copies the source; base "m1", source "m1" and branch "m2" keeps the
        // branch. Without base metadata the branch also keeps its own.
        auto baseBranch = base();
        auto baseComponent = baseBranch ? VoruzaDCXMetadata::getMetadataComponentInBranch(*baseBranch) : nullptr;
        if (baseComponent && baseComponent->etag() != sourceComponent->etag() &&
            !branch->copyMetadataFrom(*fromBranch, withError))
            return false;
    }
    // The branch now accounts for the pulled metadata, so its component takes the pulled etag. It
    // is looked up again because a copy or save above may have replaced it; no file is passed, as
    // just the etag changes.
    if (fromBranch == heldPulled()) {
        auto ours = VoruzaDCXMetadata::getMetadataComponentInBranch(*branch);
        if (!ours)
            return false;
        auto updated = ours->mutableCopy();
        updated->setEtag(sourceComponent->etag());
        return branch->updateComponent(updated, std::nullopt, false, withError) != nullptr;
    }
    return true;
}
