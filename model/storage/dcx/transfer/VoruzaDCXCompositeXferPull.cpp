/*
 * Brings a composite's server manifest to local disk as its pulled branch and, on request,
 * downloads the components that go with it. The public overloads either queue the work through
 * runOnQueue and hand back a cancellable request, or run it directly on the calling thread. Both
 * routes meet in the internal methods: load the local manifests, fetch the remote one, reconcile
 * the two by etag, write the result, then download. The order matters, because later steps read
 * the current manifest that the first step puts on the composite. A null branch without an error
 * means there was nothing new to pull, so callers have to look at the error to tell that from a
 * failure.
 */
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/VoruzaDCXLocalStorage.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

namespace {

using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
using QueuePtr = std::shared_ptr<ns::OperationQueue>;
using Xfer = VoruzaDCXCompositeXfer;

// Belongs to the network error domain, while the constants below belong to the DCX domain. The
// number 4 occurs in both, so a code means nothing until its domain has been checked as well.
constexpr long kXferPullNetworkCancelled = 4;
constexpr long kDCXInvalidManifest = 3;
constexpr long kDCXInvalidLocalManifest = 4;
constexpr long kDCXInvalidRemoteManifest = 5;
constexpr long kDCXNoRemoteManifest = 6;
constexpr long kDCXDeletedOnServer = 11;
constexpr long kDCXBaseWriteFailed = 15;
constexpr long kDCXNoHref = 20;

// Lets callers pass a null out pointer when they don't want the error. A null error is still
// written, which clears whatever the caller's variable held before.
void xferPullSetError(ns::ErrorPtr* out, const ns::ErrorPtr& error)
{
    if (out)
        *out = error;
}

// Compares the domain along with the code, since 4 is a cancelled request in the network domain
// but an invalid local manifest in the DCX domain. A null error gives false, so callers may use
// error->userInfo() after a true result without another check.
bool isDCX(const ns::ErrorPtr& error, long code)
{
    return error && error->domain() == VoruzaDCXErrorDomain && error->code() == code;
}

// Returns 0 when there is no error, no user info or no numeric status in it. A comparison with a
// real status such as 404 therefore simply fails for errors that did not come from an HTTP
// response.
long xferPullHttpStatusOf(const ns::ErrorPtr& error)
{
    auto info = error ? error->userInfo() : nullptr;
    if (!info)
        return 0;
    const auto& status = info->objectForKey(VoruzaNetworkHTTPStatusKey);
    return status.isNumber() ? static_cast<long>(status.integerValue()) : 0;
}

// Raises instead of returning an error, because a missing composite or path is a mistake in the
// calling code and not a transfer failure. The composite is tested first since its path is read
// through it.
void requireArguments(const CompositePtr& composite)
{
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    if (!composite->path())
        ns::raise(ns::kInternalInconsistencyException, "Property '%@' must not be nil.", {"composite.path"});
}

// The shared shape of every asynchronous pull and download: controller reports around the core on a queue.
struct BranchTransfer {
    // Both functions are called unchecked by runOnQueue whenever the composite has a controller.
    // They may stay empty only when it has none, which is why callers choose between a filled and
    // a default BranchTransfer by testing the controller.
    std::function<void(const std::string&, const RequestPtr&)> reportStarted;
    std::function<void(const ns::ErrorPtr&)> reportFinished;
};

// Wraps a blocking core in an operation and returns at once with the request the core will use.
// Because caller and core share that one request object, cancelling the returned request is
// visible to the core through isCancelled. Errors from the core arrive only through the
// completion.
RequestPtr runOnQueue(const CompositePtr& composite, const QueuePtr& onQueue, long requestPriority,
                      const QueuePtr& handlerQueue, Xfer::BranchCompletion completionHandler,
                      const BranchTransfer& reports,
                      std::function<Xfer::BranchPtr(const RequestPtr&, ns::ErrorPtr*)> core)
{
    auto compositeId = composite->compositeId().value_or("");
    auto controller = composite->controller();
    Xfer::BranchCompletion completion = std::move(completionHandler);
    if (controller) {
        // The controller's finished report is chained behind the caller's handler, so the handler
        // has returned by the time the controller hears of the end. The chain is built even when
        // the caller gave no handler, because the controller still needs its report.
        completion = [caller = std::move(completion), finished = reports.reportFinished](const Xfer::BranchPtr& branch,
                                                                                         const ns::ErrorPtr& error) {
            if (caller)
                caller(branch, error);
            finished(error);
        };
    }
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    // Captures by value, as this function has normally returned before the block runs. The copies
    // keep the request, the core and the completion alive until then.
    auto operation = ns::BlockOperation::create([=] {
        ns::ErrorPtr error;
        auto branch = core(request, &error);
        // Empty only when there is neither a caller's handler nor a controller. The core has run
        // by this point, so its effects on the composite stand even though nobody is told.
        if (!completion)
            return;
        // With a handler queue, both the caller's handler and the controller's finished report run
        // there. Without one they run inside the operation itself, so a slow handler holds up that
        // operation.
        if (handlerQueue)
            handlerQueue->addOperationWithBlock([completion, branch, error] { completion(branch, error); });
        else
            completion(branch, error);
    });
    // The same number sets the request's priority and the operation's place in the queue, so
    // callers must pass a value that makes sense for both.
    operation->setQueuePriority(static_cast<ns::OperationQueuePriority>(requestPriority));
    onQueue->addOperation(operation);
    if (controller)
        reports.reportStarted(compositeId, request);
    return request;
}

// The synchronous methods make no started or finished reports, so a composite whose controller
// expects them is turned away. A null composite passes through here and is raised on later by
// requireArguments.
void refuseController(const CompositePtr& composite, const char* method)
{
    if (composite && composite->controller())
        ns::raise(ns::kInternalInconsistencyException,
                  std::string("The synchronous ") + method +
                      " method is not supported when the composite's controller property is non-nil.");
}

BranchTransfer pullReports(const CompositePtr& composite)
{
    auto controller = composite->controller();
    // Held weakly so that the report alone does not keep the composite alive. If it has gone by
    // the time the pull finishes, the controller is handed a null composite together with the
    // error.
    std::weak_ptr<VoruzaDCXComposite> weak = composite;
    return {[controller](const std::string& id, const RequestPtr& r) {
                controller->reportPullStartedForCompositeWithID(id, r);
            },
            [controller, weak](const ns::ErrorPtr& e) { controller->reportPullFinishedForComposite(weak.lock(), e); }};
}

BranchTransfer downloadReports(const CompositePtr& composite)
{
    auto controller = composite->controller();
    // The id is copied now, so the finished report needs no composite at all, unlike the pull
    // report, which passes the composite itself. A composite without an id is reported under an
    // empty string.
    auto id = composite->compositeId().value_or("");
    return {[controller](const std::string& i, const RequestPtr& r) {
                controller->reportDownloadComponentsStartedForCompositeWithID(i, r);
            },
            [controller, id](const ns::ErrorPtr& e) {
                controller->reportDownloadComponentsFinishedForCompositeWithID(id, e);
            }};
}

// The composite and destination manifest of a branch: none for its composite's current branch.
CompositePtr compositeOfBranch(const Xfer::BranchPtr& branch, ManifestPtr* pulledManifest)
{
    // A branch refers to its composite weakly, so the composite may already be gone although the
    // branch is alive. The strong pointer returned here keeps it alive for the transfer that
    // follows.
    if (!branch)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"branch"});
    auto composite = branch->weakComposite();
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    // The current branch is recognised by object identity, not by etag or id. For example, passing
    // composite->pulled() gives that branch's manifest as the destination, while passing
    // composite->current() gives null.
    auto current = composite->current();
    *pulledManifest = current && current.get() == branch.get() ? nullptr : branch->manifest();
    return composite;
}

} // namespace

// Pull.

ManifestPtr VoruzaDCXCompositeXfer::getCurrentManifestOfComposite(const CompositePtr& composite, ns::ErrorPtr* error)
{
    // The file is read only while the composite holds no manifest in memory; once loaded, later
    // calls return the one in memory. If there is no file either, the result is null with no
    // error, so callers have to test the error and not the returned pointer.
    if (!composite->manifest()) {
        auto path = composite->currentManifestPath();
        if (path && ns::FileManager::defaultManager()->fileExistsAtPath(*path)) {
            ns::ErrorPtr readError;
            auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(*path, &readError);
            if (!manifest) {
                // The reader reports a bad manifest with the general code 3, whatever its origin.
                // Here the file is known to be the local one, so 3 becomes 4, whereas
                // adjustErrorFromPulledManifest turns 3 into 5 for one that was fetched. Other
                // read errors pass through unchanged.
                if (isDCX(readError, kDCXInvalidManifest))
                    readError = VoruzaStorageErrorUtils::ErrorWithCode(kDCXInvalidLocalManifest, VoruzaDCXErrorDomain,
                                                                       readError->userInfo());
                xferPullSetError(error, readError);
                return nullptr;
            }
            // Stores the loaded manifest on the composite, where
            // getPreviouslyPulledManifestOfComposite and finalizePullManifestOfComposite expect to
            // find it.
            composite->updateCurrentBranchWithManifest(manifest, true);
        }
    }
    return composite->manifest();
}

// Returns the manifest left by an earlier pull, or null if there is none. The id check needs the
// composite's current manifest in memory, so getCurrentManifestOfComposite has to run first; with
// no current manifest the check is skipped and the pulled one is returned as it is.
ManifestPtr VoruzaDCXCompositeXfer::getPreviouslyPulledManifestOfComposite(const CompositePtr& composite)
{
    auto path = composite->pulledManifestPath();
    auto fm = ns::FileManager::defaultManager();
    if (!path || !fm->fileExistsAtPath(*path))
        return nullptr;
    // The read error is dropped on purpose of the flow: a pulled manifest that cannot be read
    // counts as absent, and the pull goes on with a fresh fetch.
    auto pulled = VoruzaDCXManifest::manifestWithContentsOfFile(*path, nullptr);
    auto current = composite->manifest();
    // A pulled manifest of another composite is never used.
    if (pulled && current && pulled->compositeId() != current->compositeId()) {
        // Removing the file keeps the next pull from reading and rejecting the same manifest
        // again.
        fm->removeItemOrLog(*path);
        return nullptr;
    }
    return pulled;
}

// Translates the outcome of a fetch into errors that callers can act on, keeping the user info of
// the original where there is one. For example, an error carrying status 404 becomes DCX code 6,
// and DCX code 3 becomes 5; anything else is returned untouched.
ns::ErrorPtr VoruzaDCXCompositeXfer::adjustErrorFromPulledManifest(const ns::ErrorPtr& error,
                                                                   const RequestPtr& withRequest)
{
    // Tested before the error itself, so a cancelled request is reported as cancelled whatever the
    // fetch returned, even if it returned no error.
    if (withRequest && withRequest->isCancelled())
        return VoruzaStorageErrorUtils::ErrorWithCode(kXferPullNetworkCancelled, VoruzaNetworkErrorDomain,
                                                      std::nullopt);
    if (xferPullHttpStatusOf(error) == 404)
        return VoruzaStorageErrorUtils::ErrorWithCode(kDCXNoRemoteManifest, VoruzaDCXErrorDomain, error->userInfo());
    if (isDCX(error, kDCXInvalidManifest))
        return VoruzaStorageErrorUtils::ErrorWithCode(kDCXInvalidRemoteManifest, VoruzaDCXErrorDomain,
                                                      error->userInfo());
    return error;
}

// Decides which manifest the pulled branch should hold, stores it on disk and then publishes it on
// the composite. Null with no error means the composite is already up to date. For example, with
// current etag A, previous B and fetched B, the previous manifest is reused; with current A and
// fetched A, nothing is pulled.
VoruzaDCXCompositeXfer::BranchPtr VoruzaDCXCompositeXfer::finalizePullManifestOfComposite(
    const CompositePtr& composite, const RequestPtr& compositeRequest, const ManifestPtr& withPulledManifest,
    const ManifestPtr& andPreviouslyPulledManifest, ns::ErrorPtr* error)
{
    auto current = composite->manifest();
    const auto& fetched = withPulledManifest;
    const auto& previous = andPreviouslyPulledManifest;
    ManifestPtr result;
    if (fetched) {
        // An equal etag means the server has not moved since the last pull. The previous manifest
        // is kept rather than the fetched one because it already carries the local storage data of
        // components downloaded for it.
        if (previous && previous->etag() == fetched->etag()) {
            result = previous;
        } else {
            // The source supplies the local data that the fetched manifest lacks. The current
            // manifest serves for a first pull; an earlier pulled manifest takes precedence below,
            // and on a composite with neither, nothing is carried over.
            ManifestPtr source = current;
            if (previous) {
                auto storage = composite->localStorage();
                // Asset files are removed here only when local assets are mutable.
                if (!composite->localComponentAssetsAreImmutable() && storage) {
                    for (const auto& [id, component] : previous->allComponents()) {
                        // A component's old file stays only if the fetched manifest has the same
                        // id with the same etag and does not mark it deleted. For example, a
                        // component going from etag 1 to 2 loses its old file, as does one missing
                        // from the fetched manifest. This must happen before the storage data is
                        // carried over, while the previous manifest still describes where those
                        // files are.
                        auto kept = fetched->allComponents().find(id);
                        if (kept != fetched->allComponents().end() && kept->second->etag() == component->etag() &&
                            kept->second->state() != VoruzaDCXAssetStateCommittedDelete)
                            continue;
                        if (auto path = storage->pathOfComponent(*component, *previous, *composite, true, nullptr))
                            ns::FileManager::defaultManager()->removeItemOrLog(*path);
                    }
                }
                source = previous;
            }
            if (source) {
                composite->updateLocalStorageDataInManifest(*fetched, *source);
                VoruzaDCXManifest::updateUnmanagedComponentsOf(*fetched, *source);
            }
            result = fetched;
        }
    } else {
        // The fetch gave no manifest and no error, so the newest one known locally stands in: the
        // previously pulled manifest first, then the current one.
        result = previous ? previous : current;
    }

    // Covers both having no manifest at all and having one that matches the current branch. A null
    // current manifest does not count as a match, so a first pull always goes on to be written.
    if (!result || (current && current->etag() == result->etag())) {
        // No download follows this return, so the composite request is told here that no more
        // components will be added to it.
        compositeRequest->allComponentsHaveBeenAdded();
        // a pulled branch left behind is replaced by the next pull
        (void)composite->discardPulledBranchWithError(nullptr);
        return nullptr;
    }

    auto path = composite->pulledManifestPath();
    auto basePath = composite->pulledManifestBasePath();
    ns::ErrorPtr writeError;
    if (path) // a folder that cannot be made shows in the write's own error
        (void)ns::FileManager::defaultManager()->createDirectoryAtPath(ns::path::deletingLastComponent(*path), true,
                                                                       nullptr);
    // The manifest goes to disk before the branch changes in memory, so a failed write returns
    // without publishing a branch that has no file behind it.
    if (!path || !result->writeToFile(*path, true, &writeError)) {
        xferPullSetError(error, writeError);
        return nullptr;
    }
    // The base copy is written second and from the same manifest. Its failure gets code 15 with
    // the write error inside and the base path attached, which sets it apart from a failure of the
    // first write.
    if (!basePath || !result->writeToFile(*basePath, false, &writeError)) {
        xferPullSetError(error,
                         VoruzaStorageErrorUtils::ErrorWithCode(kDCXBaseWriteFailed, VoruzaDCXErrorDomain, writeError,
                                                                basePath.value_or(""), std::nullopt));
        return nullptr;
    }
    composite->updatePulledBranchWithManifest(result);
    return composite->pulled();
}

// Runs the pull up to the manifest and its metadata component, leaving other components
// undownloaded. The fetch is passed in as a block, so this method does not depend on how the
// manifest is obtained. The block may be empty only if the composite is null, because
// requireArguments raises before it would be called.
VoruzaDCXCompositeXfer::BranchPtr
VoruzaDCXCompositeXfer::internalPullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                     const RequestPtr& compositeRequest, ns::ErrorPtr* withError,
                                                     const GetManifestBlock& getManifestBlock)
{
    requireArguments(composite);
    ns::ErrorPtr error;
    // The return value is ignored because null is valid for a composite with no local manifest
    // yet; the error alone tells a failed read.
    getCurrentManifestOfComposite(composite, &error);
    if (error) {
        xferPullSetError(withError, error);
        return nullptr;
    }
    auto previous = getPreviouslyPulledManifestOfComposite(composite);
    auto fetched = getManifestBlock(previous, &error);
    // Cancellation is checked even after a successful fetch, so that a cancelled pull stops before
    // any local manifest or asset file is changed.
    if (error || compositeRequest->isCancelled()) {
        xferPullSetError(withError, adjustErrorFromPulledManifest(error, compositeRequest));
        return nullptr;
    }
    long priority = compositeRequest->priority();
    if (fetched && fetched->compositeState() == VoruzaDCXAssetStateCommittedDelete) {
        // A client deleted it (this one, maybe, whose own deletion the service refused half-way): finish the
        // deletion on the service, leaving a share rather than deleting it. Only once the service has let it go
        // is it gone; until then the pull fails with the refusal, so that nobody drops a copy the server keeps.
        ns::ErrorPtr finishError;
        const bool finished = composite->collaborationType() == 2
                                  ? usingSession->leaveSharedComposite(composite, priority, &finishError)
                                  : usingSession->deleteComposite(composite, priority, &finishError);
        xferPullSetError(withError, finished ? VoruzaStorageErrorUtils::ErrorWithCode(
                                                   kDCXDeletedOnServer, VoruzaDCXErrorDomain, std::nullopt)
                                             : finishError);
        return nullptr;
    }
    auto branch = finalizePullManifestOfComposite(composite, compositeRequest, fetched, previous, &error);
    // The error is null here when the composite was already up to date, and passing it on tells
    // the caller so.
    if (!branch) {
        xferPullSetError(withError, error);
        return nullptr;
    }
    // The metadata is fetched even in a minimal pull. The branch returned is then the one the
    // download produces, so a failed metadata download fails the pull, although the pulled
    // manifest has been written by then.
    if (auto metadata = VoruzaDCXMetadata::getMetadataComponentInBranch(*branch))
        return internalDownloadComponents(ComponentList{metadata}, composite, branch->manifest(), usingSession,
                                          compositeRequest, withError);
    return branch;
}

// A full pull is a minimal pull followed by a download into the pulled manifest with no component
// list. When the minimal part returns null, whether through an error or because nothing is new,
// the download is skipped.
VoruzaDCXCompositeXfer::BranchPtr VoruzaDCXCompositeXfer::internalPullComposite(const CompositePtr& composite,
                                                                                const SessionPtr& usingSession,
                                                                                const RequestPtr& compositeRequest,
                                                                                ns::ErrorPtr* error)
{
    auto fetch =
        composite ? sessionManifestFetch(usingSession, composite, compositeRequest->priority()) : GetManifestBlock();
    auto branch = internalPullMinimalComposite(composite, usingSession, compositeRequest, error, fetch);
    if (!branch)
        return nullptr;
    return internalDownloadComponents(std::nullopt, composite, branch->manifest(), usingSession, compositeRequest,
                                      error);
}

// Binds session, composite and priority into a block that needs only the previous manifest. The
// strong captures keep session and composite alive until a queued pull has run.
VoruzaDCXCompositeXfer::GetManifestBlock
VoruzaDCXCompositeXfer::sessionManifestFetch(const SessionPtr& session, const CompositePtr& composite, long priority)
{
    return [session, composite, priority](const ManifestPtr& previous, ns::ErrorPtr* error) -> ManifestPtr {
        // The href is read when the block runs, not when it is built, so one assigned while the
        // pull waits in the queue still counts. Without it the fetch fails with code 20 and the
        // session is not called.
        if (!composite->href()) {
            xferPullSetError(error,
                             VoruzaStorageErrorUtils::ErrorWithCode(kDCXNoHref, VoruzaDCXErrorDomain, std::nullopt));
            return nullptr;
        }
        // The cast gives null for a null result as well as for an object of another type. A null
        // without an error is later treated as no newer manifest by
        // finalizePullManifestOfComposite.
        return std::dynamic_pointer_cast<VoruzaDCXManifest>(session->getManifest(previous, composite, priority, error));
    };
}

// Entry points.

RequestPtr VoruzaDCXCompositeXfer::pullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                 long requestPriority, const QueuePtr& handlerQueue,
                                                 BranchCompletion completionHandler)
{
    // Overloads without an onQueue argument use the shared transfer queue; otherwise they behave
    // like those that take one.
    return _pullComposite(composite, usingSession, transferQueue(), requestPriority, handlerQueue,
                          std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::pullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                 const QueuePtr& onQueue, long requestPriority,
                                                 const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    return _pullComposite(composite, usingSession, onQueue, requestPriority, handlerQueue,
                          std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::_pullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                  const QueuePtr& onQueue, long requestPriority,
                                                  const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    // These checks raise on the calling thread before anything is queued. The composite must be
    // tested here because its controller is read while the arguments of runOnQueue are built.
    if (!onQueue)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"onQueue"});
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    return runOnQueue(composite, onQueue, requestPriority, handlerQueue, std::move(completionHandler),
                      composite->controller() ? pullReports(composite) : BranchTransfer{},
                      [composite, usingSession](const RequestPtr& request, ns::ErrorPtr* error) {
                          return internalPullComposite(composite, usingSession, request, error);
                      });
}

VoruzaDCXCompositeXfer::BranchPtr VoruzaDCXCompositeXfer::pullComposite(const CompositePtr& composite,
                                                                        const SessionPtr& usingSession,
                                                                        long requestPriority, ns::ErrorPtr* error)
{
    // Must precede the pull, so that a composite with a controller is refused before any file or
    // network work starts.
    refuseController(composite, "pullComposite");
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    return internalPullComposite(composite, usingSession, request, error);
}

RequestPtr VoruzaDCXCompositeXfer::pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                        long requestPriority, const QueuePtr& handlerQueue,
                                                        BranchCompletion completionHandler)
{
    return _pullMinimalComposite(composite, usingSession, transferQueue(), requestPriority, handlerQueue,
                                 std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                        const QueuePtr& onQueue, long requestPriority,
                                                        const QueuePtr& handlerQueue,
                                                        BranchCompletion completionHandler)
{
    return _pullMinimalComposite(composite, usingSession, onQueue, requestPriority, handlerQueue,
                                 std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::_pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                                         const QueuePtr& onQueue, long requestPriority,
                                                         const QueuePtr& handlerQueue,
                                                         BranchCompletion completionHandler)
{
    if (!onQueue)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"onQueue"});
    if (!composite)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"composite"});
    // Built after the composite check and captured by the queued block, so it is called only when
    // the operation runs.
    auto fetch = sessionManifestFetch(usingSession, composite, requestPriority);
    return runOnQueue(composite, onQueue, requestPriority, handlerQueue, std::move(completionHandler),
                      composite->controller() ? pullReports(composite) : BranchTransfer{},
                      [composite, usingSession, fetch](const RequestPtr& request, ns::ErrorPtr* error) {
                          return internalPullMinimalComposite(composite, usingSession, request, error, fetch);
                      });
}

VoruzaDCXCompositeXfer::BranchPtr VoruzaDCXCompositeXfer::pullMinimalComposite(const CompositePtr& composite,
                                                                               const SessionPtr& usingSession,
                                                                               long requestPriority,
                                                                               ns::ErrorPtr* error)
{
    refuseController(composite, "pullMinimalComposite");
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    return internalPullMinimalComposite(composite, usingSession, request, error,
                                        composite ? sessionManifestFetch(usingSession, composite, requestPriority)
                                                  : GetManifestBlock());
}

RequestPtr VoruzaDCXCompositeXfer::downloadComponents(const std::optional<ComponentList>& components,
                                                      const BranchPtr& ofCompositeBranch,
                                                      const SessionPtr& usingSession, long requestPriority,
                                                      const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    return _downloadComponents(components, ofCompositeBranch, usingSession, transferQueue(), requestPriority,
                               handlerQueue, std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::downloadComponents(const std::optional<ComponentList>& components,
                                                      const BranchPtr& ofCompositeBranch,
                                                      const SessionPtr& usingSession, const QueuePtr& onQueue,
                                                      long requestPriority, const QueuePtr& handlerQueue,
                                                      BranchCompletion completionHandler)
{
    return _downloadComponents(components, ofCompositeBranch, usingSession, onQueue, requestPriority, handlerQueue,
                               std::move(completionHandler));
}

RequestPtr VoruzaDCXCompositeXfer::_downloadComponents(const std::optional<ComponentList>& components,
                                                       const BranchPtr& ofCompositeBranch,
                                                       const SessionPtr& usingSession, const QueuePtr& onQueue,
                                                       long requestPriority, const QueuePtr& handlerQueue,
                                                       BranchCompletion completionHandler)
{
    if (!onQueue)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"onQueue"});
    // Stays null when the given branch is the composite's current one; otherwise it receives that
    // branch's manifest as the destination of the download.
    ManifestPtr pulledManifest;
    // Resolved before queuing, so a null branch or a vanished composite raises in the caller. The
    // block then holds the composite strongly, and the download no longer relies on the branch
    // object.
    auto composite = compositeOfBranch(ofCompositeBranch, &pulledManifest);
    return runOnQueue(
        composite, onQueue, requestPriority, handlerQueue, std::move(completionHandler),
        composite->controller() ? downloadReports(composite) : BranchTransfer{},
        [components, composite, pulledManifest, usingSession](const RequestPtr& request, ns::ErrorPtr* error) {
            return internalDownloadComponents(components, composite, pulledManifest, usingSession, request, error);
        });
}

VoruzaDCXCompositeXfer::BranchPtr
VoruzaDCXCompositeXfer::downloadComponents(const std::optional<ComponentList>& components,
                                           const BranchPtr& ofCompositeBranch, const SessionPtr& usingSession,
                                           long requestPriority, ns::ErrorPtr* error)
{
    ManifestPtr pulledManifest;
    auto composite = compositeOfBranch(ofCompositeBranch, &pulledManifest);
    // The controller can be tested only after the composite has been found through the branch, so
    // a bad branch raises first.
    refuseController(composite, "downloadComponents");
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    return internalDownloadComponents(components, composite, pulledManifest, usingSession, request, error);
}
