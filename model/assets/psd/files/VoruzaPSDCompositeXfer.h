/*
 * Declares push, full pull, minimal pull and component pull for PSD composites, each in three
 * forms: an asynchronous one that returns its request and reports to a handler, a blocking one
 * that reports through an error pointer, and an internal core that both share. The asynchronous
 * and blocking forms differ only in who supplies the request and where the core runs. A minimal
 * pull brings the manifest only, and its components can then be fetched in full or for chosen
 * layers.
 */
#pragma once

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
// Forward declarations are enough here, because these types appear only behind shared pointers and
// references. The source file includes the full definitions.
class OperationQueue;
}
class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXManifest;
class VoruzaDCXManifestNode;
class VoruzaDCXTransferSessionProtocol;
class VoruzaImageSession;
class VoruzaNetworkCompositeRequest;
class VoruzaPSDComposite;
class VoruzaPSDCompositeBranch;
class VoruzaPSDLayerNode;
class VoruzaStorageResourceItem;

// Pushes and pulls PSD composites: the kit's composite transfer moves the components through storage, and the
// image service's manifest exchange stands in for the storage service's manifest upload and download. Class
// operations only; asynchronous forms run on the composite transfer queue and hand over on the handler queue,
// else on the transfer thread.
class VoruzaPSDCompositeXfer {
public:
    // Every member is static and there is no state to hold, so creating an instance is ruled out.
    VoruzaPSDCompositeXfer() = delete;

    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    using ImageSessionPtr = std::shared_ptr<VoruzaImageSession>;
    using StorageSessionPtr = std::shared_ptr<VoruzaDCXTransferSessionProtocol>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
    // The PSD composite's pulled branch, or its current one after a download into it.
    using BranchPtr = std::shared_ptr<VoruzaPSDCompositeBranch>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using LayerList = std::vector<std::shared_ptr<VoruzaPSDLayerNode>>;
    using PushCompletion = std::function<void(bool success, const ns::ErrorPtr& error)>;
    using BranchCompletion = std::function<void(const BranchPtr& branch, const ns::ErrorPtr& error)>;

    // The composite href the image service is told when it reads a PSD's manifest.
    static constexpr const char* kPSDCompositesHref = "/assets/psd";

    // Used for the composite's own href on a push. The result is never empty: an empty text gives
    // "/".
    static std::string ensureLeadingSlash(const std::string& text);

    // Throws on the calling thread when the composite or its dcxComposite is missing. The commit
    // to push is fixed at this call, not when the queue runs the work. The completion handler may
    // be empty, in which case the push still runs.
    static RequestPtr pushPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                       const ImageSessionPtr& imageSession, const StorageSessionPtr& storageSession,
                                       long requestPriority, const QueuePtr& handlerQueue,
                                       PushCompletion completionHandler);
    // Returns false on failure, with the reason in withError when that is not null. The result
    // must not be ignored, because the error pointer is optional and the return value may be the
    // only sign of failure.
    [[nodiscard]] static bool pushPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                               const ImageSessionPtr& imageSession,
                                               const StorageSessionPtr& storageSession, long requestPriority,
                                               ns::ErrorPtr* withError);
    // The manifest to keep after a push: the uploaded one with the answer's etag and its "source" link (and the
    // composite's href when it had none). None without returned data.
    static ManifestPtr
    createUpdatedManifestFromPushedManifest(const ManifestPtr& pushedManifest, const VoruzaDCXComposite& ofDCXComposite,
                                            const std::shared_ptr<VoruzaStorageResourceItem>& returned,
                                            ns::ErrorPtr* withError);

    // Fetches the manifest and then every component. If the manifest step gives no branch, no
    // component is requested and the handler receives a null branch.
    static RequestPtr pullPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                       const StorageSessionPtr& storageSession, long requestPriority,
                                       const QueuePtr& handlerQueue, BranchCompletion completionHandler);
    // Leaves the components where they are, so the branch describes the layers without their files
    // having been fetched by this call. Follow it with pullComponentsForLayers to fetch the ones
    // needed.
    static RequestPtr pullMinimalPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                              const StorageSessionPtr& storageSession, long requestPriority,
                                              const QueuePtr& handlerQueue, BranchCompletion completionHandler);
    // No layer list downloads every component of the branch.
    static RequestPtr pullComponentsForLayers(const std::optional<LayerList>& layers, bool recursively,
                                              const CompositePtr& ofPSDComposite, const StorageSessionPtr& usingSession,
                                              long requestPriority, const QueuePtr& handlerQueue,
                                              BranchCompletion completionHandler);

    // Blocks until both steps are done. A null branch means that no branch was obtained; error may
    // be null if the caller does not need the reason.
    static BranchPtr pullPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                      const StorageSessionPtr& storageSession, long requestPriority,
                                      ns::ErrorPtr* error);
    static BranchPtr pullMinimalPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                             const StorageSessionPtr& storageSession, long requestPriority,
                                             ns::ErrorPtr* error);
    // Needs a pulled or a current branch to exist already, and returns null without setting error
    // when there is neither. Null entries in the list are skipped. The recursion flag matters only
    // when a list is given.
    static BranchPtr pullComponentsForLayers(const std::optional<LayerList>& layers, bool recursively,
                                             const CompositePtr& ofComposite, const StorageSessionPtr& usingSession,
                                             long requestPriority, ns::ErrorPtr* error);

    // The cores, on the calling thread.
    static BranchPtr internalPullMinimalPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                                     const StorageSessionPtr& storageSession,
                                                     const RequestPtr& compositeRequest, ns::ErrorPtr* error);
    // Both steps share the one composite request, so a single cancel covers the manifest and the
    // components.
    static BranchPtr internalPullPSDComposite(const CompositePtr& composite, const ImageSessionPtr& imageSession,
                                              const StorageSessionPtr& storageSession,
                                              const RequestPtr& compositeRequest, ns::ErrorPtr* error);
    // A null request is accepted and replaced by a new one with priority 0.
    static BranchPtr internalPullComponentsForLayers(const std::optional<LayerList>& layers, bool recursively,
                                                     const CompositePtr& ofPSDComposite,
                                                     const StorageSessionPtr& session,
                                                     const RequestPtr& compositeRequest, ns::ErrorPtr* error);
    // Takes the manifest and its read error as arguments instead of reading them, which lets the
    // asynchronous form capture the commit before queueing. Returns false with an error when
    // either session is missing, before any transfer starts.
    [[nodiscard]] static bool internalPushPSDComposite(const CompositePtr& composite, const ManifestPtr& pushManifest,
                                                       const ns::ErrorPtr& pushManifestReadError,
                                                       bool overwriteExisting, const ImageSessionPtr& imageSession,
                                                       const StorageSessionPtr& storageSession,
                                                       const RequestPtr& compositeRequest, ns::ErrorPtr* error);

    // Adds to the given vector without clearing it, so one vector can gather the components of
    // several layers. A null node adds nothing.
    static void collectComponents(std::vector<std::shared_ptr<VoruzaDCXComponent>>& components,
                                  const std::shared_ptr<VoruzaDCXManifestNode>& ofNode, bool recursively,
                                  const VoruzaDCXCompositeBranch& inCompositeBranch);
};
