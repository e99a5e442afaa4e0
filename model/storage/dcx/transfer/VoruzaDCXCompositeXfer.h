#pragma once

#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
class Progress;
} // namespace ns
class ComponentManagerWrapper;
class VoruzaDCXComponentManagerProtocol;
class VoruzaDCXCompositeBranch;
class VoruzaDCXManifest;
class VoruzaDCXPushJournal;
class VoruzaDCXTransferSessionProtocol;
class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaNetworkCompositeRequest;
class VoruzaNetworkHTTPRequest;

// User-info key under which the further errors of one operation are listed.
inline constexpr const char VoruzaErrorOtherErrorsKey[] = "VoruzaErrorOtherErrorsKey";

// Moves composites between their local folder and cloud storage. Class operations only: every transfer
// runs as one operation on a queue and returns its composite request at once.
class VoruzaDCXCompositeXfer {
public:
    VoruzaDCXCompositeXfer() = delete;

    static constexpr long kTransferQueueWidth = 5;
    // Units added to every byte transfer, so that one of no known length still moves the bar.
    static constexpr std::int64_t kProgressCompletionFudge = 10;

    // The process-wide queue of entry points without a queue of their own, 5 wide.
    static std::shared_ptr<ns::OperationQueue> transferQueue();
    // Serialises request registration and download bookkeeping across every transfer.
    static std::recursive_mutex& accessLock();

    // The byte length of a component's local file: the recorded length for immutable files when known,
    // else the file's size; nothing without a path or a readable file.
    static std::optional<std::int64_t> getResourceContentLength(const std::optional<std::string>& path,
                                                                const VoruzaDCXComponent& forComponent,
                                                                const VoruzaDCXComposite& ofComposite);

    // Accounts one byte transfer under the request's progress and starts it: `start` runs while the
    // progress is current for the transfer's units, so the HTTP request's progress joins it; the
    // returned request is registered with the composite request under the access lock.
    static std::shared_ptr<VoruzaNetworkHTTPRequest>
    accountTransfer(const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                    std::optional<std::int64_t> byteLength,
                    const std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>()>& start);

    // One error for a transfer's many: the first one's code and details (its domain when it is one of the
    // kit's, else asset code 2), the rest under `VoruzaErrorOtherErrorsKey`. Nil for none.
    static ns::ErrorPtr combinedError(const std::vector<ns::ErrorPtr>& errors);

    using SessionPtr = std::shared_ptr<VoruzaDCXTransferSessionProtocol>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using PushCompletion = std::function<void(bool success, const ns::ErrorPtr& error)>;
    // Starts the manifest upload with (manifest, overwrite flag, completion) and returns its request.
    using UpdateManifestBlock = std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>(
        const ManifestPtr& manifest, bool overwriteExisting,
        std::function<void(const ManifestPtr& returned, const ns::ErrorPtr& error)> completionHandler)>;

    // A push of the committed manifest on the transfer queue, or on the given one; the request comes back at
    // once. The completion runs on the handler queue, else on the operation's thread.
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                  long requestPriority, const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                  PushCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                  const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                  const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    _pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                   const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                   const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler);
    // On the calling thread; raises for a composite with a controller.
    [[nodiscard]] static bool pushComposite(const CompositePtr& composite, bool overwriteExisting,
                                            const SessionPtr& usingSession, long requestPriority,
                                            ns::ErrorPtr* withError);

    // The whole push on the calling thread.
    [[nodiscard]] static bool
    internalPushComposite(const CompositePtr& composite, const ManifestPtr& pushManifest,
                          const ns::ErrorPtr& pushManifestReadError, bool overwriteExisting,
                          const SessionPtr& usingSession,
                          const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                          ns::ErrorPtr* withError, const UpdateManifestBlock& updateManifestBlock);
    // Uploads and deletes the manifest's components in parallel; on success the manifest is updated.
    [[nodiscard]] static bool
    pushComponentsInManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                             const SessionPtr& usingSession, const std::shared_ptr<VoruzaDCXPushJournal>& withJournal,
                             const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                             std::vector<ns::ErrorPtr>* errorList);
    static std::shared_ptr<VoruzaDCXComponentManagerProtocol> getComponentManagerFromSession(const SessionPtr& session);
    static std::shared_ptr<ComponentManagerWrapper>
    componentManagerWrapperForSession(const SessionPtr& session, const std::shared_ptr<ns::Progress>& withProgress);

    using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    using ComponentList = std::vector<std::shared_ptr<VoruzaDCXComponent>>;
    // (pulled branch, or the current one for a download into it; none when nothing changed or on failure)
    using BranchCompletion = std::function<void(const BranchPtr& branch, const ns::ErrorPtr& error)>;
    // Given the previously pulled manifest, the service's newest manifest or none (not modified, or an error).
    using GetManifestBlock = std::function<ManifestPtr(const ManifestPtr& previouslyPulled, ns::ErrorPtr* error)>;

    // Pulls: the newest manifest into the pulled branch, with every component (full) or only the metadata
    // component (minimal). Asynchronous forms return the request at once; the completion runs on the handler
    // queue, else on the operation's thread.
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pullComposite(const CompositePtr& composite, const SessionPtr& usingSession, long requestPriority,
                  const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                  const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                  const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    _pullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                   const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                   const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static BranchPtr pullComposite(const CompositePtr& composite, const SessionPtr& usingSession, long requestPriority,
                                   ns::ErrorPtr* error);

    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession, long requestPriority,
                         const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                         const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                         const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    _pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                          const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                          const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static BranchPtr pullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                          long requestPriority, ns::ErrorPtr* error);

    // Downloads the components (none: all) of a branch: the current branch's into the current area, any
    // other's into the pulled area.
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    downloadComponents(const std::optional<ComponentList>& components, const BranchPtr& ofCompositeBranch,
                       const SessionPtr& usingSession, long requestPriority,
                       const std::shared_ptr<ns::OperationQueue>& handlerQueue, BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    downloadComponents(const std::optional<ComponentList>& components, const BranchPtr& ofCompositeBranch,
                       const SessionPtr& usingSession, const std::shared_ptr<ns::OperationQueue>& onQueue,
                       long requestPriority, const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                       BranchCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    _downloadComponents(const std::optional<ComponentList>& components, const BranchPtr& ofCompositeBranch,
                        const SessionPtr& usingSession, const std::shared_ptr<ns::OperationQueue>& onQueue,
                        long requestPriority, const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                        BranchCompletion completionHandler);
    static BranchPtr downloadComponents(const std::optional<ComponentList>& components,
                                        const BranchPtr& ofCompositeBranch, const SessionPtr& usingSession,
                                        long requestPriority, ns::ErrorPtr* error);

    // The cores, on the calling thread.
    static BranchPtr internalPullComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                           const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                           ns::ErrorPtr* error);
    static BranchPtr
    internalPullMinimalComposite(const CompositePtr& composite, const SessionPtr& usingSession,
                                 const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                 ns::ErrorPtr* withError, const GetManifestBlock& getManifestBlock);
    // No pulled manifest: into the current branch.
    static BranchPtr internalDownloadComponents(const std::optional<ComponentList>& components,
                                                const CompositePtr& ofComposite, const ManifestPtr& usingPulledManifest,
                                                const SessionPtr& usingSession,
                                                const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                                ns::ErrorPtr* error);
    static BranchPtr finalizePullManifestOfComposite(
        const CompositePtr& composite, const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
        const ManifestPtr& withPulledManifest, const ManifestPtr& andPreviouslyPulledManifest, ns::ErrorPtr* error);
    static ManifestPtr getPreviouslyPulledManifestOfComposite(const CompositePtr& composite);
    static ManifestPtr getCurrentManifestOfComposite(const CompositePtr& composite, ns::ErrorPtr* error);
    static ns::ErrorPtr
    adjustErrorFromPulledManifest(const ns::ErrorPtr& error,
                                  const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest);
    // The normal entry points' manifest fetch through the session: code 20 without an href.
    static GetManifestBlock sessionManifestFetch(const SessionPtr& session, const CompositePtr& composite,
                                                 long priority);

    // The normal entry points' manifest upload through the session.
    static UpdateManifestBlock sessionManifestUpload(const SessionPtr& session, const CompositePtr& composite,
                                                     long priority);
};
