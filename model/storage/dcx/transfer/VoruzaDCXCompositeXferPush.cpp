/*
 * Pushes a composite to the service in a fixed order: components first, then the manifest that
 * refers to them, then the local copies of what was pushed. The asynchronous entry points copy the
 * committed manifest at the call and run internalPushComposite on an operation queue, while the
 * synchronous one runs it in place. The push journal is the state shared by successive attempts,
 * so a push that stopped half way goes on without repeating what it records. Errors reach the
 * caller through the error out-parameter or the completion; only wrong arguments raise exceptions.
 */
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

#include <condition_variable>

namespace {

using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;

// Codes 1 to 36 here belong to VoruzaDCXErrorDomain, while kAssetUnexpectedResponse is compared in
// VoruzaAssetErrorDomain. A number alone does not identify an error, so domain and code are
// checked together.
constexpr long kDCXWriteFailed = 1;
constexpr long kCompositeXferPushDCXInvalidManifest = 3;
constexpr long kCompositeXferPushDCXInvalidLocalManifest = 4;
constexpr long kCompositeXferPushDCXDeletedOnServer = 11;
constexpr long kDCXAlreadyDeleted = 12;
constexpr long kCompositeXferPushDCXBaseWriteFailed = 15;
constexpr long kDCXCompositeExists = 18;
constexpr long kCompositeXferPushDCXNoHref = 20;
constexpr long kDCXDeleteOfShared = 24;
constexpr long kAssetUnexpectedResponse = 2;

void compositeXferPushSetError(ns::ErrorPtr* out, const ns::ErrorPtr& error)
{
    if (out)
        *out = error;
}

// Gives 0 where there is no error, no user info or no numeric status in it. As 0 matches no real
// HTTP status, a failure that never got a response is not mistaken for a particular answer of the
// service.
long compositeXferPushHttpStatusOf(const ns::ErrorPtr& error)
{
    auto info = error ? error->userInfo() : nullptr;
    if (!info)
        return 0;
    const auto& status = info->objectForKey(VoruzaNetworkHTTPStatusKey);
    return status.isNumber() ? static_cast<long>(status.integerValue()) : 0;
}

bool compositeXferPushIsDCX(const ns::ErrorPtr& error, long code)
{
    return error && error->domain() == VoruzaDCXErrorDomain && error->code() == code;
}

// The composite has no manifest on the service (as after an interrupted first push).
bool manifestIsMissing(const VoruzaDCXCompositeXfer::SessionPtr& session,
                       const std::shared_ptr<VoruzaDCXComposite>& composite, long priority)
{
    ns::ErrorPtr error;
    // The session hands back the manifest's resource with its error too: the answer is in the error.
    (void)session->getHeaderInfoForManifestOfComposite(composite, priority, &error);
    // Only an explicit 404 counts as missing. A lost connection gives status 0 and so false, which
    // keeps createRemoteComposite from taking an unreachable manifest for an absent one.
    return compositeXferPushHttpStatusOf(error) == 404;
}

// Writes the pushed manifest and its base copy, in that order and flushed together: code 1 for the first,
// 15 for the second. After a manifest upload the journal's record of it is flushed with them, and goes first.
[[nodiscard]] bool writePushedManifest(VoruzaDCXManifest& manifest, const VoruzaDCXComposite& composite,
                                       ns::ErrorPtr* error, bool* firstWritten = nullptr,
                                       VoruzaDCXPushJournal* recordingUpload = nullptr)
{
    auto path = composite.pushedManifestPath();
    auto basePath = composite.pushedManifestBasePath();
    std::vector<std::string> paths;
    // The base path is listed only behind the pushed path, so the count of files written also
    // tells which one failed: 0 means the pushed manifest, 1 the base copy.
    if (path) {
        paths.push_back(*path);
        if (basePath)
            paths.push_back(*basePath);
    }
    ns::ErrorPtr writeError;
    std::size_t written = 0;
    if (!recordingUpload) {
        written = paths.empty() ? 0 : manifest.writeToFiles(paths, &writeError);
    } else {
        ns::ErrorPtr cause;
        std::optional<ns::Data> data = manifest.fileData(&cause);
        std::vector<ns::FileManager::FileBytes> files;
        // If the manifest's data could not be produced, the list stays empty and the journal is
        // called with no files to write.
        for (const std::string& p : paths)
            if (data)
                files.push_back({&*data, p});
        written = recordingUpload->recordUploadedManifest(manifest, files, &cause);
        // The bytes go out through the journal on this branch, so the dirty flag is cleared here,
        // as soon as the first file holds them.
        if (written > 0)
            manifest.setIsDirty(false);
        // The files are written in order, so paths[written] is the first that failed: with two
        // paths and one written, it is the base path.
        if (written < paths.size())
            writeError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestWriteFailed, VoruzaDCXErrorDomain,
                                                                cause, paths[written], std::nullopt);
    }
    // A composite without a pushed manifest path ends here as well: the list is empty, nothing is
    // written, and the error has code 1 with an empty path.
    if (written == 0) {
        compositeXferPushSetError(error,
                                  VoruzaStorageErrorUtils::ErrorWithCode(kDCXWriteFailed, VoruzaDCXErrorDomain,
                                                                         writeError, path.value_or(""), std::nullopt));
        return false;
    }
    // Set before the base copy is looked at, so that a caller that gets false can still tell that
    // the pushed manifest is on disk. pushDeletion needs this to decide whether to unbind the
    // composite.
    if (firstWritten)
        *firstWritten = true;
    // Both files are required. Without a base path the list has one entry, so one file written is
    // still fewer than two and the push fails with code 15.
    if (written < 2) {
        compositeXferPushSetError(error, VoruzaStorageErrorUtils::ErrorWithCode(kCompositeXferPushDCXBaseWriteFailed,
                                                                                VoruzaDCXErrorDomain, writeError,
                                                                                basePath.value_or(""), std::nullopt));
        return false;
    }
    return true;
}

// The etag of the manifest the service holds for the composite when it holds exactly `sent` (by its MD5), else
// none: an upload of the same bytes is this push's own, anything else is another client's.
std::optional<std::string> etagOfSameManifest(const VoruzaDCXCompositeXfer::SessionPtr& session,
                                              const std::shared_ptr<VoruzaDCXComposite>& composite,
                                              const ns::Data& sent, long priority)
{
    ns::ErrorPtr error;
    auto held = session->getHeaderInfoForManifestOfComposite(composite, priority, &error);
    // In doubt the answer is none: an error, or a missing etag or MD5, leaves the held manifest
    // counted as another client's, and it is not replaced.
    if (!held || error || !held->etag() || !held->md5())
        return std::nullopt;
    // The view is made from pointer and length, so a zero byte inside the data does not cut the
    // hashed text short.
    const auto md5 = VoruzaStorageUtils::MD5HashOfString(
        std::string_view(reinterpret_cast<const char*>(sent.bytes()), sent.length()), false);
    return md5 == held->md5() ? held->etag() : std::nullopt;
}

// The length is signed because uploadManifestAfterComponents subtracts an older length from a
// newer one, and the difference is negative when the manifest has shrunk.
std::int64_t remoteLength(const VoruzaDCXManifest& manifest)
{
    return static_cast<std::int64_t>(manifest.remoteData().length());
}

// What each phase of one push works on.
struct PushUnderWay {
    // These are references to the arguments and locals of internalPushComposite, so the struct
    // must not outlive that call or be captured by anything that runs after it.
    const std::shared_ptr<VoruzaDCXComposite>& composite;
    const ManifestPtr& manifest;
    const VoruzaDCXCompositeXfer::SessionPtr& session;
    const std::shared_ptr<VoruzaDCXPushJournal>& journal;
    const std::shared_ptr<VoruzaNetworkCompositeRequest>& request;
    bool overwriteExisting;
    // Taken before anything is created on the service, so that later phases can still tell a first
    // push from a push of a composite that was bound already.
    bool boundAtStart;
    long priority;
};

// An earlier attempt of the same push may have uploaded the manifest: condition on what it produced.
void conditionOnAnEarlierAttempt(VoruzaDCXManifest& manifest, VoruzaDCXPushJournal& journal)
{
    // With manifest etag A and A noted in the journal, the manifest still stands where the earlier
    // attempt began, so it takes the journal's etag. If the manifest now has B, it has moved on: B
    // is noted in the journal and the manifest keeps it. A manifest without an etag takes the
    // journal's too.
    if (auto etag = manifest.etag()) {
        if (etag == journal.currentBranchEtag())
            journal.updateManifestWithJournalEtag(manifest);
        else
            journal.recordCurrentBranchEtag(etag);
    } else {
        journal.updateManifestWithJournalEtag(manifest);
    }
}

// A push of a composite pending delete: the deleted manifest goes up and the composite goes from the service,
// then the manifest is written unbound.
[[nodiscard]] bool pushDeletion(const PushUnderWay& push, ns::ErrorPtr* error)
{
    const auto& composite = push.composite;
    const auto& manifest = push.manifest;
    // This check comes before the manifest is touched, so a refused deletion leaves its state at
    // pending delete.
    if (composite->collaborationType() == 2) {
        *error = VoruzaStorageErrorUtils::ErrorWithCode(
            kDCXDeleteOfShared, VoruzaDCXErrorDomain,
            "It is not permitted to delete a composite that has been shared with the current user.");
        return false;
    }
    // The state is changed before the upload, so the manifest sent to the service already says
    // that the composite is deleted.
    manifest->setCompositeState(VoruzaDCXAssetStateCommittedDelete);
    auto deleted = manifest;
    // An unbound composite has nothing on the service to delete, so it goes straight to the local
    // steps with its own manifest.
    if (composite->isBound()) {
        auto returned = std::dynamic_pointer_cast<VoruzaDCXManifest>(
            push.session->updateManifest(manifest, composite, push.overwriteExisting, push.priority, error));
        // The composite is deleted only after its manifest has gone up; if that upload fails, the
        // deletion is not asked for. Either failure leaves the journal without a record of a
        // deletion and the composite's href in place.
        if (!returned || !push.session->deleteComposite(composite, push.priority, error)) {
            push.request->allComponentsHaveBeenAdded();
            return false;
        }
        deleted = returned;
    }
    push.journal->recordCompositeHasBeenDeleted(true);
    // The href is cleared before the write, so that the files on disk hold the unbound manifest.
    deleted->setCompositeHref(std::nullopt);
    bool firstWritten = false;
    bool written = writePushedManifest(*deleted, *composite, error, &firstWritten);
    // The composite follows the pushed manifest on disk: once that file is unbound the composite
    // is too, even if the base copy failed and the deletion is reported as an error.
    if (firstWritten)
        composite->setHref(std::nullopt);
    push.request->allComponentsHaveBeenAdded();
    return written;
}

// A first push makes the composite on the service, once: one the journal knows made, or one the service already
// holds without a manifest (or that this push overwrites), counts as made.
[[nodiscard]] bool createRemoteComposite(const PushUnderWay& push, ns::ErrorPtr* error)
{
    // Example: an earlier push created the composite but stopped before noting it in the journal.
    // Creation now fails with code 18, the manifest's header request answers 404, and the
    // composite counts as made. If a manifest is there and the push may not overwrite, the error
    // stands.
    if (push.session->createComposite(push.composite, push.overwriteExisting, push.priority, error)) {
        push.journal->recordCompositeHasBeenCreated(true);
    } else if (compositeXferPushIsDCX(*error, kDCXCompositeExists) &&
               (push.overwriteExisting || manifestIsMissing(push.session, push.composite, push.priority))) {
        // The refusal is still in *error on this path, so callers must go by the return value and
        // not by whether an error is set.
        push.journal->recordCompositeHasBeenCreated(true);
    } else {
        return false;
    }
    return true;
}

// With the components pushed, the manifest goes up (`length` the remote length accounted before), waiting for
// the upload's end; what the service returned, or none with the upload's error.
ManifestPtr uploadManifestAfterComponents(const PushUnderWay& push, const std::shared_ptr<ns::Progress>& progress,
                                          std::int64_t length,
                                          const VoruzaDCXCompositeXfer::UpdateManifestBlock& updateManifestBlock,
                                          ns::ErrorPtr* pushError)
{
    const auto& manifest = push.manifest;
    // The state is set before the length is taken, so that the length is that of the manifest as
    // it is sent.
    manifest->setCompositeState(VoruzaDCXAssetStateUnmodified);
    std::int64_t newLength = remoteLength(*manifest);
    // The total already includes the manifest's old length, so only the difference is added: 1000
    // before and 1200 now adds 200, and a shorter manifest takes units away.
    progress->setTotalUnitCount(progress->totalUnitCount() + newLength - length);

    ManifestPtr returned;
    ns::ErrorPtr uploadError;
    // Starts one upload and blocks until its completion has run. The completion refers to this
    // lambda's locals, so the lambda must not return before done is set; an upload block that
    // never called back would hang the push.
    auto uploadManifest = [&](bool overwrite) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        // Progress that the upload creates on this thread before resignCurrent becomes a child
        // with this share of the total. The two calls must stay paired on the same thread.
        progress->becomeCurrentWithPendingUnitCount(newLength + VoruzaDCXCompositeXfer::kProgressCompletionFudge);
        auto request =
            updateManifestBlock(manifest, overwrite, [&](const ManifestPtr& result, const ns::ErrorPtr& error) {
                // The lock is held through the notify: the waiter cannot see done and destroy the
                // condition variable while notify_all is still running on it.
                std::lock_guard lock(m);
                returned = result;
                uploadError = error;
                done = true;
                cv.notify_all();
            });
        progress->resignCurrent();
        // The upload may give no request object, and then there is nothing to add. The completion
        // is waited for in either case.
        if (request) {
            std::lock_guard lock(VoruzaDCXCompositeXfer::accessLock());
            push.request->addComponentRequest(request);
        }
        // The mutex is taken only after the upload has been started, so a completion that runs
        // inside that call does not deadlock. The predicate then finds done already set and the
        // wait returns at once.
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    };
    uploadManifest(push.overwriteExisting);
    // A first push stopped after the service stored its manifest, before the journal heard: the same first
    // upload now finds a manifest there. Only the very bytes this push sends are its own, and they are
    // replaced under their etag, so that another client's upload in between still fails as a conflict;
    // a manifest of other bytes is another client's and stays as it is.
    if (!returned && compositeXferPushIsDCX(uploadError, kDCXCompositeExists) && !push.overwriteExisting &&
        !push.boundAtStart && push.journal->compositeHasBeenCreated() && !push.journal->hasManifestData()) {
        // The refused upload left the manifest as it was: its bytes are the ones sent.
        if (auto etag = etagOfSameManifest(push.session, push.composite, manifest->remoteData(), push.priority)) {
            manifest->setEtag(etag);
            uploadManifest(false);
        }
    }
    *pushError = uploadError;
    // After a second upload both the result and the error are those of the second attempt, as its
    // completion overwrites them.
    return returned;
}

// The error of a push whose components failed: theirs combined, or, where the service answered oddly for a bound
// composite that has no manifest there any more, that it was deleted on the service.
ns::ErrorPtr componentsFailure(const PushUnderWay& push, const std::vector<ns::ErrorPtr>& componentErrors)
{
    auto combined = VoruzaDCXCompositeXfer::combinedError(componentErrors);
    // The check for a missing manifest stands last because it costs a request, which is made only
    // when the other conditions hold. A first push is left out, as it has no earlier manifest that
    // could have been deleted.
    if (combined && push.boundAtStart && combined->domain() == VoruzaAssetErrorDomain &&
        combined->code() == kAssetUnexpectedResponse && manifestIsMissing(push.session, push.composite, push.priority))
        combined = VoruzaStorageErrorUtils::ErrorWithCode(kCompositeXferPushDCXDeletedOnServer, VoruzaDCXErrorDomain,
                                                          std::nullopt);
    return combined;
}

// A failed first push leaves no empty composite and no empty journal behind.
void leaveNothingOfAFailedPush(const PushUnderWay& push)
{
    // An unbound composite is deleted only while the journal is empty. If the journal holds
    // anything, the composite stays on the service for the next attempt to continue with.
    if (!push.boundAtStart && push.journal->isEmpty()) {
        push.journal->setCompositeHref(std::nullopt);
        ns::ErrorPtr deleteError;
        // the push's own failure is the one reported; an empty composite left on the service is logged
        if (!push.session->deleteComposite(push.composite, push.priority, &deleteError))
            ns::logWarning("Empty composite " + push.composite->compositeId().value_or("") +
                           " of a failed first push not deleted on the service: " +
                           (deleteError ? deleteError->description() : std::string()));
    }
    if (push.journal->isEmpty())
        // an empty journal left behind is read as empty next time
        (void)push.journal->deleteFileWithError(nullptr);
    else
        // the log left behind is read back the same way next time
        (void)push.journal->foldRecordLogWithError(nullptr);
}

} // namespace

bool VoruzaDCXCompositeXfer::internalPushComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite, const ManifestPtr& pushManifest,
    const ns::ErrorPtr& pushManifestReadError, bool overwriteExisting, const SessionPtr& usingSession,
    const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest, ns::ErrorPtr* withError,
    const UpdateManifestBlock& updateManifestBlock)
{
    // A missing composite or path is a caller's mistake and raises; the failures below are
    // returned through withError.
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    if (!composite->path())
        ns::raise(ns::kInternalInconsistencyException, "Property '%@' must not be nil.", {"composite.path"});

    // Tells the composite request that no further component requests will follow.
    auto finish = [&] { compositeRequest->allComponentsHaveBeenAdded(); };
    auto fail = [&](const ns::ErrorPtr& error) {
        compositeXferPushSetError(withError, error);
        return false;
    };

    auto journal = VoruzaDCXPushJournal::journalForCompositePersistedAt(
        composite, composite->pushJournalPath().value_or(""), nullptr);

    // Code 3 from reading the local copy is reported as 4 with the same user info, and other read
    // errors pass through unchanged. The read happened before this call, which is why its error
    // arrives as an argument.
    if (!pushManifest) {
        if (compositeXferPushIsDCX(pushManifestReadError, kCompositeXferPushDCXInvalidManifest))
            return fail(VoruzaStorageErrorUtils::ErrorWithCode(
                kCompositeXferPushDCXInvalidLocalManifest, VoruzaDCXErrorDomain, pushManifestReadError->userInfo()));
        return fail(pushManifestReadError);
    }
    auto& manifest = pushManifest;
    composite->setActivePushManifest(manifest);
    // Even a first push needs the href, so this check comes before the one for being bound.
    if (!composite->href())
        return fail(
            VoruzaStorageErrorUtils::ErrorWithCode(kCompositeXferPushDCXNoHref, VoruzaDCXErrorDomain, std::nullopt));
    // Read once and kept, because the phases below change the state in the manifest itself.
    auto state = manifest->compositeState();
    if (state == VoruzaDCXAssetStateCommittedDelete)
        return fail(VoruzaStorageErrorUtils::ErrorWithCode(kDCXAlreadyDeleted, VoruzaDCXErrorDomain, std::nullopt));
    bool boundAtStart = composite->isBound();
    // Unmodified is enough to stop only for a bound composite. An unbound one goes on, since its
    // unmodified content is not on the service yet.
    if (boundAtStart && state == VoruzaDCXAssetStateUnmodified) {
        finish();
        return true;
    }

    // This must come before any upload of the manifest, deletion included, because it settles the
    // etag the upload goes out with.
    conditionOnAnEarlierAttempt(*manifest, *journal);

    const PushUnderWay push{composite,        manifest,          usingSession, journal,
                            compositeRequest, overwriteExisting, boundAtStart, compositeRequest->priority()};
    if (state == VoruzaDCXAssetStatePendingDelete) {
        ns::ErrorPtr error;
        return pushDeletion(push, &error) ? true : fail(error);
    }

    // On a retry the journal may already know the composite as created; creation is then skipped
    // instead of being refused as a duplicate.
    if (!composite->isBound() && !journal->compositeHasBeenCreated()) {
        ns::ErrorPtr error;
        if (!createRemoteComposite(push, &error))
            return fail(error);
    }

    auto progress = compositeRequest->progress();
    std::int64_t length = remoteLength(*manifest);
    // The manifest's share is counted before the components start, and
    // uploadManifestAfterComponents corrects it once the final length is known.
    progress->setTotalUnitCount(length + kProgressCompletionFudge);
    progress->setCompletedUnitCount(0);

    ns::ErrorPtr pushError;
    std::vector<ns::ErrorPtr> componentErrors;
    // Returns only when the component transfers have ended. The manifest goes up only if they all
    // succeeded, so it does not refer to a component whose upload failed.
    if (pushComponentsInManifest(manifest, composite, usingSession, journal, compositeRequest, &componentErrors)) {
        if (auto returned = uploadManifestAfterComponents(push, progress, length, updateManifestBlock, &pushError)) {
            finish();
            // The journal is passed along so that the upload is on record together with the files.
            // The composite's pushed branch changes only when both files are written; otherwise
            // the push counts as failed although the service has the manifest.
            if (writePushedManifest(*returned, *composite, &pushError, nullptr, journal.get())) {
                composite->updatePushedBranchWithManifest(returned);
                return true;
            }
        }
    } else {
        pushError = componentsFailure(push, componentErrors);
    }

    leaveNothingOfAFailedPush(push);
    return fail(pushError);
}

VoruzaDCXCompositeXfer::UpdateManifestBlock
VoruzaDCXCompositeXfer::sessionManifestUpload(const SessionPtr& session,
                                              const std::shared_ptr<VoruzaDCXComposite>& composite, long priority)
{
    // The block owns the session and the composite through copied pointers, so it can run on a
    // queue after the function that made it has returned.
    return [session, composite, priority](const ManifestPtr& manifest, bool overwrite,
                                          std::function<void(const ManifestPtr&, const ns::ErrorPtr&)> completion) {
        return session->updateManifest(
            manifest, composite, overwrite, priority, nullptr,
            [completion](const VoruzaDCXTransferSessionProtocol::ManifestPtr& result, const ns::ErrorPtr& error) {
                // A result of another type becomes null here, which uploadManifestAfterComponents
                // treats like a failed upload.
                completion(std::dynamic_pointer_cast<VoruzaDCXManifest>(result), error);
            });
    };
}

std::shared_ptr<VoruzaNetworkCompositeRequest> VoruzaDCXCompositeXfer::pushComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite, bool overwriteExisting, const SessionPtr& usingSession,
    long requestPriority, const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler)
{
    return _pushComposite(composite, overwriteExisting, usingSession, transferQueue(), requestPriority, handlerQueue,
                          std::move(completionHandler));
}

std::shared_ptr<VoruzaNetworkCompositeRequest> VoruzaDCXCompositeXfer::pushComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite, bool overwriteExisting, const SessionPtr& usingSession,
    const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
    const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler)
{
    if (!onQueue)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"onQueue"});
    return _pushComposite(composite, overwriteExisting, usingSession, onQueue, requestPriority, handlerQueue,
                          std::move(completionHandler));
}

std::shared_ptr<VoruzaNetworkCompositeRequest> VoruzaDCXCompositeXfer::_pushComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite, bool overwriteExisting, const SessionPtr& usingSession,
    const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
    const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler)
{
    if (!onQueue)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"onQueue"});
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    // The manifest is copied now, on the caller's thread, and not when the operation runs. A read
    // error is not reported here but carried into the operation, so the caller gets it through the
    // completion like the others.
    ns::ErrorPtr readError;
    auto manifest = composite->copyCommittedManifestWithError(&readError);
    auto upload = sessionManifestUpload(usingSession, composite, requestPriority);

    auto compositeId = composite->compositeId().value_or("");
    auto controller = composite->controller();
    PushCompletion completion = std::move(completionHandler);
    if (controller) {
        // The controller is told after the caller's handler has returned, and also when the caller
        // gave no handler. The composite is held weakly, so a waiting completion does not keep it
        // alive; the controller gets null if it has gone.
        completion = [caller = std::move(completion), controller,
                      weak = std::weak_ptr(composite)](bool success, const ns::ErrorPtr& error) {
            if (caller)
                caller(success, error);
            controller->reportPushFinishedForComposite(weak.lock(), error);
        };
    }

    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    // The block copies everything it needs and so keeps composite, session and request alive until
    // it has run. It is mutable because it releases its own copy of the manifest.
    auto operation = ns::BlockOperation::create([=]() mutable {
        ns::ErrorPtr error;
        bool success = internalPushComposite(composite, manifest, readError, overwriteExisting, usingSession, request,
                                             &error, upload);
        // Released before the completion runs, so the handler does not find this operation still
        // holding the manifest.
        manifest.reset();
        if (!completion)
            return;
        // Without a handler queue the completion runs on the push's own operation, which does not
        // end until the handler returns.
        if (handlerQueue)
            handlerQueue->addOperationWithBlock([completion, success, error] { completion(success, error); });
        else
            completion(success, error);
    });
    operation->setQueuePriority(static_cast<ns::OperationQueuePriority>(requestPriority));
    onQueue->addOperation(operation);
    if (controller)
        controller->reportPushStartedForCompositeWithID(compositeId, request);
    return request;
}

bool VoruzaDCXCompositeXfer::pushComposite(const std::shared_ptr<VoruzaDCXComposite>& composite, bool overwriteExisting,
                                           const SessionPtr& usingSession, long requestPriority,
                                           ns::ErrorPtr* withError)
{
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    // This variant reports neither start nor finish to a controller, so a composite that has one
    // must use the asynchronous methods.
    if (composite->controller())
        ns::raise(ns::kInternalInconsistencyException,
                  "The synchronous pushComposite method is not supported when the composite's controller property "
                  "is non-nil.");
    ns::ErrorPtr readError;
    auto manifest = composite->copyCommittedManifestWithError(&readError);
    // The request stays local to this call and is not handed out, so a caller cannot follow or
    // cancel the push through it.
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    return internalPushComposite(composite, manifest, readError, overwriteExisting, usingSession, request, withError,
                                 sessionManifestUpload(usingSession, composite, requestPriority));
}
