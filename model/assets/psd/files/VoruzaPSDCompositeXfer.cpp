/*
 * Each operation comes down to one core that runs on the calling thread; the asynchronous forms
 * queue that core, and the blocking forms call it directly with a fresh request. The cores leave
 * the ordering of a transfer to VoruzaDCXCompositeXfer and give it a closure for the manifest step
 * alone, which talks to the image session instead of the storage session. A full pull is the
 * minimal pull, which brings the manifest, followed by a component download into the branch that
 * it left. No state is held here between calls: whatever lasts is kept on the composite and its
 * dcxComposite.
 */
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"

#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/FileManager.h"

namespace {

using Xfer = VoruzaPSDCompositeXfer;

// Runs `work` on the composite transfer queue and hands its outcome over as the Part's handlers expect.
template <class Work, class Handler>
void onTransferQueue(const Xfer::QueuePtr& handlerQueue, Work work, Handler handler)
{
    // The closure owns everything it uses, because the caller has normally returned by the time
    // the queue runs it. It is mutable so that the handler can be moved on to the handler queue
    // rather than copied.
    VoruzaDCXCompositeXfer::transferQueue()->addOperationWithBlock(
        [handlerQueue, work = std::move(work), handler = std::move(handler)]() mutable {
            // Work returns a closure that already holds the outcome, so this one helper serves
            // handlers with different parameter lists. It runs even when no handler was given,
            // since its effect on the composite is wanted either way.
            auto deliver = work();
            if (!handler)
                return;
            if (handlerQueue)
                handlerQueue->addOperationWithBlock([handler = std::move(handler), deliver] { deliver(handler); });
            else
                deliver(handler);
        });
}

// Prefers the pulled branch, the same preference internalPullComponentsForLayers uses to choose
// its download target, so the branch handed back is the one that was filled.
Xfer::BranchPtr pulledOrCurrent(VoruzaPSDComposite& composite)
{
    if (auto pulled = composite.pulled())
        return pulled;
    return composite.current();
}

// A missing composite is a programming error and is thrown, whereas transfer failures go through
// the ns::Error out-parameter. The push entry points call this first because they read the
// committed manifest before any core runs.
void requireDCXComposite(const Xfer::CompositePtr& composite)
{
    if (!composite)
        throw ns::InvalidArgumentException("Argument 'composite' must not be nil.");
    if (!composite->dcxComposite())
        throw ns::InternalInconsistencyException("Property 'composite.dcxComposite' must not be nil.");
}

} // namespace

// "assets/psd/42" becomes "/assets/psd/42", a text that already starts with a slash is returned
// unchanged, and an empty text becomes "/".
std::string VoruzaPSDCompositeXfer::ensureLeadingSlash(const std::string& text)
{
    return !text.empty() && text[0] == '/' ? text : "/" + text;
}

// Push.

bool VoruzaPSDCompositeXfer::internalPushPSDComposite(const CompositePtr& composite, const ManifestPtr& pushManifest,
                                                      const ns::ErrorPtr& pushManifestReadError, bool overwriteExisting,
                                                      const ImageSessionPtr& imageSession,
                                                      const StorageSessionPtr& storageSession,
                                                      const RequestPtr& compositeRequest, ns::ErrorPtr* error)
{
    requireDCXComposite(composite);
    // Without a cloud there is no service to push through: a failure, never a call on nothing.
    if (!imageSession || !storageSession) {
        // The error pointer is optional, so a caller that passed null learns of the failure from
        // the false result alone.
        if (error)
            *error = ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorNoCloudSpecified);
        return false;
    }
    auto dcx = composite->dcxComposite();
    const long priority = compositeRequest ? compositeRequest->priority() : 0;
    // This closure replaces the manifest upload of the generic push. It captures shared pointers
    // by value, which keeps the composite and both sessions alive for as long as the generic
    // transfer holds it.
    auto update = [composite, dcx, imageSession, storageSession,
                   priority](const ManifestPtr& manifest, bool overwrite,
                             std::function<void(const ManifestPtr&, const ns::ErrorPtr&)> completion)
        -> std::shared_ptr<VoruzaNetworkHTTPRequest> {
        // The resource carries the manifest in its remoteData form, which is what the image
        // service is handed as the new manifest.
        auto resource = storageSession->resourceForManifest(manifest, dcx);
        if (resource)
            resource->setData(manifest->remoteData());
        // The href needs the slash added because a minimal pull stores it without one, as
        // "assets/psd/" and the id. A composite with no href yet is sent as "/".
        return imageSession->updatePSD(
            composite->psdHref(), resource, ensureLeadingSlash(dcx->href().value_or(std::string())), overwrite,
            priority, nullptr,
            [manifest, dcx, completion = std::move(completion)](const auto& returned, const ns::ErrorPtr& failure) {
                // Each path through this callback calls completion once. After a failure the
                // answer is not looked at, and no manifest is passed on.
                if (failure) {
                    completion(nullptr, failure);
                    return;
                }
                ns::ErrorPtr parseError;
                // The outcome can be mixed: an answer that does not parse gives a plain copy of
                // the pushed manifest together with parseError, and an answer without data gives
                // neither manifest nor error.
                auto kept = createUpdatedManifestFromPushedManifest(manifest, *dcx, returned, &parseError);
                completion(kept, parseError);
            });
    };
    return VoruzaDCXCompositeXfer::internalPushComposite(dcx, pushManifest, pushManifestReadError, overwriteExisting,
                                                         storageSession, compositeRequest, error, update);
}

VoruzaPSDCompositeXfer::RequestPtr
VoruzaPSDCompositeXfer::pushPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                         const ImageSessionPtr& imageSession, const StorageSessionPtr& storageSession,
                                         long requestPriority, const QueuePtr& handlerQueue,
                                         PushCompletion completionHandler)
{
    requireDCXComposite(composite);
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    ns::ErrorPtr readError;
    // The committed manifest is copied here, on the caller's thread, so the push carries the
    // commit as it stood at the call even if the queue gets to it later. A read error is not
    // reported at this point but travels with the manifest into the core.
    auto manifest = composite->dcxComposite()->copyCommittedManifestWithError(&readError);
    onTransferQueue(
        handlerQueue,
        [=] {
            ns::ErrorPtr error;
            bool pushed = internalPushPSDComposite(composite, manifest, readError, overwriteExisting, imageSession,
                                                   storageSession, request, &error);
            // Outcome and error are captured by value, since the locals of this block are gone by
            // the time the handler queue runs the closure.
            return [pushed, error](const PushCompletion& handler) { handler(pushed, error); };
        },
        std::move(completionHandler));
    // The caller gets the very request that the queued core works with, so it is a handle on the
    // running transfer.
    return request;
}

bool VoruzaPSDCompositeXfer::pushPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                              const ImageSessionPtr& imageSession,
                                              const StorageSessionPtr& storageSession, long requestPriority,
                                              ns::ErrorPtr* withError)
{
    requireDCXComposite(composite);
    ns::ErrorPtr readError;
    auto manifest = composite->dcxComposite()->copyCommittedManifestWithError(&readError);
    return internalPushPSDComposite(composite, manifest, readError, overwriteExisting, imageSession, storageSession,
                                    VoruzaNetworkCompositeRequest::create(requestPriority), withError);
}

VoruzaPSDCompositeXfer::ManifestPtr VoruzaPSDCompositeXfer::createUpdatedManifestFromPushedManifest(
    const ManifestPtr& pushedManifest, const VoruzaDCXComposite& ofDCXComposite,
    const std::shared_ptr<VoruzaStorageResourceItem>& returned, ns::ErrorPtr* withError)
{
    // Null is returned without touching withError, so a caller must test the result and not only
    // the error.
    if (!returned || !returned->data())
        return nullptr;
    ns::ErrorPtr parseError;
    auto parsed = VoruzaDCXManifest::createWithData(*returned->data(), &parseError);
    if (!parsed && withError)
        *withError = parseError;
    // The work is done on a copy, so the manifest that was pushed stays as it was. Without a
    // pushed manifest the result is null, even when the answer parsed.
    auto kept = pushedManifest ? pushedManifest->copy() : nullptr;
    if (kept && parsed) {
        // The etag is taken over only from an answer that parsed; otherwise the copy keeps the one
        // it had.
        kept->setEtag(returned->etag());
        // An answer without links yields a null value here, which skips the merge below and leaves
        // the links of the copy alone.
        ns::DictionaryPtr answerLinks = parsed->links();
        const ns::Value& source =
            answerLinks ? answerLinks->objectForKey(VoruzaPSDCompositeSourceLinkKey) : ns::Value();
        if (!source.isNull()) {
            // Links are merged, not replaced. With pushed links {a, source: old} and an answer
            // holding {b, source: new}, the result is {a, source: new}. The deep copy keeps the
            // change out of any dictionary shared with the pushed manifest.
            ns::DictionaryPtr links = kept->links() ? kept->links()->deepCopy() : ns::Dictionary::create();
            links->setObject(source.deepCopy(), VoruzaPSDCompositeSourceLinkKey);
            kept->setLinks(links);
            if (!kept->compositeHref())
                kept->setCompositeHref(ofDCXComposite.href());
        }
    }
    return kept;
}

// Pulls.

VoruzaPSDCompositeXfer::BranchPtr VoruzaPSDCompositeXfer::internalPullMinimalPSDComposite(
    const CompositePtr& composite, const ImageSessionPtr& imageSession, const StorageSessionPtr& storageSession,
    const RequestPtr& compositeRequest, ns::ErrorPtr* error)
{
    requireDCXComposite(composite);
    auto dcx = composite->dcxComposite();
    const long priority = compositeRequest ? compositeRequest->priority() : 0;
    // Takes the place of the manifest download in the generic pull. It returns null in two
    // different cases: with fetchError filled in by the failing call, or with no error when there
    // is nothing newer to fetch.
    auto fetch = [composite, dcx, imageSession, storageSession, priority](const ManifestPtr& previouslyPulled,
                                                                          ns::ErrorPtr* fetchError) -> ManifestPtr {
        auto resource = storageSession->resourceForManifest(previouslyPulled, dcx);
        // When there is no resource for the earlier manifest, an empty one is made, because
        // getManifest delivers its data and etag through the resource it is given.
        if (!resource)
            resource = VoruzaStorageResourceItem::create();
        if (!imageSession->getManifest(resource, composite->psdHref(), std::string(kPSDCompositesHref), priority,
                                       fetchError))
            return nullptr;
        if (!resource->data())
            return nullptr; // not modified since the previous pull
        auto manifest = VoruzaDCXManifest::createWithData(*resource->data(), fetchError);
        if (!manifest)
            return nullptr;
        // A composite lacking either its id or its href takes both from the manifest, so the two
        // always come from the same source. For id "42" the href is built from "assets/psd" and
        // "42". A composite that has both keeps them.
        if (!dcx->compositeId() || !dcx->href()) {
            dcx->setCompositeId(manifest->compositeId());
            dcx->setHref(ns::path::appendingComponent("assets/psd", manifest->compositeId()));
        }
        // The etag comes from the response and not from the manifest's own data. The href is
        // copied after the block above, since that block may just have set it.
        manifest->setEtag(resource->etag());
        manifest->setCompositeHref(dcx->href());
        return manifest;
    };
    auto branch =
        VoruzaDCXCompositeXfer::internalPullMinimalComposite(dcx, storageSession, compositeRequest, error, fetch);
    // The generic branch only tells whether the pull succeeded; callers here want its PSD
    // counterpart, which the composite supplies.
    return branch ? composite->pulled() : nullptr;
}

VoruzaPSDCompositeXfer::BranchPtr
VoruzaPSDCompositeXfer::internalPullPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                                 const StorageSessionPtr& storageSession,
                                                 const RequestPtr& compositeRequest, ns::ErrorPtr* error)
{
    // The manifest has to come first, because the component download works on the branch it
    // produces. With no layer list every component is fetched, and the recursion flag has no
    // effect since no layer is walked.
    if (!internalPullMinimalPSDComposite(composite, imageSession, storageSession, compositeRequest, error))
        return nullptr;
    return internalPullComponentsForLayers(std::nullopt, false, composite, storageSession, compositeRequest, error);
}

// Walks depth first, adding a node's own components before those of its children. It appends to
// the list and removes no duplicates, so a group listed beside one of its own children adds that
// child's components twice when recursion is on.
void VoruzaPSDCompositeXfer::collectComponents(std::vector<std::shared_ptr<VoruzaDCXComponent>>& components,
                                               const std::shared_ptr<VoruzaDCXManifestNode>& ofNode, bool recursively,
                                               const VoruzaDCXCompositeBranch& inCompositeBranch)
{
    if (!ofNode)
        return;
    auto own = inCompositeBranch.getComponentsOf(ofNode);
    components.insert(components.end(), own.begin(), own.end());
    if (recursively)
        for (const auto& child : inCompositeBranch.getChildrenOf(ofNode))
            collectComponents(components, child, recursively, inCompositeBranch);
}

VoruzaPSDCompositeXfer::BranchPtr VoruzaPSDCompositeXfer::internalPullComponentsForLayers(
    const std::optional<LayerList>& layers, bool recursively, const CompositePtr& ofPSDComposite,
    const StorageSessionPtr& session, const RequestPtr& compositeRequest, ns::ErrorPtr* error)
{
    requireDCXComposite(ofPSDComposite);
    auto dcx = ofPSDComposite->dcxComposite();
    // Layer nodes are resolved against this branch, so it has to be chosen by the same rule as the
    // download target further down.
    std::shared_ptr<VoruzaDCXCompositeBranch> branch = dcx->pulled();
    if (!branch)
        branch = dcx->current();
    // With neither branch there is nothing to download into; the result is null and error is left
    // as it was.
    if (!branch)
        return nullptr;
    // Unset and empty mean different things: unset asks for every component, while an empty layer
    // list gives an engaged, empty list. The emplace below is what keeps the two apart.
    std::optional<VoruzaDCXCompositeXfer::ComponentList> components;
    if (layers) {
        components.emplace();
        for (const auto& layer : *layers)
            if (layer)
                collectComponents(*components, layer->node(), recursively, *branch);
    }
    // Into the pulled branch when there is one, else into the current one; the transfers join the composite
    // request, so cancelling it cancels them.
    auto request = compositeRequest ? compositeRequest : VoruzaNetworkCompositeRequest::create(0);
    // The previously pulled manifest is passed only while a pulled branch exists; for a download
    // into the current branch the argument is null.
    auto downloaded = VoruzaDCXCompositeXfer::internalDownloadComponents(
        components, dcx, dcx->pulled() ? VoruzaDCXCompositeXfer::getPreviouslyPulledManifestOfComposite(dcx) : nullptr,
        session, request, error);
    return downloaded ? pulledOrCurrent(*ofPSDComposite) : nullptr;
}

VoruzaPSDCompositeXfer::RequestPtr
VoruzaPSDCompositeXfer::pullPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                         const StorageSessionPtr& storageSession, long requestPriority,
                                         const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    // The composite is checked inside the core, so for the asynchronous pulls that check runs on
    // the transfer queue and not in this call.
    onTransferQueue(
        handlerQueue,
        [=] {
            ns::ErrorPtr error;
            auto branch = internalPullPSDComposite(composite, imageSession, storageSession, request, &error);
            return [branch, error](const BranchCompletion& handler) { handler(branch, error); };
        },
        std::move(completionHandler));
    return request;
}

VoruzaPSDCompositeXfer::RequestPtr
VoruzaPSDCompositeXfer::pullMinimalPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                                const StorageSessionPtr& storageSession, long requestPriority,
                                                const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    onTransferQueue(
        handlerQueue,
        [=] {
            ns::ErrorPtr error;
            auto branch = internalPullMinimalPSDComposite(composite, imageSession, storageSession, request, &error);
            return [branch, error](const BranchCompletion& handler) { handler(branch, error); };
        },
        std::move(completionHandler));
    return request;
}

VoruzaPSDCompositeXfer::RequestPtr
VoruzaPSDCompositeXfer::pullComponentsForLayers(const std::optional<LayerList>& layers, bool recursively,
                                                const CompositePtr& ofPSDComposite,
                                                const StorageSessionPtr& usingSession, long requestPriority,
                                                const QueuePtr& handlerQueue, BranchCompletion completionHandler)
{
    auto request = VoruzaNetworkCompositeRequest::create(requestPriority);
    // Capturing by value copies the layer list as well, so the caller may change or drop its own
    // list as soon as this returns.
    onTransferQueue(
        handlerQueue,
        [=] {
            ns::ErrorPtr error;
            auto branch =
                internalPullComponentsForLayers(layers, recursively, ofPSDComposite, usingSession, request, &error);
            return [branch, error](const BranchCompletion& handler) { handler(branch, error); };
        },
        std::move(completionHandler));
    return request;
}

VoruzaPSDCompositeXfer::BranchPtr VoruzaPSDCompositeXfer::pullPSDComposite(const CompositePtr& composite,
                                                                           const ImageSessionPtr& imageSession,
                                                                           const StorageSessionPtr& storageSession,
                                                                           long requestPriority, ns::ErrorPtr* error)
{
    // The request is created only to carry the priority into the core; it is not handed out, so a
    // blocking caller has no handle to cancel with.
    return internalPullPSDComposite(composite, imageSession, storageSession,
                                    VoruzaNetworkCompositeRequest::create(requestPriority), error);
}

VoruzaPSDCompositeXfer::BranchPtr
VoruzaPSDCompositeXfer::pullMinimalPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                                const StorageSessionPtr& storageSession, long requestPriority,
                                                ns::ErrorPtr* error)
{
    return internalPullMinimalPSDComposite(composite, imageSession, storageSession,
                                           VoruzaNetworkCompositeRequest::create(requestPriority), error);
}

VoruzaPSDCompositeXfer::BranchPtr
VoruzaPSDCompositeXfer::pullComponentsForLayers(const std::optional<LayerList>& layers, bool recursively,
                                                const CompositePtr& ofComposite, const StorageSessionPtr& usingSession,
                                                long requestPriority, ns::ErrorPtr* error)
{
    return internalPullComponentsForLayers(layers, recursively, ofComposite, usingSession,
                                           VoruzaNetworkCompositeRequest::create(requestPriority), error);
}
