/*
 * Brings the components of a composite to the service ahead of its manifest. One pass over the
 * manifest decides for each component whether to upload its file, copy an asset that is already on
 * the service, delete it or leave it alone. The transfers run asynchronously and report to a
 * shared tracker, where an operation must be counted before it starts and reported when it ends.
 * The pass then blocks until the tracker is done, and the manifest takes over the results only if
 * no component failed.
 */
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/transfer/ComponentManagerWrapper.h"
#include "model/storage/dcx/transfer/PushComponentTracker.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXLocalStorage.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/urls/URL.h"

#include <filesystem>

namespace {

using OptString = std::optional<std::string>;
using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
using SessionPtr = std::shared_ptr<VoruzaDCXTransferSessionProtocol>;
using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
using TrackerPtr = std::shared_ptr<PushComponentTracker>;
using WrapperPtr = std::shared_ptr<ComponentManagerWrapper>;

// The first code belongs to VoruzaNetworkErrorDomain, the other two to VoruzaDCXErrorDomain.
constexpr long kCompositeXferUploadNetworkCancelled = 4;
constexpr long kDCXComponentUnavailable = 7;
constexpr long kCompositeXferUploadDCXNoComponentManager = 28;

ns::ErrorPtr dcxError(long code, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaDCXErrorDomain, details);
}

ns::ErrorPtr cancelledError()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(kCompositeXferUploadNetworkCancelled, VoruzaNetworkErrorDomain,
                                                  std::nullopt);
}

// Gives 0 when there is no numeric status, so a failure without a response neither triggers the
// second try in sendFile nor counts as a 401 in transfer.
long compositeXferUploadHttpStatusOf(const ns::ErrorPtr& error)
{
    auto info = error ? error->userInfo() : nullptr;
    if (!info)
        return 0;
    const auto& status = info->objectForKey(VoruzaNetworkHTTPStatusKey);
    return status.isNumber() ? static_cast<long>(status.integerValue()) : 0;
}

bool fileExists(const OptString& path)
{
    std::error_code ec;
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // no file. A directory does not count either.
    return path && std::filesystem::is_regular_file(*path, ec);
}

ComponentPtr asComponent(const VoruzaDCXTransferSessionProtocol::ComponentPtr& component)
{
    return std::dynamic_pointer_cast<VoruzaDCXComponent>(component);
}

// A relative href has no host and gives none. findComponentSource then takes the href to be on the
// composite's own service.
OptString hostOf(const std::string& href)
{
    auto url = ns::URL::URLWithString(href);
    if (!url)
        return std::nullopt;
    const auto& host = url->host();
    if (host.empty())
        return std::nullopt;
    return host;
}

// What one component's upload needs, shared by its callbacks on the HTTP, checksum and manager threads.
struct Upload {
    ComponentPtr component;
    CompositePtr composite;
    SessionPtr session;
    RequestPtr request;
    TrackerPtr tracker;
    WrapperPtr wrapper;
    // Not fixed: once the component manager has named a file, that path replaces the one from
    // local storage.
    OptString path;
    // Takes precedence over the path: transfer tries the copy on the service first and sends the
    // file if that fails.
    OptString sourceHref;
    OptString ucid;
    bool isNew = false;
    long priority = 0;

    void reportAdded(const ComponentPtr& result, const OptString& fromPath, const ns::ErrorPtr& error) const
    {
        // A failed transfer may have no resulting component, and the tracker then gets the one
        // that was sent.
        tracker->componentWasAdded(result ? result : component, fromPath, composite, error);
    }
    void reportFailed(const ns::ErrorPtr& error) const
    {
        // Failures close the counted operation through the same call as successes. A path that
        // returned without reporting would leave pushComponentsInManifest waiting.
        tracker->componentWasAdded(component, path, composite, error);
    }
};
using UploadPtr = std::shared_ptr<Upload>;

void uploadFile(const UploadPtr& up);

void uploadThroughManager(const UploadPtr& up)
{
    // Kept only for the error text, since the callback's own path is the one the manager returned.
    auto knownPath = up->path;
    // The callback ends in one of three ways: the manager's own error is reported, a path without
    // a file is reported as unavailable, or the file is uploaded. The last argument covers
    // cancellation, so that the counted operation is closed then too.
    up->wrapper->requestFileToUploadComponent(
        up->component, up->composite, up->ucid,
        [up, knownPath](const OptString& path, const ns::ErrorPtr& error) {
            if (error) {
                up->reportFailed(error);
                return;
            }
            if (!fileExists(path)) {
                auto invalid = dcxError(kDCXComponentUnavailable, "Invalid file path returned for delegate for UCID:" +
                                                                      up->ucid.value_or("(null)") +
                                                                      ", path:" + knownPath.value_or("(null)"));
                // The manager named this file itself, so it is told of the failure as well as the
                // tracker.
                up->wrapper->didUploadComponent(up->component, up->composite, up->ucid, path, invalid);
                up->reportFailed(invalid);
                return;
            }
            up->path = path;
            uploadFile(up);
        },
        [up] { up->reportFailed(cancelledError()); });
}

void sendFile(const UploadPtr& up, bool componentIsNew, bool retried, std::optional<std::int64_t> length)
{
    // The request is started inside accountTransfer, which is given the length for the composite
    // request's accounting; the length may be absent.
    VoruzaDCXCompositeXfer::accountTransfer(up->request, length, [&] {
        return up->session->uploadComponent(
            up->component, up->composite, up->path, componentIsNew, up->priority, nullptr,
            [up, componentIsNew, retried, length](const VoruzaDCXTransferSessionProtocol::ComponentPtr& result,
                                                  const ns::ErrorPtr& error) {
                long status = compositeXferUploadHttpStatusOf(error);
                // The service disagreed about whether the component exists: try once the other way.
                if (error && !retried && (status == 404 || status == 409 || status == 412)) {
                    // Example: a component sent as new gets a 409, so it is sent once more as an
                    // existing one. With retried now true, the second outcome is reported whatever
                    // it is. The operation is not counted again, because nothing has been reported
                    // yet.
                    sendFile(up, !componentIsNew, true, length);
                    return;
                }
                // The manager hears of the result before the tracker does, because the tracker's
                // last report can let the waiting push go on.
                if (up->ucid && up->wrapper)
                    up->wrapper->didUploadComponent(up->component, up->composite, up->ucid, up->path, error);
                up->reportAdded(asComponent(result), up->path, error);
            });
    });
}

void uploadFile(const UploadPtr& up)
{
    // Checked right before sending, because the manager's file or the MD5 may arrive long after
    // the push was cancelled. A manager that supplied the file is told as well.
    if (up->request->progress()->isCancelled()) {
        auto error = cancelledError();
        if (up->ucid && up->wrapper)
            up->wrapper->didUploadComponent(up->component, up->composite, up->ucid, up->path, error);
        up->reportFailed(error);
        return;
    }
    // Measured here and not earlier, since the manager may have replaced the path in the meantime.
    auto length = VoruzaDCXCompositeXfer::getResourceContentLength(up->path, *up->component, *up->composite);
    sendFile(up, up->isNew, false, length);
}

void uploadContent(const UploadPtr& up)
{
    if (up->ucid && up->wrapper)
        uploadThroughManager(up);
    else
        uploadFile(up);
}

// The pending operation is counted already.
void transfer(const UploadPtr& up)
{
    if (!up->sourceHref) {
        uploadContent(up);
        return;
    }
    if (up->request->progress()->isCancelled()) {
        up->reportFailed(cancelledError());
        return;
    }
    auto length = VoruzaDCXCompositeXfer::getResourceContentLength(up->path, *up->component, *up->composite);
    VoruzaDCXCompositeXfer::accountTransfer(up->request, length, [&] {
        return up->session->uploadServerAssetWithHref(
            *up->sourceHref, up->component, up->composite, up->isNew, up->priority, nullptr,
            [up](const VoruzaDCXTransferSessionProtocol::ComponentPtr& result, const ns::ErrorPtr& error) {
                // When the copy on the service fails, the component's own content is sent instead,
                // under the operation already counted. A 401 is reported as it is, without trying
                // the file.
                if (error && compositeXferUploadHttpStatusOf(error) != 401) {
                    uploadContent(up);
                    return;
                }
                // No path is given, because the bytes came from the href and not from a local
                // file.
                up->reportAdded(asComponent(result), std::nullopt, error);
            });
    });
}

// Where the component's bytes come from: its local file, or a source href on the composite's own service (one of
// an already uploaded file included); false, with the error listed, where there is neither.
[[nodiscard]] bool findComponentSource(const UploadPtr& up, VoruzaDCXManifest& manifest,
                                       std::vector<ns::ErrorPtr>& localErrors)
{
    const auto& component = *up->component;
    auto storage = up->composite->localStorage();
    ns::ErrorPtr pathError;
    auto path =
        storage ? storage->pathOfComponent(component, manifest, *up->composite, false, &pathError) : std::nullopt;
    // Storage may name a path where no file exists yet, so the path is kept only if a file is
    // really there.
    up->path = fileExists(path) ? path : std::nullopt;
    up->sourceHref = manifest.sourceHrefOfComponent(component);
    auto id = component.componentId().value_or("(null)");
    // A UCID alone is enough, because the component manager is asked for the file later.
    if (!up->path && !up->sourceHref && !up->ucid) {
        localErrors.push_back(
            dcxError(kDCXComponentUnavailable, "Component " + id + "," + component.name().value_or("(null)") +
                                                   " of composite " + up->composite->compositeId().value_or("(null)") +
                                                   " has neither a local storage file nor a source href."));
        return false;
    }
    // A file already uploaded for another component is copied on the service instead.
    if (!up->sourceHref && up->path)
        up->sourceHref = up->tracker->hrefWithImmutableLocalPath(*up->path);
    // Only two known and different hosts rule the href out. It is then dropped in favour of the
    // file or the UCID, and if there is neither, the component fails.
    if (up->sourceHref) {
        auto sourceHost = hostOf(*up->sourceHref);
        auto compositeHost = up->composite->href() ? hostOf(*up->composite->href()) : std::nullopt;
        if (sourceHost && compositeHost && *sourceHost != *compositeHost) {
            if (!up->path && !up->ucid) {
                // The error goes to the local list and not to the tracker, as no operation has
                // been counted for this component yet.
                localErrors.push_back(dcxError(
                    kDCXComponentUnavailable,
                    "Component " + id + " was added to composite " + up->composite->compositeId().value_or("(null)") +
                        " with only a sourceHref that refers to a resource that outside the service to which the "
                        "composite is bound."));
                return false;
            }
            up->sourceHref.reset();
        }
    }
    return true;
}

// A component the journal has uploaded before, of the same length or managed by its UCID: its file, the one the
// component manager gives for a UCID, is compared with the upload's MD5 and uploaded again only where it differs.
void checkRecordedUpload(const UploadPtr& up, const std::shared_ptr<VoruzaDCXMutableComponent>& recorded)
{
    const auto id = up->component->componentId().value_or("(null)");
    // Counted before the asynchronous work begins, so the tracker cannot look finished while a
    // file is still being hashed.
    up->tracker->addPendingComponent();
    auto compare = [up, recorded](const OptString& path) {
        VoruzaStorageUtils::MD5HashOfFile(
            *path, [up, recorded, path](std::optional<std::string> md5, std::int64_t, ns::ErrorPtr) {
                // If the file gives no MD5, it is treated like one that differs and is uploaded.
                if (md5 && md5 == recorded->md5()) {
                    // The manager gets its closing call although nothing was sent, since it was
                    // asked for the file and its component is up to date on the service.
                    if (up->ucid && up->wrapper)
                        up->wrapper->didUploadComponent(up->component, up->composite, up->ucid, path, nullptr);
                    // Already on the service: record it again and let it into the manifest.
                    if (up->isNew)
                        up->tracker->componentWasAdded(recorded, path, up->composite, nullptr);
                    else
                        up->tracker->componentWasUpdated(recorded, path, up->composite, nullptr);
                    return;
                }
                // From here it is an ordinary upload, which reports the operation counted above.
                up->path = path;
                uploadFile(up);
            });
    };
    if (!up->ucid) {
        compare(up->path);
        return;
    }
    if (!up->wrapper) {
        up->reportFailed(
            dcxError(kCompositeXferUploadDCXNoComponentManager, "no component manager that is able to handle the "
                                                                "unmanaged component " +
                                                                    id));
        return;
    }
    auto knownPath = up->path;
    // The request and its failures run as in uploadThroughManager, but a file that is found is
    // first compared with the recorded upload.
    up->wrapper->requestFileToUploadComponent(
        up->component, up->composite, up->ucid,
        [up, knownPath, compare](const OptString& path, const ns::ErrorPtr& error) {
            if (error) {
                up->reportFailed(error);
                return;
            }
            if (!fileExists(path)) {
                auto invalid = dcxError(kDCXComponentUnavailable, "Invalid file path returned for delegate for UCID:" +
                                                                      up->ucid.value_or("(null)") +
                                                                      ", path:" + knownPath.value_or("(null)"));
                up->wrapper->didUploadComponent(up->component, up->composite, up->ucid, path, invalid);
                up->reportFailed(invalid);
                return;
            }
            compare(path);
        },
        [up] { up->reportFailed(cancelledError()); });
}

void uploadComponent(const UploadPtr& up, VoruzaDCXManifest& manifest,
                     const std::shared_ptr<VoruzaDCXPushJournal>& journal, std::vector<ns::ErrorPtr>& localErrors)
{
    if (!findComponentSource(up, manifest, localErrors))
        return;
    const auto& component = *up->component;
    auto recorded = journal->getUploadedComponent(component);
    if (!recorded) {
        journal->clearComponent(component);
        up->tracker->addPendingComponent();
        transfer(up);
        return;
    }
    // Comparing lengths saves hashing a file that has surely changed. With 500 bytes recorded, a
    // file of 600 is transferred at once, while one of 500 may still differ and has its MD5
    // checked.
    auto length = VoruzaDCXCompositeXfer::getResourceContentLength(up->path, component, *up->composite);
    const auto& recordedLength = recorded->length();
    bool sameLength = length && recordedLength.isNumber() && *length == recordedLength.integerValue();
    // For a UCID the length does not decide, because the file that counts is the one the manager
    // will give and not the one measured here.
    if (up->ucid || sameLength) {
        checkRecordedUpload(up, recorded);
        return;
    }
    // With no known length and only an href there is nothing to compare. The recorded upload is
    // left standing, nothing is sent and no operation is counted.
    if (!length && !up->ucid && up->sourceHref)
        return;
    up->tracker->addPendingComponent();
    transfer(up);
}

} // namespace

// Gives null when the session has no component manager. The push can still go on then, and only
// components with a UCID fail.
std::shared_ptr<ComponentManagerWrapper>
VoruzaDCXCompositeXfer::componentManagerWrapperForSession(const SessionPtr& session,
                                                          const std::shared_ptr<ns::Progress>& withProgress)
{
    auto manager = getComponentManagerFromSession(session);
    if (!manager)
        return nullptr;
    return ComponentManagerWrapper::create(manager, session->getComponentManagerDelegateQueue(), withProgress);
}

std::shared_ptr<VoruzaDCXComponentManagerProtocol>
VoruzaDCXCompositeXfer::getComponentManagerFromSession(const SessionPtr& session)
{
    if (!session)
        return nullptr;
    // The cast is unchecked, so what the session hands out must be a
    // VoruzaDCXComponentManagerProtocol.
    return std::static_pointer_cast<VoruzaDCXComponentManagerProtocol>(session->getComponentManager());
}

bool VoruzaDCXCompositeXfer::pushComponentsInManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                                      const CompositePtr& ofComposite, const SessionPtr& usingSession,
                                                      const std::shared_ptr<VoruzaDCXPushJournal>& withJournal,
                                                      const RequestPtr& compositeRequest,
                                                      std::vector<ns::ErrorPtr>* errorList)
{
    auto tracker = std::make_shared<PushComponentTracker>(withJournal, compositeRequest);
    // Filled only on the thread that runs the loop, so it needs no lock. Errors from callbacks on
    // other threads go to the tracker.
    std::vector<ns::ErrorPtr> localErrors;
    auto wrapper = componentManagerWrapperForSession(usingSession, compositeRequest->progress());
    bool immutable = ofComposite->localComponentAssetsAreImmutable();
    bool manifestBound = manifest->isBound();
    long priority = compositeRequest->priority();

    // The loop runs over its own list of owning pointers, so it does not depend on the manifest's
    // collection while it works.
    std::vector<ComponentPtr> components;
    for (const auto& entry : manifest->allComponents())
        components.push_back(entry.second);

    for (const auto& component : components) {
        auto ucid = manifest->UCIDOfComponent(*component);
        auto state = component->state().value_or(VoruzaDCXAssetStateUnmodified);
        // An etag counts only in a bound manifest. A component that has one in an unbound manifest
        // is still new to the service and is uploaded.
        bool bound = manifestBound && component->etag().has_value();
        if (ucid && !wrapper) {
            // Counted and reported at once, so that the tracker's count stays even. The loop goes
            // on, and the other components are still transferred although the push will fail.
            tracker->addPendingComponent();
            tracker->componentWasAdded(component, std::nullopt, ofComposite,
                                       dcxError(kCompositeXferUploadDCXNoComponentManager,
                                                "no component manager that is able to handle the unmanaged "
                                                "component " +
                                                    component->componentId().value_or("(null)")));
            continue;
        }
        // The test for being bound comes first, so an unmodified component that the service does
        // not hold is uploaded too.
        if (!bound || state == VoruzaDCXAssetStateModified) {
            auto up = std::make_shared<Upload>();
            up->component = component;
            up->composite = ofComposite;
            up->session = usingSession;
            up->request = compositeRequest;
            up->tracker = tracker;
            up->wrapper = wrapper;
            up->ucid = ucid;
            up->isNew = !bound;
            up->priority = priority;
            uploadComponent(up, *manifest, withJournal, localErrors);
        } else if (state == VoruzaDCXAssetStateUnmodified) {
            // The service already has this version, so nothing is sent and what the journal holds
            // for the component is dropped.
            withJournal->clearComponent(*component);
        } else if ((state == VoruzaDCXAssetStatePendingDelete || state == VoruzaDCXAssetStateCommittedDelete) &&
                   immutable) {
            // With immutable local assets a deleted component is taken out directly, without a
            // delete request to the service.
            tracker->removeComponent(component);
        } else if (state == VoruzaDCXAssetStatePendingDelete) {
            // A pending delete is only marked as committed in this push. The request to the
            // service goes out for a component that arrives already committed and that the journal
            // does not list as deleted.
            tracker->componentWasCommittedForDelete(component);
        } else if (state == VoruzaDCXAssetStateCommittedDelete && !withJournal->componentHasBeenDeleted(*component)) {
            // Counted before the request, as its callback may run before deleteComponent returns.
            // The callback shares ownership of the tracker.
            tracker->addPendingComponent();
            // A deletion's request is not added to the composite request.
            usingSession->deleteComponent(component, ofComposite, priority, nullptr,
                                          [tracker, component](const auto&, const ns::ErrorPtr& error) {
                                              tracker->componentWasDeleted(component, error);
                                          });
        }
    }

    // Until this returns, callbacks on other threads may still be reporting. The errors and
    // results may be read only afterwards.
    tracker->wait();
    auto errors = tracker->getErrors().value_or(std::vector<ns::ErrorPtr>{});
    // The two lists are joined with the tracker's errors first, so a push can fail on local errors
    // alone, even when its transfers all succeeded.
    errors.insert(errors.end(), localErrors.begin(), localErrors.end());
    if (!errors.empty()) {
        if (errorList)
            *errorList = std::move(errors);
        // The manifest does not take over the tracker's results here, so a failed pass does not
        // leave it half updated.
        return false;
    }
    // Reached only without errors. The caller measures and uploads the manifest next, so the
    // components' results must be in it before this returns.
    tracker->updateManifest(*manifest, ofComposite);
    tracker->releaseRequest();
    return true;
}
